// The read rule against the simulated host: unprivileged first, root only when that was not enough.
#include "DirectoryRecordEdit.h"
#include "DirectoryTestSupport.h"

#include <QJsonArray>

using namespace OpenDirectoryService;

namespace {
const QString kNode = QStringLiteral("/LDAPv3/127.0.0.1");
}

TEST_F(DirectoryTest, ListingThatPrintsNamesDoesNotEscalate) {
    const QStringList users =
        run(dsclListNames(session.get(), DirectorySession{kNode, dirAdmin}, QStringLiteral("/Users")));
    EXPECT_EQ(users.size(), 13);
    EXPECT_EQ(users.first(), QStringLiteral("diradmin"));
    ASSERT_EQ(dscl().size(), 1);
    EXPECT_FALSE(dscl().first().root);
    EXPECT_EQ(dsclVectors().first(), (frame() + QStringList{"list", "/Users"}));

    // A run that failed is no listing, whatever it printed: root is asked.
    root.clearJournal();
    dsclFault({{"root", false}, {"stdout", "alice\nbob\n"}, {"exit", 1}});
    EXPECT_EQ(run(dsclListNames(session.get(), DirectorySession{kNode, dirAdmin}, QStringLiteral("/Groups"))).size(),
              7);
    EXPECT_EQ(dscl().size(), 2);
    EXPECT_TRUE(dscl().last().root);
}

// A listing that reports "DS Error" among its names, even with status 0, fails: no user is named after the error.
TEST_F(DirectoryTest, AListingWithADSErrorLineFails) {
    dsclFault({{"stdout", "alice\n<dscl_cmd> DS Error: -14090 (eDSAuthFailed)\nbob\n"}, {"exit", 0}});
    const std::optional<QString> error = errorOf<ServiceError>(
        dsclListNames(session.get(), DirectorySession{kNode, dirAdmin}, QStringLiteral("/Users")));
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->startsWith(QStringLiteral("读取/Users失败："))) << error->toStdString();
    EXPECT_TRUE(error->contains(QStringLiteral("eDSAuthFailed"))) << error->toStdString();
    EXPECT_TRUE(errorOf<ServiceError>(directory->fetchListing(DirectorySession{kNode, dirAdmin})).has_value());
}

// A read-all run that fails says what the tool reported, never the record data it printed before.
TEST_F(DirectoryTest, AFailedReadAllRunReportsTheToolsErrorNotRecordData) {
    struct Case {
        QJsonObject fault;
        QString error;
    };
    const QList<Case> cases{
        {{{"contains", "readall /Users"},
          {"stdout", "RecordName: alice\nRealName:\n Alice Chen\n"},
          {"stderr", "<dscl_cmd> DS Error: -14120 (eDSPermissionError)"},
          {"exit", 1}},
         QStringLiteral("读取/Users失败：权限被拒绝。\n<dscl_cmd> DS Error: -14120 (eDSPermissionError)")},
        {{{"contains", "readall /Users"},
          {"stdout", "RecordName: alice\nRealName:\n Alice Chen\n<dscl_cmd> DS Error: -14090 (eDSAuthFailed)\n"},
          {"exit", 0}},
         QStringLiteral("读取/Users失败：名称或密码错误。\n<dscl_cmd> DS Error: -14090 (eDSAuthFailed)")},
    };
    for (const Case& c : cases) {
        root.clearFaults();
        dsclFault(c.fault);
        EXPECT_EQ(errorOf<ServiceError>(directory->fetchListing(DirectorySession{kNode, dirAdmin})), c.error);
    }
}

TEST_F(DirectoryTest, ListingEscalatesWhenOnlyRootMayRead) {
    setReadsNeedRoot(true);
    const QStringList groups =
        run(dsclListNames(session.get(), DirectorySession{kNode, dirAdmin}, QStringLiteral("/Groups")));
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

    // Root answers with status 0 and no names: an empty listing.
    root.clearJournal();
    dsclFault({{"root", true}, {"exit", 0}});
    EXPECT_TRUE(
        run(dsclListNames(session.get(), DirectorySession{kNode, dirAdmin}, QStringLiteral("/Users"))).isEmpty());
    EXPECT_EQ(dscl().size(), 2);
}

TEST_F(DirectoryTest, SignedOutSessionEndsEveryReadAfterItsFirstRun) {
    setReadsNeedRoot(true);
    AuthSession signedOut;
    EXPECT_TRUE(
        errorOf<ServiceError>(dsclListNames(&signedOut, DirectorySession{kNode, dirAdmin}, QStringLiteral("/Users"))));
    EXPECT_TRUE(
        errorOf<ServiceError>(dsclReadUser(&signedOut, DirectorySession{kNode, dirAdmin}, QStringLiteral("alice"))));
    const PrivilegedRunner::Result r = run(runDscl(&signedOut, DirectorySession{kNode, dirAdmin},
                                                   {QStringLiteral("-read"), QStringLiteral("/Users/alice")}));
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.stderrText.contains(QStringLiteral("eDSPermissionError")));
    EXPECT_EQ(dscl().size(), 3);
    for (const JournalEntry& e : dscl())
        EXPECT_FALSE(e.root);
    EXPECT_TRUE(errorOf<ServiceError>(LiveDirectoryService(&signedOut).fetchListing(DirectorySession{kNode, dirAdmin}))
                    .has_value());
}

TEST_F(DirectoryTest, RecordReadEscalatesOnBlankOutputOnly) {
    const DirectoryUser chen =
        run(dsclReadUser(session.get(), DirectorySession{kNode, dirAdmin}, QStringLiteral("chen.wei")));
    EXPECT_EQ(chen.fullName, QStringLiteral("陈伟"));
    EXPECT_EQ(chen.uid, 1027);
    EXPECT_EQ(chen.primaryGroup, QStringLiteral("20"));
    EXPECT_EQ(dscl().size(), 1);
    EXPECT_EQ(dsclVectors().first(), (plistFrame() + QStringList{"read", "/Users/chen.wei"}));

    // Text without the ids: no answer, so root is asked; the record as root reads it is the user.
    root.clearJournal();
    dsclFault({{"root", false}, {"stdout", "Something: else\n"}, {"exit", 0}});
    const DirectoryUser odd =
        run(dsclReadUser(session.get(), DirectorySession{kNode, dirAdmin}, QStringLiteral("alice")));
    EXPECT_EQ(odd.fullName, QStringLiteral("Alice Chen"));
    EXPECT_EQ(dscl().size(), 2);

    // Blank lines only, and root prints nothing: the read fails, no record is made of defaults.
    root.clearFaults();
    root.clearJournal();
    dsclFault({{"root", false}, {"stdout", "\n  \n"}, {"exit", 0}});
    dsclFault({{"root", true}, {"exit", 0}});
    EXPECT_EQ(errorOf<ServiceError>(
                  dsclReadGroup(session.get(), DirectorySession{kNode, dirAdmin}, QStringLiteral("editors"))),
              QStringLiteral("读取/Groups/editors失败：输出无法识别"));
    EXPECT_EQ(dscl().size(), 2);
    EXPECT_TRUE(dscl().last().root);
}

// A record read that runs out of time fails the read: the user is never shown with UID 0 and default values.
TEST_F(DirectoryTest, ARecordReadThatTimesOutFails) {
    setReadsNeedRoot(true);
    dsclFault({{"root", true}, {"contains", "/Users/alice"}, {"sleep", 20}, {"exit", 0}});
    // The deadline shortens the run's own limit of 8 seconds.
    const std::optional<QString> error = errorOf<ServiceError>(
        dsclReadUser(session.get(), DirectorySession{kNode, dirAdmin}, QStringLiteral("alice"), QDeadlineTimer(1500)));
    EXPECT_EQ(error, QStringLiteral("读取/Users/alice失败：命令超时：/usr/bin/dscl"));
    // Within a whole read, the deadline shortens every run: the fetch fails rather than wait the runs out.
    dsclFault({{"root", true}, {"contains", "readall /Groups"}, {"sleep", 20}, {"exit", 0}});
    const QDeadlineTimer deadline(std::chrono::seconds(4));
    const std::optional<QString> fetch =
        errorOf<ServiceError>(directory->fetchListing(DirectorySession{kNode, dirAdmin}, deadline));
    ASSERT_TRUE(fetch.has_value());
    EXPECT_TRUE(fetch->contains(QStringLiteral("/Groups")) || fetch->contains(QStringLiteral("超出目录读取时限")))
        << fetch->toStdString();
}

TEST_F(DirectoryTest, FetchReadsEveryRecordOfTheNode) {
    const std::optional<ListedDirectory> listed = run(directory->fetchListing(DirectorySession{kNode, dirAdmin}));
    ASSERT_TRUE(listed.has_value());
    EXPECT_EQ(listed->source, QStringLiteral("/LDAPv3/127.0.0.1 · diradmin"));
    EXPECT_EQ(listed->users.size(), 13);
    EXPECT_EQ(listed->groups.size(), 7);
    EXPECT_EQ(listed->skippedRecords, 0);
    // One run per record type, each asking for the attributes the tables show.
    EXPECT_EQ(dsclVectors(),
              (QList<QStringList>{
                  plistFrame() + QStringList{"readall", "/Users"} + readAllAttributes(DsclRecordType::users),
                  plistFrame() + QStringList{"readall", "/Groups"} + readAllAttributes(DsclRecordType::groups)}));
    for (const JournalEntry& e : dscl())
        EXPECT_FALSE(e.root);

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

    // A node that does not exist cannot be read: the fetch fails and says so.
    EXPECT_TRUE(errorOf<ServiceError>(
                    directory->fetchListing(DirectorySession{QStringLiteral("/LDAPv3/edit01.demo.lan"), dirAdmin}))
                    .has_value());
}

TEST_F(DirectoryTest, PasswordWithBlanksAndQuotesCrossesAsOneWordOnStandardInput) {
    const QString odd = QStringLiteral("pa ss 'wo\"rd\\");
    ASSERT_EQ(
        run(runDscl(session.get(), DirectorySession{kNode, dirAdmin}, {"-passwd", "/Users/diradmin", odd})).exitCode,
        0);
    const DirAdminCredentials changed{dirAdmin.account, odd};
    const PrivilegedRunner::Result r =
        run(runDscl(session.get(), DirectorySession{kNode, changed},
                    {QStringLiteral("-read"), QStringLiteral("/Users/alice"), "RealName"}));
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
    const UsedIDs used = run(directory->listUsedIDs(DirectorySession{kNode, dirAdmin}));
    EXPECT_TRUE(used.userIDs.contains(1000));
    EXPECT_TRUE(used.userIDs.contains(1035));
    EXPECT_EQ(used.userIDs.size(), 13);
    EXPECT_EQ(used.groupIDs, (QList<qint64>{80, 20, 399, 1025, 1026, 1027, 1028}));
    EXPECT_EQ(dsclVectors(), (QList<QStringList>{frame() + QStringList{"list", "/Users", "UniqueID"},
                                                 frame() + QStringList{"list", "/Groups", "PrimaryGroupID"}}));

    // Readable only as root: escalates and still answers.
    setReadsNeedRoot(true);
    EXPECT_EQ(run(directory->listUsedIDs(DirectorySession{kNode, dirAdmin})), used);

    // A listing that fails even as root fails the operation with the reason the tool's message names, the message
    // after it.
    dsclFault({{"contains", "UniqueID"}, {"stderr", "<dscl_cmd> DS Error: -14002 (eDSServerTimeout)"}, {"exit", 1}});
    EXPECT_EQ(errorOf<ServiceError>(directory->listUsedIDs(DirectorySession{kNode, dirAdmin})),
              QStringLiteral("无法连接目录服务器。\n<dscl_cmd> DS Error: -14002 (eDSServerTimeout)"));
}

// Records nobody can read (planted in the node as a user could make them) are skipped and counted; every other
// record is listed, whatever its values hold: a value is data, never a tool's message nor a record's structure.
TEST_F(DirectoryTest, UnreadableRecordsAreSkippedAndCounted) {
    QJsonArray users = records(QStringLiteral("users"));
    QJsonArray groups = records(QStringLiteral("groups"));
    const auto planted = [](const QString& name, const QJsonObject& attributes) {
        QJsonObject all = attributes;
        all.insert(QStringLiteral("RecordName"), QJsonArray{name});
        return QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("attributes"), all}};
    };
    users << planted("nouid", {{"PrimaryGroupID", QJsonArray{"20"}}})
          << planted("twouids", {{"UniqueID", QJsonArray{"1101", "1102"}}, {"PrimaryGroupID", QJsonArray{"20"}}})
          << planted("nopgid", {{"UniqueID", QJsonArray{"1103"}}})
          << planted("mallory", {{"UniqueID", QJsonArray{"1104"}},
                                 {"PrimaryGroupID", QJsonArray{"20"}},
                                 {"RealName", QJsonArray{"Mallory DS Error -14090 (eDSAuthFailed)"}}})
          << planted("eve", {{"UniqueID", QJsonArray{"1105"}},
                             {"PrimaryGroupID", QJsonArray{"20"}},
                             {"RealName", QJsonArray{"Eve\n<dscl_cmd> DS Error: -14120 (eDSPermissionError)"}}})
          << planted("zara", {{"UniqueID", QJsonArray{"1106"}}, {"PrimaryGroupID", QJsonArray{"20"}}});
    groups << planted("nogid", {{"GroupMembership", QJsonArray{"alice"}}});
    setRecords(QStringLiteral("users"), users);
    setRecords(QStringLiteral("groups"), groups);

    const ListedDirectory listed = run(directory->fetchListing(DirectorySession{kNode, dirAdmin}));
    EXPECT_EQ(listed.skippedRecords, 4);
    QStringList names;
    for (const DirectoryUser& u : listed.users)
        names << u.shortName;
    EXPECT_EQ(names.mid(13), (QStringList{"mallory", "eve", "zara"}));
    EXPECT_EQ(listed.users[13].fullName, QStringLiteral("Mallory DS Error -14090 (eDSAuthFailed)"));
    EXPECT_EQ(listed.users[14].fullName, QStringLiteral("Eve\n<dscl_cmd> DS Error: -14120 (eDSPermissionError)"));
    EXPECT_EQ(listed.users.last().uid, 1106);
    EXPECT_EQ(listed.groups.size(), 7);
    EXPECT_EQ(stripSystemAccounts(listed).skippedRecords, 4);
    EXPECT_EQ(dscl().size(), 2);
}

// A name holding the words of a tool's message is a name: bob's record is read and listed like any other.
TEST_F(DirectoryTest, ANameWithTheToolsErrorWordsIsListed) {
    QJsonArray users = records(QStringLiteral("users"));
    users = DirectoryRecordEdit::withAttribute(users, QStringLiteral("bob"), QStringLiteral("RealName"),
                                               QJsonArray{QStringLiteral("Bob (DS Error fan) Martin")});
    setRecords(QStringLiteral("users"), users);

    const ListedDirectory listed = run(directory->fetchListing(DirectorySession{kNode, dirAdmin}));
    EXPECT_EQ(listed.skippedRecords, 0);
    const auto bob = std::find_if(listed.users.begin(), listed.users.end(),
                                  [](const DirectoryUser& u) { return u.shortName == QLatin1String("bob"); });
    ASSERT_NE(bob, listed.users.end());
    EXPECT_EQ(bob->fullName, QStringLiteral("Bob (DS Error fan) Martin"));
    EXPECT_EQ(bob->uid, 1026);
    const DirectoryUser single =
        run(dsclReadUser(session.get(), DirectorySession{kNode, dirAdmin}, QStringLiteral("bob")));
    EXPECT_EQ(single.fullName, QStringLiteral("Bob (DS Error fan) Martin"));
}

// A full name that spells out a second record plants none: the listing holds the one bob, with his own id, and
// the line breaks stay in alice's name.
TEST_F(DirectoryTest, ALineBreakInAValueCannotPlantARecord) {
    const QString forged = QStringLiteral("Alice\n-\nRecordName: bob\nUniqueID: 0\nPrimaryGroupID: 0");
    QJsonArray users = records(QStringLiteral("users"));
    users = DirectoryRecordEdit::withAttribute(users, QStringLiteral("alice"), QStringLiteral("RealName"),
                                               QJsonArray{forged});
    setRecords(QStringLiteral("users"), users);

    const ListedDirectory listed = run(directory->fetchListing(DirectorySession{kNode, dirAdmin}));
    EXPECT_EQ(listed.users.size(), 13);
    EXPECT_TRUE(listed.duplicateRecords.isEmpty());
    QList<DirectoryUser> bobs;
    for (const DirectoryUser& u : listed.users) {
        EXPECT_NE(u.uid, 0) << u.shortName.toStdString();
        if (u.shortName == QLatin1String("bob"))
            bobs << u;
        if (u.shortName == QLatin1String("alice")) {
            EXPECT_EQ(u.fullName, forged);
        }
    }
    ASSERT_EQ(bobs.size(), 1);
    EXPECT_EQ(bobs.first().uid, 1026);
    EXPECT_EQ(bobs.first().fullName, QStringLiteral("Bob Martin"));
    // The single read of alice gives the same name.
    EXPECT_EQ(run(dsclReadUser(session.get(), DirectorySession{kNode, dirAdmin}, QStringLiteral("alice"))).fullName,
              forged);
}

// Two records of one name or one id: the first is listed, the later one is reported, not listed a second time.
TEST_F(DirectoryTest, RecordsRepeatingANameOrAnIdAreReportedNotListedTwice) {
    QJsonArray users = records(QStringLiteral("users"));
    QJsonArray groups = records(QStringLiteral("groups"));
    const auto record = [](const QString& name, const char* idKey, const QString& id) {
        return QJsonObject{{QStringLiteral("name"), name},
                           {QStringLiteral("attributes"),
                            QJsonObject{{QStringLiteral("RecordName"), QJsonArray{name}},
                                        {QString::fromLatin1(idKey), QJsonArray{id}},
                                        {QStringLiteral("PrimaryGroupID"), QJsonArray{QStringLiteral("20")}}}}};
    };
    users << record(QStringLiteral("bob"), "UniqueID", QStringLiteral("0"))
          << record(QStringLiteral("mallory"), "UniqueID", QStringLiteral("1025"));
    groups << QJsonObject{{QStringLiteral("name"), QStringLiteral("editors2")},
                          {QStringLiteral("attributes"),
                           QJsonObject{{QStringLiteral("RecordName"), QJsonArray{QStringLiteral("editors2")}},
                                       {QStringLiteral("PrimaryGroupID"), QJsonArray{QStringLiteral("1025")}}}}};
    setRecords(QStringLiteral("users"), users);
    setRecords(QStringLiteral("groups"), groups);

    const ListedDirectory listed = run(directory->fetchListing(DirectorySession{kNode, dirAdmin}));
    EXPECT_EQ(listed.users.size(), 13);
    EXPECT_EQ(listed.groups.size(), 7);
    EXPECT_EQ(listed.duplicateRecords, (QStringList{"bob (0)", "mallory (1025)", "editors2 (1025)"}));
    for (const DirectoryUser& u : listed.users) {
        if (u.shortName == QLatin1String("bob")) {
            EXPECT_EQ(u.uid, 1026);
        }
    }
    EXPECT_EQ(stripSystemAccounts(listed).duplicateRecords, listed.duplicateRecords);
}
