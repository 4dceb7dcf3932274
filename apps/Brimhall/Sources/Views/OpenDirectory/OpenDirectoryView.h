// The Users & Groups screen: the network users and groups of the directory master in two panes under one header,
// with search, the directory administrator's sign-in state, and the four user and group sheets it presents from
// the store's sheet state.
#pragma once

#include "Models/DirectoryModel.h"
#include "Store/RadaVuvodSheets.h"
#include "Views/OpenDirectory/DirectorySearchIndex.h"

#include <QPointer>
#include <QSet>
#include <QSize>
#include <QWidget>

#include <functional>
#include <vector>

class DirectoryGroupTableModel;
class EmptyStateView;
class QAbstractItemModel;
class DirectoryUserTableModel;
class FilterChipBar;
class LanguageManager;
class QDialog;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStackedWidget;
class QTableView;
class QToolButton;
class RadaVuvod;
class SectionHeaderBar;
class SheetTable;

class OpenDirectoryView : public QWidget {
    Q_OBJECT
public:
    enum class ODPane { users, groups };

    OpenDirectoryView(RadaVuvod* store, LanguageManager* lang, QWidget* parent = nullptr);
    ~OpenDirectoryView() override;

    // The rows of the tables for a search text: everything when it is empty, else the elements whose lower-cased
    // short name, full name (or, for users, e-mail address) contains the lower-cased text; store order.
    static QList<DirectoryUser> filteredUsers(const QList<DirectoryUser>& users, const QString& search);
    static QList<DirectoryGroup> filteredGroups(const QList<DirectoryGroup>& groups, const QString& search);

    ODPane pane() const { return m_pane; }
    void setPane(ODPane pane);
    QSet<QUuid> userSelection() const { return m_userSelection; }
    QSet<QUuid> groupSelection() const { return m_groupSelection; }

    QTableView* usersTable() const { return m_usersTable; }
    QTableView* groupsTable() const { return m_groupsTable; }
    DirectoryUserTableModel* usersModel() const { return m_usersModel; }
    DirectoryGroupTableModel* groupsModel() const { return m_groupsModel; }
    FilterChipBar* paneSwitch() const { return m_paneSwitch; }
    QLineEdit* searchField() const { return m_search; }
    QWidget* authLabel() const { return m_authLabel; }
    QPushButton* authButton() const { return m_authButton; }
    QToolButton* refreshButton() const { return m_refresh; }
    QToolButton* createButton() const { return m_create; }
    QMenu* directoryMenu() const { return m_menu; }
    SectionHeaderBar* header() const { return m_header; }

    // The context menus as they are built for the identifiers they are opened on.
    QMenu* makeUsersContextMenu(const QSet<QUuid>& ids, QWidget* parent);
    QMenu* makeGroupsContextMenu(const QSet<QUuid>& ids, QWidget* parent);
    // The primary action (double-click) on rows.
    void openUsers(const QSet<QUuid>& ids);
    void openGroups(const QSet<QUuid>& ids);

    // The open sheet of that kind, if any (this screen presents the user and group sheets).
    QDialog* presentedSheet(Sheet sheet) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeHeader();
    QTableView* makeTable(QAbstractItemModel* model);
    void buildSheetSlots();
    void updateSheets();
    void reloadUsers();
    void reloadGroups();
    void userSelectionChanged();
    void groupSelectionChanged();
    void updateHeader();
    void updateSignInNotes();
    void retranslate();
    QSet<QUuid> contextIDs(QTableView* table, const QSet<QUuid>& selection, const QPoint& pos) const;

    RadaVuvod* m_store;
    LanguageManager* m_lang;
    ODPane m_pane = ODPane::users;
    QSet<QUuid> m_userSelection;
    QSet<QUuid> m_groupSelection;
    QString m_searchText;
    DirectorySearchIndex m_searchIndex;
    bool m_restoringSelection = false;

    SectionHeaderBar* m_header = nullptr;
    FilterChipBar* m_paneSwitch = nullptr;
    QLineEdit* m_search = nullptr;
    QWidget* m_authLabel = nullptr;
    QLabel* m_authAccount = nullptr;
    QPushButton* m_authButton = nullptr;
    QToolButton* m_refresh = nullptr;
    QToolButton* m_menuButton = nullptr;
    QMenu* m_menu = nullptr;
    QToolButton* m_create = nullptr;
    QStackedWidget* m_tables = nullptr;
    DirectoryUserTableModel* m_usersModel = nullptr;
    DirectoryGroupTableModel* m_groupsModel = nullptr;
    QTableView* m_usersTable = nullptr;
    QTableView* m_groupsTable = nullptr;
    // Over each table while it is empty and no directory administrator is signed in.
    EmptyStateView* m_usersSignInNote = nullptr;
    EmptyStateView* m_groupsSignInNote = nullptr;
    SheetTable* m_sheets = nullptr;
};
