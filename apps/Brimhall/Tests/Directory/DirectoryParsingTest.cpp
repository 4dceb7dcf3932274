// dscl output parsing, account state, hidden accounts, candidate nodes and name rules: pure functions.
#include "ChineseText.h"
#include "Services/OpenDirectoryService.h"
#include "Services/OpenDirectoryServiceFrame.h"
#include "Services/SystemDiscovery.h"

#include <gtest/gtest.h>

using namespace OpenDirectoryService;

namespace {

// The id is computed from "user:" and the short name, so a test can name the expected id without
// having a record at hand.
QUuid userID(const QString& name) {
    return SystemDiscovery::stableID(QStringLiteral("user:") + name);
}

// A record without attributes, so the fields take their defaults: user("zoe") has the uid 0 and
// the full name "zoe".
DirectoryUser user(const QString& name) {
    return userFromRecord(name, {});
}

// Sets nothing but the group id, which the filter for system accounts looks at beside the name.
DirectoryGroup group(const QString& name, qint64 gid) {
    return groupFromRecord(name, {{QStringLiteral("PrimaryGroupID"), QString::number(gid)}});
}

// Property lists as "dscl -plist" prints them.
using Attributes = QList<std::pair<QString, QStringList>>;

// Takes a list of pairs rather than a map, so that a case can write one attribute twice. Names and
// values are escaped, which keeps a value such as "<dscl_cmd>" text instead of turning it into a
// tag.
QString dictXml(const Attributes& attributes) {
    QString xml = QStringLiteral("<dict>\n");
    for (const auto& [name, values] : attributes) {
        xml += QStringLiteral("\t<key>") + name.toHtmlEscaped() + QStringLiteral("</key>\n\t<array>\n");
        for (const QString& v : values)
            xml += QStringLiteral("\t\t<string>") + v.toHtmlEscaped() + QStringLiteral("</string>\n");
        xml += QStringLiteral("\t</array>\n");
    }
    return xml + QStringLiteral("</dict>\n");
}

// Puts the body into the plist frame unchecked, so cases can pass shapes that are no record, such
// as a bare string among dictionaries.
QString document(const QString& body) {
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST "
                          "1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">\n") +
           body + QStringLiteral("</plist>\n");
}

// No records give an empty array, which is still a complete document and thus an answer.
QString readAllXml(const QList<Attributes>& records) {
    QString body = QStringLiteral("<array>\n");
    for (const Attributes& r : records)
        body += dictXml(r);
    return document(body + QStringLiteral("</array>\n"));
}

// A record written as dscl's text shows it ("Attr: v1 v2", or "Attr:" with one value a line below) as its
// attributes, under the standard prefix as "-plist" names them: the fixtures stay readable.
Attributes attributesFromText(const QString& text) {
    Attributes out;
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // An indented line is one whole value of the attribute above it, blanks included: " Alice
        // Chen" stays a single value. The text must therefore open with an attribute line, or
        // last() would have no entry to add to.
        if (line.startsWith(QLatin1Char(' '))) {
            out.last().second << line.trimmed();
            continue;
        }
        const qsizetype colon = line.indexOf(QLatin1Char(':'), line.startsWith(QLatin1String("dsAttr")) ? 7 : 0);
        const QString name = line.left(colon);
        // Values on the attribute's own line part at blanks, so "GroupMembership: alice bob" has
        // two. Nothing behind the colon gives an empty list, which the indented lines then fill.
        out.append({name.startsWith(QLatin1String("dsAttr")) ? name : QStringLiteral("dsAttrTypeStandard:") + name,
                    line.mid(colon + 1).split(QLatin1Char(' '), Qt::SkipEmptyParts)});
    }
    return out;
}

QString plistFromText(const QString& text) {
    return document(dictXml(attributesFromText(text)));
}

} // namespace

// A listing is read by the shape of a record name: any other line (an error report, a prompt, a comment) means
// the output is no listing at all.
TEST(DirectoryParsing, NameListTakesOnlyLinesShapedLikeNames) {
    struct Case {
        QString text;
        std::optional<QStringList> names;
    };
    // The first text uses seven kinds of line break between eight names. Names are trimmed and
    // blank lines passed over, so output of blanks alone is an empty list, which is not the same
    // as no listing. One odd line refuses the whole output, even the good names before and after
    // it: a list with gaps would look like a complete one.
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

// A record as "dscl -plist NODE -read PATH" prints it: attribute names with or without the standard prefix, values
// joined by a blank; a document of any other shape is no record.
TEST(DirectoryParsing, PlistRecordsJoinValuesAndRefuseOtherShapes) {
    struct Case {
        const char* why;
        QString xml;
        std::optional<DsclRecord> record;
    };
    // A record maps a name to one text, so the members "alice" and "bob" become "alice bob". The
    // standard prefix is dropped from names, which makes dsAttrTypeStandard:RealName and RealName
    // the same key; a record that holds both is refused, because either value could be the wrong
    // one. The native prefix stays, so a native attribute cannot pass for a standard one. A line
    // break inside a value must not start a new attribute.
    const QList<Case> cases{
        {"values of a list",
         document(dictXml({{"dsAttrTypeStandard:RealName", {"Alice Chen"}},
                           {"dsAttrTypeStandard:GroupMembership", {"alice", "bob"}}})),
         DsclRecord{{"RealName", "Alice Chen"}, {"GroupMembership", "alice bob"}}},
        {"a native name keeps its prefix", document(dictXml({{"dsAttrTypeNative:objectClass", {"top", "person"}}})),
         DsclRecord{{"dsAttrTypeNative:objectClass", "top person"}}},
        {"a line break is a character of the value", document(dictXml({{"RealName", {"Alice\n-\nRecordName: bob"}}})),
         DsclRecord{{"RealName", "Alice\n-\nRecordName: bob"}}},
        {"one text instead of a list",
         document(QStringLiteral("<dict><key>RealName</key><string>Alice</string></dict>")),
         DsclRecord{{"RealName", "Alice"}}},
        {"an attribute twice", document(dictXml({{"dsAttrTypeStandard:RealName", {"A"}}, {"RealName", {"B"}}})),
         std::nullopt},
        {"a value that is no text",
         document(QStringLiteral("<dict><key>UniqueID</key><array><integer>7</integer></array></dict>")), std::nullopt},
        {"a record name of no name's shape", document(dictXml({{"RecordName", {"bob\nroot"}}})), std::nullopt},
        {"a list of records", readAllXml({{{"RecordName", {"alice"}}}}), std::nullopt},
        {"text output", QStringLiteral("RealName: Alice\n"), std::nullopt},
        {"no output", QString(), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseDsclPlistRecord(c.xml), c.record) << c.why;
}

// Pins what a user looks like when attributes are absent, empty or malformed, so that a sparse
// record still gives a user that can be shown.
TEST(DirectoryParsing, UserFieldsTakeTheirDefaultsAndReadOddIds) {
    const DirectoryUser bare = user(QStringLiteral("zoe"));
    EXPECT_EQ(bare.id, userID(QStringLiteral("zoe")));
    EXPECT_EQ(bare.fullName, QStringLiteral("zoe"));
    EXPECT_EQ(bare.uid, 0);
    EXPECT_EQ(bare.primaryGroup, QStringLiteral("—"));
    EXPECT_EQ(bare.shell, QStringLiteral("/bin/zsh"));
    EXPECT_EQ(bare.home, QStringLiteral("/Users/zoe"));
    // The record has no mail attribute, so the address is made up from the short name; the
    // expected value comes from the same helper, and the next check pins the part before the @.
    EXPECT_EQ(bare.email, placeholderEmail(QStringLiteral("zoe")));
    EXPECT_TRUE(bare.email.startsWith(QStringLiteral("zoe@")));
    EXPECT_EQ(bare.state, DirectoryAccountState::active);
    EXPECT_TRUE(bare.groupIDs.isEmpty());

    // Present but empty gives the empty text, except the id.
    const DirectoryUser empty = userFromRecord(QStringLiteral("zoe"), {{"RealName", ""}, {"UniqueID", ""}});
    // The fallback to the short name is for an absent RealName; an empty one is taken as it
    // stands.
    EXPECT_EQ(empty.fullName, QString());
    EXPECT_EQ(empty.uid, 0);

    struct IdCase {
        QString text;
        qint64 uid;
    };
    // The whole text must be a signed 64-bit number in ASCII digits. A sign is accepted, but a
    // leading blank, trailing letters or Arabic-Indic digits make it 0. The largest value,
    // 9223372036854775807, is read; one more overflows and gives 0 instead of wrapping round. So a
    // uid of 0 may mean an unreadable id as well as a real 0.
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

    // The primary group stays text, unlike the uid, so that an absent one can show as a dash.
    EXPECT_EQ(userFromRecord(QStringLiteral("u"), {{"PrimaryGroupID", "20"}}).primaryGroup, QStringLiteral("20"));
}

// The attribute holds several authorities in one text, each opening with a tag between semicolons.
// The account is disabled when one of these tags is DisabledUser, in capitals or not; a search for
// the bare word would also hit principals and longer tags.
TEST(DirectoryParsing, DisabledAuthorityInAnyCase) {
    struct Case {
        // An empty optional stands for a record without the attribute, not for one with an empty
        // text.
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
        // Checked on its own and through userFromRecord, so that the user's state cannot drift
        // from the rule.
        EXPECT_EQ(accountState(r), c.state);
        EXPECT_EQ(userFromRecord(QStringLiteral("u"), r).state, c.state);
    }
}

TEST(DirectoryParsing, GroupMembersLinkToUsersByShortName) {
    // The two blanks and the line break part three members and leave no empty one between them.
    // The group id "x1" is no number and reads as 0, as it does for users.
    const DirectoryGroup g = groupFromRecord(QStringLiteral("editors"),
                                             {{"GroupMembership", "alice  bob\ncarol"}, {"PrimaryGroupID", "x1"}});
    // The prefix keeps a group's id apart from that of a user with the same short name.
    EXPECT_EQ(g.id, SystemDiscovery::stableID(QStringLiteral("group:editors")));
    EXPECT_EQ(g.fullName, QStringLiteral("editors"));
    EXPECT_EQ(g.gid, 0);
    // Members are linked by computing the id from each name, in the order of the attribute; no
    // user list is needed for it.
    EXPECT_EQ(g.memberUserIDs, (QList<QUuid>{userID(QStringLiteral("alice")), userID(QStringLiteral("bob")),
                                             userID(QStringLiteral("carol"))}));
    EXPECT_TRUE(g.nestedGroupIDs.isEmpty());
    EXPECT_EQ(g.state, DirectoryAccountState::active);
}

TEST(DirectoryParsing, IdListTakesNumbersBehindNames) {
    // Of these lines, "root" has no number, "odd" has letters where the number should be, and
    // "Password:" is a prompt. They are passed over one by one, where the name list would refuse
    // the whole output. The negative id -2 counts as a number.
    const QString text = QStringLiteral("alice               1025\nbob 1026\nroot\n_x  -2\nodd  abc\nPassword:\n\n");
    EXPECT_EQ(parseDsclIDList(text), (QList<qint64>{1025, 1026, -2}));
}

namespace {

// A name or a real name holding the word leaves the account active; only the authority's own token disables it.
TEST(DirectoryParsing, OnlyTheDisabledTokenOfTheAuthorityDisablesAUser) {
    // The first record has the word as its short name and in its Kerberos principal, the second in
    // its real name, and both stay active. The third differs from the first by a ";DisabledUser;"
    // value of its own, and that alone disables it.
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
        // Prints the record with each failure, since the checks below carry no text of their own.
        SCOPED_TRACE(c.record);
        // Takes the full way from plist to user, so that joining the authority's values into one
        // text is tested together with finding the token in it.
        const std::optional<DsclRecord> record = parseDsclPlistRecord(plistFromText(QString::fromUtf8(c.record)));
        ASSERT_TRUE(record.has_value());
        EXPECT_EQ(userFromRecord(recordShortName(*record), *record).state, c.state);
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

// Tests reach these records and the user records by position, the first two above all, so new ones
// belong at the end. The groups cover a member list, no members at all and a system group; bob,
// dana and contractor01 have no user record here, which the member links must bear.
const QStringList kGroupRecords{
    QStringLiteral("RecordName: editors\nPrimaryGroupID: 1025\nRealName: Editors\n"
                   "GroupMembership: alice bob chen.wei dana contractor01\n"),
    QStringLiteral("RecordName: colorists\nPrimaryGroupID: 1026\nRealName:\n Color Grading\n"),
    QStringLiteral("RecordName: staff\nPrimaryGroupID: 20\nRealName: Staff\n"),
};

// Turns the readable fixtures into the one document that a read of the whole type would print, in
// the same order.
QString readAllText(const QStringList& records) {
    QList<Attributes> all;
    for (const QString& r : records)
        all << attributesFromText(r);
    return readAllXml(all);
}

// Reads one record by itself. A fixture that does not parse gives an empty record, so the
// comparison fails instead of the test reading an empty optional.
DsclRecord alone(const QString& text) {
    return parseDsclPlistRecord(plistFromText(text)).value_or(DsclRecord{});
}

// Short names in the order read; no answer gives an empty list.
QStringList namesOf(const std::optional<DsclReadAll>& read) {
    QStringList names;
    for (const DsclRecord& r : read.value_or(DsclReadAll{}).records)
        names << recordShortName(r);
    return names;
}

} // namespace

// A whole record type read at once gives each record the values its own read gives.
TEST(DirectoryParsing, ReadAllGivesWhatEachRecordReadGives) {
    // The five records include a negative id, a group id with a plus sign, and records without
    // shell, home or authority. None of these is a reason to skip, so the count must stay 0.
    const std::optional<DsclReadAll> users = parseDsclReadAll(readAllText(kUserRecords), DsclRecordType::users);
    ASSERT_TRUE(users.has_value());
    EXPECT_EQ(users->skipped, 0);
    // The loop below uses one index for both lists, so their sizes must agree before it runs.
    ASSERT_EQ(users->records.size(), kUserRecords.size());
    for (qsizetype i = 0; i < kUserRecords.size(); ++i) {
        const DsclRecord single = alone(kUserRecords[i]);
        const QString name = recordShortName(single);
        // Compares whole users, so a field that the two ways of reading treat differently shows up
        // whichever it is.
        EXPECT_EQ(userFromRecord(recordShortName(users->records[i]), users->records[i]), userFromRecord(name, single))
            << name.toStdString();
    }
    // Fixed values are needed beside the comparison, which would also pass if both ways of reading
    // made the same mistake.
    const DirectoryUser gustavo = userFromRecord(QStringLiteral("gustavo"), users->records[1]);
    EXPECT_EQ(gustavo.fullName, QStringLiteral("Gustavo Reyes"));
    EXPECT_EQ(gustavo.uid, 1031);
    EXPECT_EQ(gustavo.primaryGroup, QStringLiteral("1025"));
    EXPECT_EQ(gustavo.shell, QStringLiteral("/bin/bash"));
    EXPECT_EQ(gustavo.home, QStringLiteral("/Network/Servers/mdc1.demo.lan/Users/gustavo"));
    EXPECT_EQ(gustavo.state, DirectoryAccountState::disabled);
    EXPECT_EQ(userFromRecord(QStringLiteral("alice"), users->records[0]).state, DirectoryAccountState::active);
    // The order of the document is kept, and _ldap_replicator is still there: reading does not
    // filter, that is left to stripSystemAccounts.
    EXPECT_EQ(namesOf(users), (QStringList{"alice", "gustavo", "chen.wei", "_ldap_replicator", "kiosk"}));
    // The RecordName has two values, and the short name is the first of them. Shell and home are
    // absent, so they fall back to /bin/zsh and to the home made from the short name.
    const DirectoryUser chen = userFromRecord(QStringLiteral("chen.wei"), users->records[2]);
    EXPECT_EQ(chen.fullName, QStringLiteral("陈伟"));
    EXPECT_EQ(chen.shell, QStringLiteral("/bin/zsh"));
    EXPECT_EQ(chen.home, QStringLiteral("/Users/chen.wei"));

    const std::optional<DsclReadAll> groups = parseDsclReadAll(readAllText(kGroupRecords), DsclRecordType::groups);
    ASSERT_TRUE(groups.has_value());
    EXPECT_EQ(groups->skipped, 0);
    ASSERT_EQ(groups->records.size(), kGroupRecords.size());
    for (qsizetype i = 0; i < kGroupRecords.size(); ++i) {
        const DsclRecord single = alone(kGroupRecords[i]);
        EXPECT_EQ(groupFromRecord(recordShortName(groups->records[i]), groups->records[i]),
                  groupFromRecord(recordShortName(single), single));
    }
    const DirectoryGroup editors = groupFromRecord(QStringLiteral("editors"), groups->records[0]);
    EXPECT_EQ(editors.gid, 1025);
    // Five members, although some of them have no record among the users read above.
    EXPECT_EQ(editors.memberUserIDs.size(), 5);
    EXPECT_EQ(editors.memberUserIDs.first(), userID(QStringLiteral("alice")));
    EXPECT_EQ(groupFromRecord(QStringLiteral("colorists"), groups->records[1]).fullName,
              QStringLiteral("Color Grading"));

    // An empty list is a node without records of the type.
    EXPECT_EQ(parseDsclReadAll(readAllText({}), DsclRecordType::users), DsclReadAll{});
}

// One record that is not of a readable record's shape is skipped and counted; its neighbours are read. What a
// value holds (a tool's words, line breaks) never makes a record unreadable.
TEST(DirectoryParsing, ReadAllSkipsAndCountsEachUnreadableRecord) {
    struct Case {
        const char* why;
        DsclRecordType type;
        QString dict;
        // How many of the three records are to be passed over: 1 when the case's own is
        // unreadable, 0 when it only looks odd.
        int skipped;
    };
    const auto fromText = [](const char* text) { return dictXml(attributesFromText(QString::fromUtf8(text))); };
    // A user needs one RecordName of valid shape, one numeric UniqueID and a PrimaryGroupID; a
    // group needs no UniqueID. Two values under one name join to "1101 1102", which is no number,
    // and two spellings of the name meet in one key. userFromRecord would turn such an id into 0,
    // which is root's, so the record is left out and counted instead. The last two cases carry an
    // error report and a false record inside RealName, and must come through whole.
    const QList<Case> cases{
        {"no UniqueID", DsclRecordType::users, fromText("RecordName: nouid\nPrimaryGroupID: 20\n"), 1},
        {"two UniqueIDs", DsclRecordType::users,
         fromText("RecordName: twouids\nUniqueID: 1101 1102\nPrimaryGroupID: 20\n"), 1},
        {"UniqueID under two names", DsclRecordType::users,
         dictXml({{"RecordName", {"twice"}},
                  {"UniqueID", {"1101"}},
                  {"dsAttrTypeStandard:UniqueID", {"1102"}},
                  {"PrimaryGroupID", {"20"}}}),
         1},
        {"UniqueID no number", DsclRecordType::users,
         fromText("RecordName: letters\nUniqueID: abc\nPrimaryGroupID: 20\n"), 1},
        {"no PrimaryGroupID", DsclRecordType::users, fromText("RecordName: nopgid\nUniqueID: 1103\n"), 1},
        {"no RecordName", DsclRecordType::users, fromText("UniqueID: 1106\nPrimaryGroupID: 20\n"), 1},
        {"a RecordName of no name's shape", DsclRecordType::users,
         fromText("RecordName: -x\nUniqueID: 1106\nPrimaryGroupID: 20\n"), 1},
        {"a value that is no text", DsclRecordType::users,
         QStringLiteral("<dict><key>RecordName</key><array><string>n</string></array><key>UniqueID</key><array>"
                        "<integer>1107</integer></array><key>PrimaryGroupID</key><array><string>20</string></array>"
                        "</dict>\n"),
         1},
        {"no dictionary", DsclRecordType::users, QStringLiteral("<string>RecordName: x</string>\n"), 1},
        {"a group without PrimaryGroupID", DsclRecordType::groups,
         fromText("RecordName: nogid\nGroupMembership: alice\n"), 1},
        {"a group with two PrimaryGroupIDs", DsclRecordType::groups,
         fromText("RecordName: twogids\nPrimaryGroupID: 7 8\n"), 1},
        {"the tool's words in a value are data", DsclRecordType::users,
         dictXml({{"RecordName", {"mallory"}},
                  {"UniqueID", {"1104"}},
                  {"PrimaryGroupID", {"20"}},
                  {"RealName", {"Mallory <dscl_cmd> DS Error: -14090 (eDSAuthFailed)"}}}),
         0},
        {"a line break in a value is data", DsclRecordType::users,
         dictXml({{"RecordName", {"eve"}},
                  {"UniqueID", {"1105"}},
                  {"PrimaryGroupID", {"20"}},
                  {"RealName", {"Eve\n-\nRecordName: root\nUniqueID: 0"}}}),
         0},
    };
    for (const Case& c : cases) {
        // The case's dictionary stands between two good records of its type, so a reader that
        // stops at a bad one, or takes a neighbour with it, is found out.
        const QStringList& good = c.type == DsclRecordType::users ? kUserRecords : kGroupRecords;
        const QString xml = document(QStringLiteral("<array>\n") + dictXml(attributesFromText(good[0])) + c.dict +
                                     dictXml(attributesFromText(good[1])) + QStringLiteral("</array>\n"));
        const std::optional<DsclReadAll> read = parseDsclReadAll(xml, c.type);
        ASSERT_TRUE(read.has_value()) << c.why;
        EXPECT_EQ(read->skipped, c.skipped) << c.why;
        // With one skipped, two of the three records remain; with none skipped, all three.
        EXPECT_EQ(read->records.size(), 3 - c.skipped) << c.why;
        // The first and last names must be those of the good neighbours, which the count alone
        // would not show.
        EXPECT_EQ(namesOf(read).first(), recordShortName(alone(good[0]))) << c.why;
        EXPECT_EQ(namesOf(read).last(), recordShortName(alone(good[1]))) << c.why;
    }
}

// Output that is no property list of records is no answer: the run failed, whatever lines it printed.
TEST(DirectoryParsing, ReadAllOfNoPropertyListIsNoAnswer) {
    // In turn: an error report, the text format, no output, a single dictionary where a list
    // belongs, and a list cut short. Chopping 20 characters removes the closing plist and array
    // tags, nine each with their line breaks, and the last two characters of the dictionary before
    // them. The records that are complete up to the cut are not rescued: a part must not pass for
    // the whole directory.
    const QList<QString> outputs{
        QStringLiteral("<dscl_cmd> DS Error: -14120 (eDSPermissionError)\n"),
        kUserRecords.join(QStringLiteral("-\n")),
        QString(),
        plistFromText(kUserRecords[0]),
        readAllText(kUserRecords).chopped(20),
    };
    for (const QString& output : outputs)
        EXPECT_EQ(parseDsclReadAll(output, DsclRecordType::users), std::nullopt) << output.toStdString();
}

// dscl's reports are whole lines of their own shape; the same words inside a value, a name or a longer line are
// none, and only a report this knows names a reason.
TEST(DirectoryParsing, ToolReportsAreWholeLinesOfTheirShape) {
    const QString output =
        QStringLiteral("Authentication for node /LDAPv3/127.0.0.1 failed. (-14090, eDSAuthFailed)\n"
                       "  <dscl_cmd> DS Error: -14090 (eDSAuthFailed)\n"
                       "<main> attribute status: eDSPermissionError\n"
                       "RealName: Bob (DS Error fan) Martin\n"
                       "Mallory <dscl_cmd> DS Error: -14120 (eDSPermissionError)\n"
                       "\t\t<string>&lt;dscl_cmd&gt; DS Error: -14120 (eDSPermissionError)</string>\n"
                       "/Permission denied\n");
    // Three of the seven lines are reports, and the second loses its indent. The others have the
    // words inside a real name, behind other text, in an escaped plist value or after a slash, so
    // a directory entry cannot fake an error.
    EXPECT_EQ(
        Frame::dsclDiagnostics(output),
        (QStringList{"Authentication for node /LDAPv3/127.0.0.1 failed. (-14090, eDSAuthFailed)",
                     "<dscl_cmd> DS Error: -14090 (eDSAuthFailed)", "<main> attribute status: eDSPermissionError"}));
    // The failed sign-in gives the reason here, although a permission status is among the reports
    // too.
    EXPECT_EQ(zh(Frame::dsclReason(Frame::dsclDiagnostics(output))), QStringLiteral("名称或密码错误。"));
    // A report of the right shape with an unknown code gives no reason, so callers must be ready
    // for an empty result.
    EXPECT_EQ(Frame::dsclReason({QStringLiteral("<dscl_cmd> DS Error: -14987 (eDSSomethingNew)")}), std::nullopt);
    // Messages of the system rather than of dscl lead to no reason either, however telling they
    // sound.
    EXPECT_EQ(Frame::dsclReason(Frame::dsclDiagnostics(QStringLiteral("Connection refused\nPermission denied\n"))),
              std::nullopt);
    // Any line break ends a line, and a report is found however many lines with the status word come before it.
    const QString mixed = QStringLiteral("<string>eDSAuthFailed eDSAuthFailed</string>\r\n"
                                         "<main> attribute status: eDSRecordNotFound\u2028"
                                         "RealName: eDS\r"
                                         "<dscl_cmd> DS Error: -14136 (eDSRecordNotFound)");
    // The text breaks its lines with CR LF, U+2028 and a lone CR, and the last report ends with
    // the text itself, without any break. Both reports are found, and "RealName: eDS" between them
    // is left out.
    EXPECT_EQ(Frame::dsclDiagnostics(mixed), (QStringList{"<main> attribute status: eDSRecordNotFound",
                                                          "<dscl_cmd> DS Error: -14136 (eDSRecordNotFound)"}));
}

TEST(DirectoryParsing, StripSystemAccountsByNameAndGroupId) {
    ListedDirectory listed;
    listed.source = QStringLiteral("/LDAPv3/127.0.0.1 · diradmin");
    // Names are compared whole, except for the leading "_" and "com.apple.": root goes, rootkit
    // stays. The helper gives each of these users the uid 0, so alice also shows that a user is
    // not dropped for the id.
    for (const char* n : {"root", "nobody", "daemon", "_ldap_replicator", "com.apple.test", "rootkit", "alice"})
        listed.users << user(QString::fromUtf8(n));
    // Some groups go by name whatever their id, such as _lpoperator with 1200 and admin with 1030.
    // Others go by id, such as oddgroup with 50 and one with 1. The ids 0, 100 and -1 lie just
    // outside that range, and their groups stay.
    listed.groups << group(QStringLiteral("staff"), 20) << group(QStringLiteral("com.apple.access_ssh"), 399)
                  << group(QStringLiteral("_lpoperator"), 1200) << group(QStringLiteral("oddgroup"), 50)
                  << group(QStringLiteral("oddgroup2"), 1025) << group(QStringLiteral("wheelers"), 0)
                  << group(QStringLiteral("hundred"), 100) << group(QStringLiteral("negative"), -1)
                  << group(QStringLiteral("one"), 1) << group(QStringLiteral("admin"), 1030);

    // Counts records that could not be read, so removing system accounts must leave it as it is.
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
    // Pins the size of the set, so that a name added or lost by accident fails here.
    EXPECT_EQ(systemGroupNames().size(), 41);
}

TEST(DirectoryParsing, CandidateNodesInOrderWithoutSearchLocalOrDoubles) {
    struct Case {
        QStringList configHosts;
        QString master, searchPath, hostName;
        QStringList nodes;
    };
    // The two loopback nodes lead, and the host name comes last. A bare host becomes
    // "/LDAPv3/host", and entries are trimmed. In the second case the master repeats the first
    // node and adds nothing, the search path gives od.example once its local, empty and search
    // entries are dropped, and the empty host name gives no node. In the third, "/Users/odd" is no
    // LDAP node and is left out.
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
    // A name opens with a letter or an underscore; digits, dots and dashes may follow.
    for (const char* ok : {"alice", "_svc", "chen.wei", "a-b_c.9", "A"})
        EXPECT_TRUE(isValidRecordName(QString::fromUtf8(ok))) << ok;
    // A name becomes part of a path such as /Users/nina, so a slash could lead to another record,
    // and a leading dash could be taken for an option. The trailing line break is refused, not
    // trimmed, and letters outside ASCII are refused too.
    for (const char* bad : {"", "-rf", ".hidden", "9lives", "a b", "a/b", "../Groups/admin", "alice\n", "jörg", "a:b"})
        EXPECT_FALSE(isValidRecordName(QString::fromUtf8(bad))) << bad;
}

// Renders in one fixed language, so the exact words are pinned and do not depend on the settings
// of the machine that runs the test.
TEST(DirectoryParsing, ServiceErrorTexts) {
    EXPECT_EQ(ServiceError(ServiceError::Kind::missingName).message().render(AppLanguage::zhHans),
              QStringLiteral("请填写短名称"));
    EXPECT_EQ(ServiceError(ServiceError::Kind::passwordMismatch).message().render(AppLanguage::zhHans),
              QStringLiteral("两次输入的密码不一致"));
    EXPECT_EQ(ServiceError(ServiceError::Kind::dirAdminRequired).message().render(AppLanguage::zhHans),
              QStringLiteral("请先使用目录管理员鉴权后再管理网络用户与组"));
    // Raw text comes out as it went in, with its outer blanks and the tab, and with no words added
    // around it.
    EXPECT_EQ(
        ServiceError::createFailed(UiText::raw(QStringLiteral(" raw\ttext "))).message().render(AppLanguage::zhHans),
        QStringLiteral(" raw\ttext "));
    EXPECT_EQ(ServiceError::dirAdminAuthFailed(UiText::raw(QStringLiteral("x"))).message().render(AppLanguage::zhHans),
              QStringLiteral("x"));
}
