// dscl output parsing, account state, hidden accounts, candidate nodes and name rules: pure functions.
#include "ChineseText.h"
#include "Services/OpenDirectoryService.h"
#include "Services/SystemDiscovery.h"

#include <gtest/gtest.h>

using namespace OpenDirectoryService;

namespace {

QUuid userID(const QString& name) {
    return SystemDiscovery::stableID(QStringLiteral("user:") + name);
}

DirectoryUser user(const QString& name) {
    return userFromRecord(name, {});
}

DirectoryGroup group(const QString& name, qint64 gid) {
    return groupFromRecord(name, {{QStringLiteral("PrimaryGroupID"), QString::number(gid)}});
}

} // namespace

// A listing is read by the shape of a record name: any other line (an error report, a prompt, a comment) means
// the output is no listing at all.
TEST(DirectoryParsing, NameListTakesOnlyLinesShapedLikeNames) {
    struct Case {
        QString text;
        std::optional<QStringList> names;
    };
    const QList<Case> cases{
        {QStringLiteral("alice\nbob\r\ncarol\u2028dave\u0085erin\vfrank\fgail\u2029hal\n"),
         QStringList{"alice", "bob", "carol", "dave", "erin", "frank", "gail", "hal"}},
        {QStringLiteral("  alice \n\n \t\nbob\n"), QStringList{"alice", "bob"}},
        {QStringLiteral("\n\n \t\n"), QStringList{}},
        {QStringLiteral("alice\n<dscl_cmd> DS Error: -14090 (eDSAuthFailed)\nbob\n"), std::nullopt},
        {QStringLiteral("Password:\nalice\n"), std::nullopt},
        {QStringLiteral("# generated\nalice\n"), std::nullopt},
        {QStringLiteral("spaced name\n"), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseDsclNameList(c.text), c.names) << c.text.toStdString();
}

TEST(DirectoryParsing, RecordsJoinContinuationsAndRepeatedAttributes) {
    struct Case {
        QString text;
        QList<DsclRecord> records;
    };
    const QList<Case> cases{
        // A value on the lines below its name, as dscl prints values holding blanks.
        {QStringLiteral("RealName:\n Alice Chen\nUniqueID: 1025\n"),
         {{{"RealName", "Alice Chen"}, {"UniqueID", "1025"}}}},
        {QStringLiteral("RealName:\n Alice\n  Chen  \n"), {{{"RealName", "Alice Chen"}}}},
        {QStringLiteral("GroupMembership: alice bob\n"), {{{"GroupMembership", "alice bob"}}}},
        // Repeated: two non-empty values join with a line feed; an empty one replaces.
        {QStringLiteral("A: x\nA: y\n"), {{{"A", "x\ny"}}}},
        {QStringLiteral("A: x\nA:\n"), {{{"A", ""}}}},
        {QStringLiteral("A:\nA: y\n"), {{{"A", "y"}}}},
        // Blank lines (also of tabs) separate records; lines without a colon are ignored.
        {QStringLiteral("A: 1\n \t\nB: 2\nnoise\n"), {{{"A", "1"}}, {{"B", "2"}}}},
        // A continuation with nothing before it is an ordinary line.
        {QStringLiteral(" orphan\nC: 3"), {{{"C", "3"}}}},
        {QStringLiteral("dsAttrTypeNative:objectClass: top person\n"),
         {{{"dsAttrTypeNative", "objectClass: top person"}}}},
        {QString(), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseDsclRecords(c.text), c.records) << c.text.toStdString();
}

TEST(DirectoryParsing, UserFieldsTakeTheirDefaultsAndReadOddIds) {
    const DirectoryUser bare = user(QStringLiteral("zoe"));
    EXPECT_EQ(bare.id, userID(QStringLiteral("zoe")));
    EXPECT_EQ(bare.fullName, QStringLiteral("zoe"));
    EXPECT_EQ(bare.uid, 0);
    EXPECT_EQ(bare.primaryGroup, QStringLiteral("—"));
    EXPECT_EQ(bare.shell, QStringLiteral("/bin/zsh"));
    EXPECT_EQ(bare.home, QStringLiteral("/Users/zoe"));
    EXPECT_EQ(bare.email, placeholderEmail(QStringLiteral("zoe")));
    EXPECT_TRUE(bare.email.startsWith(QStringLiteral("zoe@")));
    EXPECT_EQ(bare.state, DirectoryAccountState::active);
    EXPECT_TRUE(bare.groupIDs.isEmpty());

    // Present but empty gives the empty text, except the id.
    const DirectoryUser empty = userFromRecord(QStringLiteral("zoe"), {{"RealName", ""}, {"UniqueID", ""}});
    EXPECT_EQ(empty.fullName, QString());
    EXPECT_EQ(empty.uid, 0);

    struct IdCase {
        QString text;
        qint64 uid;
    };
    const QList<IdCase> ids{{"1025", 1025},
                            {"+7", 7},
                            {"-2", -2},
                            {"abc", 0},
                            {"12a", 0},
                            {" 12", 0},
                            {"", 0},
                            {"9223372036854775807", 9223372036854775807LL},
                            {"9223372036854775808", 0},
                            {"١٢", 0}};
    for (const IdCase& c : ids)
        EXPECT_EQ(userFromRecord(QStringLiteral("u"), {{"UniqueID", c.text}}).uid, c.uid) << c.text.toStdString();

    EXPECT_EQ(userFromRecord(QStringLiteral("u"), {{"PrimaryGroupID", "20"}}).primaryGroup, QStringLiteral("20"));
}

TEST(DirectoryParsing, DisabledAuthorityInAnyCase) {
    struct Case {
        std::optional<QString> authority;
        DirectoryAccountState state;
    };
    const QList<Case> cases{
        {QStringLiteral(";ApplePasswordServer;0x1,1024 65537 9 root@mdc1:10.0.1.10 ;Kerberosv5;;a@R;R; ;DisabledUser;"),
         DirectoryAccountState::disabled},
        {QStringLiteral(";disableduser;"), DirectoryAccountState::disabled},
        {QStringLiteral(";ApplePasswordServer;0x1"), DirectoryAccountState::active},
        {std::nullopt, DirectoryAccountState::active},
        // The word inside another authority is no mark: a principal of a user named so, a tag that holds it.
        {QStringLiteral(";Kerberosv5;;disableduser@MDC1.DEMO.LAN;MDC1.DEMO.LAN;"), DirectoryAccountState::active},
        {QStringLiteral(";DisabledUserPolicy;"), DirectoryAccountState::active},
    };
    for (const Case& c : cases) {
        DsclRecord r;
        if (c.authority)
            r.insert(QStringLiteral("AuthenticationAuthority"), *c.authority);
        EXPECT_EQ(accountState(r), c.state);
        EXPECT_EQ(userFromRecord(QStringLiteral("u"), r).state, c.state);
    }
}

TEST(DirectoryParsing, GroupMembersLinkToUsersByShortName) {
    const DirectoryGroup g = groupFromRecord(QStringLiteral("editors"),
                                             {{"GroupMembership", "alice  bob\ncarol"}, {"PrimaryGroupID", "x1"}});
    EXPECT_EQ(g.id, SystemDiscovery::stableID(QStringLiteral("group:editors")));
    EXPECT_EQ(g.fullName, QStringLiteral("editors"));
    EXPECT_EQ(g.gid, 0);
    EXPECT_EQ(g.memberUserIDs, (QList<QUuid>{userID(QStringLiteral("alice")), userID(QStringLiteral("bob")),
                                             userID(QStringLiteral("carol"))}));
    EXPECT_TRUE(g.nestedGroupIDs.isEmpty());
    EXPECT_EQ(g.state, DirectoryAccountState::active);
}

TEST(DirectoryParsing, MultiValueAttributeOfOneKey) {
    const QString key = QStringLiteral("GroupMembership");
    struct Case {
        QString output;
        QStringList values;
    };
    const QList<Case> cases{
        {QStringLiteral("GroupMembership: alice  bob\n"), {"alice", "bob"}},
        {QStringLiteral("GroupMembership:\n alice\n bob carol\n"), {"alice", "bob", "carol"}},
        {QStringLiteral("RealName: Editors\n"), {}},
        {QStringLiteral("No such key: GroupMembership\n"), {}},
        {QStringLiteral("GroupMembership: alice\nno such KEY: other\n"), {}},
        {QStringLiteral("dsAttrTypeStandard:GroupMembership: alice\n"), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseMultiValueAttribute(c.output, key), c.values) << c.output.toStdString();
}

TEST(DirectoryParsing, IdListTakesNumbersBehindNames) {
    const QString text = QStringLiteral("alice               1025\nbob 1026\nroot\n_x  -2\nodd  abc\nPassword:\n\n");
    EXPECT_EQ(parseDsclIDList(text), (QList<qint64>{1025, 1026, -2}));
}

namespace {

// A name or a real name holding the word leaves the account active; only the authority's own token disables it.
TEST(DirectoryParsing, OnlyTheDisabledTokenOfTheAuthorityDisablesAUser) {
    const struct {
        const char* record;
        DirectoryAccountState state;
    } cases[] = {
        {"RecordName: disableduser\nUniqueID: 1040\nRealName: Disabled User\nAuthenticationAuthority:\n"
         " ;ApplePasswordServer;0x6b,1024 65537 99 root@mdc1.demo.lan:10.0.1.10\n"
         " ;Kerberosv5;;disableduser@MDC1.DEMO.LAN;MDC1.DEMO.LAN;\n",
         DirectoryAccountState::active},
        {"RecordName: ana\nUniqueID: 1041\nRealName:\n Ana (DisabledUser until March)\n"
         "AuthenticationAuthority: ;Kerberosv5;;ana@MDC1.DEMO.LAN;MDC1.DEMO.LAN;\n",
         DirectoryAccountState::active},
        {"RecordName: disableduser\nUniqueID: 1040\nRealName: Disabled User\nAuthenticationAuthority:\n"
         " ;Kerberosv5;;disableduser@MDC1.DEMO.LAN;MDC1.DEMO.LAN;\n ;DisabledUser;\n",
         DirectoryAccountState::disabled},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        const QList<DsclRecord> records = parseDsclRecords(QString::fromUtf8(c.record));
        ASSERT_EQ(records.size(), 1);
        EXPECT_EQ(userFromRecord(recordShortName(records[0]), records[0]).state, c.state);
    }
}

// Records as "dscl NODE -read /Users/NAME" prints them; "-readall" prints the same records with a line of "-"
// between two.
const QStringList kUserRecords{
    QStringLiteral(
        "RecordName: alice\nUniqueID: 1025\nPrimaryGroupID: 20\nRealName:\n Alice Chen\n"
        "UserShell: /bin/zsh\nNFSHomeDirectory: /Users/alice\nAuthenticationAuthority:\n"
        " ;ApplePasswordServer;0x5f1c3a5e2c6a11ee8b9a0242ac120002,1024 65537 1234567 root@mdc1.demo.lan:10.0.1.10\n"
        " ;Kerberosv5;;alice@MDC1.DEMO.LAN;MDC1.DEMO.LAN;\n"),
    QStringLiteral("RecordName: gustavo\nUniqueID: 1031\nPrimaryGroupID: 1025\nRealName:\n Gustavo Reyes\n"
                   "UserShell: /bin/bash\nNFSHomeDirectory: /Network/Servers/mdc1.demo.lan/Users/gustavo\n"
                   "AuthenticationAuthority:\n ;ApplePasswordServer;0x6a,1024 65537 99 root@mdc1.demo.lan:10.0.1.10\n"
                   " ;Kerberosv5;;gustavo@MDC1.DEMO.LAN;MDC1.DEMO.LAN;\n ;DisabledUser;\n"),
    // Two record names (the first is the short name), a name without blanks on its own line, no shell or home.
    QStringLiteral("RecordName: chen.wei chen.wei@MDC1.DEMO.LAN\nUniqueID: 1027\nPrimaryGroupID: 20\n"
                   "RealName: 陈伟\nAuthenticationAuthority: ;Kerberosv5;;chen.wei@MDC1.DEMO.LAN;MDC1.DEMO.LAN;\n"),
    QStringLiteral("RecordName: _ldap_replicator\nUniqueID: 92\nPrimaryGroupID: 92\nRealName:\n LDAP Replicator\n"),
    QStringLiteral("RecordName: kiosk\nUniqueID: -2\nPrimaryGroupID: +20\nUserShell: /usr/bin/false\n"),
};

const QStringList kGroupRecords{
    QStringLiteral("RecordName: editors\nPrimaryGroupID: 1025\nRealName: Editors\n"
                   "GroupMembership: alice bob chen.wei dana contractor01\n"),
    QStringLiteral("RecordName: colorists\nPrimaryGroupID: 1026\nRealName:\n Color Grading\n"),
    QStringLiteral("RecordName: staff\nPrimaryGroupID: 20\nRealName: Staff\n"),
};

QString readAllText(const QStringList& records) {
    return records.join(QStringLiteral("-\n"));
}

QStringList namesOf(const std::optional<DsclReadAll>& read) {
    QStringList names;
    for (const DsclRecord& r : read.value_or(DsclReadAll{}).records)
        names << recordShortName(r);
    return names;
}

} // namespace

// A whole record type read at once gives each record the values its own read gives.
TEST(DirectoryParsing, ReadAllGivesWhatEachRecordReadGives) {
    const std::optional<DsclReadAll> users = parseDsclReadAll(readAllText(kUserRecords), DsclRecordType::users);
    ASSERT_TRUE(users.has_value());
    EXPECT_EQ(users->skipped, 0);
    ASSERT_EQ(users->records.size(), kUserRecords.size());
    for (qsizetype i = 0; i < kUserRecords.size(); ++i) {
        const DsclRecord alone = parseDsclRecords(kUserRecords[i]).value(0);
        const QString name = recordShortName(alone);
        EXPECT_EQ(userFromRecord(recordShortName(users->records[i]), users->records[i]), userFromRecord(name, alone))
            << name.toStdString();
    }
    const DirectoryUser gustavo = userFromRecord(QStringLiteral("gustavo"), users->records[1]);
    EXPECT_EQ(gustavo.fullName, QStringLiteral("Gustavo Reyes"));
    EXPECT_EQ(gustavo.uid, 1031);
    EXPECT_EQ(gustavo.primaryGroup, QStringLiteral("1025"));
    EXPECT_EQ(gustavo.shell, QStringLiteral("/bin/bash"));
    EXPECT_EQ(gustavo.home, QStringLiteral("/Network/Servers/mdc1.demo.lan/Users/gustavo"));
    EXPECT_EQ(gustavo.state, DirectoryAccountState::disabled);
    EXPECT_EQ(userFromRecord(QStringLiteral("alice"), users->records[0]).state, DirectoryAccountState::active);
    EXPECT_EQ(namesOf(users), (QStringList{"alice", "gustavo", "chen.wei", "_ldap_replicator", "kiosk"}));
    const DirectoryUser chen = userFromRecord(QStringLiteral("chen.wei"), users->records[2]);
    EXPECT_EQ(chen.fullName, QStringLiteral("陈伟"));
    EXPECT_EQ(chen.shell, QStringLiteral("/bin/zsh"));
    EXPECT_EQ(chen.home, QStringLiteral("/Users/chen.wei"));

    const std::optional<DsclReadAll> groups = parseDsclReadAll(readAllText(kGroupRecords), DsclRecordType::groups);
    ASSERT_TRUE(groups.has_value());
    EXPECT_EQ(groups->skipped, 0);
    ASSERT_EQ(groups->records.size(), kGroupRecords.size());
    for (qsizetype i = 0; i < kGroupRecords.size(); ++i) {
        const DsclRecord alone = parseDsclRecords(kGroupRecords[i]).value(0);
        EXPECT_EQ(groupFromRecord(recordShortName(groups->records[i]), groups->records[i]),
                  groupFromRecord(recordShortName(alone), alone));
    }
    const DirectoryGroup editors = groupFromRecord(QStringLiteral("editors"), groups->records[0]);
    EXPECT_EQ(editors.gid, 1025);
    EXPECT_EQ(editors.memberUserIDs.size(), 5);
    EXPECT_EQ(editors.memberUserIDs.first(), userID(QStringLiteral("alice")));
    EXPECT_EQ(groupFromRecord(QStringLiteral("colorists"), groups->records[1]).fullName,
              QStringLiteral("Color Grading"));

    // A separator after the last record, CR LF line ends and an empty output change nothing.
    EXPECT_EQ(parseDsclReadAll(readAllText(kUserRecords) + QStringLiteral("-\n"), DsclRecordType::users), users);
    EXPECT_EQ(parseDsclReadAll(readAllText(kUserRecords).replace(QStringLiteral("\n"), QStringLiteral("\r\n")),
                               DsclRecordType::users),
              users);
    EXPECT_EQ(parseDsclReadAll(QString(), DsclRecordType::users), DsclReadAll{});
}

// One record that is not of a readable record's shape is skipped and counted; its neighbours are read.
TEST(DirectoryParsing, ReadAllSkipsAndCountsEachUnreadableRecord) {
    struct Case {
        const char* why;
        DsclRecordType type;
        QString record;
    };
    const QList<Case> cases{
        {"no UniqueID", DsclRecordType::users, "RecordName: nouid\nPrimaryGroupID: 20\n"},
        {"two UniqueIDs", DsclRecordType::users, "RecordName: twouids\nUniqueID: 1101 1102\nPrimaryGroupID: 20\n"},
        {"UniqueID twice", DsclRecordType::users,
         "RecordName: twice\nUniqueID: 1101\nUniqueID: 1102\nPrimaryGroupID: 20\n"},
        {"UniqueID no number", DsclRecordType::users, "RecordName: letters\nUniqueID: abc\nPrimaryGroupID: 20\n"},
        {"no PrimaryGroupID", DsclRecordType::users, "RecordName: nopgid\nUniqueID: 1103\n"},
        {"DS Error in a value", DsclRecordType::users,
         "RecordName: mallory\nUniqueID: 1104\nPrimaryGroupID: 20\nRealName: Mallory DS Error -14090\n"},
        {"DS Error in a continued value", DsclRecordType::users,
         "RecordName: mallory\nUniqueID: 1104\nPrimaryGroupID: 20\nRealName:\n Mallory <dscl_cmd> DS Error: -14090\n"},
        {"a line of no known shape", DsclRecordType::users,
         "RecordName: eve\nUniqueID: 1105\nPrimaryGroupID: 20\nRealName:\n Eve\nrogue line\n"},
        {"a value line under nothing", DsclRecordType::users,
         " stray\nRecordName: eve\nUniqueID: 1105\nPrimaryGroupID: 20\n"},
        {"a value line under an inline value", DsclRecordType::users,
         "RecordName: eve\nUniqueID: 1105\nPrimaryGroupID: 20\nRealName: Eve\n Adams\n"},
        {"a value line indented by a tab", DsclRecordType::users,
         "RecordName: eve\nUniqueID: 1105\nPrimaryGroupID: 20\nRealName:\n\tEve Adams\n"},
        {"no RecordName", DsclRecordType::users, "UniqueID: 1106\nPrimaryGroupID: 20\n"},
        {"a RecordName of no name's shape", DsclRecordType::users,
         "RecordName: -x\nUniqueID: 1106\nPrimaryGroupID: 20\n"},
        {"a group without PrimaryGroupID", DsclRecordType::groups, "RecordName: nogid\nGroupMembership: alice\n"},
        {"a group with two PrimaryGroupIDs", DsclRecordType::groups, "RecordName: twogids\nPrimaryGroupID: 7 8\n"},
    };
    for (const Case& c : cases) {
        const QStringList& good = c.type == DsclRecordType::users ? kUserRecords : kGroupRecords;
        const std::optional<DsclReadAll> read = parseDsclReadAll(readAllText({good[0], c.record, good[1]}), c.type);
        ASSERT_TRUE(read.has_value()) << c.why;
        EXPECT_EQ(read->skipped, 1) << c.why;
        EXPECT_EQ(namesOf(read), (QStringList{recordShortName(parseDsclRecords(good[0]).value(0)),
                                              recordShortName(parseDsclRecords(good[1]).value(0))}))
            << c.why;
    }
}

// The tool's own report of a failed command, on a line of its own, fails the run: no partial listing is made of it.
TEST(DirectoryParsing, ReadAllFailsOnTheToolsErrorLine) {
    struct Case {
        QString text;
        QString reports;
    };
    const QList<Case> cases{
        {QStringLiteral("<dscl_cmd> DS Error: -14120 (eDSPermissionError)\n"),
         QStringLiteral("<dscl_cmd> DS Error: -14120 (eDSPermissionError)")},
        {readAllText(kUserRecords) + QStringLiteral("-\n<dscl_cmd> DS Error: -14002 (eDSServerTimeout)\n"),
         QStringLiteral("<dscl_cmd> DS Error: -14002 (eDSServerTimeout)")},
        {QStringLiteral("RecordName: alice\nRealName: DS Error\nDS Error: -14136 (eDSRecordNotFound)\n"),
         QStringLiteral("DS Error: -14136 (eDSRecordNotFound)")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseDsclReadAll(c.text, DsclRecordType::users), std::nullopt) << c.text.toStdString();
        EXPECT_EQ(dsclErrorLines(c.text), c.reports);
    }
    // "DS Error" in values is no report of the tool's.
    EXPECT_EQ(dsclErrorLines(QStringLiteral("RealName: DS Error\nRealName:\n <dscl_cmd> DS Error: -1\n")), QString());
}

TEST(DirectoryParsing, StripSystemAccountsByNameAndGroupId) {
    ListedDirectory listed;
    listed.source = QStringLiteral("/LDAPv3/127.0.0.1 · diradmin");
    for (const char* n : {"root", "nobody", "daemon", "_ldap_replicator", "com.apple.test", "rootkit", "alice"})
        listed.users << user(QString::fromUtf8(n));
    listed.groups << group(QStringLiteral("staff"), 20) << group(QStringLiteral("com.apple.access_ssh"), 399)
                  << group(QStringLiteral("_lpoperator"), 1200) << group(QStringLiteral("oddgroup"), 50)
                  << group(QStringLiteral("oddgroup2"), 1025) << group(QStringLiteral("wheelers"), 0)
                  << group(QStringLiteral("hundred"), 100) << group(QStringLiteral("negative"), -1)
                  << group(QStringLiteral("one"), 1) << group(QStringLiteral("admin"), 1030);

    listed.skippedRecords = 3;
    const ListedDirectory stripped = stripSystemAccounts(listed);
    EXPECT_EQ(stripped.source, listed.source);
    EXPECT_EQ(stripped.skippedRecords, 3);
    QStringList users, groups;
    for (const DirectoryUser& u : stripped.users)
        users << u.shortName;
    for (const DirectoryGroup& g : stripped.groups)
        groups << g.shortName;
    EXPECT_EQ(users, (QStringList{"rootkit", "alice"}));
    EXPECT_EQ(groups, (QStringList{"oddgroup2", "wheelers", "hundred", "negative"}));
    EXPECT_EQ(systemGroupNames().size(), 41);
}

TEST(DirectoryParsing, CandidateNodesInOrderWithoutSearchLocalOrDoubles) {
    struct Case {
        QStringList configHosts;
        QString master, searchPath, hostName;
        QStringList nodes;
    };
    const QList<Case> cases{
        {{},
         "mdc1.demo.lan",
         "/Search,/LDAPv3/mdc1.demo.lan",
         "mdc1.demo.lan",
         {"/LDAPv3/127.0.0.1", "/LDAPv3/localhost", "/LDAPv3/mdc1.demo.lan"}},
        {{"mdc2.demo.lan"},
         " /LDAPv3/127.0.0.1 ",
         "/Local/Default,,/Search, od.example ",
         "",
         {"/LDAPv3/127.0.0.1", "/LDAPv3/localhost", "/LDAPv3/mdc2.demo.lan", "/LDAPv3/od.example"}},
        {{},
         "/Local/Default",
         "/Users/odd,/LDAPv3/ldap.corp",
         "host\n",
         {"/LDAPv3/127.0.0.1", "/LDAPv3/localhost", "/LDAPv3/ldap.corp", "/LDAPv3/host"}},
        // Case counts: the same host in other letters is another node.
        {{}, "MDC1", "mdc1", "", {"/LDAPv3/127.0.0.1", "/LDAPv3/localhost", "/LDAPv3/MDC1", "/LDAPv3/mdc1"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ldapNodeCandidatesFrom(c.configHosts, c.master, c.searchPath, c.hostName), c.nodes);
    EXPECT_EQ(configURLHosts({"xsan://mdc1.demo.lan/DemoSAN", "not a url", "file:///x", "ldap://10.0.1.11:389"}),
              (QStringList{"mdc1.demo.lan", "10.0.1.11"}));
}

TEST(DirectoryParsing, RecordNamesOfTheClient) {
    for (const char* ok : {"alice", "_svc", "chen.wei", "a-b_c.9", "A"})
        EXPECT_TRUE(isValidRecordName(QString::fromUtf8(ok))) << ok;
    for (const char* bad : {"", "-rf", ".hidden", "9lives", "a b", "a/b", "../Groups/admin", "alice\n", "jörg", "a:b"})
        EXPECT_FALSE(isValidRecordName(QString::fromUtf8(bad))) << bad;
}

TEST(DirectoryParsing, ServiceErrorTexts) {
    EXPECT_EQ(ServiceError(ServiceError::Kind::missingName).message().render(AppLanguage::zhHans),
              QStringLiteral("请填写短名称"));
    EXPECT_EQ(ServiceError(ServiceError::Kind::passwordMismatch).message().render(AppLanguage::zhHans),
              QStringLiteral("两次输入的密码不一致"));
    EXPECT_EQ(ServiceError(ServiceError::Kind::dirAdminRequired).message().render(AppLanguage::zhHans),
              QStringLiteral("请先使用目录管理员鉴权后再管理网络用户与组"));
    EXPECT_EQ(
        ServiceError::createFailed(UiText::raw(QStringLiteral(" raw\ttext "))).message().render(AppLanguage::zhHans),
        QStringLiteral(" raw\ttext "));
    EXPECT_EQ(ServiceError::dirAdminAuthFailed(UiText::raw(QStringLiteral("x"))).message().render(AppLanguage::zhHans),
              QStringLiteral("x"));
}
