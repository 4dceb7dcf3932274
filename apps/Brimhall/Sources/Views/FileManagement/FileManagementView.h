// The File Management screen: the file browser (FileBrowserPane) on the left and the selected item's ACL pane
// (ACLPane, with its permission editor) on the right. The screen holds the selection, lays the panes out and
// connects their requests to the store; it also presents the add-entry sheet and asks before a propagation.
#pragma once

#include "Models/Models.h"

#include <QDialog>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <optional>
#include <qcoro/qcorotask.h>

class ACLPane;
class FileBrowserPane;
class LanguageManager;
class QSplitter;
class QStackedWidget;
class RadaVuvod;
class SheetPresenter;

class FileManagementView : public QWidget {
    Q_OBJECT
public:
    FileManagementView(RadaVuvod* store, LanguageManager* lang, QWidget* parent = nullptr);
    ~FileManagementView() override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The selected node as the store holds it now.
    std::optional<FileNode> selectedNode() const;
    bool isVolumeRoot(const FileNode& node) const;

    // As the tree list's selection: clears the entry selection and rereads the node (only on a real change).
    void selectFile(const std::optional<QUuid>& id);
    // As the entry table's selection.
    void selectEntry(const std::optional<QUuid>& id);

    // Rescans the trees and settles the selection; never throws.
    QCoro::Task<> refreshDirectoryTree();

    void retranslate();
    void rootsChanged();
    // Gives the panes what the selection and the store show now.
    void updatePane();

    void openAddSheet(const QUuid& id);
    QWidget* makeAddSheet();
    // Propagate from the toolbar or the gear menu: the store counts the items, the user confirms, the store writes.
    void propagate(QUuid id);
    QCoro::Task<bool> confirmPropagation(int items);
    QCoro::Task<> addEntry(QUuid target, ACLEntry entry);
    void deleteSelectedEntry(const FileNode& node);

    QPointer<RadaVuvod> m_store;
    LanguageManager* m_lang;

    std::optional<QUuid> m_selectedFileID;
    std::optional<QUuid> m_selectedACLID;
    std::optional<QUuid> m_addACLTarget;
    SheetPresenter* m_addSheet = nullptr;
    int m_treeRefreshes = 0; // tree refreshes awaiting their scan

    FileBrowserPane* m_browser = nullptr;
    QStackedWidget* m_aclStack = nullptr;
    QWidget* m_placeholder = nullptr;
    ACLPane* m_aclPane = nullptr;
    QSplitter* m_split = nullptr;
    bool m_splitDragged = false;
    // Whether the placeholder last spoke of mounted volumes (else it says none is mounted).
    bool m_placeholderHasRoots = true;
    void showPlaceholderTexts();
};
