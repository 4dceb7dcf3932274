// The directory sheets: their fields and rules, failures from the store, and a full run on the simulated master.
#include "ChineseText.h"
#include "DirectoryScreenTestSupport.h"
#include "RadaVuvodTestSeed.h"
#include "Views/OpenDirectory/CreateDirectoryGroupSheet.h"
#include "Views/OpenDirectory/CreateDirectoryUserSheet.h"
#include "Views/OpenDirectory/EditDirectoryUserSheet.h"
#include "Views/OpenDirectory/EditGroupMembersSheet.h"
#include "Views/OpenDirectory/GroupMemberChoiceModel.h"
#include "Views/Sheets/DirAdminAuthSheet.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QVBoxLayout>

using namespace DirectoryScreenTest;

namespace {

// The named widget as drawn now: a sheet that rebuilds its form keeps the old widgets until they are deleted,
// and the newest comes last.
template <typename T = QLineEdit> T* field(QWidget* sheet, const char* name) {
    // An unknown name is recorded as a failure before null is returned, so the log names the
    // widget even if the caller then dereferences the null.
    const QList<T*> found = sheet->findChildren<T*>(QString::fromLatin1(name));
    EXPECT_FALSE(found.isEmpty()) << name;
    return found.isEmpty() ? nullptr : found.last();
}

// The button is looked up on each call and not kept, because a rebuilt form brings a new one and
// the old pointer would dangle once the old form is deleted.
QPushButton* confirm(QWidget* sheet) {
    return field<QPushButton>(sheet, "sheetConfirm");
}

QString errorText(QWidget* sheet) {
    // A missing or hidden label reads as no error. The test is isHidden and not isVisible, since
    // isVisible is false for everything in a sheet that was built but not put on screen, as
    // several tests do.
    auto* label = sheet->findChild<QLabel*>(QStringLiteral("sheetError"));
    return label && !label->isHidden() ? label->text() : QString();
}

QStringList comboItems(QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// A sheet inside a window-modal dialog, as the screens present them.
template <typename Sheet> struct Presented {
    // Both pointers turn null when the dialog is deleted. The tests wait for that as the sign that
    // a sheet has finished and closed itself.
    QPointer<QDialog> dialog;
    QPointer<Sheet> sheet;
    // The arguments go straight to the sheet's constructor, so one wrapper serves every sheet type
    // whatever it takes.
    template <typename... Args> explicit Presented(Args&&... args) {
        dialog = new QDialog;
        // Closing also deletes the dialog, which is what makes the pointer above go null. Without
        // this a closed dialog would only be hidden and the waits for null would time out.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        auto* layout = new QVBoxLayout(dialog);
        layout->setContentsMargins(0, 0, 0, 0);
        sheet = new Sheet(std::forward<Args>(args)...);
        // The layout makes the dialog the sheet's parent, so the sheet is deleted along with it
        // and needs no owner of its own.
        layout->addWidget(sheet);
        dialog->show();
        ViewTest::settle();
    }
    ~Presented() {
        // A sheet that closed itself has already taken its dialog along. One left open after a
        // failure is deleted here at once, while the store it was given still exists, because
        // locals of the test body go before the fixture.
        if (dialog)
            delete dialog.data();
    }
};

using SheetsTest = Fixture;

TEST_F(SheetsTest, CreateUserHomeFollowsTheShortName) {
    // This sheet is never shown. Its fields still take text and key events, but visibility has to
    // be asked with isVisibleTo.
    CreateDirectoryUserSheet sheet(store.get(), lang);
    QLineEdit* shortName = field(&sheet, "odShortName");
    QLineEdit* home = field(&sheet, "odHome");
    EXPECT_EQ(home->text(), QStringLiteral("/Users/"));
    EXPECT_EQ(sheet.primaryGroup(), QStringLiteral("staff"));
    EXPECT_FALSE(confirm(&sheet)->isEnabled());
    EXPECT_TRUE(errorText(&sheet).isEmpty());

    // The leading blank shows that the name is copied as typed: after one key the home is "/Users/
    // ", after four it is "/Users/ kim".
    const QString typed = QStringLiteral(" kim");
    for (int i = 1; i <= typed.size(); ++i) {
        QTest::keyClick(shortName, typed.at(i - 1).toLatin1());
        EXPECT_EQ(home->text(), QStringLiteral("/Users/") + typed.left(i));
    }
    shortName->clear();
    EXPECT_EQ(home->text(), QStringLiteral("/Users/"));

    // Each home is set while the short name is empty, then a name is entered to see whether the
    // home gets replaced. A path under /Users/ is replaced even if it was put in by hand.
    const struct {
        QString home;
        QString after;
    } cases[] = {
        {"/Volumes/Media/home", "/Volumes/Media/home"}, // outside /Users/, no final slash: kept
        {"/Volumes/Media/", "/Users/x"},                // a final slash: follows again
        {"/Users/elsewhere", "/Users/x"},
    };
    for (const auto& c : cases) {
        home->setText(c.home);
        shortName->setText(QStringLiteral("x"));
        EXPECT_EQ(home->text(), c.after) << c.home.toStdString();
        // Emptying the name makes the next setText("x") a real change. Setting the same text again
        // would emit no textChanged, and the home would not be recalculated for the next case.
        shortName->clear();
    }
}

// In its 440 x 440 frame every labelled row of the form is as tall as the others, menus and text fields alike.
TEST_F(SheetsTest, CreateUserRowsAreEvenInItsFrame) {
    Presented<CreateDirectoryUserSheet> shown(store.get(), lang);
    shown.dialog->setFixedSize(440, 440);
    // The wrapper settled the dialog at its natural size, so the new fixed size needs another pass
    // before heights are read.
    ViewTest::settle();
    QList<int> heights;
    for (const char* name : {"odShortName", "odFullName", "odPassword", "odVerify", "odPrimaryGroup", "odHome"}) {
        // Looked up as plain widgets because the names cover line edits and a combo box. A missing
        // one ends the test, since its height is read next.
        QWidget* w = field<QWidget>(shown.sheet, name);
        ASSERT_NE(w, nullptr);
        heights << w->height();
    }
    for (int h : heights)
        EXPECT_EQ(h, heights.first()) << "field heights "
                                      << QStringList([&] {
                                             QStringList out;
                                             for (int x : heights)
                                                 out << QString::number(x);
                                             return out;
                                         }())
                                             .join(QLatin1Char(' '))
                                             .toStdString();
}

TEST_F(SheetsTest, CreateUserEnablesOnNamesAndMatchingPasswords) {
    CreateDirectoryUserSheet sheet(store.get(), lang);
    // Create needs a name, a password and an identical repeat. Comparison is case-sensitive, so
    // "pw" and "pW" differ, and nothing is trimmed: a name of three blanks or a password of one
    // blank counts as filled in.
    const struct {
        QString name, password, verify;
        bool enabled;
    } cases[] = {
        {"", "pw", "pw", false},   {"kim", "", "", false},    {"kim", "pw", "pW", false}, {"kim", "pw", "", false},
        {"kim", "pw", "pw", true}, {"   ", "pw", "pw", true}, {"kim", " ", " ", true},
    };
    for (const auto& c : cases) {
        field(&sheet, "odShortName")->setText(c.name);
        field(&sheet, "odPassword")->setText(c.password);
        field(&sheet, "odVerify")->setText(c.verify);
        EXPECT_EQ(confirm(&sheet)->isEnabled(), c.enabled)
            << c.name.toStdString() << "/" << c.password.toStdString() << "/" << c.verify.toStdString();
    }

    // With no group listed the picker offers the two standard groups; "admin" is sent as 80.
    auto* picker = field<QComboBox>(&sheet, "odPrimaryGroup");
    EXPECT_EQ(comboItems(picker), (QStringList{"staff", "admin"}));
    EXPECT_EQ(picker->currentText(), QStringLiteral("staff"));
    // Chosen by name, resolved to an id: the sheet maps "admin" to 80 although no group record is
    // listed.
    sheet.setPrimaryGroup(QStringLiteral("admin"));
    EXPECT_EQ(sheet.resolvedPrimaryGroupID(), QStringLiteral("80"));
    // The new list reaches the open sheet and no longer offers "admin", yet the choice made before
    // still resolves to 80. A refresh must not silently change the group that will be sent.
    seed(store).setDirectoryGroups({group("editors", 1025)});
    EXPECT_EQ(comboItems(picker), (QStringList{"staff", "editors"}));
    EXPECT_EQ(sheet.resolvedPrimaryGroupID(), QStringLiteral("80"));

    // A listed group whose record has no id: Create waits, with the note, rather than sending another group's id.
    seed(store).setDirectoryGroups({group("editors", 1025), group("noid", 0)});
    auto* note = field<QLabel>(&sheet, "odPrimaryGroupInvalid");
    // The note is still hidden although "noid" is now listed, because the chosen group is what
    // counts and that is still 80.
    EXPECT_FALSE(note->isVisibleTo(&sheet));
    const int noid = picker->findText(QStringLiteral("noid"));
    picker->setCurrentIndex(noid);
    // setCurrentIndex from code does not emit activated, which Qt reserves for a choice by the
    // user. Emitting it by hand stands in for a pick from the menu.
    emit picker->activated(noid);
    EXPECT_EQ(sheet.resolvedPrimaryGroupID(), QString());
    EXPECT_FALSE(confirm(&sheet)->isEnabled());
    EXPECT_TRUE(note->isVisibleTo(&sheet));
    // Called directly, past the disabled button. No error appears, so create() stopped before the
    // store, which without a session would have answered with a refusal.
    QCoro::waitFor(sheet.create());
    EXPECT_EQ(sheet.errorMessage(), std::nullopt);
    const int editors = picker->findText(QStringLiteral("editors"));
    picker->setCurrentIndex(editors);
    emit picker->activated(editors);
    EXPECT_EQ(sheet.resolvedPrimaryGroupID(), QStringLiteral("1025"));
    // Create can come back on because the last case of the table left "kim" and a matching pair of
    // blanks in the fields; the group was the only thing missing.
    EXPECT_TRUE(confirm(&sheet)->isEnabled());
    EXPECT_FALSE(note->isVisibleTo(&sheet));

    // The hint names the administrator and the node writes go to.
    seed(store).setDirAdminAccount(QStringLiteral("odadmin"));
    EXPECT_EQ(
        field<QLabel>(&sheet, "odHint")->text(),
        QStringLiteral("Will write with directory admin odadmin to /LDAPv3/127.0.0.1, not local /Local/Default."));
    seed(store).setResolvedLDAPNodePath(QStringLiteral("/LDAPv3/mdc1.demo.lan"));
    EXPECT_TRUE(field<QLabel>(&sheet, "odHint")->text().contains(QStringLiteral("to /LDAPv3/mdc1.demo.lan,")));
    // The local node is not accepted as the target: the hint falls back to the loopback LDAP path,
    // as it did before any node was resolved.
    seed(store).setResolvedLDAPNodePath(QStringLiteral("/Local/Default"));
    EXPECT_TRUE(field<QLabel>(&sheet, "odHint")->text().contains(QStringLiteral("to /LDAPv3/127.0.0.1,")));
    // The open sheet changes its texts at once. The labels are looked up again after the switch in
    // case the form was rebuilt.
    lang->setLanguage(AppLanguage::zhHans);
    EXPECT_EQ(field<QLabel>(&sheet, "odHint")->text(),
              QStringLiteral("将以目录管理员 odadmin 写入 /LDAPv3/127.0.0.1，不是本机 /Local/Default。"));
    EXPECT_EQ(confirm(&sheet)->text(), QStringLiteral("创建"));
    // The language manager is shared, so English is put back for whatever runs next.
    lang->setLanguage(AppLanguage::english);
}

TEST_F(SheetsTest, FailuresStayUnderTheFormAndKeepTheSheetOpen) {
    // Without a signed-in session every store action refuses; each sheet shows the description as it comes.
    Presented<CreateDirectoryUserSheet> createUser(store.get(), lang);
    // Counts the requests to close: none may come from the failed attempt, and exactly one from
    // Escape.
    QSignalSpy userDismissed(createUser.sheet.data(), &DirectorySheet::dismissed);
    field(createUser.sheet, "odShortName")->setText(QStringLiteral("kim"));
    field(createUser.sheet, "odPassword")->setText(QStringLiteral("pw"));
    field(createUser.sheet, "odVerify")->setText(QStringLiteral("pw"));
    // Return in a field starts the same run as a click on Create. The answer arrives later, so the
    // text is polled.
    QTest::keyClick(field(createUser.sheet, "odVerify"), Qt::Key_Return);
    ASSERT_TRUE(waitUntil(
        [&] { return errorText(createUser.sheet) == QStringLiteral("The local administrator is not signed in"); }));
    EXPECT_EQ(userDismissed.count(), 0);
    EXPECT_TRUE(createUser.dialog->isVisible());
    EXPECT_EQ(field(createUser.sheet, "odShortName")->text(), QStringLiteral("kim"));
    // Escape cancels, as in every other sheet, and keeps nothing of the failed attempt.
    QTest::keyClick(field(createUser.sheet, "odShortName"), Qt::Key_Escape);
    EXPECT_EQ(userDismissed.count(), 1);
    // Either outcome counts as closed: the dialog is already deleted, or it is hidden and its
    // deletion is still pending.
    EXPECT_FALSE(createUser.dialog && createUser.dialog->isVisible());

    Presented<CreateDirectoryGroupSheet> createGroup(store.get(), lang);
    EXPECT_FALSE(confirm(createGroup.sheet)->isEnabled());
    // Return does nothing while Create is disabled.
    QTest::keyClick(field(createGroup.sheet, "odShortName"), Qt::Key_Return);
    EXPECT_TRUE(errorText(createGroup.sheet).isEmpty());
    // Blanks are enough to enable Create here as well, so the click gets through to the store and
    // its refusal.
    field(createGroup.sheet, "odShortName")->setText(QStringLiteral("  "));
    QTest::mouseClick(confirm(createGroup.sheet), Qt::LeftButton);
    ASSERT_TRUE(waitUntil(
        [&] { return errorText(createGroup.sheet) == QStringLiteral("The local administrator is not signed in"); }));

    seed(store).setDirectoryUsers({user("alice", "Alice", 1025, "1099")});
    // The sheet gets the store's own record, and still the update answers "User not found" where
    // creation spoke of the missing sign-in. Each sheet has to show the text it is given.
    Presented<EditDirectoryUserSheet> edit(store->directoryUsers().first(), store.get(), lang);
    QTest::mouseClick(confirm(edit.sheet), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return errorText(edit.sheet) == QStringLiteral("User not found"); }));

    seed(store).setDirectoryGroups({group("editors", 1025, {"alice"})});
    Presented<EditGroupMembersSheet> members(store->directoryGroups().first(), store.get(), lang);
    QTest::mouseClick(confirm(members.sheet), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return errorText(members.sheet) == QStringLiteral("Group not found"); }));

    // Cancel closes whatever happened before.
    QTest::mouseClick(field<QPushButton>(members.sheet, "sheetCancel"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return members.dialog.isNull(); }));
}

TEST_F(SheetsTest, EditUserStartsFromTheUserAndChecksTheNewPassword) {
    seed(store).setDirectoryGroups({group("editors", 1025)});
    EditDirectoryUserSheet sheet(user("kim", "Kim Lee", 1050, "1099"), store.get(), lang);
    EXPECT_EQ(field<QLabel>(&sheet, "sheetTrailing")->text(), QStringLiteral("kim"));
    EXPECT_EQ(field<QLabel>(&sheet, "odShortNameValue")->text(), QStringLiteral("kim"));
    EXPECT_EQ(field(&sheet, "odFullName")->text(), QStringLiteral("Kim Lee"));
    EXPECT_EQ(field(&sheet, "odHome")->text(), QStringLiteral("/Users/kim"));
    EXPECT_EQ(field(&sheet, "odShell")->text(), QStringLiteral("/bin/zsh"));
    // An id no listed group has: offered first and sent back unchanged.
    auto* picker = field<QComboBox>(&sheet, "odPrimaryGroup");
    // The user's own id comes first because 1099 is neither staff's 20 nor the 1025 of editors.
    // Without that entry the picker would have to show some other group as the current one.
    EXPECT_EQ(comboItems(picker), (QStringList{"1099", "staff", "editors"}));
    EXPECT_EQ(picker->currentText(), QStringLiteral("1099"));
    EXPECT_EQ(sheet.resolvedPrimaryGroupID(), QStringLiteral("1099"));
    // Index 2 is "editors" in the list just checked, hence the 1025 below.
    picker->setCurrentIndex(2);
    emit picker->activated(2);
    EXPECT_EQ(sheet.resolvedPrimaryGroupID(), QStringLiteral("1025"));

    // An empty new password means no change, so Save stays on and a leftover repeat such as
    // "stale" is ignored. Once the password has any text, even one blank, the repeat must be
    // equal.
    const struct {
        QString password, verify;
        bool enabled;
    } cases[] = {{"", "", true}, {"new", "", false}, {"new", "new", true}, {"", "stale", true}, {" ", " ", true}};
    for (const auto& c : cases) {
        field(&sheet, "odNewPassword")->setText(c.password);
        field(&sheet, "odVerifyNewPassword")->setText(c.verify);
        EXPECT_EQ(confirm(&sheet)->isEnabled(), c.enabled) << c.password.toStdString() << "/" << c.verify.toStdString();
    }
    // The save run checks again before it calls the store.
    field(&sheet, "odNewPassword")->setText(QStringLiteral("a"));
    field(&sheet, "odVerifyNewPassword")->setText(QStringLiteral("b"));
    // The button is disabled for "a" and "b", so the run is started directly. waitFor keeps the
    // event loop going until the coroutine ends, and only then is the message read.
    QCoro::waitFor(sheet.save());
    EXPECT_EQ(sheet.errorMessage(), QStringLiteral("Passwords do not match"));
}

TEST_F(SheetsTest, EditUserCannotSaveAnUnreadRecordOrAGroupWithoutAnId) {
    // A row whose record could not be read: its values are placeholders, so only a note and Close are offered.
    {
        // Uid 0 and a dash for the primary group make up such a row. The record with "wheel"
        // further down has an unusable group too, but it stays editable.
        Presented<EditDirectoryUserSheet> unread(user("kim", "kim", 0, QStringLiteral("—")), store.get(), lang);
        EXPECT_TRUE(unread.sheet->isReadOnly());
        EXPECT_FALSE(confirm(unread.sheet)->isVisible());
        // Hidden is not enough: the button must be disabled too, so that no key press can start a
        // save.
        EXPECT_FALSE(confirm(unread.sheet)->isEnabled());
        EXPECT_TRUE(field<QLabel>(unread.sheet, "odUnreadNote")->isVisible());
        EXPECT_FALSE(field<QWidget>(unread.sheet, "odEditForm")->isVisible());
        EXPECT_EQ(field<QPushButton>(unread.sheet, "sheetCancel")->text(), QStringLiteral("Close"));
        QTest::keyClick(unread.sheet, Qt::Key_Return);
        // The store is never asked: it would have answered "未找到用户".
        QCoro::waitFor(unread.sheet->save());
        // Gives anything the Return key might have started the time to report before the message
        // is checked.
        ViewTest::settle();
        EXPECT_EQ(unread.sheet->errorMessage(), std::nullopt);
        QTest::mouseClick(field<QPushButton>(unread.sheet, "sheetCancel"), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return unread.dialog.isNull(); }));
    }

    // A stored group that is no id and names no listed group: Save waits for a group that has one.
    Presented<EditDirectoryUserSheet> odd(user("lee", "Lee", 1051, QStringLiteral("wheel")), store.get(), lang);
    EXPECT_FALSE(odd.sheet->isReadOnly());
    // The text comes back as stored, not empty as for a listed group without an id. Save must
    // therefore test for a number, not just for an empty value.
    EXPECT_EQ(odd.sheet->resolvedPrimaryGroupID(), QStringLiteral("wheel"));
    EXPECT_FALSE(confirm(odd.sheet)->isEnabled());
    auto* note = field<QLabel>(odd.sheet, "odPrimaryGroupInvalid");
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text(), QStringLiteral("The primary group has no numeric group ID; choose another group."));
    auto* picker = field<QComboBox>(odd.sheet, "odPrimaryGroup");
    const int staff = picker->findText(QStringLiteral("staff"));
    picker->setCurrentIndex(staff);
    emit picker->activated(staff);
    // No groups were seeded in this test; "staff" resolves to 20 by itself, and that number turns
    // Save on and hides the note.
    EXPECT_EQ(odd.sheet->resolvedPrimaryGroupID(), QStringLiteral("20"));
    EXPECT_TRUE(confirm(odd.sheet)->isEnabled());
    EXPECT_FALSE(note->isVisible());
}

TEST_F(SheetsTest, GroupMembersShowsListedUsersAndSendsSortedNames) {
    seed(store).setDirectoryUsers({user("zoe"), user("alice"), user("com.apple.ssh"), user("Bob"), user("carl")});
    // Four members, one of each kind that matters: two ordinary users, one hidden system account,
    // and "ghost", which has no user record.
    const DirectoryGroup editors = group("editors", 1025, {"zoe", "com.apple.ssh", "carl", "ghost"});
    EditGroupMembersSheet sheet(editors, store.get(), lang);
    // Qt's tester follows the model through the edits and the reload below and checks that its
    // signals and indexes stay consistent. Declared after the sheet, it is destroyed before the
    // model it watches.
    QAbstractItemModelTester tester(sheet.model());
    GroupMemberChoiceModel* model = sheet.model();
    // Five users less "com.apple.ssh". The rows keep the store's order and are not sorted.
    ASSERT_EQ(model->rowCount(), 4);
    QStringList rows;
    QStringList checked;
    for (int r = 0; r < model->rowCount(); ++r) {
        rows << model->index(r).data().toString();
        if (model->index(r).data(Qt::CheckStateRole).toInt() == Qt::Checked)
            checked << rows.last();
    }
    EXPECT_EQ(rows, (QStringList{"zoe", "alice", "Bob", "carl"}));
    EXPECT_EQ(checked, (QStringList{"zoe", "carl"}));
    // The hidden system account stays chosen and counted; an unlisted member is not shown.
    EXPECT_EQ(sheet.selected(), (QSet<QString>{"zoe", "carl", "com.apple.ssh"}));
    EXPECT_EQ(field<QLabel>(&sheet, "odSelectedCount")->text(), QStringLiteral("3 selected"));

    // Row 0 is "zoe" and row 2 is "Bob". One leaves and one joins, so the count stays at 3 and
    // only the names show that both edits arrived.
    model->setData(model->index(0), Qt::Unchecked, Qt::CheckStateRole);
    model->setData(model->index(2), Qt::Checked, Qt::CheckStateRole);
    EXPECT_EQ(field<QLabel>(&sheet, "odSelectedCount")->text(), QStringLiteral("3 selected"));
    // Capital "B" (66) comes before "c" (99), and "carl" before "com". UTF-16 order would differ
    // in the next check: U+1F600 is stored starting with D83D, which is below FF21.
    EXPECT_EQ(EditGroupMembersSheet::sortedNames(sheet.selected()), (QStringList{"Bob", "carl", "com.apple.ssh"}));
    EXPECT_TRUE(confirm(&sheet)->isEnabled());

    // Code point order, not UTF-16 order and not a locale's alphabet.
    EXPECT_EQ(EditGroupMembersSheet::sortedNames({"b", "Z", "\U0001F600", "\uFF21", "a"}),
              (QStringList{"Z", "a", "b", "\uFF21", "\U0001F600"}));

    // No eligible user: the empty state, Save disabled.
    seed(store).setDirectoryUsers({user("com.apple.x")});
    // The only user left is a hidden system account, so the open sheet's list has no row to show.
    EXPECT_FALSE(confirm(&sheet)->isEnabled());
    EXPECT_FALSE(sheet.list()->isVisibleTo(&sheet));
}

TEST_F(SheetsTest, DirAdminSignInEnablesOnAccountAndPassword) {
    // Stored before the sheet is built, since the account field is expected to be filled in from
    // the start.
    seed(store).setDirAdminAccount(QStringLiteral("odadmin"));
    Presented<DirAdminAuthSheet> shown(store.get(), lang);
    DirAdminAuthSheet* sheet = shown.sheet;
    // As wide as its siblings, as tall as its form: no empty area under it.
    EXPECT_EQ(sheet->width(), 480);
    EXPECT_LE(sheet->height(), 540);
    QLineEdit* account = field(sheet, "dirAuthAccount");
    EXPECT_EQ(account->text(), QStringLiteral("odadmin"));
    EXPECT_TRUE(field(sheet, "dirAuthPassword")->text().isEmpty());
    EXPECT_EQ(field(sheet, "dirAuthPassword")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(field<QLabel>(sheet, "dirAuthService")->text(), QStringLiteral("Local Open Directory"));
    EXPECT_FALSE(confirm(sheet)->isEnabled());

    // Blanks and tabs do not count as an account, but a line feed does. The password is not
    // trimmed at all, so one blank is enough.
    const struct {
        QString account, password;
        bool enabled;
    } cases[] = {
        {"diradmin", "", false},
        {" \t ", "pw", false},
        {"\n", "pw", true},
        {"diradmin", " ", true},
    };
    for (const auto& c : cases) {
        field(sheet, "dirAuthAccount")->setText(c.account);
        field(sheet, "dirAuthPassword")->setText(c.password);
        EXPECT_EQ(confirm(sheet)->isEnabled(), c.enabled) << c.account.toStdString() << "/" << c.password.toStdString();
    }

    // Without a session the store refuses; the sheet shows it and keeps both fields.
    field(sheet, "dirAuthAccount")->setText(QStringLiteral(" diradmin "));
    field(sheet, "dirAuthPassword")->setText(QStringLiteral("pw"));
    QTest::mouseClick(confirm(sheet), Qt::LeftButton);
    // The sheet's error still equals the store's Chinese text; translation happens only when the
    // label is drawn, as checked a few lines down.
    ASSERT_TRUE(waitUntil([&] { return sheet->errorMessage() == QStringLiteral("尚未登录本机管理员"); }));
    EXPECT_FALSE(sheet->isWorking());
    // The blanks around the name are still there: whatever the sheet does with the account, the
    // field keeps what was typed.
    EXPECT_EQ(field(sheet, "dirAuthAccount")->text(), QStringLiteral(" diradmin "));
    EXPECT_EQ(field(sheet, "dirAuthPassword")->text(), QStringLiteral("pw"));
    EXPECT_EQ(field<QLabel>(sheet, "sheetError")->text(), QStringLiteral("The local administrator is not signed in"));
    EXPECT_FALSE(store->dirAdminAuthenticated());
}

// From sign-in to membership on the simulated directory master, through the sheets alone.
TEST_F(SheetsTest, SheetsDriveTheDirectoryEndToEnd) {
    // Without this the store would refuse every action below, as the tests above show.
    activate();
    const QString password = dirAdminPassword();
    // An empty password would leave the sign-in button disabled, and the failure would only show
    // up much later as a timeout.
    ASSERT_FALSE(password.isEmpty());

    {
        Presented<DirAdminAuthSheet> signIn(store.get(), lang);
        // Only the password is entered; the account stays as the sheet filled it in.
        field(signIn.sheet, "dirAuthPassword")->setText(QStringLiteral("wrong-password"));
        QTest::mouseClick(confirm(signIn.sheet), Qt::LeftButton);
        // Read straight after the click: the working state begins with the click itself, and
        // Cancel is off so that the sheet cannot go away during the run.
        EXPECT_TRUE(signIn.sheet->isWorking());
        EXPECT_EQ(confirm(signIn.sheet)->text(), QStringLiteral("Verifying…"));
        EXPECT_FALSE(field<QPushButton>(signIn.sheet, "sheetCancel")->isEnabled());
        ASSERT_TRUE(waitUntil([&] { return !signIn.sheet->isWorking(); }, 30000));
        ASSERT_TRUE(signIn.sheet->errorMessage().has_value());
        // The wrong password is named as such; the directory tool's lines are only the details.
        EXPECT_EQ(signIn.sheet->errorMessage()->summary().render(AppLanguage::zhHans),
                  QStringLiteral("名称或密码错误。"));
        EXPECT_TRUE(signIn.sheet->errorMessage()->hasDetails());
        EXPECT_FALSE(store->dirAdminAuthenticated());
        // The form built afresh as the run ended is the one shown.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        // The refused password is selected in its field, so retyping replaces it.
        QLineEdit* refused = field(signIn.sheet, "dirAuthPassword");
        // Asks the window and not the application, whose focus widget is null while no window is
        // active.
        EXPECT_EQ(signIn.sheet->window()->focusWidget(), refused);
        EXPECT_EQ(refused->selectionStart(), 0);
        EXPECT_EQ(refused->selectionLength(), refused->text().size());
        // Details opens from the keyboard in an area of its own: the fixed sheet keeps its size and its form does
        // not scroll for it.
        auto* link = field<QPushButton>(signIn.sheet, "sheetErrorDetails");
        ASSERT_NE(link, nullptr);
        link->setFocus(Qt::TabFocusReason);
        // Return normally submits the form; on the focused link it has to open the details.
        QTest::keyClick(link, Qt::Key_Return);
        auto* lines = field<QPlainTextEdit>(signIn.sheet, "sheetErrorDetailsArea");
        ASSERT_NE(lines, nullptr);
        EXPECT_TRUE(lines->isVisibleTo(signIn.sheet));
        EXPECT_TRUE(lines->toPlainText().contains(QStringLiteral("-14090"))) << lines->toPlainText().toStdString();
        EXPECT_TRUE(signIn.sheet->isVisible());
        EXPECT_EQ(signIn.sheet->width(), 480);
        QWidget* form = field<QWidget>(signIn.sheet, "sheetForm");
        ASSERT_NE(form, nullptr);
        QCoreApplication::processEvents();
        // A scroll area puts its content inside a viewport, so the area itself is two parents up
        // from the form.
        auto* scroll = qobject_cast<QScrollArea*>(form->parentWidget()->parentWidget());
        ASSERT_NE(scroll, nullptr);
        // A maximum of 0 means the form fits completely and there is nothing to scroll.
        EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0);

        // The second attempt uses the same sheet, so the refusal must have left it able to run
        // again. This time success closes the dialog.
        field(signIn.sheet, "dirAuthPassword")->setText(password);
        QTest::mouseClick(confirm(signIn.sheet), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return signIn.dialog.isNull(); }, 60000));
    }
    // Everything after this needs the signed-in administrator and the loaded directory, so the
    // test stops here if either is missing.
    ASSERT_TRUE(store->dirAdminAuthenticated());
    ASSERT_FALSE(store->directoryUsers().isEmpty());

    {
        // A home that is no absolute path, or climbs out with "..", is refused before anything is written.
        Presented<CreateDirectoryUserSheet> create(store.get(), lang);
        QTest::keyClicks(field(create.sheet, "odShortName"), QStringLiteral("rel"));
        field(create.sheet, "odPassword")->setText(QStringLiteral("Secret-0"));
        field(create.sheet, "odVerify")->setText(QStringLiteral("Secret-0"));
        // The first path has no leading slash. The second is absolute but has ".." as a part,
        // which would lead to /private/rel.
        for (const char* home : {"Users/rel", "/Users/../private/rel"}) {
            field(create.sheet, "odHome")->setText(QString::fromLatin1(home));
            QTest::mouseClick(confirm(create.sheet), Qt::LeftButton);
            ASSERT_TRUE(waitUntil([&] { return !errorText(create.sheet).isEmpty() && !store->isBusy(); })) << home;
            EXPECT_EQ(errorText(create.sheet), QStringLiteral("The home folder must be an absolute path without “..”"))
                << home;
            EXPECT_FALSE(create.dialog.isNull());
        }
        // contains looks for a whole argument: no tool may have been run with /Users/rel, so
        // neither attempt got as far as creating the record.
        for (const JournalEntry& e : root->journal())
            EXPECT_FALSE(e.argv.contains(QStringLiteral("/Users/rel"))) << e.argv.join(' ').toStdString();
    }

    {
        Presented<CreateDirectoryUserSheet> create(store.get(), lang);
        QTest::keyClicks(field(create.sheet, "odShortName"), QStringLiteral("newbie"));
        QTest::keyClicks(field(create.sheet, "odFullName"), QStringLiteral("New Bie"));
        field(create.sheet, "odPassword")->setText(QStringLiteral("Secret-1"));
        field(create.sheet, "odVerify")->setText(QStringLiteral("Secret-1"));
        // Given by name and read back below as 1025, which shows that the sheet sends the group's
        // id. The home is not entered at all and must follow the typed name.
        create.sheet->setPrimaryGroup(QStringLiteral("editors"));
        QTest::mouseClick(confirm(create.sheet), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return create.dialog.isNull(); }, 60000));
    }
    EXPECT_EQ(store->lastOperationMessage(), QStringLiteral("已创建网络用户 newbie"));
    // Copied out of the store, because the edit and the membership change below use this record
    // after the store has reloaded its list.
    std::optional<DirectoryUser> newbie;
    for (const DirectoryUser& u : store->directoryUsers())
        if (u.shortName == QStringLiteral("newbie"))
            newbie = u;
    ASSERT_TRUE(newbie.has_value());
    EXPECT_EQ(newbie->home, QStringLiteral("/Users/newbie"));
    EXPECT_EQ(newbie->primaryGroup, QStringLiteral("1025"));

    root->clearJournal();
    {
        Presented<EditDirectoryUserSheet> edit(*newbie, store.get(), lang);
        field(edit.sheet, "odFullName")->clear();
        field(edit.sheet, "odShell")->clear();
        field(edit.sheet, "odNewPassword")->setText(QStringLiteral("Secret-2"));
        field(edit.sheet, "odVerifyNewPassword")->setText(QStringLiteral("Secret-2"));
        QTest::mouseClick(confirm(edit.sheet), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return edit.dialog.isNull(); }, 60000));
    }
    EXPECT_EQ(store->lastOperationMessage(), QStringLiteral("已更新用户 newbie"));
    for (const DirectoryUser& u : store->directoryUsers())
        if (u.shortName == QStringLiteral("newbie")) {
            // Both fields were emptied in the sheet. An empty full name becomes the short name,
            // and an empty shell becomes /bin/zsh.
            EXPECT_EQ(u.fullName, QStringLiteral("newbie"));
            EXPECT_EQ(u.shell, QStringLiteral("/bin/zsh"));
        }

    std::optional<DirectoryGroup> colorists;
    for (const DirectoryGroup& g : store->directoryGroups())
        if (g.shortName == QStringLiteral("colorists"))
            colorists = g;
    ASSERT_TRUE(colorists.has_value());
    {
        Presented<EditGroupMembersSheet> members(*colorists, store.get(), lang);
        EXPECT_EQ(members.sheet->selected(), (QSet<QString>{"emil", "farah"}));
        GroupMemberChoiceModel* model = members.sheet->model();
        // Rows are found by name because their order follows the directory. Only "emil" and
        // "newbie" are touched, so "farah" shows that untouched members survive the save.
        for (int r = 0; r < model->rowCount(); ++r) {
            const QString name = model->index(r).data().toString();
            if (name == QStringLiteral("emil") || name == QStringLiteral("newbie"))
                model->setData(model->index(r), name == QStringLiteral("newbie") ? Qt::Checked : Qt::Unchecked,
                               Qt::CheckStateRole);
        }
        QTest::mouseClick(confirm(members.sheet), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return members.dialog.isNull(); }, 60000));
    }
    EXPECT_EQ(store->lastOperationMessage(), QStringLiteral("已更新组 colorists 的成员"));
    QSet<QUuid> memberIDs;
    for (const DirectoryGroup& g : store->directoryGroups())
        if (g.shortName == QStringLiteral("colorists"))
            memberIDs = QSet<QUuid>(g.memberUserIDs.cbegin(), g.memberUserIDs.cend());
    // Compared as sets, since the order of members does not matter. The id read before the edit
    // still holds because it depends on the short name, which the edit sheet does not change.
    EXPECT_EQ(memberIDs, (QSet<QUuid>{SystemDiscovery::stableID(QStringLiteral("user:farah")), newbie->id}));

    // No password typed into a sheet reaches the journal in the clear.
    for (const JournalEntry& e : root->journal()) {
        // Input piped to a tool is searched along with its arguments, since a secret could leak
        // through either.
        const QString line = e.argv.join(QLatin1Char(' ')) + e.stdinText;
        for (const QString& secret : {password, QStringLiteral("Secret-1"), QStringLiteral("Secret-2")})
            EXPECT_FALSE(line.contains(secret)) << e.tool.toStdString();
    }
}

} // namespace
