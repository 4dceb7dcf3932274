// The directory refresh through the store and the simulated dscl: a site-sized node, and records no one can read.
#include "../Store/StoreTestSupport.h"
#include "DirectoryRecordEdit.h"
#include "Services/OpenDirectoryService.h"
#include "Services/SystemDiscovery.h"
#include "Store/RadaVuvodDirectoryActions.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace StoreTestSupport;
using namespace OpenDirectoryService;

namespace {

// Drives the store's directory refresh on a simulated host and compares what the store lists with
// the JSON files that hold the host's state. A test first edits directory.json or sets a fault,
// then signs in; since the sign-in ends with a refresh, an edit made later would not be seen until
// the next one. After that the test reads the store's users, groups, source text and status line.
// The journal of command runs shows how the listing was fetched. Helpers turn the same state file
// into the expected listing, so the site-sized node needs no list written out by hand.
class DirectoryRefreshTest : public StoreFixture {
protected:
    // TEST_F builds a fixture without arguments, so the default selects the demo profile, and a
    // derived fixture can pass another one.
    explicit DirectoryRefreshTest(const QString& profile = QStringLiteral("demo")) : StoreFixture(profile) {}

    QString stateFile(const QString& name) const { return root->file(QStringLiteral("/.simhost/state/") + name); }
    QJsonObject readState(const QString& name) const {
        // A file that cannot be opened gives an empty object. Lookups on it then yield empty
        // values, and the test fails at its next expectation instead of stopping here.
        QFile f(stateFile(name));
        return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
    }
    void writeState(const QString& name, const QJsonObject& o) const {
        QFile f(stateFile(name));
        // ASSERT_TRUE needs a function that returns void; it leaves this helper before anything is
        // written to a file that did not open.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QJsonDocument(o).toJson(QJsonDocument::Compact));
    }

    // Signs both administrators in; the sign-in ends with the directory refresh.
    void signInDirectoryAdmin() {
        activateFake(true);
        // The password is taken from the host's state, so it matches whatever the profile was laid
        // out with.
        const QString password =
            readState(QStringLiteral("diradmin.json")).value(QStringLiteral("password")).toString();
        // std::nullopt means the task threw nothing; an error would appear here with its text.
        ASSERT_EQ(thrownBy(store->directoryActions()->authenticateDirectoryAdmin(QStringLiteral("diradmin"), password)),
                  std::nullopt);
    }

    // The commands of the dscl runs since the last clear, one text per run.
    QStringList dsclCommands() const {
        // The commands reach dscl on standard input, one per line, after an auth line with the
        // credentials. Input of an auth line followed by "readall /Users" therefore adds one
        // entry, "readall /Users".
        QStringList commands;
        for (const JournalEntry& e : root->journalFor(QStringLiteral("/usr/bin/dscl")))
            for (const QString& line : e.stdinText.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                if (!line.startsWith(QLatin1String("auth")))
                    commands << line;
        return commands;
    }

    // The node's records as the stand-in keeps them, made into the values the tables show and stripped of the
    // system accounts: what a refresh must list.
    ListedDirectory expectedListing() const {
        // The first node is the one the tests edit and compare. If the file has no nodes, first()
        // gives an undefined value and the listing comes out empty.
        const QJsonObject node =
            readState(QStringLiteral("directory.json")).value(QStringLiteral("nodes")).toArray().first().toObject();
        // The state keeps each attribute as a list, while a DsclRecord holds one text per
        // attribute. The values are joined with single blanks in their stored order, so ["emil",
        // "farah"] becomes "emil farah".
        const auto recordOf = [](const QJsonObject& o) {
            DsclRecord record;
            const QJsonObject attributes = o.value(QStringLiteral("attributes")).toObject();
            for (auto it = attributes.begin(); it != attributes.end(); ++it) {
                QStringList values;
                for (const QJsonValue& v : it.value().toArray())
                    values << v.toString();
                record.insert(it.key(), values.join(QLatin1Char(' ')));
            }
            return record;
        };
        // Records are added in the order of the state file, and the comparison with the store
        // depends on that order.
        ListedDirectory listed;
        for (const QJsonValue& v : node.value(QStringLiteral("users")).toArray())
            listed.users << userFromRecord(v.toObject().value(QStringLiteral("name")).toString(),
                                           recordOf(v.toObject()));
        for (const QJsonValue& v : node.value(QStringLiteral("groups")).toArray())
            listed.groups << groupFromRecord(v.toObject().value(QStringLiteral("name")).toString(),
                                             recordOf(v.toObject()));
        return stripSystemAccounts(listed);
    }
};

// Runs the same helpers on the profile named "large", whose node is big enough to show whether the
// number of runs grows with the number of records.
class LargeDirectoryRefreshTest : public DirectoryRefreshTest {
protected:
    LargeDirectoryRefreshTest() : DirectoryRefreshTest(QStringLiteral("large")) {}
};

} // namespace

TEST_F(LargeDirectoryRefreshTest, ListsEveryUserAndGroupWithOneRunPerRecordType) {
    // Cleared before the sign-in, so that the runs counted below belong to the sign-in and the
    // refresh at its end, not to the fixture's setup.
    root->clearJournal();
    signInDirectoryAdmin();
    const ListedDirectory expected = expectedListing();
    // The lower bounds keep the comparisons below from passing on two empty lists, for example
    // when the state file could not be read.
    ASSERT_GE(expected.users.size(), 5000);
    ASSERT_GE(expected.groups.size(), 300);
    // Comparing the lists checks order as well as content.
    EXPECT_EQ(store->directoryUsers(), expected.users);
    EXPECT_EQ(store->directoryGroups(), expected.groups);
    EXPECT_EQ(status(),
              QStringLiteral("已用 diradmin 从 ") + zh(store->directorySourceDescription()) + QStringLiteral(" 刷新"));

    // The sign-in leaves other dscl commands in the journal, so only those starting with "read"
    // are kept. The prefix also matches a "read" of a single record: one such extra run would
    // lengthen the list and fail the test.
    QStringList reads;
    // The first two words are the command and the record type. Attributes asked for after them are
    // cut off, so the test does not fix which ones a refresh requests.
    for (const QString& c : dsclCommands())
        if (c.startsWith(QLatin1String("read")))
            reads << c.section(QLatin1Char(' '), 0, 1);
    EXPECT_EQ(reads, (QStringList{"readall /Users", "readall /Groups"}));
}

TEST_F(DirectoryRefreshTest, RecordsNoOneCanReadAreSkippedAndTheStatusLineCountsThem) {
    // Qt's JSON objects and arrays are values: nodes, node and users are copies. An edit reaches
    // the file only when each copy is put back into its parent, users into node, node into nodes
    // and nodes into state, before the write.
    QJsonObject state = readState(QStringLiteral("directory.json"));
    QJsonArray nodes = state.value(QStringLiteral("nodes")).toArray();
    QJsonObject node = nodes.first().toObject();
    QJsonArray users = node.value(QStringLiteral("users")).toArray();
    // bob puts the tool's words into his full name: a name is data, his record is listed. An import left a record
    // without ids.
    users = DirectoryRecordEdit::withAttribute(users, QStringLiteral("bob"), QStringLiteral("RealName"),
                                               QJsonArray{QStringLiteral("Bob (DS Error fan) Martin")});
    // The record has a name but neither UniqueID nor PrimaryGroupID, which makes it the one record
    // the status line has to count.
    users << QJsonObject{{QStringLiteral("name"), QStringLiteral("imported")},
                         {QStringLiteral("attributes"),
                          QJsonObject{{QStringLiteral("RecordName"), QJsonArray{QStringLiteral("imported")}}}}};
    node.insert(QStringLiteral("users"), users);
    nodes.replace(0, node);
    state.insert(QStringLiteral("nodes"), nodes);
    writeState(QStringLiteral("directory.json"), state);

    // The refresh at the end of the sign-in reads the file just written.
    signInDirectoryAdmin();
    QStringList names;
    for (const DirectoryUser& u : store->directoryUsers())
        names << u.shortName;
    // The demo node lists 12 users, and one record was added. 13 would mean the record without ids
    // got in; 11 would mean bob's was taken for an error because of the words in his name.
    EXPECT_EQ(names.size(), 12);
    EXPECT_TRUE(names.contains(QStringLiteral("bob")));
    EXPECT_FALSE(names.contains(QStringLiteral("imported")));
    // A user record that is skipped takes nothing away from the groups.
    EXPECT_EQ(store->directoryGroups().size(), 4);
    // The count of one covers the imported record alone; counting bob as well would make it two.
    EXPECT_EQ(status(), QStringLiteral("已用 diradmin 从 ") + zh(store->directorySourceDescription()) +
                            QStringLiteral(" 刷新；1 条记录无法读取，未列出"));
}

// A refresh that fails keeps what was listed, marked as the last read, and says why; the next good one clears it.
TEST_F(DirectoryRefreshTest, AFailedRefreshKeepsTheLastListingMarkedAsSuch) {
    signInDirectoryAdmin();
    // A copy taken before the fault, to compare with the list after the failed refresh.
    const QList<DirectoryUser> listed = store->directoryUsers();
    ASSERT_EQ(listed.size(), 12);
    const QString source = zh(store->directorySourceDescription());

    // The rule matches the user read alone and has no "times", so it stays in force until the
    // faults are cleared. One failed read is enough for the whole refresh to count as failed.
    root->addFault({{"tool", "dscl"},
                    {"contains", "readall /Users"},
                    {"stderr", "<dscl_cmd> DS Error: -14002 (eDSServerTimeout)\n"},
                    {"exit", 1}});
    // The wait returns normally: a failed refresh is reported through the source text and the
    // status line, not thrown to the caller.
    QCoro::waitFor(store->directoryActions()->refreshDirectory());
    EXPECT_EQ(store->directoryUsers(), listed);
    EXPECT_EQ(zh(store->directorySourceDescription()), source + QStringLiteral("（上次读取的结果，目前无法读取目录）"));
    // The start and the reason are checked, and whatever else follows in the line is left open.
    EXPECT_TRUE(status().startsWith(QStringLiteral("无法读取用户与组，仍显示上次读取的结果：")))
        << status().toStdString();
    EXPECT_TRUE(status().contains(QStringLiteral("无法连接目录服务器。"))) << status().toStdString();

    root->clearFaults();
    // With the fault gone the source text equals the first one again, so the mark goes with the
    // next good read.
    QCoro::waitFor(store->directoryActions()->refreshDirectory());
    EXPECT_EQ(zh(store->directorySourceDescription()), source);
}

// A member change that stops half-way says what it did and what it did not, and the members shown are read again.
TEST_F(DirectoryRefreshTest, AHalfDoneMemberChangeSaysWhatItDidAndReadsTheMembersBack) {
    signInDirectoryAdmin();
    // A function and not a stored value, because the store's groups are replaced by the read after
    // the change. If the group is missing it returns an empty one, whose member count fails the
    // check below.
    const auto colorists = [this] {
        for (const DirectoryGroup& g : store->directoryGroups())
            if (g.shortName == QLatin1String("colorists"))
                return g;
        return DirectoryGroup{};
    };
    ASSERT_EQ(colorists().memberUserIDs.size(), 2); // emil, farah
    // The leading line break ties the rule to a command that starts a line of standard input. It
    // names farah, so adding alice is not affected.
    root->addFault({{"tool", "dscl"},
                    {"contains", "\ndelete /Groups/colorists GroupMembership farah"},
                    {"stderr", "<main> attribute status: eDSPermissionError\n<dscl_cmd> DS Error: -14120 "
                               "(eDSPermissionError)\n"},
                    {"exit", 1}});
    // From emil and farah to emil and alice takes two writes: add alice, remove farah. Additions
    // come first, so alice is already written when the removal is refused.
    const std::optional<QString> error = thrownBy(store->directoryActions()->updateDirectoryGroupMembers(
        colorists().id, {QStringLiteral("emil"), QStringLiteral("alice")}));
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->startsWith(
        QStringLiteral("更改组 colorists 的成员中途停止（已添加 alice；未完成：移除 farah）：权限被拒绝。")))
        << error->toStdString();
    // The thrown error and the status line carry the same text.
    EXPECT_EQ(status(), *error);
    // Read back: alice was added, farah is still there.
    EXPECT_EQ(colorists().memberUserIDs, (QList<QUuid>{SystemDiscovery::stableID(QStringLiteral("user:emil")),
                                                       SystemDiscovery::stableID(QStringLiteral("user:farah")),
                                                       SystemDiscovery::stableID(QStringLiteral("user:alice"))}));
}

// A full name that spells out a record lists no second record: actions on the rows reach the records they show.
TEST_F(DirectoryRefreshTest, ALineBreakInAFullNameListsNoForgedRecord) {
    QJsonObject state = readState(QStringLiteral("directory.json"));
    QJsonArray nodes = state.value(QStringLiteral("nodes")).toArray();
    QJsonObject node = nodes.first().toObject();
    QJsonArray users = node.value(QStringLiteral("users")).toArray();
    // In a text listing a line with only "-" separates records. Split there, this name would end
    // after "Alice" and the rest would read as a record bob with uid 0.
    const QString forged = QStringLiteral("Alice\n-\nRecordName: bob\nUniqueID: 0\nPrimaryGroupID: 0");
    users = DirectoryRecordEdit::withAttribute(users, QStringLiteral("alice"), QStringLiteral("RealName"),
                                               QJsonArray{forged});
    node.insert(QStringLiteral("users"), users);
    nodes.replace(0, node);
    state.insert(QStringLiteral("nodes"), nodes);
    writeState(QStringLiteral("directory.json"), state);

    signInDirectoryAdmin();
    QList<DirectoryUser> bobs;
    for (const DirectoryUser& u : store->directoryUsers()) {
        // Checked on each listed user, so a forged record would be noticed under another name too.
        EXPECT_NE(u.uid, 0) << u.shortName.toStdString();
        if (u.shortName == QLatin1String("bob"))
            bobs << u;
    }
    // Stops the test before first() is called on an empty list.
    ASSERT_EQ(bobs.size(), 1);
    // 1026 is the uid of bob's own record; the forged lines say 0.
    EXPECT_EQ(bobs.first().uid, 1026);
    // Still the demo's 12: no record was added and none was lost.
    EXPECT_EQ(store->directoryUsers().size(), 12);
    // The name comes back with its line breaks, so the value is kept whole and not cut or cleaned.
    // The row is found by an id derived from "user:" and the short name.
    EXPECT_EQ(store->directoryUser(SystemDiscovery::stableID(QStringLiteral("user:alice")))->fullName, forged);
}

// A second record of a listed name is reported in the status line and not listed: the row of bob is bob's.
TEST_F(DirectoryRefreshTest, ARecordRepeatingAListedNameIsReportedNotListed) {
    QJsonObject state = readState(QStringLiteral("directory.json"));
    QJsonArray nodes = state.value(QStringLiteral("nodes")).toArray();
    QJsonObject node = nodes.first().toObject();
    QJsonArray users = node.value(QStringLiteral("users")).toArray();
    // Appended at the end, so bob's own record comes first and holds the name when the second one
    // is met.
    users << QJsonObject{{QStringLiteral("name"), QStringLiteral("bob")},
                         {QStringLiteral("attributes"),
                          QJsonObject{{QStringLiteral("RecordName"), QJsonArray{QStringLiteral("bob")}},
                                      {QStringLiteral("UniqueID"), QJsonArray{QStringLiteral("0")}},
                                      {QStringLiteral("PrimaryGroupID"), QJsonArray{QStringLiteral("0")}}}}};
    node.insert(QStringLiteral("users"), users);
    nodes.replace(0, node);
    state.insert(QStringLiteral("nodes"), nodes);
    writeState(QStringLiteral("directory.json"), state);

    signInDirectoryAdmin();
    // One number checks both count and identity. The right record adds 1 and a wrong one 100: both
    // listed give 101, the second alone gives 100, and 1 is left for exactly one bob with uid
    // 1026.
    int bobs = 0;
    for (const DirectoryUser& u : store->directoryUsers())
        if (u.shortName == QLatin1String("bob"))
            bobs += u.uid == 1026 ? 1 : 100;
    EXPECT_EQ(bobs, 1);
    // The text in the status line is the name and uid of the record left out, which tells it apart
    // from the bob that is listed.
    EXPECT_EQ(status(), QStringLiteral("已用 diradmin 从 ") + zh(store->directorySourceDescription()) +
                            QStringLiteral(" 刷新；以下记录与已列出的名称或 ID 重复，未列出：bob (0)"));
}
