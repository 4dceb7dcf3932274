// Directory writes: exact command vectors, escalation, failures and the mends for reads and members.
#include "DirectoryTestSupport.h"
#include "Services/BackendError.h"

#include <QTest>

using namespace OpenDirectoryService;

namespace {

// Checks directory writes from three sides: the outcome or error text, the exact dscl commands in
// the journal, and the record left in the node's state. Creates look for an existing record first,
// run their writes as root and delete what they made when a later step fails. Enabling, disabling
// and member changes read the record, write just the difference as the directory administrator,
// and go to root only when that user was refused. Faults and journal entries last through a test,
// so tests with several parts clear them in between; otherwise an old fault or old run would count
// in the next part.
const QString kNode = QStringLiteral("/LDAPv3/127.0.0.1");
const QString kUsers = QStringLiteral("users");
const QString kGroups = QStringLiteral("groups");

} // namespace

// The fullest path through createUser, with nothing refused: a check that the name is free, then
// seven writes in a fixed order, the password last.
TEST_F(DirectoryTest, CreateUserRunsItsSevenStepsAsRoot) {
    const CreateUserOutcome outcome = run(
        directory->createUser(DirectorySession{kNode, dirAdmin}, QStringLiteral("zoe"), QStringLiteral("Zoe Park"),
                              QStringLiteral("s3cret pw"), QStringLiteral("/Users/zoe"), QStringLiteral("1025"), 1040));
    // False means the node took the group that was asked for, 1025, and the fallback to 20 was not
    // needed.
    EXPECT_FALSE(outcome.primaryGroupFellBack);
    const QString p = QStringLiteral("/Users/zoe");
    // The first command is the check for an existing record and writes nothing; the seven after it
    // are the steps. The number 1040 and the group go out as text, and the password is masked by
    // the journal.
    const QList<QStringList> want{
        frame() + QStringList{"read", p, "RecordName"},
        frame() + QStringList{"create", p},
        frame() + QStringList{"create", p, "RealName", "Zoe Park"},
        frame() + QStringList{"create", p, "UniqueID", "1040"},
        frame() + QStringList{"create", p, "PrimaryGroupID", "1025"},
        frame() + QStringList{"create", p, "UserShell", "/bin/zsh"},
        frame() + QStringList{"create", p, "NFSHomeDirectory", "/Users/zoe"},
        frame() + QStringList{"passwd", p, "********"},
    };
    EXPECT_EQ(dsclVectors(), want);
    // Leaves out the check at the front, which is not one of the steps that need root.
    for (const JournalEntry& e : dscl().mid(1))
        EXPECT_TRUE(e.root);
    // Eight dscl runs but seven through sudo: the check ran without it.
    EXPECT_EQ(root.journalFor(QStringLiteral("/usr/bin/sudo")).size(), 7);
    // The blank in the name arrives as part of one value, not as two values.
    EXPECT_EQ(attribute(kUsers, QStringLiteral("zoe"), QStringLiteral("RealName")), QStringList{"Zoe Park"});

    // The new user's password works on the node.
    EXPECT_EQ(run(runDscl(session.get(), DirectorySession{kNode, dirAdmin},
                          {QStringLiteral("-authonly"), QStringLiteral("zoe"), QStringLiteral("s3cret pw")}))
                  .exitCode,
              0);
}

TEST_F(DirectoryTest, RefusedPrimaryGroupFallsBackToTwenty) {
    // The group is given as the name "staff" where the node wants a number, so the first attempt
    // is refused.
    const CreateUserOutcome outcome =
        run(directory->createUser(DirectorySession{kNode, dirAdmin}, QStringLiteral("zoe"), QStringLiteral("Zoe"),
                                  QStringLiteral("pw"), QStringLiteral("/Users/zoe"), QStringLiteral("staff"), 1040));
    EXPECT_TRUE(outcome.primaryGroupFellBack);
    EXPECT_EQ(attribute(kUsers, QStringLiteral("zoe"), QStringLiteral("PrimaryGroupID")), QStringList{"20"});
    // Index 5 is the second attempt: 0 is the check, 1 the create, 2 RealName, 3 UniqueID, 4 the
    // refused group.
    EXPECT_EQ(dsclVectors()[5], (frame() + QStringList{"create", "/Users/zoe", "PrimaryGroupID", "20"}));
    // The eight runs of a plain create and one more for the repeated group step. The steps after
    // it still ran.
    EXPECT_EQ(dscl().size(), 9);

    // Refused twice: the standard text with the first refusal's lines behind it (a reason the tool's report does not
    // name), nothing after it but the removal of the half-made record.
    root.clearJournal();
    // The first rule is used up after one match, so it answers the first attempt and the next rule
    // answers the second. The different texts show which refusal ends up in the message.
    dsclFault({{"contains", "PrimaryGroupID"}, {"stderr", "first refusal"}, {"times", 1}, {"exit", 1}});
    dsclFault({{"contains", "PrimaryGroupID"}, {"stderr", "second refusal"}, {"exit", 1}});
    // The group asked for is already 20, and a refusal is still followed by the second attempt.
    EXPECT_EQ(errorOf<ServiceError>(directory->createUser(DirectorySession{kNode, dirAdmin}, QStringLiteral("yuri"),
                                                          QStringLiteral("Yuri"), QStringLiteral("pw"),
                                                          QStringLiteral("/Users/yuri"), QStringLiteral("20"), 1041)),
              QStringLiteral("创建用户失败\nfirst refusal；已删除未完成的记录 /Users/yuri"));
    // The check, create, RealName, UniqueID, two attempts at the group and the removal make seven;
    // the shell, home and password steps never start.
    EXPECT_EQ(dscl().size(), 7);
    EXPECT_EQ(dsclVectors().last(), (frame() + QStringList{"delete", "/Users/yuri"}));
    EXPECT_TRUE(record(kUsers, QStringLiteral("yuri")).isEmpty());
}

// A create that fails after its first write removes the record it made: nothing half-made stays listed.
TEST_F(DirectoryTest, ACreateThatFailsAfterItsFirstWriteRemovesTheRecord) {
    // RealName is set right after the record is created, so at this point there is something to
    // remove. The removal command does not contain the word and goes through.
    dsclFault({{"contains", "RealName"}, {"stderr", "<dscl_cmd> DS Error: -14120 (eDSPermissionError)"}, {"exit", 1}});
    // The message has three parts: the reason in plain words, the tool's own line, and what became
    // of the record.
    EXPECT_EQ(errorOf<ServiceError>(directory->createUser(DirectorySession{kNode, dirAdmin}, QStringLiteral("zoe"),
                                                          QStringLiteral("Zoe"), QStringLiteral("pw"),
                                                          QStringLiteral("/Users/zoe"), QStringLiteral("20"), 1040)),
              QStringLiteral(
                  "权限被拒绝。\n<dscl_cmd> DS Error: -14120 (eDSPermissionError)；已删除未完成的记录 /Users/zoe"));
    EXPECT_TRUE(record(kUsers, QStringLiteral("zoe")).isEmpty());

    // Without error output: the fixed text; the password step failing leaves no record with the other values.
    root.clearFaults();
    // The password is the last step, so all other values are written by then. The line break makes
    // the rule match the command at the start of its line.
    dsclFault({{"contains", "\npasswd"}, {"exit", 1}});
    EXPECT_EQ(errorOf<ServiceError>(directory->createUser(DirectorySession{kNode, dirAdmin}, QStringLiteral("yuri"),
                                                          QStringLiteral("Yuri"), QStringLiteral("pw"),
                                                          QStringLiteral("/Users/yuri"), QStringLiteral("20"), 1041)),
              QStringLiteral("创建用户失败；已删除未完成的记录 /Users/yuri"));
    EXPECT_TRUE(record(kUsers, QStringLiteral("yuri")).isEmpty());

    // A name already taken is never written to, and so never removed.
    root.clearFaults();
    root.clearJournal();
    // The check finds alice's record and the create ends there. Going on to the clean-up would
    // delete a record this call did not make.
    EXPECT_EQ(errorOf<ServiceError>(directory->createUser(DirectorySession{kNode, dirAdmin}, QStringLiteral("alice"),
                                                          QStringLiteral("Other"), QStringLiteral("pw"),
                                                          QStringLiteral("/Users/alice"), QStringLiteral("20"), 1042)),
              QStringLiteral("记录 /Users/alice 已存在，未写入任何内容"));
    // The check is the single run: no write and no removal.
    EXPECT_EQ(dscl().size(), 1);
    // The name passed in was "Other"; the stored one is unchanged.
    EXPECT_EQ(attribute(kUsers, QStringLiteral("alice"), QStringLiteral("RealName")), QStringList{"Alice Chen"});
}

// Every value obeys the one text rule before the first write: line breaks of every kind, control and format
// characters are refused with nothing run.
TEST_F(DirectoryTest, EveryValueIsCheckedBeforeTheFirstWrite) {
    // The three texts a caller can fill in freely. Each case spoils one of them and leaves the
    // other two valid, so a refusal can be traced to that field.
    struct Case {
        QString fullName, password, home;
    };
    // In order: a line separator, a vertical tab, a left-to-right mark, a plain line feed, a
    // next-line character and a paragraph separator. Commands are sent to dscl as lines, so a
    // break inside a value would end its command early and turn the rest into another one.
    const QList<Case> cases{
        {QStringLiteral("Zoe\u2028Park"), QStringLiteral("pw"), QStringLiteral("/Users/zoe")},
        {QStringLiteral("Zoe\vPark"), QStringLiteral("pw"), QStringLiteral("/Users/zoe")},
        {QStringLiteral("Zoe\u200EPark"), QStringLiteral("pw"), QStringLiteral("/Users/zoe")},
        {QStringLiteral("Zoe"), QStringLiteral("p\nw"), QStringLiteral("/Users/zoe")},
        {QStringLiteral("Zoe"), QStringLiteral("p\u0085w"), QStringLiteral("/Users/zoe")},
        {QStringLiteral("Zoe"), QStringLiteral("pw"), QStringLiteral("/Users/zoe\u2029")},
    };
    for (const Case& c : cases) {
        // Names the case in a failure, since all cases share the same expectations.
        SCOPED_TRACE((c.fullName + QLatin1Char('|') + c.password + QLatin1Char('|') + c.home).toStdString());
        // The short name, group and number are valid in each case, so the refusal can come from
        // nothing but the value under test.
        const std::optional<QString> error =
            errorOf<ServiceError>(directory->createUser(DirectorySession{kNode, dirAdmin}, QStringLiteral("zoe"),
                                                        c.fullName, c.password, c.home, QStringLiteral("20"), 1040));
        ASSERT_TRUE(error.has_value());
        EXPECT_TRUE(error->contains(QStringLiteral("不能包含换行符、控制字符或不可见的格式字符")))
            << error->toStdString();
    }
    // Groups follow the same rule for their full name.
    EXPECT_TRUE(errorOf<ServiceError>(directory->createGroup(DirectorySession{kNode, dirAdmin}, QStringLiteral("vfx"),
                                                             QStringLiteral("V\u2028FX"), 1029))
                    .has_value());
    // Looked at once after all cases: not even the check for an existing record ran, so the values
    // are tested before the first command of any kind.
    EXPECT_TRUE(dscl().isEmpty());
    EXPECT_TRUE(record(kUsers, QStringLiteral("zoe")).isEmpty());
}

// Signing out locally while a create runs: the steps still to come cannot run as root, and the record made so
// far is removed with the directory administrator's own credentials.
TEST_F(DirectoryTest, SigningOutDuringACreateLeavesNoRecord) {
    // Holds the RealName step until the file /release exists, which gives the test a moment in the
    // middle of the create to sign out.
    dsclFault({{"contains", "RealName"}, {"waitForFile", "/release"}, {"times", 1}});
    // The task starts running here and is awaited further down. errorOf cannot be used, as it
    // would block until the create has ended and leave no time for the sign-out.
    auto creating = catchError<ServiceError>(
        directory->createUser(DirectorySession{kNode, dirAdmin}, QStringLiteral("zoe"), QStringLiteral("Zoe"),
                              QStringLiteral("pw"), QStringLiteral("/Users/zoe"), QStringLiteral("20"), 1040));
    // Waits, with the event loop running, until the held step is in the journal. Signing out
    // earlier could end the create before it had written anything, and there would be no record to
    // remove.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QList<QStringList> v = dsclVectors();
        return !v.isEmpty() && v.last().contains(QStringLiteral("RealName"));
    }));
    // The record exists now and its RealName step is under way; the steps after it have lost their
    // root session.
    session->logout();
    // Opening the file for writing creates it in the simulated root, and that lets the held step
    // finish.
    QFile release(root.file(QStringLiteral("/release")));
    ASSERT_TRUE(release.open(QIODevice::WriteOnly));
    release.close();
    const std::optional<QString> error = QCoro::waitFor(std::move(creating));
    ASSERT_TRUE(error.has_value());
    // What is fixed is the end of the message, which says the record was removed; the reason in
    // front of it is left open.
    EXPECT_TRUE(error->endsWith(QStringLiteral("；已删除未完成的记录 /Users/zoe"))) << error->toStdString();
    EXPECT_TRUE(record(kUsers, QStringLiteral("zoe")).isEmpty());
    // The removal carries the directory administrator's sign-in like any other command, which is
    // why it still works without the local session.
    EXPECT_EQ(dsclVectors().last(), (frame() + QStringList{"delete", "/Users/zoe"}));
}

TEST_F(DirectoryTest, CreateRefusesBeforeAnyCommand) {
    AuthSession signedOut;
    root.clearJournal();
    // Creates report a missing session as a RunnerError, while enabling and member changes use
    // BackendError; callers that catch by type need to know which.
    const std::optional<QString> notSignedIn = errorOf<PrivilegedRunner::RunnerError>(
        LiveDirectoryService(&signedOut)
            .createUser(DirectorySession{kNode, dirAdmin}, QStringLiteral("zoe"), QStringLiteral("Zoe"),
                        QStringLiteral("pw"), QStringLiteral("/Users/zoe"), QStringLiteral("20"), 1040));
    EXPECT_EQ(notSignedIn, PrivilegedRunner::RunnerError::notAuthenticated().message().render(AppLanguage::zhHans));

    // A leading dash, a leading dot, a blank, a path that leaves /Users and an empty name. The
    // name becomes part of the record's path, so such a name could reach another record or be read
    // as an option.
    for (const char* bad : {"-rf", ".hidden", "a b", "../Groups/admin", ""}) {
        const QString name = QString::fromUtf8(bad);
        const std::optional<QString> user = errorOf<ServiceError>(
            directory->createUser(DirectorySession{kNode, dirAdmin}, name, QStringLiteral("X"), QStringLiteral("pw"),
                                  QStringLiteral("/Users/x"), QStringLiteral("20"), 1040));
        ASSERT_TRUE(user.has_value()) << bad;
        EXPECT_TRUE(user->contains(name)) << bad;
        // The same names are refused for groups.
        EXPECT_TRUE(errorOf<ServiceError>(
                        directory->createGroup(DirectorySession{kNode, dirAdmin}, name, QStringLiteral("X"), 1040))
                        .has_value())
            << bad;
    }
    // The signed-out call and the refused names together left no dscl run behind.
    EXPECT_TRUE(dscl().isEmpty());
}

TEST_F(DirectoryTest, CreateGroupRunsThreeStepsAsRoot) {
    run(directory->createGroup(DirectorySession{kNode, dirAdmin}, QStringLiteral("vfx"),
                               QStringLiteral("Visual Effects"), 1029));
    const QString p = QStringLiteral("/Groups/vfx");
    // A group's own number goes into PrimaryGroupID, the attribute that holds the group of a user
    // in user records. There is no UniqueID step.
    EXPECT_EQ(dsclVectors(),
              (QList<QStringList>{frame() + QStringList{"read", p, "RecordName"}, frame() + QStringList{"create", p},
                                  frame() + QStringList{"create", p, "RealName", "Visual Effects"},
                                  frame() + QStringList{"create", p, "PrimaryGroupID", "1029"}}));
    for (const JournalEntry& e : dscl().mid(1))
        EXPECT_TRUE(e.root);

    root.clearJournal();
    // The rule has no "times", so a second attempt would be refused and journaled as well. A
    // group's number has no fallback the way a user's primary group has.
    dsclFault({{"contains", "PrimaryGroupID"}, {"exit", 1}});
    EXPECT_EQ(errorOf<ServiceError>(directory->createGroup(DirectorySession{kNode, dirAdmin}, QStringLiteral("sfx"),
                                                           QStringLiteral("Sound"), 1030)),
              QStringLiteral("创建组失败；已删除未完成的记录 /Groups/sfx"));
    EXPECT_EQ(dscl().size(), 5); // the check, two steps and the removal: no retry
}

TEST_F(DirectoryTest, DisableAndEnableReadFirstAndChangeOnlyWhatIsNeeded) {
    // Built from an empty record, so the object carries the name but no account state. What the
    // calls below do has to come from the record they read on the node.
    const DirectoryUser alice = userFromRecord(QStringLiteral("alice"), {});
    const QString p = QStringLiteral("/Users/alice");
    // The read asks for a property list, hence "-plist" in front of the usual frame.
    const QStringList read = plistFrame() + QStringList{"read", p};

    run(directory->setUserEnabled(DirectorySession{kNode, dirAdmin}, alice, true)); // already enabled
    // The record has no marker, so there is nothing to delete and the read is all that runs.
    EXPECT_EQ(dsclVectors(), QList<QStringList>{read});

    root.clearJournal();
    // The session names "/Search", but the read and the write both go to the loopback LDAP node;
    // the same holds for "/Local/Default" further down.
    run(directory->setUserEnabled(DirectorySession{QStringLiteral("/Search"), dirAdmin}, alice, false));
    // The marker is appended, not set with create, because create would replace the authorities
    // the account signs in with.
    EXPECT_EQ(dsclVectors(), (QList<QStringList>{read, frame() + QStringList{"append", p, "AuthenticationAuthority",
                                                                             ";DisabledUser;"}}));
    EXPECT_TRUE(attribute(kUsers, QStringLiteral("alice"), QStringLiteral("AuthenticationAuthority"))
                    .contains(QStringLiteral(";DisabledUser;")));

    root.clearJournal();
    run(directory->setUserEnabled(DirectorySession{kNode, dirAdmin}, alice, false)); // already disabled
    // Appending again would leave two markers, so an account that is already disabled is left
    // alone.
    EXPECT_EQ(dsclVectors(), QList<QStringList>{read});

    root.clearJournal();
    run(directory->setUserEnabled(DirectorySession{QStringLiteral("/Local/Default"), dirAdmin}, alice, true));
    // After the deletion the record is read once more to see whether an authority is left; without
    // one the account could not sign in.
    EXPECT_EQ(dsclVectors(),
              (QList<QStringList>{read, frame() + QStringList{"delete", p, "AuthenticationAuthority", ";DisabledUser;"},
                                  read}));
    // The two authorities alice had before are still there after the whole round.
    EXPECT_EQ(attribute(kUsers, QStringLiteral("alice"), QStringLiteral("AuthenticationAuthority")).size(), 2);
    // The journal was last cleared before the enable, so this covers its two reads and the
    // deletion.
    for (const JournalEntry& e : dscl())
        EXPECT_FALSE(e.root); // the directory administrator may write unprivileged: no escalation
}

TEST_F(DirectoryTest, EnablingAnAccountWhoseOnlyAuthorityWasTheMarkerLosesItsPassword) {
    // The account carries no authority besides the marker, the one case in which removing the
    // marker leaves nothing to sign in with.
    const DirectoryUser zoe = userFromRecord(QStringLiteral("zoe"), {});
    // Create sets the attribute to this single value.
    ASSERT_EQ(run(runDscl(session.get(), DirectorySession{kNode, dirAdmin},
                          {"-create", "/Users/zoe", "AuthenticationAuthority", ";DisabledUser;"}))
                  .exitCode,
              0);
    // The deletion itself succeeds. The error comes from the second read, which finds no
    // authority, and it tells the administrator to set a new password.
    EXPECT_EQ(errorOf<ServiceError>(directory->setUserEnabled(DirectorySession{kNode, dirAdmin}, zoe, true)),
              QStringLiteral("已去掉停用标记，但认证信息已丢失。请打开「编辑用户」重设密码以恢复登录。"));
    // The marker is gone although the call failed: the removal is not taken back.
    EXPECT_TRUE(attribute(kUsers, QStringLiteral("zoe"), QStringLiteral("AuthenticationAuthority")).isEmpty());
}

TEST_F(DirectoryTest, AUserNamedForTheMarkIsDisabledAndEnabledByTheMarkAlone) {
    const QString p = QStringLiteral("/Users/disableduser");
    // The authority holds the text "disableduser" inside a Kerberos principal. A search for the
    // bare word, ignoring case, would take this active account for a disabled one.
    ASSERT_EQ(run(runDscl(session.get(), DirectorySession{kNode, dirAdmin},
                          {"-create", p, "AuthenticationAuthority",
                           ";Kerberosv5;;disableduser@MDC1.DEMO.LAN;MDC1.DEMO.LAN;"}))
                  .exitCode,
              0);
    const DirectoryUser user = userFromRecord(QStringLiteral("disableduser"), {});
    // Reads the state file on each call, so it shows the values after the latest write.
    const auto authorities = [this] {
        return attribute(kUsers, QStringLiteral("disableduser"), QStringLiteral("AuthenticationAuthority"));
    };
    root.clearJournal();
    run(directory->setUserEnabled(DirectorySession{kNode, dirAdmin}, user, true)); // active: nothing to remove
    // The read alone: the account was recognised as active and no deletion was sent.
    EXPECT_EQ(dscl().size(), 1);
    run(directory->setUserEnabled(DirectorySession{kNode, dirAdmin}, user, false));
    EXPECT_TRUE(authorities().contains(QStringLiteral(";DisabledUser;")));
    // This time the marker is there, and the deletion must match it and not the principal.
    run(directory->setUserEnabled(DirectorySession{kNode, dirAdmin}, user, true));
    // Exactly the authority from the start, so neither the marker nor a changed principal was left
    // behind.
    EXPECT_EQ(authorities(), QStringList{QStringLiteral(";Kerberosv5;;disableduser@MDC1.DEMO.LAN;MDC1.DEMO.LAN;")});
}

TEST_F(DirectoryTest, FailedWritesOfEnableAndDisable) {
    const DirectoryUser alice = userFromRecord(QStringLiteral("alice"), {});
    // The tool fails without output, so the message has to fall back on the service's own text.
    dsclFault({{"contains", "\nappend"}, {"exit", 1}});
    EXPECT_EQ(errorOf<ServiceError>(directory->setUserEnabled(DirectorySession{kNode, dirAdmin}, alice, false)),
              QStringLiteral("无法停用账户"));
    // The read, then the write once: a failure that is no refusal of the user is not repeated as root.
    EXPECT_EQ(dscl().size(), 2);
    for (const JournalEntry& e : dscl())
        EXPECT_FALSE(e.root);

    root.clearFaults();
    root.clearJournal();
    // The delete rule can only take effect on a disabled account: for an enabled one the call
    // would end after the read and never reach the fault.
    const DirectoryUser gustavo = userFromRecord(QStringLiteral("gustavo"), {});
    dsclFault({{"contains", "\ndelete"}, {"stderr", "cannot delete"}, {"exit", 1}});
    // The tool's text names no known reason, so it is shown as it came, below the fixed sentence.
    EXPECT_EQ(errorOf<ServiceError>(directory->setUserEnabled(DirectorySession{kNode, dirAdmin}, gustavo, true)),
              QStringLiteral("无法启用账户\ncannot delete"));
}

TEST_F(DirectoryTest, AFailedReadOfTheCurrentStateFailsTheOperation) {
    const DirectoryUser alice = userFromRecord(QStringLiteral("alice"), {});
    // The rule covers the user's read and the group's, so both operations below stop at the same
    // place.
    dsclFault({{"contains", "\nread"}, {"stderr", "<dscl_cmd> DS Error: -14002 (eDSServerTimeout)"}, {"exit", 1}});
    // The message names the record that could not be read. Taking a failed read for a record
    // without a marker would have led to a write based on a guess.
    EXPECT_EQ(
        errorOf<ServiceError>(directory->setUserEnabled(DirectorySession{kNode, dirAdmin}, alice, false)),
        QStringLiteral("读取/Users/alice失败：无法连接目录服务器。\n<dscl_cmd> DS Error: -14002 (eDSServerTimeout)"));
    // For a group the risk is greater: a failed read taken for an empty group would make each
    // wanted name look new.
    EXPECT_EQ(errorOf<ServiceError>(directory->setGroupMembers(DirectorySession{kNode, dirAdmin},
                                                               QStringLiteral("editors"), {QStringLiteral("alice")},
                                                               {QStringLiteral("alice"), QStringLiteral("bob")})),
              QStringLiteral(
                  "读取/Groups/editors失败：无法连接目录服务器。\n<dscl_cmd> DS Error: -14002 (eDSServerTimeout)"));
    // In a read the words are "-plist", the node, "auth", the account and the masked password, so
    // index 5 is the command. Nothing but reads was sent.
    for (const QStringList& v : dsclVectors())
        EXPECT_EQ(v[5], QStringLiteral("read"));
    EXPECT_FALSE(attribute(kUsers, QStringLiteral("alice"), QStringLiteral("AuthenticationAuthority"))
                     .contains(QStringLiteral(";DisabledUser;")));
    // Four listed members and contractor01, as before.
    EXPECT_EQ(attribute(kGroups, QStringLiteral("editors"), QStringLiteral("GroupMembership")).size(), 5);

    // A read that says nothing at all and fails is no state either.
    root.clearFaults();
    dsclFault({{"contains", "\nread"}, {"exit", 2}});
    // Without any text from the tool the exit code is all there is to report.
    EXPECT_EQ(errorOf<ServiceError>(directory->setUserEnabled(DirectorySession{kNode, dirAdmin}, alice, false)),
              QStringLiteral("读取/Users/alice失败：操作失败（退出码 2）"));
}

TEST_F(DirectoryTest, PrivilegesNotReadyRefuseEnableAndMembers) {
    AuthSession signedOut;
    root.clearJournal();
    const QString want = BackendError::sudoRequired().message().render(AppLanguage::zhHans);
    EXPECT_EQ(errorOf<BackendError>(LiveDirectoryService(&signedOut)
                                        .setUserEnabled(DirectorySession{kNode, dirAdmin},
                                                        userFromRecord(QStringLiteral("alice"), {}), false)),
              want);
    // Refused even with empty lists, where there would be nothing to change: the session is
    // checked before the work is looked at.
    EXPECT_EQ(errorOf<BackendError>(
                  LiveDirectoryService(&signedOut)
                      .setGroupMembers(DirectorySession{kNode, dirAdmin}, QStringLiteral("editors"), {}, {})),
              want);
    EXPECT_TRUE(dscl().isEmpty());
}

TEST_F(DirectoryTest, MembersChangeOnlyWhatDiffersAndKeepUnmanagedNames) {
    const QString p = QStringLiteral("/Groups/editors");
    const QStringList read = plistFrame() + QStringList{"read", p};
    // The users the directory lists, which are the names this change may remove. A member outside
    // this list is left alone.
    const QStringList listed{"alice", "bob", "chen.wei", "dana", "emil"};

    // The same members: only the read.
    run(directory->setGroupMembers(DirectorySession{kNode, dirAdmin}, QStringLiteral("editors"),
                                   {"alice", "bob", "chen.wei", "dana"}, listed));
    // contractor01 is a member but appears neither among the wanted names nor in the list, and
    // still no removal is sent.
    EXPECT_EQ(dsclVectors(), QList<QStringList>{read});

    // Trimmed names, empty names ignored; additions before removals; contractor01 is not listed and stays.
    root.clearJournal();
    run(directory->setGroupMembers(DirectorySession{QStringLiteral("/Search"), dirAdmin}, QStringLiteral("editors"),
                                   {" alice ", "", "emil\n"}, listed));
    // " alice " is trimmed to a name that is already a member, the empty name is dropped, and
    // "emil\n" becomes the one addition.
    const QList<QStringList> v = dsclVectors();
    // One read, one addition and three removals.
    ASSERT_EQ(v.size(), 5);
    EXPECT_EQ(v[0], read);
    EXPECT_EQ(v[1], (frame() + QStringList{"append", p, "GroupMembership", "emil"}));
    // The removals may come in any order, so their names are collected and sorted before the
    // comparison.
    QStringList removed;
    for (int i = 2; i < 5; ++i) {
        // The first seven words are the four of the frame, "delete", the path and the attribute;
        // the name to remove is at index 7.
        EXPECT_EQ(v[i].mid(0, 7), (frame() + QStringList{"delete", p, "GroupMembership"}));
        removed << v[i].value(7);
    }
    removed.sort();
    EXPECT_EQ(removed, (QStringList{"bob", "chen.wei", "dana"}));
    // The new name goes to the end, and the names that stay keep their places.
    EXPECT_EQ(attribute(kGroups, QStringLiteral("editors"), QStringLiteral("GroupMembership")),
              (QStringList{"alice", "contractor01", "emil"}));
}

TEST_F(DirectoryTest, MembersOfAnEmptyGroupAreAllAdded) {
    // A new group is made without the GroupMembership attribute, which is the state this test
    // needs.
    run(directory->createGroup(DirectorySession{kNode, dirAdmin}, QStringLiteral("vfx"), QStringLiteral("VFX"), 1029));
    root.clearJournal();
    run(directory->setGroupMembers(DirectorySession{kNode, dirAdmin}, QStringLiteral("vfx"), {"alice", "bob"},
                                   {"alice", "bob"}));
    // The record read whole holds no GroupMembership: that is an empty group.
    const QList<QStringList> v = dsclVectors();
    // The read and one run per name; the additions are not combined.
    ASSERT_EQ(v.size(), 3);
    // Names are added in the order they were given.
    EXPECT_EQ(v[1], (frame() + QStringList{"append", "/Groups/vfx", "GroupMembership", "alice"}));
    EXPECT_EQ(v[2], (frame() + QStringList{"append", "/Groups/vfx", "GroupMembership", "bob"}));
    EXPECT_EQ(attribute(kGroups, QStringLiteral("vfx"), QStringLiteral("GroupMembership")),
              (QStringList{"alice", "bob"}));
}

// A change that stops at a failing command says what it did and what it did not; nothing it did is undone.
TEST_F(DirectoryTest, AMemberChangeThatStopsHalfWaySaysWhatItDid) {
    // alice is added, removing farah is refused.
    dsclFault(
        {{"contains", "\ndelete"}, {"stderr", "<dscl_cmd> DS Error: -14120 (eDSPermissionError)\n"}, {"exit", 1}});
    // A change that stops on the way is returned as an outcome and not thrown, so the caller can
    // tell which part was done. A failed read or an unusable name is thrown, because nothing has
    // been written then.
    const MemberChangeOutcome half = run(directory->setGroupMembers(
        DirectorySession{kNode, dirAdmin}, QStringLiteral("colorists"), {"emil", "alice"}, {"emil", "farah", "alice"}));
    EXPECT_EQ(half.added, QStringList{"alice"});
    EXPECT_TRUE(half.removed.isEmpty());
    EXPECT_TRUE(half.notAdded.isEmpty());
    // The removal that failed is listed among those not done.
    EXPECT_EQ(half.notRemoved, QStringList{"farah"});
    ASSERT_TRUE(half.failure.has_value());
    EXPECT_EQ(zh(*half.failure), QStringLiteral("权限被拒绝。\n<dscl_cmd> DS Error: -14120 (eDSPermissionError)"));
    // alice stays in the group although the change as a whole did not complete.
    EXPECT_EQ(attribute(kGroups, QStringLiteral("colorists"), QStringLiteral("GroupMembership")),
              (QStringList{"emil", "farah", "alice"}));

    // The first addition fails: nothing done, every change still to do; without output, the fixed text.
    root.clearFaults();
    dsclFault({{"contains", "\nappend"}, {"exit", 1}});
    // The group holds hana, ivan and jun. Wanted are hana, kai and bob, so kai and bob are to be
    // added, ivan and jun removed.
    const MemberChangeOutcome none =
        run(directory->setGroupMembers(DirectorySession{kNode, dirAdmin}, QStringLiteral("producers"),
                                       {"hana", "kai", "bob"}, {"hana", "ivan", "jun", "kai", "bob"}));
    EXPECT_TRUE(none.added.isEmpty());
    // kai failed and bob was never tried; both are reported as not added.
    EXPECT_EQ(none.notAdded, (QStringList{"kai", "bob"}));
    // The removals of ivan and jun come after the additions, so they were not reached.
    EXPECT_EQ(none.notRemoved.size(), 2);
    // value_or turns a missing failure into an empty text, which fails the comparison instead of
    // stopping the test.
    EXPECT_EQ(zh(none.failure.value_or(UiText())), QStringLiteral("无法添加成员 kai"));

    root.clearFaults();
    root.clearJournal();
    // A name that starts with a dash is refused as a whole, before any write; emil beside it is
    // valid and already a member.
    const std::optional<QString> odd = errorOf<ServiceError>(directory->setGroupMembers(
        DirectorySession{kNode, dirAdmin}, QStringLiteral("colorists"), {"emil", "-bad"}, {}));
    ASSERT_TRUE(odd.has_value());
    EXPECT_TRUE(odd->contains(QStringLiteral("-bad")));
    EXPECT_EQ(dscl().size(), 1); // the read only
}

// A write that runs out of time is reported as a time-out and never repeated as root: the ended run may have
// written. Root repeats only a write the user was refused.
TEST_F(DirectoryTest, AWriteThatTimesOutIsNotRetriedAsRoot) {
    // The append sleeps for longer than the service waits for a run. "root" false limits the rule
    // to unprivileged runs, so a repeat as root would succeed and show up in the checks below.
    dsclFault({{"root", false}, {"contains", "\nappend"}, {"sleep", 60}, {"exit", 0}});
    const MemberChangeOutcome timedOut =
        run(directory->setGroupMembers(DirectorySession{kNode, dirAdmin}, QStringLiteral("colorists"),
                                       {"emil", "farah", "hana"}, {"emil", "farah", "hana"}));
    EXPECT_EQ(zh(timedOut.failure), QStringLiteral("命令超时：/usr/bin/dscl"));
    // Reported as not added, since the ended run gave no confirmation.
    EXPECT_EQ(timedOut.notAdded, QStringList{"hana"});
    ASSERT_EQ(dscl().size(), 2); // the read and the one append
    for (const JournalEntry& e : dscl())
        EXPECT_FALSE(e.root);
    EXPECT_TRUE(root.journalFor(QStringLiteral("/usr/bin/sudo")).isEmpty());

    // The user refused: the same write as root.
    root.clearFaults();
    root.clearJournal();
    // Again limited to unprivileged runs, but now with a permission error, the answer that allows
    // the same command to be sent as root.
    dsclFault({{"root", false},
               {"contains", "\nappend"},
               {"stderr", "<main> attribute status: eDSPermissionError\n<dscl_cmd> DS Error: -14120 "
                          "(eDSPermissionError)\n"},
               {"exit", 1}});
    const MemberChangeOutcome refused =
        run(directory->setGroupMembers(DirectorySession{kNode, dirAdmin}, QStringLiteral("colorists"),
                                       {"emil", "farah", "hana"}, {"emil", "farah", "hana"}));
    // The refusal does not appear in the outcome, because the repeat as root succeeded.
    EXPECT_FALSE(refused.failure.has_value());
    EXPECT_EQ(refused.added, QStringList{"hana"});
    // The read, the refused append and its repeat as root.
    ASSERT_EQ(dscl().size(), 3);
    EXPECT_TRUE(dscl().last().root);
    EXPECT_EQ(attribute(kGroups, QStringLiteral("colorists"), QStringLiteral("GroupMembership")),
              (QStringList{"emil", "farah", "hana"}));
}

// A create whose record cannot be deleted again says which of its steps were written and which were not.
TEST_F(DirectoryTest, ACreateLeftBehindSaysWhatItWrote) {
    // Two faults with different codes: a permission error for the step and a time-out for the
    // removal. The message has to keep both reasons apart.
    dsclFault({{"contains", "UniqueID"}, {"stderr", "<dscl_cmd> DS Error: -14120 (eDSPermissionError)"}, {"exit", 1}});
    dsclFault({{"contains", "\ndelete /Users/zoe"},
               {"stderr", "<dscl_cmd> DS Error: -14002 (eDSServerTimeout)"},
               {"exit", 1}});
    const std::optional<QString> error = errorOf<ServiceError>(
        directory->createUser(DirectorySession{kNode, dirAdmin}, QStringLiteral("zoe"), QStringLiteral("Zoe"),
                              QStringLiteral("pw"), QStringLiteral("/Users/zoe"), QStringLiteral("20"), 1040));
    ASSERT_TRUE(error.has_value());
    // The record itself and RealName were written before UniqueID was refused. The steps are
    // listed in the order they run, and the check stops before the name of the last one.
    EXPECT_TRUE(
        error->startsWith(QStringLiteral("权限被拒绝。\n<dscl_cmd> DS Error: -14120 (eDSPermissionError)；"
                                         "已创建的记录 /Users/zoe（已写入：/Users/zoe、RealName；未写入：UniqueID、"
                                         "PrimaryGroupID、UserShell、NFSHomeDirectory、")))
        << error->toStdString();
    // The reason at the end belongs to the failed removal, not to the failed step.
    EXPECT_TRUE(
        error->endsWith(QStringLiteral("）未能删除，请手动删除：无法连接目录服务器。\n<dscl_cmd> DS Error: -14002 "
                                       "(eDSServerTimeout)")))
        << error->toStdString();
    // The record is in fact still on the node with the value the message lists as written, so
    // removing it by hand is needed.
    EXPECT_EQ(attribute(kUsers, QStringLiteral("zoe"), QStringLiteral("RealName")), QStringList{"Zoe"});
}
