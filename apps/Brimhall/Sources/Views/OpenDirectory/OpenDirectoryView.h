// The Users & Groups screen: the network users and groups of the directory master in two panes
// (DirectoryAccountTable) under one header whose controls are the DirectoryToolbar (switch, search, sign-in state).
// The screen filters the rows, connects the panes to the store, and presents the four user and group sheets from
// the store's sheet state.
#pragma once

#include "Models/DirectoryModel.h"
#include "Store/RadaVuvodSheets.h"
#include "Views/OpenDirectory/DirectorySearchIndex.h"
#include "Views/OpenDirectory/DirectoryToolbar.h"

#include <QPointer>
#include <QSet>
#include <QSize>
#include <QWidget>

#include <functional>
#include <vector>

class DirectoryAccountTable;
class DirectoryGroupTableModel;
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
    using ODPane = DirectoryPane;

    OpenDirectoryView(RadaVuvod* store, LanguageManager* lang, QWidget* parent = nullptr);
    ~OpenDirectoryView() override;

    // The rows of the tables for a search text: everything when it is empty, else the elements whose lower-cased
    // short name, full name (or, for users, e-mail address) contains the lower-cased text; store order.
    static QList<DirectoryUser> filteredUsers(const QList<DirectoryUser>& users, const QString& search);
    static QList<DirectoryGroup> filteredGroups(const QList<DirectoryGroup>& groups, const QString& search);

    ODPane pane() const { return m_pane; }
    void setPane(ODPane pane);
    QSet<QUuid> userSelection() const;
    QSet<QUuid> groupSelection() const;

    SectionHeaderBar* header() const { return m_header; }

    // The context menus as they are built for the identifiers they are opened on.
    QMenu* makeUsersContextMenu(const QSet<QUuid>& ids, QWidget* parent);
    QMenu* makeGroupsContextMenu(const QSet<QUuid>& ids, QWidget* parent);
    // The primary action (double-click) on rows.
    void openUsers(const QSet<QUuid>& ids);
    void openGroups(const QSet<QUuid>& ids);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeHeader();
    void buildSheetSlots();
    void updateSheets();
    void reloadUsers();
    void reloadGroups();
    void updateHeader();
    void updateSignInNotes();
    void retranslate();

    RadaVuvod* m_store;
    LanguageManager* m_lang;
    ODPane m_pane = ODPane::users;
    QString m_searchText;
    DirectorySearchIndex m_searchIndex;

    SectionHeaderBar* m_header = nullptr;
    DirectoryToolbar* m_toolbar = nullptr;
    QLineEdit* m_search = nullptr; // the toolbar's
    QStackedWidget* m_tables = nullptr;
    DirectoryUserTableModel* m_usersModel = nullptr;
    DirectoryGroupTableModel* m_groupsModel = nullptr;
    DirectoryAccountTable* m_usersTable = nullptr;
    DirectoryAccountTable* m_groupsTable = nullptr;
    SheetTable* m_sheets = nullptr;
};
