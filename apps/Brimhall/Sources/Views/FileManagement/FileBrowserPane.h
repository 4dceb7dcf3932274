// The left pane of File Management: the mounted volumes as a tree under a header with Refresh and the gear menu.
// It shows the roots and the selection it is given and reports the user's choices; the screen decides.
#pragma once

#include "Models/Models.h"

#include <QUuid>
#include <QWidget>

#include <optional>

class FileTreeModel;
class LanguageManager;
class QAction;
class QMenu;
class QToolButton;
class QTreeView;
class SectionHeaderBar;

class FileBrowserPane : public QWidget {
    Q_OBJECT
public:
    explicit FileBrowserPane(QWidget* parent = nullptr);

    // New roots; the folders that were open stay open.
    void setRoots(const QList<FileNode>& roots);
    // Selects the row of `id` (none: no row) without reporting it as the user's choice.
    void showSelection(const std::optional<QUuid>& id);
    void setOffers(bool refresh, bool addEntry, bool propagate);
    void retranslate(const LanguageManager& lang);
    // The header band, made as tall as the ACL pane's.
    QWidget* header() const { return m_header; }

signals:
    void fileChosen(const std::optional<QUuid>& id);
    void refreshRequested();
    void addEntryRequested();
    void propagateRequested();

private:
    FileTreeModel* m_treeModel = nullptr;
    QWidget* m_header = nullptr;
    SectionHeaderBar* m_headerBar = nullptr;
    QToolButton* m_refresh = nullptr;
    QToolButton* m_gear = nullptr;
    QMenu* m_gearMenu = nullptr;
    QAction* m_menuAdd = nullptr;
    QAction* m_menuPropagate = nullptr;
    QAction* m_menuRefresh = nullptr;
    QTreeView* m_tree = nullptr;
    bool m_syncing = false;
};
