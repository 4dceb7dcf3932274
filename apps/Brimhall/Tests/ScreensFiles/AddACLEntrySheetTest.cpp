// The Add ACL Entry sheet: offered names, principal re-picking, the statistics line, the entry it hands on, keys.
#include "FilesScreenTestSupport.h"
#include "RadaVuvodTestSeed.h"

#include "Store/ACLEntryDraft.h"
#include "Views/FileManagement/AddACLEntrySheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace FilesScreenTest;

namespace {

// The id is made from the name behind a "user:" prefix, while group() below uses "group:". A user
// and a group that share a name are therefore built from two different strings, such as
// "user:staff" and "group:staff".
DirectoryUser user(const QString& name) {
    DirectoryUser u;
    u.id = SystemDiscovery::stableID(QStringLiteral("user:") + name);
    u.shortName = name;
    return u;
}

DirectoryGroup group(const QString& name) {
    DirectoryGroup g;
    g.id = SystemDiscovery::stableID(QStringLiteral("group:") + name);
    g.shortName = name;
    return g;
}

// Shows the sheet without the File Management screen around it. A test seeds the store, calls
// present(), drives the widgets by object name, and reads the result from the added list, which
// the sheet's callback fills; nothing here applies an entry to a file. The store may also be
// seeded while the sheet is up, to see how it follows.
class AddACLEntrySheetTest : public Fixture {
protected:
    void TearDown() override {
        // The sheet was given the raw store pointer, so the dialog has to go before the base class
        // tears down. The QPointer is null once a test has deleted the dialog itself, and then
        // nothing is left to do here.
        if (dialog)
            delete dialog.data();
        Fixture::TearDown();
    }

    // Presents the sheet in a dialog, as the screen does.
    AddACLEntrySheet* present() {
        FileNode node;
        node.id = fileID(QStringLiteral("/Volumes/Media/Shared"));
        node.name = QStringLiteral("Shared");
        node.absolutePath = QStringLiteral("/Volumes/Media/Shared");
        node.isDirectory = true;
        // The dialog has no parent, so the test or TearDown must delete it. This assignment drops
        // the earlier pointer, so a test that presents again has to delete the first dialog
        // beforehand or it would leak.
        dialog = new QDialog;
        // The callback stands in for the screen: it keeps the entry for the test to inspect. It
        // captures this, which holds because TearDown deletes the dialog while the fixture still
        // exists.
        auto* sheet = new AddACLEntrySheet(
            store.get(), lang, node, [this](ACLEntry e) { added.append(e); }, dialog);
        dialog->resize(460, 560);
        dialog->show();
        ViewTest::settle();
        return sheet;
    }

    template <typename T = QWidget> T* child(const QString& name) const {
        return ViewTest::child<T>(dialog.data(), name);
    }
    // The names come back in display order, so comparing the list also checks which name is
    // offered first.
    QStringList pickerItems() const {
        QStringList items;
        auto* picker = child<QComboBox>(QStringLiteral("aclSheet.picker"));
        for (int i = 0; i < picker->count(); ++i)
            items << picker->itemText(i);
        return items;
    }
    QString principal() const { return child<QLineEdit>(QStringLiteral("aclSheet.principal"))->text(); }
    bool loading() const { return child(QStringLiteral("aclSheet.spinner"))->isVisible(); }
    // The directory administrator's sign-in sheet over the sheet, while it is up.
    QDialog* authDialog() const {
        // A closed dialog stays a child until it is destroyed, so hidden ones are passed over.
        // With none showing the result is null, which the tests use to wait for the sheet to go
        // away.
        for (QDialog* d : dialog->findChildren<QDialog*>(QStringLiteral("dirAdminAuthDialog")))
            if (!d->isHidden())
                return d;
        return nullptr;
    }
    // Index 0 is the user kind and 1 the group kind. QComboBox sends activated only for a user's
    // own choice and not from setCurrentIndex, so it is emitted by hand to imitate a pick.
    void chooseKind(ACLPrincipalKind kind) {
        auto* box = child<QComboBox>(QStringLiteral("aclSheet.kind"));
        const int index = kind == ACLPrincipalKind::group ? 1 : 0;
        box->setCurrentIndex(index);
        emit box->activated(index);
    }

    QPointer<QDialog> dialog;
    QList<ACLEntry> added;
};

TEST_F(AddACLEntrySheetTest, OfferedNamesByKindAndStoreLists) {
    struct Case {
        const char* what;
        QStringList pickerUsers, pickerGroups, dirUsers, dirGroups;
        ACLPrincipalKind kind;
        QStringList offered;
    };
    // The rows fix the order of precedence: a filled picker list is used alone, otherwise the
    // directory list is. For groups from the directory, staff and admin are appended if absent, so
    // admin and editors become admin, editors, staff. Users get no such addition and may end up
    // with an empty list.
    const QList<Case> cases{
        {"groups fall back to staff and admin",
         {},
         {},
         {},
         {},
         ACLPrincipalKind::group,
         {QStringLiteral("staff"), QStringLiteral("admin")}},
        {"admin is not added twice",
         {},
         {},
         {},
         {QStringLiteral("admin"), QStringLiteral("editors")},
         ACLPrincipalKind::group,
         {QStringLiteral("admin"), QStringLiteral("editors"), QStringLiteral("staff")}},
        {"the picker list is taken as it is",
         {},
         {QStringLiteral("editors")},
         {},
         {QStringLiteral("admin")},
         ACLPrincipalKind::group,
         {QStringLiteral("editors")}},
        {"users from the directory",
         {},
         {},
         {QStringLiteral("alice"), QStringLiteral("bob")},
         {},
         ACLPrincipalKind::user,
         {QStringLiteral("alice"), QStringLiteral("bob")}},
        {"users from the picker list first",
         {QStringLiteral("carol")},
         {},
         {QStringLiteral("alice")},
         {},
         ACLPrincipalKind::user,
         {QStringLiteral("carol")}},
        {"no users at all", {}, {}, {}, {}, ACLPrincipalKind::user, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The four lists are set anew in each round, empty ones included, so names from the
        // previous case cannot leak into this one. They are in place before present(), which tests
        // what a newly opened sheet offers.
        seed(store).setAclPickerUsers(c.pickerUsers);
        seed(store).setAclPickerGroups(c.pickerGroups);
        QList<DirectoryUser> users;
        for (const QString& n : c.dirUsers)
            users << user(n);
        QList<DirectoryGroup> groups;
        for (const QString& n : c.dirGroups)
            groups << group(n);
        seed(store).setDirectoryUsers(users);
        seed(store).setDirectoryGroups(groups);
        present();
        chooseKind(c.kind);
        EXPECT_EQ(pickerItems(), c.offered);
        // The first offered name is filled in. For an empty list value(0) yields an empty string,
        // so the case without users expects an empty field rather than reading out of range.
        EXPECT_EQ(principal(), c.offered.value(0));
        EXPECT_EQ(child(QStringLiteral("aclSheet.picker"))->isVisible(), !c.offered.isEmpty());
        if (!c.offered.isEmpty()) {
            EXPECT_EQ(pickerItems(), c.offered);
        }
        // Deleting here nulls the QPointer, so the next round can present a new sheet without
        // leaking this one.
        delete dialog.data();
    }
}

TEST_F(AddACLEntrySheetTest, SignedOutWithNoUsersAsksForATypedName) {
    present();
    EXPECT_TRUE(child(QStringLiteral("aclSheet.notice"))->isVisible());
    EXPECT_FALSE(child(QStringLiteral("aclSheet.stats"))->isVisible());
    EXPECT_FALSE(child<QPushButton>(QStringLiteral("aclSheet.reloadOD"))->isEnabled());
    EXPECT_FALSE(child(QStringLiteral("aclSheet.picker"))->isVisible());
    EXPECT_EQ(child<QLabel>(QStringLiteral("aclSheet.fieldLabel"))->text(), QStringLiteral("Username"));
    EXPECT_EQ(child<QLabel>(QStringLiteral("aclSheet.hint"))->text(),
              QStringLiteral("You can type manually before auth; the dropdown will fill after authentication"));
    auto* add = child<QPushButton>(QStringLiteral("aclSheet.add"));
    EXPECT_FALSE(add->isEnabled());
    auto* field = child<QLineEdit>(QStringLiteral("aclSheet.principal"));
    // Three spaces make the text non-empty but still give no name, so the button must judge the
    // trimmed text.
    QTest::keyClicks(field, QStringLiteral("   "));
    EXPECT_FALSE(add->isEnabled());
    // These keys are added to the spaces already typed, so the field now holds "editor" with
    // blanks on both sides, and the name counts.
    QTest::keyClicks(field, QStringLiteral("editor  "));
    EXPECT_TRUE(add->isEnabled());
    // A name chmod would read as something else cannot be added.
    for (const QString& hostile :
         {QStringLiteral("ed itor"), QStringLiteral("ed,itor"), QStringLiteral("user:editor")}) {
        field->clear();
        QTest::keyClicks(field, hostile);
        EXPECT_FALSE(add->isEnabled()) << hostile.toStdString();
    }
    field->clear();
    QTest::keyClicks(field, QStringLiteral("   editor  "));
    EXPECT_TRUE(add->isEnabled());
    // Every right switched off disables the button again.
    for (ACLPermission p : ACLEntryDraft::commonPresets())
        child<QCheckBox>(QStringLiteral("aclSheet.perm.") + rawValue(p))->click();
    // The presets start ticked, so one click on each has cleared the whole set. An entry without a
    // right cannot be added even though the name is valid.
    EXPECT_FALSE(add->isEnabled());
    child<QCheckBox>(QStringLiteral("aclSheet.perm.execute"))->click();
    EXPECT_TRUE(add->isEnabled());
    child<QPushButton>(QStringLiteral("aclSheet.deny"))->click();

    // Return in the name field does what the Add button does: it hands on one entry and closes the
    // dialog.
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_EQ(added.size(), 1);
    const ACLEntry& e = added.first();
    // The blanks typed around the name are gone from the entry, not merely ignored when the button
    // was enabled.
    EXPECT_EQ(e.principal, QStringLiteral("editor"));
    EXPECT_EQ(e.principalKind, ACLPrincipalKind::user);
    EXPECT_FALSE(e.allow);
    EXPECT_FALSE(e.inherited);
    // Exactly one right is expected: the presets cleared above must not come back when the entry
    // is built.
    EXPECT_EQ(e.permissions, QSet<ACLPermission>{ACLPermission::execute});
    EXPECT_FALSE(e.id.isNull());
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(AddACLEntrySheetTest, EscapeCancelsAndEachAddHasAFreshID) {
    present();
    QTest::keyClick(child(QStringLiteral("aclSheet.principal")), Qt::Key_Escape);
    EXPECT_TRUE(added.isEmpty());
    EXPECT_FALSE(dialog->isVisible());
    delete dialog.data();

    // Both rounds make the same choices with nothing typed. The store has no groups, so "staff" is
    // filled in and the default rights allow adding at once; the two entries may differ in id,
    // which later tells them apart.
    for (int i = 0; i < 2; ++i) {
        present();
        chooseKind(ACLPrincipalKind::group);
        child<QPushButton>(QStringLiteral("aclSheet.add"))->click();
        delete dialog.data();
    }
    ASSERT_EQ(added.size(), 2);
    EXPECT_EQ(added[0].principal, QStringLiteral("staff"));
    EXPECT_EQ(added[0].permissions.size(), 5);
    EXPECT_NE(added[0].id, added[1].id);
}

TEST_F(AddACLEntrySheetTest, TypedNamesAreRepickedOnlyAtTheSyncMoments) {
    seed(store).setDirectoryGroups({group(QStringLiteral("editors"))});
    present();
    chooseKind(ACLPrincipalKind::group);
    EXPECT_EQ(principal(), QStringLiteral("editors"));
    auto* field = child<QLineEdit>(QStringLiteral("aclSheet.principal"));
    field->selectAll();
    // The typed name differs from the offered one by its capital letter alone. The comparison
    // respects case, so the text stays as typed and the picker shows no current item, index -1.
    QTest::keyClicks(field, QStringLiteral("Editors"));
    EXPECT_EQ(principal(), QStringLiteral("Editors"));
    EXPECT_EQ(child<QComboBox>(QStringLiteral("aclSheet.picker"))->currentIndex(), -1);
    // A change of the offered list is a sync moment. "Editors" is not in the new list, so the
    // first name there, "post", replaces the typed text.
    seed(store).setAclPickerGroups({QStringLiteral("post")});
    EXPECT_EQ(principal(), QStringLiteral("post"));
    EXPECT_EQ(field->text(), QStringLiteral("post"));
}

TEST_F(AddACLEntrySheetTest, StatisticsLineCountsThePickerLists) {
    // The signed-in flag decides which of the two is shown: the statistics line when set, the
    // notice when not.
    seed(store).setDirAdminAuthenticated(true);
    seed(store).setDirectoryUsers({user(QStringLiteral("alice"))});
    QStringList users, groups;
    for (int i = 0; i < 12; ++i)
        users << QStringLiteral("u%1").arg(i);
    for (int i = 0; i < 5; ++i)
        groups << QStringLiteral("g%1").arg(i);
    present();
    auto* stats = child<QLabel>(QStringLiteral("aclSheet.stats"));
    EXPECT_TRUE(stats->isVisible());
    EXPECT_FALSE(child(QStringLiteral("aclSheet.notice"))->isVisible());
    // Before a load: zero, although the directory list offers a name.
    EXPECT_EQ(stats->text(), QStringLiteral("OD principals: 0 users · 0 groups (/LDAPv3/127.0.0.1)"));
    // The picker already offers alice from the directory list while the counts stand at zero,
    // because the line counts the picker lists alone.
    EXPECT_EQ(pickerItems(), QStringList{QStringLiteral("alice")});
    seed(store).setAclPickerUsers(users);
    seed(store).setAclPickerGroups(groups);
    seed(store).setResolvedLDAPNodePath(QStringLiteral("/LDAPv3/mdc1.demo.lan"));
    EXPECT_EQ(stats->text(), QStringLiteral("OD principals: 12 users · 5 groups (/LDAPv3/mdc1.demo.lan)"));
    // A path outside /LDAPv3 is not shown as the node; the line returns to the loopback node it
    // had before a path was resolved. The counts stay as they were.
    seed(store).setResolvedLDAPNodePath(QStringLiteral("/Local/Default"));
    EXPECT_EQ(stats->text(), QStringLiteral("OD principals: 12 users · 5 groups (/LDAPv3/127.0.0.1)"));
    // The field held alice until the user list arrived. She is not among u0 to u11, so the first
    // of them was picked in her place.
    EXPECT_EQ(principal(), QStringLiteral("u0"));
}

TEST_F(AddACLEntrySheetTest, SignInFromTheNoticeOpensTheSignInSheet) {
    present();
    child<QPushButton>(QStringLiteral("aclSheet.auth"))->click();
    // The lambda looks the dialog up afresh on each pass, so no pointer to a sheet that has
    // meanwhile been destroyed is kept.
    ASSERT_TRUE(waitUntil([&] { return authDialog() && authDialog()->isVisible(); }));
    // Cancelling leaves the notice and loads nothing.
    authDialog()->reject();
    ASSERT_TRUE(waitUntil([&] { return !authDialog(); }));
    EXPECT_FALSE(loading());
    EXPECT_TRUE(child(QStringLiteral("aclSheet.notice"))->isVisible());

    // The flag turning true closes the sign-in sheet and shows the statistics line.
    child<QPushButton>(QStringLiteral("aclSheet.auth"))->click();
    ASSERT_TRUE(waitUntil([&] { return authDialog() != nullptr; }));
    // The flag is set in the store directly, with no password typed, so this tests that the sheet
    // reacts to the state however it came about.
    seed(store).setDirAdminAuthenticated(true);
    ASSERT_TRUE(waitUntil([&] { return !authDialog() && !loading(); }));
    EXPECT_TRUE(child(QStringLiteral("aclSheet.stats"))->isVisible());
    EXPECT_TRUE(child<QPushButton>(QStringLiteral("aclSheet.reloadOD"))->isEnabled());
}

} // namespace
