// The File Management screen: the mounted volumes as a tree on the left, and on the right the ACL of the selected
// item with its toolbar, entry table, permission editor and footer. Every read and write goes through the store.
#pragma once

#include "Models/Models.h"

#include <QDialog>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class ACLEntryTableModel;
class FileTreeModel;
class QSplitter;
class LanguageManager;
class QAction;
class QCheckBox;
class QGridLayout;
class QLabel;
class QMenu;
class QPushButton;
class QStackedWidget;
class QTableView;
class QToolButton;
class QTreeView;
class QVBoxLayout;
class RadaVuvod;
class SectionHeaderBar;
class SheetPresenter;

class FileManagementView : public QWidget {
    Q_OBJECT
public:
    FileManagementView(RadaVuvod* store, LanguageManager* lang, QWidget* parent = nullptr);
    ~FileManagementView() override;

    std::optional<QUuid> selectedFileID() const { return m_selectedFileID; }
    std::optional<QUuid> selectedACLID() const { return m_selectedACLID; }
    std::optional<QUuid> addACLTarget() const { return m_addACLTarget; }
    // The selected node as the store holds it now.
    std::optional<FileNode> selectedNode() const;
    bool isVolumeRoot(const FileNode& node) const;
    // The presented add-entry sheet's dialog, while one is open.
    QDialog* addSheetDialog() const;
    // The question Propagate asks before it writes, while it is open.
    QDialog* propagateConfirmation() const { return m_propagateConfirm.data(); }

    // As the tree list's selection: clears the entry selection and rereads the node (only on a real change).
    void selectFile(const std::optional<QUuid>& id);
    // As the entry table's selection.
    void selectEntry(const std::optional<QUuid>& id);

    // Rescans the trees and settles the selection; never throws.
    QCoro::Task<> refreshDirectoryTree();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makeFileBrowser();
    QWidget* makeACLContent();
    QWidget* makeHeader(QWidget* parent);
    QWidget* makeToolbar(QWidget* parent);
    QWidget* makeEntryList(QWidget* parent);
    QWidget* makePermissionEditor(QWidget* parent);
    QWidget* makeFooter(QWidget* parent);

    void retranslate();
    void rootsChanged();
    void updatePane();
    void updateEditor(const FileNode& node, const ACLEntry& entry);
    void layOutPermissionGrid();
    void syncTreeSelection();
    void syncTableSelection();

    void openAddSheet(const QUuid& id);
    QWidget* makeAddSheet();
    // Propagate from the toolbar or the gear menu: the store counts the items, the user confirms, the store writes.
    void propagate(QUuid id);
    QCoro::Task<bool> confirmPropagation(int items);
    QCoro::Task<> addEntry(QUuid target, ACLEntry entry);
    void deleteSelectedEntry(const FileNode& node);

    // The editor's two bindings: read the entry as the store holds it now (else as captured), write a change of
    // one entry into the node's list in memory.
    ACLEntry editedEntry() const;
    void changeEditedEntry(const std::function<void(ACLEntry&)>& change);

    QPointer<RadaVuvod> m_store;
    LanguageManager* m_lang;

    std::optional<QUuid> m_selectedFileID;
    std::optional<QUuid> m_selectedACLID;
    std::optional<QUuid> m_addACLTarget;
    SheetPresenter* m_addSheet = nullptr;
    QPointer<QDialog> m_propagateConfirm;
    bool m_syncing = false;
    int m_treeRefreshes = 0; // tree refreshes awaiting their scan

    // What the permission editor was built for.
    FileNode m_editorNode;
    ACLEntry m_editorEntry;

    FileTreeModel* m_treeModel = nullptr;
    ACLEntryTableModel* m_tableModel = nullptr;

    SectionHeaderBar* m_headerBar = nullptr;
    QToolButton* m_refresh = nullptr;
    QToolButton* m_gear = nullptr;
    QMenu* m_gearMenu = nullptr;
    QAction* m_menuAdd = nullptr;
    QAction* m_menuPropagate = nullptr;
    QAction* m_menuRefresh = nullptr;
    QTreeView* m_tree = nullptr;

    QStackedWidget* m_aclStack = nullptr;
    QWidget* m_placeholder = nullptr;
    QWidget* m_content = nullptr;
    QSplitter* m_split = nullptr;
    QWidget* m_aclToolbar = nullptr; // the ACL pane's widest row
    bool m_splitDragged = false;
    QLabel* m_aclTitle = nullptr;
    QLabel* m_nodeLine = nullptr;
    QLabel* m_pathLine = nullptr;
    QLabel* m_affinity = nullptr;
    QPushButton* m_addEntry = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_propagate = nullptr;
    QPushButton* m_apply = nullptr;
    QLabel* m_entriesTitle = nullptr;
    QLabel* m_entryCount = nullptr;
    QLabel* m_noEntries = nullptr;
    QTableView* m_table = nullptr;
    QWidget* m_editorDivider = nullptr;
    QWidget* m_editor = nullptr;
    QLabel* m_editTitle = nullptr;
    QLabel* m_effectLabel = nullptr;
    QPushButton* m_editAllow = nullptr;
    QPushButton* m_editDeny = nullptr;
    QCheckBox* m_inherited = nullptr;
    QLabel* m_inheritedNote = nullptr;
    QWidget* m_gridHost = nullptr;
    QGridLayout* m_grid = nullptr;
    int m_gridColumns = 0;
    QList<QCheckBox*> m_permBoxes;
    QLabel* m_posix = nullptr;
    QLabel* m_owner = nullptr;
    QLabel* m_group = nullptr;
    QLabel* m_message = nullptr;
};
