// The read rule against the simulated host: unprivileged first, root only when that was not enough.
#include "DirectoryTestSupport.h"

using namespace OpenDirectoryService;

namespace {
const QString kNode = QStringLiteral("/LDAPv3/127.0.0.1");
}

TEST_F(DirectoryTest, ListingThatPrintsNamesDoesNotEscalate) {
    const QStringList users = run(dsclListNames(kNode, QStringLiteral("/Users"), session.get(), dirAdmin));
    EXPECT_EQ(users.size(), 13);
    EXPECT_EQ(users.first(), QStringLiteral("diradmin"));
    ASSERT_EQ(dscl().size(), 1);
    EXPECT_FALSE(dscl().first().root);
    EXPECT_EQ(dsclVectors().first(), (frame() + QStringList{"list", "/Users"}));

    // Non-zero exit with names on its output: still enough.
    root.clearJournal();
    dsclFault({{"root", false}, {"stdout", "alice\nbob\n"}, {"exit", 1}});
    EXPECT_EQ(run(dsclListNames(kNode, QStringLiteral("/Groups"), session.get(), dirAdmin)),
              (QStringList{"alice", "bob"}));
    EXPECT_EQ(dscl().size(), 1);
    EXPECT_TRUE(root.journalFor(QStringLiteral("/usr/bin/sudo")).isEmpty());
}

TEST_F(DirectoryTest, ListingEscalatesWhenOnlyRootMayRead) {
    setReadsNeedRoot(true);
    const QStringList groups = run(dsclListNames(kNode, QStringLiteral("/Groups"), session.get(), dirAdmin));
    EXPECT_TRUE(groups.contains(QStringLiteral("editors")));
    const QList<JournalEntry> calls = dscl();
    ASSERT_EQ(calls.size(), 2);
    EXPECT_FALSE(calls[0].root);
    EXPECT_TRUE(calls[1].root);
    EXPECT_EQ(calls[1].argv, calls[0].argv);
    const QList<JournalEntry> sudo = root.journalFor(QStringLiteral("/usr/bin/sudo"));
    ASSERT_EQ(sudo.size(), 1);
    // sudo runs the same tool with the same (masked) arguments.
    const QStringList behind = sudo[0].argv.mid(sudo[0].argv.size() - calls[1].argv.size() - 1);
    EXPECT_TRUE(behind.first().endsWith(QStringLiteral("/usr/bin/dscl")));
    EXPECT_EQ(behind.mid(1), calls[1].argv);

    // Root prints nothing either: an empty list, no error.
    root.clearJournal();
    dsclFault({{"root", true}, {"exit", 0}});
    EXPECT_TRUE(run(dsclListNames(kNode, QStringLiteral("/Users"), session.get(), dirAdmin)).isEmpty());
    EXPECT_EQ(dscl().size(), 2);
}

TEST_F(DirectoryTest, SignedOutSessionEndsEveryReadAfterItsFirstRun) {
    setReadsNeedRoot(true);
    AuthSession signedOut;
    EXPECT_TRUE(run(dsclListNames(kNode, QStringLiteral("/Users"), &signedOut, dirAdmin)).isEmpty());
    const DirectoryUser alice = run(dsclReadUser(kNode, QStringLiteral("alice"), &signedOut, dirAdmin));
    EXPECT_EQ(alice, userFromRecord(QStringLiteral("alice"), {}));
    const PrivilegedRunner::Result r =
        run(runDscl(kNode, dirAdmin, &signedOut, {QStringLiteral("-read"), QStringLiteral("/Users/alice")}));
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.stderrText.contains(QStringLiteral("eDSPermissionError")));
    EXPECT_EQ(dscl().size(), 3);
    for (const JournalEntry& e : dscl())
        EXPECT_FALSE(e.root);
    EXPECT_FALSE(run(fetchViaDscl(kNode, &signedOut, dirAdmin)).has_value());
}

TEST_F(DirectoryTest, RecordReadEscalatesOnBlankOutputOnly) {
    const DirectoryUser chen = run(dsclReadUser(kNode, QStringLiteral("chen.wei"), session.get(), dirAdmin));
    EXPECT_EQ(chen.fullName, QStringLiteral("陈伟"));
    EXPECT_EQ(chen.uid, 1027);
    EXPECT_EQ(chen.primaryGroup, QStringLiteral("20"));
    EXPECT_EQ(dscl().size(), 1);
    EXPECT_EQ(dsclVectors().first(), (frame() + QStringList{"read", "/Users/chen.wei"}));

    // Text without any attribute the fields read: enough, and every field takes its default.
    root.clearJournal();
    dsclFault({{"root", false}, {"stdout", "Something: else\n"}, {"exit", 0}});
    const DirectoryUser odd = run(dsclReadUser(kNode, QStringLiteral("alice"), session.get(), dirAdmin));
    EXPECT_EQ(odd.fullName, QStringLiteral("alice"));
    EXPECT_EQ(odd.uid, 0);
    EXPECT_EQ(dscl().size(), 1);

    // Blank lines only: the root run is tried; a root run that prints nothing gives the defaults.
    root.clearFaults();
    root.clearJournal();
    dsclFault({{"root", false}, {"stdout", "\n  \n"}, {"exit", 0}});
    dsclFault({{"root", true}, {"exit", 0}});
    const DirectoryGroup editors = run(dsclReadGroup(kNode, QStringLiteral("editors"), session.get(), dirAdmin));
    EXPECT_EQ(editors, groupFromRecord(QStringLiteral("editors"), {}));
    EXPECT_EQ(dscl().size(), 2);
    EXPECT_TRUE(dscl().last().root);
}

TEST_F(DirectoryTest, RecordReadWhoseRootRunTimesOutIsEmpty) {
    setReadsNeedRoot(true);
    dsclFault({{"root", true}, {"sleep", 20}, {"exit", 0}});
    const DirectoryUser alice = run(dsclReadUser(kNode, QStringLiteral("alice"), session.get(), dirAdmin));
    EXPECT_EQ(alice, userFromRecord(QStringLiteral("alice"), {}));
}

TEST_F(DirectoryTest, FetchReadsEveryRecordOfTheNode) {
    const std::optional<ListedDirectory> listed = run(fetchViaDscl(kNode, session.get(), dirAdmin));
    ASSERT_TRUE(listed.has_value());
    EXPECT_EQ(listed->source, QStringLiteral("/LDAPv3/127.0.0.1 · diradmin"));
    EXPECT_EQ(listed->users.size(), 13);
    EXPECT_EQ(listed->groups.size(), 7);

    const ListedDirectory shown = stripSystemAccounts(*listed);
    QStringList users, groups;
    for (const DirectoryUser& u : shown.users)
        users << u.shortName;
    for (const DirectoryGroup& g : shown.groups)
        groups << g.shortName;
    EXPECT_EQ(users.size(), 12);
    EXPECT_FALSE(users.contains(QStringLiteral("_ldap_replicator")));
    EXPECT_EQ(groups, (QStringList{"editors", "colorists", "producers", "archive_ops"}));

    const auto find = [&](const QString& name) {
        return *std::find_if(shown.users.begin(), shown.users.end(),
                             [&](const DirectoryUser& u) { return u.shortName == name; });
    };
    EXPECT_EQ(find(QStringLiteral("gustavo")).state, DirectoryAccountState::disabled);
    EXPECT_EQ(find(QStringLiteral("alice")).state, DirectoryAccountState::active);
    EXPECT_EQ(find(QStringLiteral("alice")).fullName, QStringLiteral("Alice Chen"));
    EXPECT_EQ(find(QStringLiteral("alice")).home, QStringLiteral("/Users/alice"));
    EXPECT_EQ(shown.groups.first().memberUserIDs.size(), 5); // four listed users and contractor01
    EXPECT_EQ(shown.groups.first().memberUserIDs.first(), find(QStringLiteral("alice")).id);

    // A node that does not exist lists nothing: no listing at all.
    EXPECT_FALSE(run(fetchViaDscl(QStringLiteral("/LDAPv3/edit01.demo.lan"), session.get(), dirAdmin)).has_value());
}

TEST_F(DirectoryTest, PasswordWithBlanksAndQuotesCrossesAsOneWordOnStandardInput) {
    const QString odd = QStringLiteral("pa ss 'wo\"rd\\");
    ASSERT_EQ(run(runDscl(kNode, dirAdmin, session.get(), {"-passwd", "/Users/diradmin", odd})).exitCode, 0);
    const DirAdminCredentials changed{dirAdmin.account, odd};
    const PrivilegedRunner::Result r = run(
        runDscl(kNode, changed, session.get(), {QStringLiteral("-read"), QStringLiteral("/Users/alice"), "RealName"}));
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.stdoutText, QStringLiteral("RealName:\n Alice Chen\n"));
    const QList<QStringList> v = dsclVectors();
    ASSERT_EQ(v.size(), 2);
    EXPECT_EQ(v[0], (frame() + QStringList{"passwd", "/Users/diradmin", "********"}));
    EXPECT_EQ(v[1], (frame() + QStringList{"read", "/Users/alice", "RealName"}));
    for (const JournalEntry& e : dscl())
        EXPECT_EQ(e.argv, QStringList{kNode}); // no password among the arguments
}

TEST_F(DirectoryTest, UsedIdsOfTheNode) {
    const UsedIDs used = run(listUsedIDs(kNode, session.get(), dirAdmin));
    EXPECT_TRUE(used.userIDs.contains(1000));
    EXPECT_TRUE(used.userIDs.contains(1035));
    EXPECT_EQ(used.userIDs.size(), 13);
    EXPECT_EQ(used.groupIDs, (QList<qint64>{80, 20, 399, 1025, 1026, 1027, 1028}));
    EXPECT_EQ(dsclVectors(), (QList<QStringList>{frame() + QStringList{"list", "/Users", "UniqueID"},
                                                 frame() + QStringList{"list", "/Groups", "PrimaryGroupID"}}));

    // Readable only as root: escalates and still answers.
    setReadsNeedRoot(true);
    EXPECT_EQ(run(listUsedIDs(kNode, session.get(), dirAdmin)), used);

    // A listing that fails even as root fails the operation with the tool's message.
    dsclFault({{"contains", "UniqueID"}, {"stderr", "<dscl_cmd> DS Error: -14002 (eDSServerTimeout)"}, {"exit", 1}});
    EXPECT_EQ(errorOf<ServiceError>(listUsedIDs(kNode, session.get(), dirAdmin)),
              QStringLiteral("<dscl_cmd> DS Error: -14002 (eDSServerTimeout)"));
}
