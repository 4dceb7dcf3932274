// The Users & Groups screen: search, header state, tables and selection, context menus, and the sheets it presents.
#include "Views/OpenDirectory/OpenDirectoryView.h"
#include "DirectoryScreenTestSupport.h"
#include "RadaVuvodTestSeed.h"
#include "Store/RadaVuvodDirectoryActions.h"
#include "Theme/EmptyStateView.h"
#include "Theme/SectionHeaderBar.h"
#include "Views/Components/FilterChipBar.h"
#include "Views/Main/ContentView.h"
#include "Views/OpenDirectory/DirectoryGroupTableModel.h"
#include "Views/OpenDirectory/DirectorySearchIndex.h"
#include "Views/OpenDirectory/DirectoryUserTableModel.h"
#include "Views/OpenDirectory/EditDirectoryUserSheet.h"
#include "Views/OpenDirectory/EditGroupMembersSheet.h"
#include "Views/Sheets/DirAdminAuthSheet.h"

#include <QAbstractItemModelTester>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

using namespace DirectoryScreenTest;

namespace {

// The screen's parts, found as a user finds them.
template <typename T> T* part(const QWidget* view, const char* name) {
    // The lookup goes through the whole widget tree by object name and type and gives null when
    // nothing fits. Callers here use most results unchecked, so renaming one of these objects in
    // the screen stops the tests at the first use.
    return view->findChild<T*>(QString::fromLatin1(name));
}
QTableView* usersTable(const QWidget* view) {
    return part<QTableView>(view, "usersTable");
}
QTableView* groupsTable(const QWidget* view) {
    return part<QTableView>(view, "groupsTable");
}
FilterChipBar* paneSwitch(const QWidget* view) {
    return part<FilterChipBar>(view, "odPaneSwitch");
}
QLineEdit* searchField(const QWidget* view) {
    return part<QLineEdit>(view, "odSearch");
}
QWidget* authLabel(const QWidget* view) {
    return part<QWidget>(view, "odAuthLabel");
}
QPushButton* authButton(const QWidget* view) {
    return part<QPushButton>(view, "odAuthButton");
}
QToolButton* refreshButton(const QWidget* view) {
    return part<QToolButton>(view, "odRefresh");
}
QToolButton* createButton(const QWidget* view) {
    return part<QToolButton>(view, "odCreate");
}
QMenu* directoryMenu(const QWidget* view) {
    return part<QMenu>(view, "odDirectoryMenu");
}
DirectoryUserTableModel* usersModel(const QWidget* view) {
    // The cast holds only while the table shows this model directly. Tests pass indexes of this
    // model straight to the table's visualRect and selection model, which would not fit if a proxy
    // stood between them.
    return qobject_cast<DirectoryUserTableModel*>(usersTable(view)->model());
}
DirectoryGroupTableModel* groupsModel(const QWidget* view) {
    return qobject_cast<DirectoryGroupTableModel*>(groupsTable(view)->model());
}

// Keeps the order of the list it is given, so comparing the result checks the order of the rows as
// well as which ones were kept.
QStringList names(const QList<DirectoryUser>& users) {
    QStringList n;
    for (const DirectoryUser& u : users)
        n << u.shortName;
    return n;
}

QStringList groupNames(const QList<DirectoryGroup>& groups) {
    QStringList n;
    for (const DirectoryGroup& g : groups)
        n << g.shortName;
    return n;
}

// Separators are left out, so the expected lists name only the items, in menu order.
QStringList actionNames(const QMenu* menu) {
    QStringList n;
    for (const QAction* a : menu->actions())
        if (!a->isSeparator())
            n << a->objectName();
    return n;
}

// Looks only at the menu's own top-level actions, not into submenus. An unknown name gives null,
// so callers that trigger the result at once rely on the item being there.
QAction* action(const QMenu* menu, const QString& name) {
    for (QAction* a : menu->actions())
        if (a->objectName() == name)
            return a;
    return nullptr;
}

// Uses plain lists without the fixture: the filters are static and the index takes its listing as
// an argument, so neither a store nor a view is needed.
TEST(OpenDirectorySearch, FiltersByNamesAndUserMailInStoreOrder) {
    const QList<DirectoryUser> users{
        user("diradmin", "Directory Administrator", 1000),
        user("alice", "Alice Chen", 1025, "20", "alice@studio.example"),
        user("bob", "Bob Martin", 1026, "20", "bob@demo.lan"),
        user("chen.wei", "陈伟 Ärger", 1027),
    };
    // Each search is matched in any letter case as one piece of text within a single field. Two
    // spaces are a real search that matches nobody, unlike the empty one, which keeps everybody.
    // "diradmin directory" would match only if the short name and the full name were joined by a
    // space.
    const struct {
        QString search;
        QStringList expected;
    } cases[] = {
        {"", {"diradmin", "alice", "bob", "chen.wei"}},
        {"ADMIN", {"diradmin"}},
        {" chen", {"alice"}},  // not trimmed: only "Alice Chen" holds " chen"
        {"studio", {"alice"}}, // the e-mail address alone
        {"陈", {"chen.wei"}},
        {"ärger", {"chen.wei"}}, // full lower-casing
        {"arger", {}},           // no folding of accents
        {"  ", {}},
        {"ch", {"alice", "chen.wei"}},
        {"diradmin directory", {}}, // never a match across two fields
    };
    // The screen searches through prepared keys; they keep exactly what the plain filter keeps.
    DirectorySearchIndex index;
    // One index serves all the cases, and most searches here do not continue the one before, as
    // with "ADMIN" followed by " chen". The index then has to look through the whole listing again
    // instead of what it last kept.
    for (const auto& c : cases) {
        EXPECT_EQ(names(OpenDirectoryView::filteredUsers(users, c.search)), c.expected) << c.search.toStdString();
        EXPECT_EQ(names(index.users(users, c.search)), c.expected) << c.search.toStdString();
    }
    // A word typed and erased key by key: each longer search looks only among what the shorter one kept, which
    // must still be exactly what the plain filter keeps, also when the listing changes while typing.
    DirectorySearchIndex typing;
    // A copy, because a user is appended to it below while the original four are still needed for
    // the last checks on the first index.
    QList<DirectoryUser> listing = users;
    // Erasing matters as much as typing. "c" keeps diradmin through "Directory", "ch" drops it,
    // and going back from "ch" to "c" must bring it back, so a shorter search cannot be answered
    // from the narrower result.
    for (const QString search : {"c", "ch", "che", "chen", "che", "ch", "c", "", "a", "al", "a", "ad", "adm"}) {
        // The user is added between "a" and "al", at row 4. The rows kept for "a" cannot include
        // it, so narrowing them would give only alice, while the right answer is alice and alma.
        if (search == QLatin1String("al"))
            listing.append(user("alma", "Alma Chen", 1030));
        EXPECT_EQ(names(typing.users(listing, search)), names(OpenDirectoryView::filteredUsers(listing, search)))
            << search.toStdString();
        // The rows are positions in the listing that was passed in, not in the filtered result, so
        // they can be turned back into users only with that same listing.
        QStringList rows;
        for (int row : typing.userRows(listing, search))
            rows << listing.at(row).shortName;
        EXPECT_EQ(rows, names(OpenDirectoryView::filteredUsers(listing, search))) << search.toStdString();
    }
    // A new listing gets new keys.
    QList<DirectoryUser> renamed = users;
    // Only the third user changes and the list still has four entries, so its length alone would
    // not tell the index that its keys are out of date.
    renamed[2].fullName = QStringLiteral("Studio Bob");
    EXPECT_EQ(names(index.users(renamed, "studio")), (QStringList{"alice", "bob"}));
    // Going back to the first listing must drop Bob again: there "studio" is found only in Alice's
    // mail address.
    EXPECT_EQ(names(index.users(users, "studio")), QStringList{"alice"});

    const QList<DirectoryGroup> groups{group("editors", 1025, {}, "Editors"), group("studio", 1026, {}, "Studio Crew")};
    EXPECT_EQ(groupNames(OpenDirectoryView::filteredGroups(groups, "CREW")), QStringList{"studio"});
    // Mail addresses are searched for users only.
    EXPECT_TRUE(OpenDirectoryView::filteredGroups(groups, "demo.lan").isEmpty());
    EXPECT_EQ(groupNames(OpenDirectoryView::filteredGroups(groups, "")), (QStringList{"editors", "studio"}));
    // "s" is in both "editors" and "studio", so the four searches cover one match, none,
    // everything through the empty search, and everything through a real one.
    for (const QString search : {"CREW", "demo.lan", "", "s"})
        EXPECT_EQ(groupNames(index.groups(groups, search)),
                  groupNames(OpenDirectoryView::filteredGroups(groups, search)))
            << search.toStdString();
}

// Gives each test a fresh screen over a seeded store. The view is built but not shown; tests that
// click in the tables or ask for real visibility call show() first.
class OpenDirectoryViewTest : public Fixture {
protected:
    void SetUp() override {
        // The base goes first because the lines below already use its store and language.
        Fixture::SetUp();
        // The lists are set before the view exists, so the screen has to read what the store
        // already holds when it is built, not only later changes. "diradmin" and "DirAdmin" differ
        // in letter case alone and must stay two separate rows. Alice's primary group is the
        // number of the editors group below.
        seed(store).setDirectoryUsers({
            user("diradmin", "Directory Administrator", 1000, "80"),
            user("alice", "Alice Chen", 1025, "1025", "alice@demo.lan"),
            user("gustavo", "Gustavo Reyes", 1031, "20", {}, DirectoryAccountState::disabled),
            user("DirAdmin", "Look-alike", 1040),
        });
        seed(store).setDirectoryGroups({group("editors", 1025, {"alice", "gustavo"}, "Editors"), group("staff", 20)});
        view = std::make_unique<OpenDirectoryView>(store.get(), lang);
        view->resize(1100, 700);
    }
    void TearDown() override {
        // The view holds a plain pointer to the store, so it has to be gone before the base takes
        // its own objects down.
        view.reset();
        Fixture::TearDown();
    }

    // The row is looked up by identifier at each call, so the index is right after a search or a
    // new list has moved the rows. Don't keep the result across such a change. A user that is not
    // shown has row -1.
    QModelIndex userIndex(const QString& name, int column = 0) const {
        const int row = usersModel(view.get())->rowOf(SystemDiscovery::stableID(QStringLiteral("user:") + name));
        return usersModel(view.get())->index(row, column);
    }
    // The click goes to the viewport, since that is the widget that gets an item view's mouse
    // events and whose coordinates visualRect uses. The cell must be laid out and in sight, so
    // show the view first.
    void click(QTableView* table, const QModelIndex& index, Qt::KeyboardModifiers mods = Qt::NoModifier) const {
        QTest::mouseClick(table->viewport(), Qt::LeftButton, mods, table->visualRect(index).center());
    }
    // Builds the identifier the rows are known by. The "user:" prefix keeps a user apart from a
    // group with the same short name, whose text begins with "group:".
    QUuid idOf(const QString& name) const { return SystemDiscovery::stableID(QStringLiteral("user:") + name); }

    std::unique_ptr<OpenDirectoryView> view;
};

TEST_F(OpenDirectoryViewTest, TablesShowTheStoreRows) {
    // Both testers stay attached until the test ends, so they also check the signals the models
    // send for the new lists, the search and the language changes further down.
    QAbstractItemModelTester usersTester(usersModel(view.get()));
    QAbstractItemModelTester groupsTester(groupsModel(view.get()));
    DirectoryUserTableModel* users = usersModel(view.get());
    ASSERT_EQ(users->rowCount(), 4);
    EXPECT_EQ(users->headerData(DirectoryUserTableModel::Home, Qt::Horizontal).toString(),
              QStringLiteral("Home directory"));
    EXPECT_EQ(users->headerData(DirectoryUserTableModel::PrimaryGroup, Qt::Horizontal).toString(),
              QStringLiteral("Primary Group"));
    EXPECT_EQ(userIndex("alice", DirectoryUserTableModel::UID).data().toString(), QStringLiteral("1025"));
    EXPECT_EQ(userIndex("alice", DirectoryUserTableModel::Home).data().toString(), QStringLiteral("/Users/alice"));
    EXPECT_EQ(userIndex("alice", DirectoryUserTableModel::State).data().toString(), QStringLiteral("Active"));
    EXPECT_EQ(userIndex("gustavo", DirectoryUserTableModel::State).data().toString(), QStringLiteral("Disabled"));
    DirectoryGroupTableModel* groups = groupsModel(view.get());
    // Row 0 is editors, seeded with alice and gustavo as members. No nested groups reads as "0",
    // not as an empty cell.
    EXPECT_EQ(groups->index(0, DirectoryGroupTableModel::Members).data().toString(), QStringLiteral("2"));
    EXPECT_EQ(groups->index(0, DirectoryGroupTableModel::Nested).data().toString(), QStringLiteral("0"));
    EXPECT_EQ(groups->headerData(DirectoryGroupTableModel::Nested, Qt::Horizontal).toString(),
              QStringLiteral("Nested Groups"));

    // The store's lists and the search drive the rows.
    seed(store).setDirectoryUsers({user("zed")});
    // Setting the list replaces it whole: the four seeded rows give way to one.
    EXPECT_EQ(users->rowCount(), 1);
    seed(store).setDirectoryUsers({user("alice", "Alice"), user("bob", "Bob")});
    QTest::keyClicks(searchField(view.get()), QStringLiteral("BO"));
    ASSERT_EQ(users->rowCount(), 1);
    EXPECT_EQ(users->index(0, 0).data().toString(), QStringLiteral("bob"));
    // The one search field filters both tables, and neither "editors" nor "staff" contains "bo".
    EXPECT_EQ(groups->rowCount(), 0);

    // Both tables follow the language.
    lang->setLanguage(AppLanguage::zhHans);
    // Nothing is seeded or typed again here, so the language change alone has to renew headers,
    // cells and the search hint. Row 0 is still bob because the search still holds.
    EXPECT_EQ(users->headerData(DirectoryUserTableModel::ShortName, Qt::Horizontal).toString(),
              QStringLiteral("短名称"));
    EXPECT_EQ(users->index(0, DirectoryUserTableModel::State).data().toString(), QStringLiteral("启用"));
    EXPECT_EQ(searchField(view.get())->placeholderText(), QStringLiteral("搜索"));
    // The other tests compare English texts, so the language is put back.
    lang->setLanguage(AppLanguage::english);
}

TEST_F(OpenDirectoryViewTest, HeaderFollowsTheDirectoryAdministrator) {
    view->show();
    ViewTest::settle();
    // Lists put straight into the store do not count as a refresh, even though the tables are
    // already filled.
    EXPECT_EQ(view->header()->findChild<QLabel*>(QStringLiteral("headerSubtitle"))->text(),
              QStringLiteral("Not refreshed"));
    EXPECT_FALSE(authLabel(view.get())->isVisible());
    EXPECT_TRUE(authButton(view.get())->isVisible());
    EXPECT_EQ(authButton(view.get())->text(), QStringLiteral("Directory Admin Auth…"));
    EXPECT_FALSE(refreshButton(view.get())->isEnabled());
    EXPECT_EQ(refreshButton(view.get())->toolTip(), QStringLiteral("Complete directory admin auth first"));
    EXPECT_EQ(actionNames(directoryMenu(view.get())), QStringList{"od.auth"});
    EXPECT_EQ(createButton(view.get())->toolTip(), QStringLiteral("New Network User…"));

    // Not signed in, the create button asks for the directory administrator instead.
    QTest::mouseClick(createButton(view.get()), Qt::LeftButton);
    EXPECT_TRUE(store->sheets()->isShown(Sheet::dirAdminAuth));
    EXPECT_FALSE(store->sheets()->isShown(Sheet::createUser));
    // The flag is lowered before the next button is tried; left up, it would make the following
    // check pass whatever that button does.
    store->sheets()->dismiss(Sheet::dirAdminAuth);
    QTest::mouseClick(authButton(view.get()), Qt::LeftButton);
    EXPECT_TRUE(store->sheets()->isShown(Sheet::dirAdminAuth));
    store->sheets()->dismiss(Sheet::dirAdminAuth);

    // The state is set in the store without using any sheet, so the header has to follow the
    // store. "odadmin" is not among the listed users, which shows that the label takes its text
    // from the store's account.
    seed(store).setDirAdminAccount(QStringLiteral("odadmin"));
    seed(store).setDirAdminAuthenticated(true);
    EXPECT_TRUE(authLabel(view.get())->isVisible());
    EXPECT_FALSE(authButton(view.get())->isVisible());
    EXPECT_EQ(authLabel(view.get())->findChild<QLabel*>(QStringLiteral("odAuthAccount"))->text(),
              QStringLiteral("odadmin"));
    EXPECT_TRUE(refreshButton(view.get())->isEnabled());
    EXPECT_EQ(refreshButton(view.get())->toolTip(), QStringLiteral("Refresh network users and groups"));
    // The menu gains its second item only now that there are credentials to clear.
    EXPECT_EQ(actionNames(directoryMenu(view.get())), (QStringList{"od.auth", "od.clearCreds"}));

    // Signed in, it opens the create sheet of the pane shown.
    QTest::mouseClick(createButton(view.get()), Qt::LeftButton);
    EXPECT_TRUE(store->sheets()->isShown(Sheet::createUser));
    // The flag is up as soon as the button is clicked, but the dialog may come later from the
    // event loop, hence the wait. In the other direction, rejecting the dialog lowers the flag at
    // once.
    ASSERT_TRUE(waitUntil([&] { return ViewTest::presentedSheet(view.get(), Sheet::createUser) != nullptr; }));
    ViewTest::presentedSheet(view.get(), Sheet::createUser)->reject();
    EXPECT_FALSE(store->sheets()->isShown(Sheet::createUser));
    // Chip 1 is the groups pane and chip 0 the users pane. The create button changes its tooltip
    // and its target with the pane.
    QTest::mouseClick(paneSwitch(view.get())->chip(1), Qt::LeftButton);
    EXPECT_EQ(view->pane(), OpenDirectoryView::ODPane::groups);
    EXPECT_EQ(createButton(view.get())->toolTip(), QStringLiteral("New Network Group…"));
    QTest::mouseClick(createButton(view.get()), Qt::LeftButton);
    EXPECT_TRUE(store->sheets()->isShown(Sheet::createGroup));
    ASSERT_TRUE(waitUntil([&] { return ViewTest::presentedSheet(view.get(), Sheet::createGroup) != nullptr; }));
    EXPECT_EQ(ViewTest::presentedSheet(view.get(), Sheet::createGroup)->size(), QSize(440, 360));
    ViewTest::presentedSheet(view.get(), Sheet::createGroup)->reject();
    // The store must have finished its work before the credentials are cleared.
    ASSERT_TRUE(waitUntil([&] { return !store->isBusy(); }));

    // Clearing the credentials keeps the tables filled.
    action(directoryMenu(view.get()), QStringLiteral("od.clearCreds"))->trigger();
    EXPECT_FALSE(store->dirAdminAuthenticated());
    EXPECT_EQ(store->lastOperationMessage(), QStringLiteral("已清除目录管理员会话凭据"));
    EXPECT_TRUE(authButton(view.get())->isVisible());
    EXPECT_FALSE(refreshButton(view.get())->isEnabled());
    // The counts are still those of the seeded lists, four users and two groups, although
    // refreshing is locked again.
    EXPECT_EQ(usersModel(view.get())->rowCount(), 4);
    EXPECT_EQ(groupsModel(view.get())->rowCount(), 2);
}

TEST_F(OpenDirectoryViewTest, EmptyTablesSayHowToSignInUntilTheDirectoryAdministratorIs) {
    seed(store).setDirectoryUsers({});
    seed(store).setDirectoryGroups({});
    view->show();
    ViewTest::settle();
    // The note is a child of the table's viewport, so each table has its own. It is looked up
    // afresh at each use.
    const auto note = [&](QTableView* table) {
        return table->viewport()->findChild<EmptyStateView*>(QStringLiteral("odSignInNote"));
    };
    for (QTableView* table : {usersTable(view.get()), groupsTable(view.get())}) {
        ASSERT_NE(note(table), nullptr);
        EXPECT_EQ(note(table)->title(), QStringLiteral("Complete directory admin auth first"));
        EXPECT_EQ(note(table)->message(),
                  QStringLiteral("Connect to Open Directory with directory admin (not the local admin account)"));
        // It leaves the table's own clicks and menu to the table.
        EXPECT_TRUE(note(table)->testAttribute(Qt::WA_TransparentForMouseEvents));
    }
    // Real visibility is asked only of the users table, as the groups pane is not the one on show.
    // The note has to fill the whole viewport.
    EXPECT_TRUE(note(usersTable(view.get()))->isVisible());
    EXPECT_EQ(note(usersTable(view.get()))->size(), usersTable(view.get())->viewport()->size());
    lang->setLanguage(AppLanguage::zhHans);
    EXPECT_EQ(note(usersTable(view.get()))->title(), QStringLiteral("请先完成目录管理员鉴权"));
    lang->setLanguage(AppLanguage::english);

    // Rows, or a signed-in administrator with nothing to list, take the note away.
    seed(store).setDirectoryUsers({user("alice")});
    // isVisibleTo asks whether the note would show along with the view, so the answer does not
    // depend on the window itself being on screen.
    EXPECT_FALSE(note(usersTable(view.get()))->isVisibleTo(view.get()));
    seed(store).setDirectoryUsers({});
    EXPECT_TRUE(note(usersTable(view.get()))->isVisibleTo(view.get()));
    // The list is still empty here, so it is the sign-in alone that hides the note.
    seed(store).setDirAdminAuthenticated(true);
    EXPECT_FALSE(note(usersTable(view.get()))->isVisibleTo(view.get()));
    EXPECT_FALSE(note(groupsTable(view.get()))->isVisibleTo(view.get()));
}

TEST_F(OpenDirectoryViewTest, SelectionDrivesTheInspectorAndSurvivesPaneSwitches) {
    view->show();
    ViewTest::settle();
    click(usersTable(view.get()), userIndex("alice"));
    EXPECT_EQ(view->userSelection(), QSet<QUuid>{idOf("alice")});
    EXPECT_EQ(store->inspectorSelection(), InspectorSelection::directoryUser(idOf("alice")));
    click(usersTable(view.get()), userIndex("gustavo"), Qt::ControlModifier);
    EXPECT_EQ(view->userSelection(), (QSet<QUuid>{idOf("alice"), idOf("gustavo")}));
    // With two users selected the inspector still shows a single one. The test asks only that it
    // is one of the two, and keeps it to compare after the selection is cleared.
    const std::optional<QUuid> shown = store->inspectorSelection().id(InspectorSelection::Kind::directoryUser);
    ASSERT_TRUE(shown.has_value());
    EXPECT_TRUE(view->userSelection().contains(*shown));

    // Clearing the selection leaves the inspector as it was.
    usersTable(view.get())->clearSelection();
    EXPECT_TRUE(view->userSelection().isEmpty());
    EXPECT_EQ(store->inspectorSelection().id(), shown);

    click(usersTable(view.get()), userIndex("alice"));
    // "e" keeps alice among the users and editors, but not staff, among the groups, so row 0 of
    // the groups table below is editors.
    QTest::keyClicks(searchField(view.get()), QStringLiteral("e"));
    QTest::mouseClick(paneSwitch(view.get())->chip(1), Qt::LeftButton);
    const QModelIndex editors = groupsModel(view.get())->index(0, 0);
    click(groupsTable(view.get()), editors);
    const QUuid editorsID = SystemDiscovery::stableID(QStringLiteral("group:editors"));
    EXPECT_EQ(store->inspectorSelection(), InspectorSelection::directoryGroup(editorsID));
    QTest::mouseClick(paneSwitch(view.get())->chip(0), Qt::LeftButton);
    EXPECT_EQ(view->pane(), OpenDirectoryView::ODPane::users);
    EXPECT_EQ(searchField(view.get())->text(), QStringLiteral("e"));
    // Each pane keeps its own selection: picking a group has not touched the chosen user, and
    // going back has not dropped the group.
    EXPECT_EQ(view->userSelection(), QSet<QUuid>{idOf("alice")});
    EXPECT_EQ(view->groupSelection(), QSet<QUuid>{editorsID});
    // A search that hides a selected row keeps it selected, and it shows selected again when the search widens.
    QTest::keyClicks(searchField(view.get()), QStringLiteral("ditor"));
    EXPECT_EQ(usersModel(view.get())->rowOf(idOf("alice")), -1);
    EXPECT_EQ(view->userSelection(), QSet<QUuid>{idOf("alice")});
    // Five backspaces take away the five letters just typed and leave "e", which brings alice's
    // row back.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(searchField(view.get()), Qt::Key_Backspace);
    ASSERT_GE(usersModel(view.get())->rowOf(idOf("alice")), 0);
    EXPECT_TRUE(usersTable(view.get())->selectionModel()->isRowSelected(userIndex("alice").row()));
    // A refreshed list keeps the selected rows selected.
    seed(store).setDirectoryUsers(store->directoryUsers().mid(1));
    EXPECT_TRUE(usersTable(view.get())->selectionModel()->isRowSelected(userIndex("alice").row()));
}

TEST_F(OpenDirectoryViewTest, UsersContextMenuOffersWhatTheStoreAllows) {
    // The toggle item reads disable or enable by the account's state. "diradmin" is locked but
    // "DirAdmin" is not, so the protected name is compared with its letter case. An identifier
    // that is not listed gets the same menu as an active account.
    const struct {
        QString name;
        QStringList items;
        bool toggleEnabled;
    } cases[] = {
        {"diradmin", {"od.newUser", "od.editUserMenu", "od.disableAccount"}, false},
        {"DirAdmin", {"od.newUser", "od.editUserMenu", "od.disableAccount"}, true},
        {"gustavo", {"od.newUser", "od.editUserMenu", "od.enableAccount"}, true},
        {"alice", {"od.newUser", "od.editUserMenu", "od.disableAccount"}, true},
        {"nobody-listed", {"od.newUser", "od.editUserMenu", "od.disableAccount"}, true},
    };
    for (const auto& c : cases) {
        // The menu is made without a parent, so the caller owns it and the smart pointer deletes
        // it. It is never opened; the test reads and triggers its actions directly.
        std::unique_ptr<QMenu> menu(view->makeUsersContextMenu({idOf(c.name)}, nullptr));
        EXPECT_EQ(actionNames(menu.get()), c.items) << c.name.toStdString();
        // Relies on the enable or disable item being the last one. An action added after it in the
        // menu needs a change here too.
        EXPECT_EQ(menu->actions().last()->isEnabled(), c.toggleEnabled) << c.name.toStdString();
    }
    // The signed-in directory administrator cannot be disabled either.
    seed(store).setDirAdminAccount(QStringLiteral("alice"));
    std::unique_ptr<QMenu> own(view->makeUsersContextMenu({idOf("alice")}, nullptr));
    EXPECT_FALSE(action(own.get(), QStringLiteral("od.disableAccount"))->isEnabled());

    // Below the last row: only the create item, which opens the sheet even when nobody is signed in.
    std::unique_ptr<QMenu> empty(view->makeUsersContextMenu({}, nullptr));
    EXPECT_EQ(actionNames(empty.get()), QStringList{"od.newUser"});
    action(empty.get(), QStringLiteral("od.newUser"))->trigger();
    EXPECT_TRUE(store->sheets()->isShown(Sheet::createUser));
    // This differs from the header's create button, which raises the sign-in while no directory
    // administrator is signed in.
    EXPECT_FALSE(store->sheets()->isShown(Sheet::dirAdminAuth));

    std::unique_ptr<QMenu> groups(view->makeGroupsContextMenu({}, nullptr));
    EXPECT_EQ(actionNames(groups.get()), QStringList{"od.newGroup"});
    // reset deletes the first menu once the new one is built. With a group chosen, the members
    // item joins the create item.
    groups.reset(view->makeGroupsContextMenu({SystemDiscovery::stableID(QStringLiteral("group:editors"))}, nullptr));
    EXPECT_EQ(actionNames(groups.get()), (QStringList{"od.newGroup", "od.editMembersMenu"}));

    // Editing without a directory administrator raises the sign-in instead.
    action(groups.get(), QStringLiteral("od.editMembersMenu"))->trigger();
    EXPECT_TRUE(store->sheets()->isShown(Sheet::dirAdminAuth));
    EXPECT_FALSE(store->sheets()->isShown(Sheet::editGroupMembers));
}

TEST_F(OpenDirectoryViewTest, PresentsTheEditSheetsFromTheStoreFlags) {
    // Without this, asking to edit raises the sign-in in place of the edit sheet.
    seed(store).setDirAdminAuthenticated(true);
    // A flag raised before the screen is shown takes effect once it is.
    store->directoryActions()->openEditDirectoryUser(idOf("alice"));
    view->show();
    ASSERT_TRUE(waitUntil([&] { return ViewTest::presentedSheet(view.get(), Sheet::editUser) != nullptr; }));
    QDialog* dialog = ViewTest::presentedSheet(view.get(), Sheet::editUser);
    EXPECT_EQ(dialog->size(), QSize(440, 480));
    // The dialog is only the frame; the sheet with the user's data is a widget inside it.
    auto* sheet = dialog->findChild<EditDirectoryUserSheet*>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->user().shortName, QStringLiteral("alice"));
    // Alice's row holds the group number 1025, and the sheet shows the name of the group with that
    // number.
    EXPECT_EQ(sheet->primaryGroup(), QStringLiteral("editors"));
    // Dropping the flag closes the sheet.
    store->sheets()->dismiss(Sheet::editUser);
    // Closing from the store's side takes effect through the event loop, so the dialog's end is
    // waited for, not checked at once.
    ASSERT_TRUE(waitUntil([&] { return ViewTest::presentedSheet(view.get(), Sheet::editUser) == nullptr; }));
    ASSERT_TRUE(waitUntil([&] { return !store->isBusy(); }));

    // Double-click opens the group's members sheet.
    QTest::mouseClick(paneSwitch(view.get())->chip(1), Qt::LeftButton);
    const QModelIndex editors = groupsModel(view.get())->index(0, 1);
    // A plain click comes first because an item view takes a double-click as one only on the index
    // it last saw pressed.
    click(groupsTable(view.get()), editors);
    QTest::mouseDClick(groupsTable(view.get())->viewport(), Qt::LeftButton, {},
                       groupsTable(view.get())->visualRect(editors).center());
    ASSERT_TRUE(waitUntil([&] { return ViewTest::presentedSheet(view.get(), Sheet::editGroupMembers) != nullptr; }));
    auto* members = ViewTest::presentedSheet(view.get(), Sheet::editGroupMembers)->findChild<EditGroupMembersSheet*>();
    ASSERT_NE(members, nullptr);
    EXPECT_EQ(members->group().shortName, QStringLiteral("editors"));
    ViewTest::presentedSheet(view.get(), Sheet::editGroupMembers)->reject();
    EXPECT_FALSE(store->sheets()->isShown(Sheet::editGroupMembers));

    // A user the store no longer lists: an empty sheet that still closes and clears the flag.
    store->directoryActions()->openEditDirectoryUser(QUuid::createUuid());
    ASSERT_TRUE(waitUntil([&] { return ViewTest::presentedSheet(view.get(), Sheet::editUser) != nullptr; }));
    dialog = ViewTest::presentedSheet(view.get(), Sheet::editUser);
    // There is a dialog but no edit sheet in it, so the cancel button has to be there without one,
    // or the flag could not be cleared from the screen.
    EXPECT_EQ(dialog->findChild<EditDirectoryUserSheet*>(), nullptr);
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("sheetCancel")), Qt::LeftButton);
    EXPECT_FALSE(store->sheets()->isShown(Sheet::editUser));
}

// The main view shows this screen for its section and presents the directory administrator sign-in.
TEST_F(OpenDirectoryViewTest, MainViewShowsTheScreenAndTheSignInSheet) {
    // The main view builds its own screen over the same store. The fixture's view exists too but
    // is never shown in this test, so the dialog is looked for under the main view.
    ContentView main(store.get(), nullptr, lang);
    main.resize(1440, 860);
    main.show();
    // The section is chosen through the store's input, and the main view needs a turn of the event
    // loop to put the screen in place.
    store->input().setSelectedAsset(SANAsset::openDirectory);
    ViewTest::settle();
    auto* screen = qobject_cast<OpenDirectoryView*>(ViewTest::sectionScreen(&main));
    ASSERT_NE(screen, nullptr);
    EXPECT_NE(ViewTest::inspectorColumn(&main), nullptr);

    // The button only raises the flag in the store; the dialog is then presented by the main view,
    // not by the screen the button sits on.
    QTest::mouseClick(authButton(screen), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return ViewTest::presentedSheet(&main, Sheet::dirAdminAuth) != nullptr; }));
    QDialog* dialog = ViewTest::presentedSheet(&main, Sheet::dirAdminAuth);
    auto* sheet = dialog->findChild<DirAdminAuthSheet*>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->account(), QStringLiteral("diradmin"));
    // Cancel changes nothing but the flag.
    QTest::mouseClick(dialog->findChildren<QPushButton*>(QStringLiteral("sheetCancel")).last(), Qt::LeftButton);
    EXPECT_FALSE(store->sheets()->isShown(Sheet::dirAdminAuth));
    EXPECT_FALSE(store->dirAdminAuthenticated());
    ASSERT_TRUE(waitUntil([&] { return ViewTest::presentedSheet(&main, Sheet::dirAdminAuth) == nullptr; }));
}

} // namespace
