// Directory writes: exact command vectors, escalation, failures and the mends for reads and members.
#include "DirectoryTestSupport.h"
#include "Services/BackendError.h"

using namespace OpenDirectoryService;

namespace {

const QString kNode = QStringLiteral("/LDAPv3/127.0.0.1");
const QString kUsers = QStringLiteral("users");
const QString kGroups = QStringLiteral("groups");

} // namespace

TEST_F(DirectoryTest, CreateUserRunsItsSevenStepsAsRoot) {
    const CreateUserOutcome outcome =
        run(createUserViaDscl(kNode, QStringLiteral("zoe"), QStringLiteral("Zoe Park"), QStringLiteral("s3cret pw"),
                              QStringLiteral("/Users/zoe"), QStringLiteral("1025"), 1040, session.get(), dirAdmin));
    EXPECT_FALSE(outcome.primaryGroupFellBack);
    const QString p = QStringLiteral("/Users/zoe");
    const QList<QStringList> want{
        frame() + QStringList{"create", p},
        frame() + QStringList{"create", p, "RealName", "Zoe Park"},
        frame() + QStringList{"create", p, "UniqueID", "1040"},
        frame() + QStringList{"create", p, "PrimaryGroupID", "1025"},
        frame() + QStringList{"create", p, "UserShell", "/bin/zsh"},
        frame() + QStringList{"create", p, "NFSHomeDirectory", "/Users/zoe"},
        frame() + QStringList{"passwd", p, "********"},
    };
    EXPECT_EQ(dsclVectors(), want);
    for (const JournalEntry& e : dscl())
        EXPECT_TRUE(e.root);
    EXPECT_EQ(root.journalFor(QStringLiteral("/usr/bin/sudo")).size(), 7);
    EXPECT_EQ(attribute(kUsers, QStringLiteral("zoe"), QStringLiteral("RealName")), QStringList{"Zoe Park"});

    // The new user's password works on the node.
    EXPECT_EQ(run(runDscl(kNode, dirAdmin, session.get(),
                          {QStringLiteral("-authonly"), QStringLiteral("zoe"), QStringLiteral("s3cret pw")}))
                  .exitCode,
              0);
}

TEST_F(DirectoryTest, RefusedPrimaryGroupFallsBackToTwenty) {
    const CreateUserOutcome outcome =
        run(createUserViaDscl(kNode, QStringLiteral("zoe"), QStringLiteral("Zoe"), QStringLiteral("pw"),
                              QStringLiteral("/Users/zoe"), QStringLiteral("staff"), 1040, session.get(), dirAdmin));
    EXPECT_TRUE(outcome.primaryGroupFellBack);
    EXPECT_EQ(attribute(kUsers, QStringLiteral("zoe"), QStringLiteral("PrimaryGroupID")), QStringList{"20"});
    EXPECT_EQ(dsclVectors()[4], (frame() + QStringList{"create", "/Users/zoe", "PrimaryGroupID", "20"}));
    EXPECT_EQ(dscl().size(), 8);

    // Refused twice: the first refusal's message, nothing after it.
    root.clearJournal();
    dsclFault({{"contains", "PrimaryGroupID"}, {"stderr", "first refusal"}, {"times", 1}, {"exit", 1}});
    dsclFault({{"contains", "PrimaryGroupID"}, {"stderr", "second refusal"}, {"exit", 1}});
    EXPECT_EQ(errorOf<ServiceError>(createUserViaDscl(kNode, QStringLiteral("yuri"), QStringLiteral("Yuri"),
                                                      QStringLiteral("pw"), QStringLiteral("/Users/yuri"),
                                                      QStringLiteral("20"), 1041, session.get(), dirAdmin)),
              QStringLiteral("first refusal"));
    EXPECT_EQ(dscl().size(), 5);
}

TEST_F(DirectoryTest, CreateUserStopsAtTheFailingStepAndKeepsWhatWasWritten) {
    dsclFault({{"contains", "RealName"}, {"stderr", "<dscl_cmd> DS Error: -14120 (eDSPermissionError)"}, {"exit", 1}});
    EXPECT_EQ(errorOf<ServiceError>(createUserViaDscl(kNode, QStringLiteral("zoe"), QStringLiteral("Zoe"),
                                                      QStringLiteral("pw"), QStringLiteral("/Users/zoe"),
                                                      QStringLiteral("20"), 1040, session.get(), dirAdmin)),
              QStringLiteral("<dscl_cmd> DS Error: -14120 (eDSPermissionError)"));
    EXPECT_EQ(dscl().size(), 2);
    EXPECT_FALSE(record(kUsers, QStringLiteral("zoe")).isEmpty());
    EXPECT_TRUE(attribute(kUsers, QStringLiteral("zoe"), QStringLiteral("RealName")).isEmpty());

    // Without error output: the fixed text.
    root.clearFaults();
    dsclFault({{"contains", "\npasswd"}, {"exit", 1}});
    EXPECT_EQ(errorOf<ServiceError>(createUserViaDscl(kNode, QStringLiteral("yuri"), QStringLiteral("Yuri"),
                                                      QStringLiteral("pw"), QStringLiteral("/Users/yuri"),
                                                      QStringLiteral("20"), 1041, session.get(), dirAdmin)),
              QStringLiteral("创建用户失败"));
    EXPECT_EQ(attribute(kUsers, QStringLiteral("yuri"), QStringLiteral("UserShell")), QStringList{"/bin/zsh"});
}

TEST_F(DirectoryTest, CreateRefusesBeforeAnyCommand) {
    AuthSession signedOut;
    root.clearJournal();
    const std::optional<QString> notSignedIn = errorOf<PrivilegedRunner::RunnerError>(
        createUserViaDscl(kNode, QStringLiteral("zoe"), QStringLiteral("Zoe"), QStringLiteral("pw"),
                          QStringLiteral("/Users/zoe"), QStringLiteral("20"), 1040, &signedOut, dirAdmin));
    EXPECT_EQ(notSignedIn, PrivilegedRunner::RunnerError::notAuthenticated().message().render(AppLanguage::zhHans));

    for (const char* bad : {"-rf", ".hidden", "a b", "../Groups/admin", ""}) {
        const QString name = QString::fromUtf8(bad);
        const std::optional<QString> user = errorOf<ServiceError>(
            createUserViaDscl(kNode, name, QStringLiteral("X"), QStringLiteral("pw"), QStringLiteral("/Users/x"),
                              QStringLiteral("20"), 1040, session.get(), dirAdmin));
        ASSERT_TRUE(user.has_value()) << bad;
        EXPECT_TRUE(user->contains(name)) << bad;
        EXPECT_TRUE(
            errorOf<ServiceError>(createGroupViaDscl(kNode, name, QStringLiteral("X"), 1040, session.get(), dirAdmin))
                .has_value())
            << bad;
    }
    EXPECT_TRUE(dscl().isEmpty());
}

TEST_F(DirectoryTest, CreateGroupRunsThreeStepsAsRoot) {
    run(createGroupViaDscl(kNode, QStringLiteral("vfx"), QStringLiteral("Visual Effects"), 1029, session.get(),
                           dirAdmin));
    const QString p = QStringLiteral("/Groups/vfx");
    EXPECT_EQ(dsclVectors(), (QList<QStringList>{frame() + QStringList{"create", p},
                                                 frame() + QStringList{"create", p, "RealName", "Visual Effects"},
                                                 frame() + QStringList{"create", p, "PrimaryGroupID", "1029"}}));
    for (const JournalEntry& e : dscl())
        EXPECT_TRUE(e.root);

    root.clearJournal();
    dsclFault({{"contains", "PrimaryGroupID"}, {"exit", 1}});
    EXPECT_EQ(errorOf<ServiceError>(createGroupViaDscl(kNode, QStringLiteral("sfx"), QStringLiteral("Sound"), 1030,
                                                       session.get(), dirAdmin)),
              QStringLiteral("创建组失败"));
    EXPECT_EQ(dscl().size(), 3); // no retry
}

TEST_F(DirectoryTest, DisableAndEnableReadFirstAndChangeOnlyWhatIsNeeded) {
    const DirectoryUser alice = userFromRecord(QStringLiteral("alice"), {});
    const QString p = QStringLiteral("/Users/alice");
    const QStringList read = frame() + QStringList{"read", p, "AuthenticationAuthority"};

    run(setUserEnabled(alice, true, session.get(), dirAdmin, kNode)); // already enabled
    EXPECT_EQ(dsclVectors(), QList<QStringList>{read});

    root.clearJournal();
    run(setUserEnabled(alice, false, session.get(), dirAdmin, QStringLiteral("/Search")));
    EXPECT_EQ(dsclVectors(), (QList<QStringList>{read, frame() + QStringList{"append", p, "AuthenticationAuthority",
                                                                             ";DisabledUser;"}}));
    EXPECT_TRUE(attribute(kUsers, QStringLiteral("alice"), QStringLiteral("AuthenticationAuthority"))
                    .contains(QStringLiteral(";DisabledUser;")));

    root.clearJournal();
    run(setUserEnabled(alice, false, session.get(), dirAdmin, kNode)); // already disabled
    EXPECT_EQ(dsclVectors(), QList<QStringList>{read});

    root.clearJournal();
    run(setUserEnabled(alice, true, session.get(), dirAdmin, QStringLiteral("/Local/Default")));
    EXPECT_EQ(dsclVectors(),
              (QList<QStringList>{read, frame() + QStringList{"delete", p, "AuthenticationAuthority", ";DisabledUser;"},
                                  read}));
    EXPECT_EQ(attribute(kUsers, QStringLiteral("alice"), QStringLiteral("AuthenticationAuthority")).size(), 2);
    for (const JournalEntry& e : dscl())
        EXPECT_FALSE(e.root); // the directory administrator may write unprivileged: no escalation
}

TEST_F(DirectoryTest, EnablingAnAccountWhoseOnlyAuthorityWasTheMarkerLosesItsPassword) {
    const DirectoryUser zoe = userFromRecord(QStringLiteral("zoe"), {});
    ASSERT_EQ(run(runDscl(kNode, dirAdmin, session.get(),
                          {"-create", "/Users/zoe", "AuthenticationAuthority", ";DisabledUser;"}))
                  .exitCode,
              0);
    EXPECT_EQ(errorOf<ServiceError>(setUserEnabled(zoe, true, session.get(), dirAdmin, kNode)),
              QStringLiteral("已去掉停用标记，但认证信息已丢失。请打开「编辑用户」重设密码以恢复登录。"));
    EXPECT_TRUE(attribute(kUsers, QStringLiteral("zoe"), QStringLiteral("AuthenticationAuthority")).isEmpty());
}

TEST_F(DirectoryTest, FailedWritesOfEnableAndDisable) {
    const DirectoryUser alice = userFromRecord(QStringLiteral("alice"), {});
    dsclFault({{"contains", "\nappend"}, {"exit", 1}});
    EXPECT_EQ(errorOf<ServiceError>(setUserEnabled(alice, false, session.get(), dirAdmin, kNode)),
              QStringLiteral("无法停用账户"));
    // Unprivileged, then as root.
    EXPECT_EQ(dscl().size(), 3);

    root.clearFaults();
    root.clearJournal();
    const DirectoryUser gustavo = userFromRecord(QStringLiteral("gustavo"), {});
    dsclFault({{"contains", "\ndelete"}, {"stderr", "cannot delete"}, {"exit", 1}});
    EXPECT_EQ(errorOf<ServiceError>(setUserEnabled(gustavo, true, session.get(), dirAdmin, kNode)),
              QStringLiteral("cannot delete"));
}

TEST_F(DirectoryTest, AFailedReadOfTheCurrentStateFailsTheOperation) {
    const DirectoryUser alice = userFromRecord(QStringLiteral("alice"), {});
    dsclFault({{"contains", "\nread"}, {"stderr", "<dscl_cmd> DS Error: -14002 (eDSServerTimeout)"}, {"exit", 1}});
    EXPECT_EQ(errorOf<ServiceError>(setUserEnabled(alice, false, session.get(), dirAdmin, kNode)),
              QStringLiteral("<dscl_cmd> DS Error: -14002 (eDSServerTimeout)"));
    EXPECT_EQ(errorOf<ServiceError>(setGroupMembers(QStringLiteral("editors"), {QStringLiteral("alice")},
                                                    {QStringLiteral("alice"), QStringLiteral("bob")}, session.get(),
                                                    dirAdmin, kNode)),
              QStringLiteral("<dscl_cmd> DS Error: -14002 (eDSServerTimeout)"));
    for (const QStringList& v : dsclVectors())
        EXPECT_EQ(v[4], QStringLiteral("read"));
    EXPECT_FALSE(attribute(kUsers, QStringLiteral("alice"), QStringLiteral("AuthenticationAuthority"))
                     .contains(QStringLiteral(";DisabledUser;")));
    EXPECT_EQ(attribute(kGroups, QStringLiteral("editors"), QStringLiteral("GroupMembership")).size(), 5);

    // A read that says nothing at all and fails is no state either.
    root.clearFaults();
    dsclFault({{"contains", "\nread"}, {"exit", 2}});
    EXPECT_EQ(errorOf<ServiceError>(setUserEnabled(alice, false, session.get(), dirAdmin, kNode)),
              QStringLiteral("操作失败（退出码 2）"));
}

TEST_F(DirectoryTest, PrivilegesNotReadyRefuseEnableAndMembers) {
    AuthSession signedOut;
    root.clearJournal();
    const QString want = BackendError::sudoRequired().message().render(AppLanguage::zhHans);
    EXPECT_EQ(errorOf<BackendError>(
                  setUserEnabled(userFromRecord(QStringLiteral("alice"), {}), false, &signedOut, dirAdmin, kNode)),
              want);
    EXPECT_EQ(errorOf<BackendError>(setGroupMembers(QStringLiteral("editors"), {}, {}, &signedOut, dirAdmin, kNode)),
              want);
    EXPECT_TRUE(dscl().isEmpty());
}

TEST_F(DirectoryTest, MembersChangeOnlyWhatDiffersAndKeepUnmanagedNames) {
    const QString p = QStringLiteral("/Groups/editors");
    const QStringList read = frame() + QStringList{"read", p, "GroupMembership"};
    const QStringList listed{"alice", "bob", "chen.wei", "dana", "emil"};

    // The same members: only the read.
    run(setGroupMembers(QStringLiteral("editors"), {"alice", "bob", "chen.wei", "dana"}, listed, session.get(),
                        dirAdmin, kNode));
    EXPECT_EQ(dsclVectors(), QList<QStringList>{read});

    // Trimmed names, empty names ignored; additions before removals; contractor01 is not listed and stays.
    root.clearJournal();
    run(setGroupMembers(QStringLiteral("editors"), {" alice ", "", "emil\n"}, listed, session.get(), dirAdmin,
                        QStringLiteral("/Search")));
    const QList<QStringList> v = dsclVectors();
    ASSERT_EQ(v.size(), 5);
    EXPECT_EQ(v[0], read);
    EXPECT_EQ(v[1], (frame() + QStringList{"append", p, "GroupMembership", "emil"}));
    QStringList removed;
    for (int i = 2; i < 5; ++i) {
        EXPECT_EQ(v[i].mid(0, 7), (frame() + QStringList{"delete", p, "GroupMembership"}));
        removed << v[i].value(7);
    }
    removed.sort();
    EXPECT_EQ(removed, (QStringList{"bob", "chen.wei", "dana"}));
    EXPECT_EQ(attribute(kGroups, QStringLiteral("editors"), QStringLiteral("GroupMembership")),
              (QStringList{"alice", "contractor01", "emil"}));
}

TEST_F(DirectoryTest, MembersOfAnEmptyGroupAreAllAdded) {
    run(createGroupViaDscl(kNode, QStringLiteral("vfx"), QStringLiteral("VFX"), 1029, session.get(), dirAdmin));
    root.clearJournal();
    run(setGroupMembers(QStringLiteral("vfx"), {"alice", "bob"}, {"alice", "bob"}, session.get(), dirAdmin, kNode));
    // The read says "No such key" (and exits non-zero, so it is tried as root too): that is an empty group.
    const QList<QStringList> v = dsclVectors();
    ASSERT_EQ(v.size(), 4);
    EXPECT_EQ(v[2], (frame() + QStringList{"append", "/Groups/vfx", "GroupMembership", "alice"}));
    EXPECT_EQ(v[3], (frame() + QStringList{"append", "/Groups/vfx", "GroupMembership", "bob"}));
    EXPECT_EQ(attribute(kGroups, QStringLiteral("vfx"), QStringLiteral("GroupMembership")),
              (QStringList{"alice", "bob"}));
}

TEST_F(DirectoryTest, MemberFailuresAndOddNames) {
    dsclFault({{"contains", "\nappend"}, {"exit", 1}});
    EXPECT_EQ(errorOf<ServiceError>(setGroupMembers(QStringLiteral("colorists"), {"emil", "farah", "hana"}, {},
                                                    session.get(), dirAdmin, kNode)),
              QStringLiteral("无法添加成员 hana"));
    root.clearFaults();
    dsclFault({{"contains", "\ndelete"}, {"stderr", "nope"}, {"exit", 1}});
    EXPECT_EQ(errorOf<ServiceError>(setGroupMembers(QStringLiteral("colorists"), {"emil"}, {"emil", "farah"},
                                                    session.get(), dirAdmin, kNode)),
              QStringLiteral("nope"));
    root.clearFaults();
    root.clearJournal();
    const std::optional<QString> odd = errorOf<ServiceError>(
        setGroupMembers(QStringLiteral("colorists"), {"emil", "-bad"}, {}, session.get(), dirAdmin, kNode));
    ASSERT_TRUE(odd.has_value());
    EXPECT_TRUE(odd->contains(QStringLiteral("-bad")));
    EXPECT_EQ(dscl().size(), 1); // the read only
}
