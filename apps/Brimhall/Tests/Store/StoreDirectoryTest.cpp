// The directory refresh and the administration of users and groups, against the simulated directory master.
#include "ChineseText.h"
#include "RadaVuvodTestSeed.h"
#include "Services/OpenDirectoryService.h"
#include "Store/RadaVuvodDirectoryActions.h"
#include "StoreTestSupport.h"
#include "TryWait.h"

#include <QFile>
#include <QProcess>
#include <QSet>

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <algorithm>

using namespace StoreTestSupport;

namespace {

// The fixture for these tests: the store runs its real directory actions against a simulated host
// under root. The tests check both what the store shows and which dscl commands the host's journal
// recorded.
class StoreDirectoryTest : public StoreFixture {
protected:
    // The password is read from the simulated host's own state, so the tests hold no copy of it. A
    // file that cannot be opened gives an empty string.
    QString dirAdminPassword() const {
        QFile f(root->file(QStringLiteral("/.simhost/state/diradmin.json")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("password")).toString();
    }

    // Signs the local administrator and the directory administrator in; the directory is then listed.
    void signInDirectoryAdmin() {
        activateFake(true);
        // ASSERT macros return from the function they stand in, so this helper has to be void. A
        // failure here ends the helper, while the calling test's body goes on.
        ASSERT_EQ(thrownBy(store->directoryActions()->authenticateDirectoryAdmin(QStringLiteral("diradmin"),
                                                                                 dirAdminPassword())),
                  std::nullopt);
        ASSERT_FALSE(store->directoryUsers().isEmpty());
        // The sign-in runs dscl itself; clearing the journal leaves each test with only the
        // commands of its own action.
        root->clearJournal();
    }

    // Returns a copy, so a user taken before a refresh can still be compared after the store has
    // replaced its list. The name must match in case.
    std::optional<DirectoryUser> userNamed(const QString& name) const {
        for (const DirectoryUser& u : store->directoryUsers())
            if (u.shortName == name)
                return u;
        return std::nullopt;
    }
    std::optional<DirectoryGroup> groupNamed(const QString& name) const {
        for (const DirectoryGroup& g : store->directoryGroups())
            if (g.shortName == name)
                return g;
        return std::nullopt;
    }

    // The dscl commands run, without the node and the sign-in in front of each, named as on the command line.
    QList<QStringList> dsclCommands() const {
        // dscl is run in two forms, and both are brought to the same shape here, so a test need
        // not know which one the service used.
        QList<QStringList> commands;
        for (const JournalEntry& e : root->journalFor(QStringLiteral("/usr/bin/dscl"))) {
            // The commands of the interactive form come on standard input, behind the node (and "-plist").
            if (e.argv.size() > 1 && e.argv.first() != QLatin1String("-plist")) {
                // More than one argument without a leading "-plist" means the command itself
                // stands in the arguments.
                commands.append(e.argv);
                continue;
            }
            for (const QString& line : e.stdinText.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
                // Splits as a command line does, with quotes respected: create /Users/dana
                // RealName "Dana K. Scully" becomes four words, the full name being one of them.
                QStringList words = QProcess::splitCommand(line);
                // The sign-in line is not a command under test, and dropping it keeps the password
                // out of the result.
                if (words.value(0) == QStringLiteral("auth"))
                    continue;
                // The interactive form writes "create" where the command line has "-create";
                // adding the dash lets one comparison serve both.
                words[0].prepend(QLatin1Char('-'));
                commands.append(words);
            }
        }
        return commands;
    }

    // The verb is given with its dash, as in "-create", because dsclCommands() adds it to the
    // interactive form too.
    bool ranCommand(const QString& verb) const {
        for (const QStringList& c : dsclCommands())
            if (c.value(0) == verb)
                return true;
        return false;
    }
};

// The local administrator is signed in but the directory administrator is not. The refresh must
// stop before any dscl run, say what is needed, and not leave the store busy.
TEST_F(StoreDirectoryTest, RefreshWithoutDirectoryAdministratorRunsNothing) {
    activateFake(true);
    root->clearJournal();
    QCoro::waitFor(store->directoryActions()->refreshDirectory());
    EXPECT_EQ(store->directorySourceDescription(), QStringLiteral("需 diradmin 鉴权"));
    EXPECT_EQ(status(), QStringLiteral("请先「目录管理员鉴权」后再刷新网络用户/组（本机管理员不能代替）"));
    EXPECT_TRUE(root->journalFor(QStringLiteral("/usr/bin/dscl")).isEmpty());
    EXPECT_FALSE(store->isBusy());
}

// The reverse case: directory credentials are held but local privileges are not. The first pass
// has empty lists and reports a read failure; the second has a list to keep.
TEST_F(StoreDirectoryTest, RefreshWithoutPrivilegesRunsNothingAndKeepsTheLists) {
    activateFake(false);
    // This only stores the credentials and runs no sign-in, so a test can have a directory
    // administrator without a listing.
    store->directoryActions()->rememberDirectoryAdmin(QStringLiteral("diradmin"), dirAdminPassword(), std::nullopt);
    root->clearJournal();
    QCoro::waitFor(store->directoryActions()->refreshDirectory());
    EXPECT_EQ(status(), QStringLiteral("目录管理员已登录，但无法读取用户与组，请检查 Open Directory 服务"));
    EXPECT_EQ(store->directorySourceDescription(), QStringLiteral("目录服务读取失败"));
    EXPECT_TRUE(root->journalFor(QStringLiteral("/usr/bin/dscl")).isEmpty());

    // A user the simulated directory did not supply, so finding one user afterwards means that the
    // old list was kept.
    DirectoryUser kept;
    kept.shortName = QStringLiteral("earlier");
    seed(store).setDirectoryUsers({kept});
    seed(store).setDirectorySource(UiText::raw(QStringLiteral("caption")), true);
    QCoro::waitFor(store->directoryActions()->refreshDirectory());
    // The lists stay, their caption marked as the last read.
    EXPECT_EQ(zh(store->directorySourceDescription()), QStringLiteral("caption（上次读取的结果，目前无法读取目录）"));
    EXPECT_EQ(store->directoryUsers().size(), 1);
}

// The result of a slow read must not come back after the sign-out. Here the sign-out happens
// between the first directory command and the end of the refresh.
TEST_F(StoreDirectoryTest, ARefreshEndingAfterSignOutDropsItsListingAndClaimsNoAdministrator) {
    signInDirectoryAdmin();
    // The sign-in already filled both lists. They are emptied so that any name found at the end
    // must come from the interrupted refresh.
    seed(store).setDirectoryUsers({});
    seed(store).setDirectoryGroups({});
    // The sign-out comes while the directory is being read: the Xsan configuration is read first, off the main
    // thread, so the first directory command is waited for.
    QCoro::Task<> refreshing = store->directoryActions()->refreshDirectory();
    // Waits until dscl has been run. Signing out earlier could end the refresh before it reads the
    // directory, and the case would not be tested.
    TRY_VERIFY(!root->journalFor(QStringLiteral("/usr/bin/dscl")).isEmpty());
    store->directoryActions()->clearDirectoryAdminCredentials();
    // The task is moved into the wait and runs to its end, so the checks below see the final
    // state.
    QCoro::waitFor(std::move(refreshing));
    EXPECT_FALSE(root->journal().isEmpty()); // the directory was being read
    EXPECT_EQ(status(), QStringLiteral("请先「目录管理员鉴权」后再刷新网络用户/组（本机管理员不能代替）"));
    EXPECT_EQ(store->directorySourceDescription(), QStringLiteral("需 diradmin 鉴权"));
    EXPECT_TRUE(store->directoryUsers().isEmpty());
    EXPECT_TRUE(store->directoryGroups().isEmpty());
    EXPECT_FALSE(store->isBusy());
}

// A refresh also repairs the directory fields of the SAN's identity. A local path is not accepted
// as master or search path and is replaced by the best value known.
TEST_F(StoreDirectoryTest, RefreshGivesTheIdentityAMasterAndSearchPath) {
    activateFake(false);
    QCoro::waitFor(store->refresh()); // reads this Mac's host name
    store->directoryActions()->rememberDirectoryAdmin(QStringLiteral("diradmin"), dirAdminPassword(), std::nullopt);
    const struct {
        QString searchPath;
        std::optional<QString> resolved;
        QString expectedPath;
    } cases[] = {
        {QStringLiteral("/Local/Default"), std::nullopt, QStringLiteral("/LDAPv3/127.0.0.1")},
        {QString(), QStringLiteral("/LDAPv3/mdc1.demo.lan"), QStringLiteral("/LDAPv3/mdc1.demo.lan")},
        {QStringLiteral("/LDAPv3/od.demo.lan"), std::nullopt, QStringLiteral("/LDAPv3/od.demo.lan")},
    };
    for (const auto& c : cases) {
        // The master and path are set again for each row, because the refresh of the row before
        // has overwritten them.
        SANInfo info = store->san();
        info.odMaster = QStringLiteral("/Local/Default");
        info.odSearchPath = c.searchPath;
        store->input().setSan(info);
        seed(store).setResolvedLDAPNodePath(c.resolved);
        QCoro::waitFor(store->directoryActions()->refreshDirectory());
        // The master named by Xsan's configuration URL wins.
        EXPECT_EQ(store->san().odMaster, QStringLiteral("mdc1.demo.lan"));
        EXPECT_EQ(store->san().odSearchPath, c.expectedPath);
    }

    // Without Xsan's configuration the master falls back to this Mac's host name.
    QFile::remove(root->file(QStringLiteral("/Library/Preferences/Xsan/config.plist")));
    // With the configuration file gone, an empty master, a local path and no resolved node leave
    // only the last fallbacks.
    SANInfo info = store->san();
    info.odMaster = QString();
    info.odSearchPath = QStringLiteral("/Local/Default");
    store->input().setSan(info);
    seed(store).setResolvedLDAPNodePath(std::nullopt);
    QCoro::waitFor(store->directoryActions()->refreshDirectory());
    // hostName() was filled by the full refresh at the start of the test; without that there would
    // be no name to fall back to here.
    EXPECT_EQ(store->san().odMaster, store->hostName());
    EXPECT_EQ(store->san().odSearchPath, QStringLiteral("/LDAPv3/127.0.0.1"));
}

// Tries a wrong password first and the right one after it in the same store, so a refused sign-in
// must leave nothing behind that blocks the next.
TEST_F(StoreDirectoryTest, SignInRemembersTheAdministratorAndListsTheDirectory) {
    activateFake(true);
    const std::optional<QString> refused = thrownBy(
        store->directoryActions()->authenticateDirectoryAdmin(QStringLiteral("diradmin"), QStringLiteral("wrong")));
    ASSERT_TRUE(refused.has_value());
    // The password was refused: that is what the message says first.
    EXPECT_TRUE(refused->startsWith(QStringLiteral("名称或密码错误。"))) << refused->toStdString();
    // A refused password must not be remembered, or later actions would run with it.
    EXPECT_FALSE(store->dirAdminAuthenticated());

    EXPECT_EQ(
        thrownBy(store->directoryActions()->authenticateDirectoryAdmin(QStringLiteral("diradmin"), dirAdminPassword())),
        std::nullopt);
    EXPECT_TRUE(store->dirAdminAuthenticated());
    EXPECT_EQ(store->dirAdminAccount(), QStringLiteral("diradmin"));
    // The sign-in also settles which LDAP node is used, and the store keeps its path for later.
    ASSERT_TRUE(store->resolvedLDAPNodePath().has_value());
    EXPECT_TRUE(store->resolvedLDAPNodePath()->startsWith(QStringLiteral("/LDAPv3/")));
    EXPECT_TRUE(userNamed(QStringLiteral("alice")).has_value());
    // An account such as _ldap_replicator must not show up among the users the administrator can
    // manage.
    EXPECT_FALSE(userNamed(QStringLiteral("_ldap_replicator")).has_value());
    EXPECT_TRUE(groupNamed(QStringLiteral("editors")).has_value());
    EXPECT_TRUE(zh(store->directorySourceDescription()).endsWith(QStringLiteral(" · diradmin")));
    // The status repeats the caption, so it is built from the store's own text instead of a fixed
    // node name.
    EXPECT_EQ(status(),
              QStringLiteral("已用 diradmin 从 ") + zh(store->directorySourceDescription()) + QStringLiteral(" 刷新"));
    EXPECT_FALSE(store->isBusy());
}

TEST_F(StoreDirectoryTest, CreatesTakeFreshIdsFromTheNode) {
    signInDirectoryAdmin();
    // The node's ids decide; an empty listing in the store changes nothing.
    seed(store).setDirectoryUsers({});
    // The short name arrives with spaces and a line break around it and the full name is empty.
    // The user is created as "zoe", and the short name serves as full name.
    EXPECT_EQ(thrownBy(store->directoryActions()->createDirectoryUser(
                  QStringLiteral("  zoe \n"), QString(), QStringLiteral("pw1"), QStringLiteral("/Users/zoe"),
                  QStringLiteral("20"))),
              std::nullopt);
    const std::optional<DirectoryUser> zoe = userNamed(QStringLiteral("zoe"));
    ASSERT_TRUE(zoe.has_value());
    // The store's list was empty, so 1036 can only come from the ids read from the node.
    EXPECT_EQ(zoe->uid, 1036);
    EXPECT_EQ(zoe->fullName, QStringLiteral("zoe"));
    // The new user is selected under the id it has in the listing, so the inspector shows the
    // record that was just created.
    EXPECT_EQ(store->inspectorSelection(), InspectorSelection::directoryUser(zoe->id));
    EXPECT_EQ(status(), QStringLiteral("已创建网络用户 zoe"));

    EXPECT_EQ(
        thrownBy(store->directoryActions()->createDirectoryGroup(QStringLiteral("grads"), QStringLiteral("Graders"))),
        std::nullopt);
    const std::optional<DirectoryGroup> grads = groupNamed(QStringLiteral("grads"));
    ASSERT_TRUE(grads.has_value());
    // Groups are numbered apart from users: the first free group id is 1029, although a user has
    // just taken 1036.
    EXPECT_EQ(grads->gid, 1029);
    EXPECT_EQ(store->inspectorSelection(), InspectorSelection::directoryGroup(grads->id));
    EXPECT_EQ(status(), QStringLiteral("已创建网络用户组 grads"));
    EXPECT_FALSE(store->isBusy());
}

// An empty answer with exit code 0 looks like a directory without accounts. Numbering from that
// alone could give a new user the id of an existing one, so the store's list is counted too.
TEST_F(StoreDirectoryTest, AnEmptyIdListingNeverHandsOutAListedId) {
    signInDirectoryAdmin();
    // The node answers both id listings with nothing; the store's own listing still counts.
    for (const char* listing : {"list /Users UniqueID", "list /Groups PrimaryGroupID"})
        root->addFault(QJsonObject{{QStringLiteral("tool"), QStringLiteral("dscl")},
                                   {QStringLiteral("contains"), QString::fromLatin1(listing)},
                                   {QStringLiteral("exit"), 0}});
    // The ids are collected before the create, since afterwards the list holds the new user as
    // well.
    QSet<qint64> listedUIDs;
    for (const DirectoryUser& u : store->directoryUsers())
        listedUIDs.insert(u.uid);
    // Guards the test itself: with no listed ids, the checks below would prove nothing.
    ASSERT_TRUE(listedUIDs.contains(1025));
    EXPECT_EQ(
        thrownBy(store->directoryActions()->createDirectoryUser(QStringLiteral("zoe"), {}, QStringLiteral("pw1"),
                                                                QStringLiteral("/Users/zoe"), QStringLiteral("20"))),
        std::nullopt);
    const auto zoe = userNamed(QStringLiteral("zoe"));
    ASSERT_TRUE(zoe.has_value());
    EXPECT_FALSE(listedUIDs.contains(zoe->uid)) << zoe->uid;
    // The new id is one above the highest listed one, so it does not fill a gap lower down.
    EXPECT_EQ(zoe->uid, *std::max_element(listedUIDs.cbegin(), listedUIDs.cend()) + 1);

    QSet<qint64> listedGIDs;
    for (const DirectoryGroup& g : store->directoryGroups())
        listedGIDs.insert(g.gid);
    EXPECT_EQ(thrownBy(store->directoryActions()->createDirectoryGroup(QStringLiteral("grads"), {})), std::nullopt);
    const auto grads = groupNamed(QStringLiteral("grads"));
    ASSERT_TRUE(grads.has_value());
    // For groups only the rule that matters is checked: the id was not in use.
    EXPECT_FALSE(listedGIDs.contains(grads->gid)) << grads->gid;
}

TEST_F(StoreDirectoryTest, ACreatedUserNeedsAnAbsoluteHome) {
    signInDirectoryAdmin();
    // A relative path, no path, and an absolute path that climbs out through ".." all give the
    // same message.
    for (const char* home : {"zoe", "", "/Users/../var/root"})
        EXPECT_EQ(
            thrownBy(store->directoryActions()->createDirectoryUser(QStringLiteral("zoe"), {}, QStringLiteral("pw1"),
                                                                    QString::fromLatin1(home), QStringLiteral("20"))),
            QStringLiteral("用户主目录须为绝对路径，且不能包含“..”"))
            << home;
    // The home is checked before anything runs, so not even the ids are read.
    EXPECT_TRUE(dsclCommands().isEmpty());
    EXPECT_FALSE(store->isBusy());
}

// A refused primary group does not make the create fail. The user gets group 20 instead, and the
// status names both the refused group and the one used.
TEST_F(StoreDirectoryTest, RefusedPrimaryGroupFallsBackAndSaysSo) {
    signInDirectoryAdmin();
    EXPECT_EQ(thrownBy(store->directoryActions()->createDirectoryUser(
                  QStringLiteral("yuki"), QStringLiteral("Yuki Tanaka"), QStringLiteral("pw1"),
                  QStringLiteral("/Users/yuki"), QStringLiteral("staff"))),
              std::nullopt);
    EXPECT_EQ(status(), QStringLiteral("已创建网络用户 yuki（主组 staff 未被接受，已改用组 20）"));
    const auto yuki = userNamed(QStringLiteral("yuki"));
    ASSERT_TRUE(yuki.has_value());
    // The listing shows the group by its number, which confirms that the fallback was written and
    // not just reported.
    EXPECT_EQ(yuki->primaryGroup, QStringLiteral("20"));
}

// Reading the used ids and writing a new one are separate commands. Two creates running between
// each other could both read the same highest id, so the second must wait for the first.
TEST_F(StoreDirectoryTest, OverlappingCreatesRunOneAtATimeWithDistinctIds) {
    signInDirectoryAdmin();
    // A QCoro task starts when it is called, not when it is awaited, so both creates are under way
    // before the first wait below.
    QCoro::Task<std::optional<QString>> first = errorOfTask(store->directoryActions()->createDirectoryUser(
        QStringLiteral("yan"), {}, QStringLiteral("pw1"), QStringLiteral("/Users/yan"), QStringLiteral("20")));
    QCoro::Task<std::optional<QString>> second = errorOfTask(store->directoryActions()->createDirectoryUser(
        QStringLiteral("xu"), {}, QStringLiteral("pw2"), QStringLiteral("/Users/xu"), QStringLiteral("20")));
    EXPECT_EQ(QCoro::waitFor(first), std::nullopt);
    EXPECT_EQ(QCoro::waitFor(second), std::nullopt);
    // One more listing, made after both creates have ended, so the checks do not depend on what
    // either one read.
    QCoro::waitFor(store->directoryActions()->refreshDirectory());
    const auto yan = userNamed(QStringLiteral("yan"));
    const auto xu = userNamed(QStringLiteral("xu"));
    ASSERT_TRUE(yan && xu);
    EXPECT_NE(yan->uid, xu->uid);
    // Compared as a set: the two ids must be 1036 and 1037, but which user gets which is left
    // open.
    EXPECT_EQ(QSet<qint64>({yan->uid, xu->uid}), QSet<qint64>({1036, 1037}));
    EXPECT_FALSE(store->isBusy());
}

// Unlike an empty answer, a listing that fails gives no ground to choose an id, so the create
// stops with the tool's error code in its message.
TEST_F(StoreDirectoryTest, CreateIsRefusedWhenTheUsedIdsCannotBeRead) {
    signInDirectoryAdmin();
    root->addFault(QJsonObject{{QStringLiteral("tool"), QStringLiteral("dscl")},
                               {QStringLiteral("contains"), QStringLiteral("UniqueID")},
                               {QStringLiteral("stderr"), QStringLiteral("DS Error: -14009")},
                               {QStringLiteral("exit"), 1}});
    const std::optional<QString> error = thrownBy(store->directoryActions()->createDirectoryUser(
        QStringLiteral("zoe"), {}, QStringLiteral("pw1"), QStringLiteral("/Users/zoe"), QStringLiteral("20")));
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->contains(QStringLiteral("-14009"))) << error->toStdString();
    // Nothing was written, so no half-made record is left in the directory.
    EXPECT_FALSE(ranCommand(QStringLiteral("-create")));
    EXPECT_FALSE(store->isBusy());
}

TEST_F(StoreDirectoryTest, CreateRefusals) {
    signInDirectoryAdmin();
    // The other arguments are empty too, but the missing short name is what gets reported.
    EXPECT_EQ(thrownBy(store->directoryActions()->createDirectoryUser(QStringLiteral(" \n"), {}, {}, {}, {})),
              QStringLiteral("请填写短名称"));
    store->directoryActions()->clearDirectoryAdminCredentials();
    // Closes the sign-in sheet if it is open, so finding it shown below proves that the refused
    // create opened it.
    store->sheets()->dismiss(Sheet::dirAdminAuth);
    EXPECT_EQ(thrownBy(store->directoryActions()->createDirectoryGroup(QStringLiteral("g"), {})),
              QStringLiteral("请先使用目录管理员鉴权后再管理网络用户与组"));
    EXPECT_TRUE(store->sheets()->isShown(Sheet::dirAdminAuth));
    // Holds for both refusals: one for the missing name, the other for the missing administrator.
    EXPECT_TRUE(dsclCommands().isEmpty());
    EXPECT_FALSE(store->isBusy());
}

// Locking out the directory administrator would leave nobody to undo it. The protected accounts
// are diradmin by name and whichever account is signed in as directory administrator.
TEST_F(StoreDirectoryTest, DisablingTheDirectoryAdministratorIsRefused) {
    signInDirectoryAdmin();
    const auto diradmin = userNamed(QStringLiteral("diradmin"));
    const auto alice = userNamed(QStringLiteral("alice"));
    ASSERT_TRUE(alice.has_value());
    // The listing may leave diradmin out, so this part runs only when it is there.
    if (diradmin) {
        QCoro::waitFor(store->directoryActions()->setDirectoryUserEnabled(diradmin->id, false));
        EXPECT_EQ(status(), QStringLiteral("不能停用目录管理员 diradmin"));
    }
    // The account signed in as directory administrator is protected the same way.
    store->directoryActions()->rememberDirectoryAdmin(QStringLiteral("alice"), QStringLiteral("pw"), std::nullopt);
    // Both directions are refused with the same text: the protection looks at the account and not
    // at the state asked for.
    for (bool enabled : {false, true}) {
        QCoro::waitFor(store->directoryActions()->setDirectoryUserEnabled(alice->id, enabled));
        EXPECT_EQ(status(), QStringLiteral("不能停用目录管理员 alice"));
    }
    // Names that only differ in case are other accounts.
    DirectoryUser upper = *alice;
    upper.id = QUuid::createUuid();
    upper.shortName = QStringLiteral("DirAdmin");
    seed(store).setDirectoryUsers(store->directoryUsers() << upper);
    // Without credentials the request for DirAdmin stops at the sign-in check. Getting that
    // message, and not the protection's, shows that the name passed as an ordinary account.
    store->directoryActions()->clearDirectoryAdminCredentials();
    QCoro::waitFor(store->directoryActions()->setDirectoryUserEnabled(upper.id, false));
    EXPECT_EQ(status(), QStringLiteral("请先使用目录管理员鉴权后再管理网络用户与组"));
    // Covers the whole test: none of the refused requests reached dscl.
    EXPECT_TRUE(dsclCommands().isEmpty());
}

TEST_F(StoreDirectoryTest, DisableAndEnableAUser) {
    signInDirectoryAdmin();
    const auto bob = userNamed(QStringLiteral("bob"));
    ASSERT_TRUE(bob.has_value());
    QCoro::waitFor(store->directoryActions()->setDirectoryUserEnabled(bob->id, false));
    EXPECT_EQ(status(), QStringLiteral("已停用 bob"));
    // The state is looked up again by name, because bob was copied before the change and still
    // holds the old value.
    EXPECT_EQ(userNamed(QStringLiteral("bob"))->state, DirectoryAccountState::disabled);
    QCoro::waitFor(store->directoryActions()->setDirectoryUserEnabled(bob->id, true));
    EXPECT_EQ(status(), QStringLiteral("已启用 bob"));
    EXPECT_EQ(userNamed(QStringLiteral("bob"))->state, DirectoryAccountState::active);
    EXPECT_FALSE(store->isBusy());

    // An id that no user has is ignored without a message, so the status of the last real change
    // stays.
    QCoro::waitFor(store->directoryActions()->setDirectoryUserEnabled(QUuid::createUuid(), false));
    EXPECT_EQ(status(), QStringLiteral("已启用 bob"));
}

// The edit is compared with the listed record field by field, and one command is run for each
// value that differs. Here the name and home differ, which makes two writes.
TEST_F(StoreDirectoryTest, EditingAUserWritesOnlyWhatDiffersFromTheListing) {
    signInDirectoryAdmin();
    const auto dana = userNamed(QStringLiteral("dana"));
    ASSERT_TRUE(dana.has_value());
    // The shell sent empty is the listed "/bin/zsh", the group is the listed one: neither is written.
    EXPECT_EQ(thrownBy(store->directoryActions()->updateDirectoryUser(dana->id, QStringLiteral("Dana K. Scully"),
                                                                      QStringLiteral("/Users/dana2"), QString(),
                                                                      dana->primaryGroup, QString())),
              std::nullopt);
    // Only the writing commands are kept, because the reads around them are not what this test
    // fixes.
    QList<QStringList> writes;
    for (const QStringList& c : dsclCommands())
        if (c.value(0) == QStringLiteral("-create") || c.value(0) == QStringLiteral("-passwd"))
            writes << c;
    // The order counts too: the full name is written before the home.
    EXPECT_EQ(writes, (QList<QStringList>{
                          {"-create", "/Users/dana", "RealName", "Dana K. Scully"},
                          {"-create", "/Users/dana", "NFSHomeDirectory", "/Users/dana2"},
                      }));
    EXPECT_EQ(userNamed(QStringLiteral("dana"))->fullName, QStringLiteral("Dana K. Scully"));
    EXPECT_EQ(status(), QStringLiteral("已更新用户 dana"));

    // The same values again, with a blank shell for the listed "/bin/zsh": nothing to write, and the status says so.
    root->clearJournal();
    // Taken from the list after the first edit. The values in dana are out of date by now, and
    // sending those would be a real change.
    const auto saved = userNamed(QStringLiteral("dana"));
    EXPECT_EQ(thrownBy(store->directoryActions()->updateDirectoryUser(dana->id, saved->fullName, saved->home, QString(),
                                                                      saved->primaryGroup, QString())),
              std::nullopt);
    EXPECT_FALSE(ranCommand(QStringLiteral("-create")));
    EXPECT_FALSE(ranCommand(QStringLiteral("-passwd")));
    EXPECT_EQ(status(), QStringLiteral("未更改用户 dana：没有需要写入的内容"));
    EXPECT_FALSE(store->isBusy());

    // Values that cannot be written are refused before any write.
    root->clearJournal();
    // Each row has one bad value and sends the new name "Other" with it, so a write made before
    // the checks would show up as a -create.
    const struct {
        QString home, group, error;
    } refused[] = {
        {QStringLiteral("dana"), dana->primaryGroup, QStringLiteral("用户主目录须为绝对路径，且不能包含“..”")},
        {QStringLiteral("/Users/../dana"), dana->primaryGroup,
         QStringLiteral("用户主目录须为绝对路径，且不能包含“..”")},
        {QStringLiteral("/Users/dana2"), QStringLiteral("—"), QStringLiteral("主组 ID 无效：—")},
    };
    for (const auto& r : refused)
        EXPECT_EQ(thrownBy(store->directoryActions()->updateDirectoryUser(dana->id, QStringLiteral("Other"), r.home,
                                                                          QString(), r.group, std::nullopt)),
                  r.error);
    EXPECT_FALSE(ranCommand(QStringLiteral("-create")));

    // An unknown user is an error here, because an edit form waits for an answer;
    // setDirectoryUserEnabled ignores the same case.
    EXPECT_EQ(
        thrownBy(store->directoryActions()->updateDirectoryUser(QUuid::createUuid(), {}, {}, {}, {}, std::nullopt)),
        QStringLiteral("未找到用户"));
    EXPECT_FALSE(store->isBusy());
}

// Every value is checked before the first write; a write that fails part-way says what was and was not written,
// and the record is read again.
TEST_F(StoreDirectoryTest, AnEditThatFailsSaysWhichValuesWereWritten) {
    signInDirectoryAdmin();
    const auto dana = userNamed(QStringLiteral("dana"));
    ASSERT_TRUE(dana.has_value());
    root->clearJournal();
    // Two values are bad: the name holds a line separator (U+2028) and the password a vertical
    // tab. Characters like these count as line breaks, as "\n" does, and would split a command
    // sent line by line.
    const std::optional<QString> refused = thrownBy(
        store->directoryActions()->updateDirectoryUser(dana->id, QStringLiteral("Dana\u2028X"), dana->home, dana->shell,
                                                       dana->primaryGroup, QStringLiteral("new\vpw")));
    ASSERT_TRUE(refused.has_value());
    EXPECT_TRUE(refused->contains(QStringLiteral("不能包含换行符"))) << refused->toStdString();
    EXPECT_FALSE(ranCommand(QStringLiteral("-create")));

    // Only the password command fails. The full name goes out before it, which gives the
    // half-written state this test needs.
    root->addFault(QJsonObject{{QStringLiteral("tool"), QStringLiteral("dscl")},
                               {QStringLiteral("contains"), QStringLiteral("passwd /Users/dana")},
                               {QStringLiteral("stderr"), QStringLiteral("passwd refused")},
                               {QStringLiteral("exit"), 1}});
    // The tool's words name no reason this knows: the standard text, with its lines behind it.
    const QString expected =
        QStringLiteral("更新用户 dana 失败（已写入：RealName；未写入：密码）：更新用户失败\npasswd refused");
    // Home, shell and group are sent as listed, so the name and password are the only two writes.
    // That is why the message lists RealName as written and the password as not written.
    EXPECT_EQ(thrownBy(store->directoryActions()->updateDirectoryUser(dana->id, QStringLiteral("Dana New"), dana->home,
                                                                      dana->shell, dana->primaryGroup,
                                                                      QStringLiteral("newpw"))),
              expected);
    EXPECT_EQ(status(), expected);
    // The new name is in the store although the edit failed, because the record was read again.
    // Without that the list would still show the old name.
    EXPECT_EQ(userNamed(QStringLiteral("dana"))->fullName, QStringLiteral("Dana New"));
    EXPECT_FALSE(store->isBusy());
}

// What the live directory service makes of a listing run that fails, or that prints the tool's "DS Error" line: a
// read failure, naming what it read, so no user is shown with values that were not read. What the store then keeps
// and says is tested on fakes (StorePartsTest).
TEST_F(StoreDirectoryTest, AListingRunThatFailsIsAReadFailure) {
    signInDirectoryAdmin();
    // Copies of both lists, to compare whole records after each failed refresh and not just their
    // number.
    const QList<DirectoryUser> before = store->directoryUsers();
    const QList<DirectoryGroup> groupsBefore = store->directoryGroups();
    ASSERT_TRUE(userNamed(QStringLiteral("bob")).has_value());
    // One run fails by its exit code without a word. The other ends with exit code 0 after
    // printing a good-looking record, so the code alone cannot show the failure and the output has
    // to be searched.
    const struct {
        const char* name;
        QJsonObject fault;
        QString status;
    } cases[] = {
        {"a run that fails",
         QJsonObject{{QStringLiteral("tool"), QStringLiteral("dscl")},
                     {QStringLiteral("contains"), QStringLiteral("readall /Groups")},
                     {QStringLiteral("exit"), 1}},
         QStringLiteral("无法读取用户与组，仍显示上次读取的结果：读取/Groups失败")},
        {"a DS Error line",
         QJsonObject{{QStringLiteral("tool"), QStringLiteral("dscl")},
                     {QStringLiteral("contains"), QStringLiteral("readall /Users")},
                     {QStringLiteral("stdout"),
                      QStringLiteral("RecordName: alice\n<dscl_cmd> DS Error: -14090 (eDSAuthFailed)\n")},
                     {QStringLiteral("exit"), 0}},
         QStringLiteral("无法读取用户与组，仍显示上次读取的结果：读取/Users失败")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the fault of the row before, so each refresh fails for its own reason only.
        root->clearFaults();
        root->addFault(c.fault);
        QCoro::waitFor(store->directoryActions()->refreshDirectory());
        // Only the start is compared, since the tool's own words may follow it.
        EXPECT_TRUE(status().startsWith(c.status)) << status().toStdString();
        // Both lists must stay even if only one of them could not be read; users from one reading
        // and groups from another would not fit together.
        EXPECT_EQ(store->directoryUsers(), before);
        EXPECT_EQ(store->directoryGroups(), groupsBefore);
    }
}

// A tool that answers a sign-in with pages of text gives an error of at most 800 characters.
TEST_F(StoreDirectoryTest, ALongSignInErrorIsCutTo800Characters) {
    activateFake(true);
    // No "contains" is given, so the fault is not tied to one command. Its error text has 6000 +
    // 6121 = 12121 characters, far over the limit, in both wide and plain letters.
    root->addFault(QJsonObject{{QStringLiteral("tool"), QStringLiteral("dscl")},
                               {QStringLiteral("exit"), 1},
                               {QStringLiteral("stderr"), QString(6000, QChar(0x6F22)) + QString(6121, u'e')}});
    const std::optional<QString> error = thrownBy(
        store->directoryActions()->authenticateDirectoryAdmin(QStringLiteral("diradmin"), QStringLiteral("pw")));
    ASSERT_TRUE(error.has_value());
    // The limit is checked in characters; size(), printed on a failure, counts UTF-16 units and
    // can be larger.
    EXPECT_LE(characterCount(*error), 800) << error->size();
    EXPECT_FALSE(store->dirAdminAuthenticated());
}

// The members sent come from a list of known users, so a member missing there was not necessarily
// taken out by hand. Only those the store lists can be removed.
TEST_F(StoreDirectoryTest, GroupMembersKeepThoseTheStoreDoesNotList) {
    signInDirectoryAdmin();
    const auto editors = groupNamed(QStringLiteral("editors"));
    ASSERT_TRUE(editors.has_value());
    // The new choice is alice and kai. bob is a listed user who is not in it, so he goes;
    // contractor01 is not in it either, but stays.
    EXPECT_EQ(thrownBy(store->directoryActions()->updateDirectoryGroupMembers(
                  editors->id, {QStringLiteral("alice"), QStringLiteral("kai")})),
              std::nullopt);
    EXPECT_EQ(status(), QStringLiteral("已更新组 editors 的成员"));
    const QList<QUuid> members = groupNamed(QStringLiteral("editors"))->memberUserIDs;
    // A user's id is derived from the name, so it can be worked out for contractor01 as well, who
    // has no record in the store to look it up in.
    const auto id = [](const char* name) {
        return SystemDiscovery::stableID(QStringLiteral("user:") + QLatin1String(name));
    };
    EXPECT_TRUE(members.contains(id("alice")));
    EXPECT_TRUE(members.contains(id("kai")));
    EXPECT_FALSE(members.contains(id("bob")));
    EXPECT_TRUE(members.contains(id("contractor01")));

    EXPECT_EQ(thrownBy(store->directoryActions()->updateDirectoryGroupMembers(QUuid::createUuid(), {})),
              QStringLiteral("未找到用户组"));
}

// The names for the ACL picker come from the directory, so they need its administrator. The test
// asks once without credentials and once with them.
TEST_F(StoreDirectoryTest, ACLPrincipalsNeedTheDirectoryAdministrator) {
    activateFake(true);
    QCoro::waitFor(store->directoryActions()->loadACLPrincipals());
    EXPECT_EQ(status(), QStringLiteral("请先完成目录管理员鉴权，才能加载网络用户与组"));
    // Here the status line is all the user gets; the sign-in sheet is not opened, unlike when a
    // create is refused for the same reason.
    EXPECT_FALSE(store->sheets()->isShown(Sheet::dirAdminAuth));

    store->directoryActions()->rememberDirectoryAdmin(QStringLiteral("diradmin"), dirAdminPassword(), std::nullopt);
    QCoro::waitFor(store->directoryActions()->loadACLPrincipals());
    EXPECT_TRUE(store->aclPickerUsers().contains(QStringLiteral("alice")));
    EXPECT_TRUE(store->aclPickerGroups().contains(QStringLiteral("editors")));
    // The empty user list was filled by a directory refresh on the way.
    EXPECT_FALSE(store->directoryUsers().isEmpty());
    // The counts are taken from the picker lists themselves, so the message must agree with what
    // the picker offers.
    EXPECT_EQ(status(), QStringLiteral("已加载 ") + QString::number(store->aclPickerUsers().size()) +
                            QStringLiteral(" 个网络用户 / ") + QString::number(store->aclPickerGroups().size()) +
                            QStringLiteral(" 个用户组"));
}

// No node that could be listed: the status line says the names could not be read and why, never that there are none.
TEST_F(StoreDirectoryTest, ACLPrincipalsThatCannotBeReadSayWhy) {
    activateFake(true);
    store->directoryActions()->rememberDirectoryAdmin(QStringLiteral("diradmin"), dirAdminPassword(), std::nullopt);
    // This hits the listing of names, "list /Users", and not the "readall /Users" of a directory
    // refresh.
    root->addFault(
        QJsonObject{{QStringLiteral("tool"), QStringLiteral("dscl")},
                    {QStringLiteral("contains"), QStringLiteral("list /Users")},
                    {QStringLiteral("stderr"), QStringLiteral("<dscl_cmd> DS Error: -14002 (eDSServerTimeout)\n")},
                    {QStringLiteral("exit"), 1}});
    QCoro::waitFor(store->directoryActions()->loadACLPrincipals());
    // The message is built from three parts: what could not be loaded, which path failed, and the
    // reason worked out from error -14002. The tool's own words may come after it.
    EXPECT_TRUE(status().startsWith(QStringLiteral("无法加载网络用户与组：读取/Users失败：无法连接目录服务器。")))
        << status().toStdString();
    // A failed read leaves the picker's user list empty, so the status line alone tells this apart
    // from a directory without users.
    EXPECT_TRUE(store->aclPickerUsers().isEmpty());
}

} // namespace
