// The ACL writer against the demo volume: entry texts, the one whole-list run, escalation and held folders.
#include "Services/FileACLService.h"
#include "Services/LiveHostServices.h"

#include "ACLOnDisk.h"
#include "ChineseText.h"
#include "Localization/LanguageManager.h"
#include "Platform/SystemRoot.h"
#include "Runner/ProcessTimeout.h"
#include "Services/SystemDiscovery.h"
#include "XsanWriteSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace {

// Builds an entry as if newly added: source stays unset, so its text is made from the rights alone
// and, on a folder, gets both inheritance words. Entries read from disk carry their original words
// in source and are written differently.
ACLEntry entry(const QString& principal, QSet<ACLPermission> permissions, bool allow = true,
               ACLPrincipalKind kind = ACLPrincipalKind::user, bool inherited = false) {
    ACLEntry e;
    e.id = QUuid::createUuid();
    e.principalKind = kind;
    e.principal = principal;
    e.allow = allow;
    e.permissions = std::move(permissions);
    e.inherited = inherited;
    return e;
}

// Written to chmod as "read"; on a folder the listing shows the same right as "list".
const QSet<ACLPermission> kRead{ACLPermission::readData};

// What an entry means, without its identifier and position.
QStringList meanings(const QList<ACLEntry>& entries) {
    // aclSpec is told the item is no folder, so it adds no inheritance words to an entry that has
    // none. The "inherited" suffix keeps an inherited entry from passing for an explicit one with
    // the same rights.
    QStringList out;
    for (const ACLEntry& e : entries)
        out << FileACLService::aclSpec(e, false) + (e.inherited ? QStringLiteral(" inherited") : QString());
    // Sorting makes the comparison independent of the order on disk; "group:" lines therefore come
    // before "user:" lines in the expected lists.
    out.sort();
    return out;
}

TEST(ACLText, RightsFollowTheFixedOrderAndFoldersInherit) {
    // The rights are given with execute first, and a QSet keeps no order anyway, so "read,execute"
    // can only come from the order aclSpec itself applies.
    const QSet<ACLPermission> readExecute{ACLPermission::execute, ACLPermission::readData};
    EXPECT_EQ(FileACLService::aclSpec(entry(QStringLiteral("alice"), readExecute), false),
              QStringLiteral("user:alice allow read,execute"));
    EXPECT_EQ(FileACLService::aclSpec(entry(QStringLiteral("alice"), readExecute), true),
              QStringLiteral("user:alice allow read,execute,file_inherit,directory_inherit"));
    // An empty set of rights comes out as "read" here. The text function does not refuse it; apply
    // does, before it runs chmod.
    EXPECT_EQ(FileACLService::aclSpec(entry(QStringLiteral("staff"), {}, false, ACLPrincipalKind::group), false),
              QStringLiteral("group:staff deny read"));
    const QSet<ACLPermission> all(aclPermissionAllCases.begin(), aclPermissionAllCases.end());
    EXPECT_EQ(FileACLService::chmodRights(all, false),
              QStringLiteral("read,write,execute,delete,append,readattr,writeattr,readextattr,writeextattr,"
                             "readsecurity,writesecurity,chown"));
}

// True only when the file was opened and all bytes were accepted. Empty text counts as success,
// since 0 bytes written equals size 0, and so can create a bare marker file.
bool writeTextFile(const QString& path, const QByteArray& text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

// Runs the chmod stand-in as the user, to lay out an ACL the application did not write.
void chmodDirectly(const QStringList& arguments) {
    const ProcessTimeout::Result r =
        ProcessTimeout::run(Platform::systemPath(QStringLiteral("/bin/chmod")), arguments, 5);
    // The assertion returns from this helper only, not from the calling test, which goes on with
    // the failure recorded.
    ASSERT_EQ(r.exitCode, 0) << r.stderrText.toStdString();
}

// googletest builds a new fixture for each test, so every test starts with its own host, and fault
// rules, journal and ACLs do not carry over. A test lays out the state, optionally adds a fault
// rule for chmod or ls, calls apply, and then compares three things: the error text, the journal
// of tool runs with their standard input, and the ACL left on disk.
class ACLWriter : public ::testing::Test {
protected:
    XsanHost host;
    // The tests rely on what the demo profile sets up: this file starts without entries, while the
    // Projects folder below starts with two.
    const QString readme = QStringLiteral("/Volumes/Media/Shared/README.txt");
    const QString projects = QStringLiteral("/Volumes/Media/Projects");

    QCoro::Task<void> apply(const QString& path, const QList<ACLEntry>& entries, AuthSession* auth) {
        return LiveACLService(auth).apply(path, entries);
    }
    QList<JournalEntry> chmods() const { return host.root.journalFor(QStringLiteral("/bin/chmod")); }
    // The writer's runs, each checked to act on a link itself, never on where it points; "-h" is left out.
    QList<QStringList> chmodRuns() const {
        // Works on copies of the argument lists, so "-h -E ./brief.pdf" comes back as "-E
        // ./brief.pdf" and the journal stays as it is. Setup runs through chmodDirectly begin with
        // "+a" and would fail the check, so tests clear the journal after their setup.
        QList<QStringList> runs = runsOf(host.root, QStringLiteral("/bin/chmod"));
        for (QStringList& run : runs) {
            EXPECT_EQ(run.value(0), QStringLiteral("-h")) << run.join(QLatin1Char(' ')).toStdString();
            run.removeFirst();
        }
        return runs;
    }
    // What each chmod run read on its standard input: the whole list it wrote.
    QStringList chmodInputs() const {
        // One text for each run, in journal order. A run that read nothing gives an empty string,
        // so a list with one empty string means one run, while an empty list means no run.
        QStringList inputs;
        for (const JournalEntry& e : chmods())
            inputs << e.stdinText;
        return inputs;
    }
    // Turns a platform path into its place under the test's root. Qt file calls, chown and
    // chmodDirectly need this form; apply and the ACL readers take the platform path.
    QString onDisk(const QString& path) const { return host.root.file(path); }
};

TEST_F(ACLWriter, AMissingPathIsNamedInTheCurrentLanguage) {
    {
        // The scope ends with the block, so the second half of the test runs under Chinese alone.
        LanguageScope english(AppLanguage::english);
        EXPECT_EQ(errorOf(apply(QStringLiteral("/Volumes/Media/nope"), {}, host.session.get())),
                  QStringLiteral("Path does not exist: /Volumes/Media/nope"));
    }
    LanguageScope chinese(AppLanguage::zhHans);
    EXPECT_EQ(errorOf(apply(QStringLiteral("/Volumes/Media/nope"), {}, host.session.get())),
              QStringLiteral("路径不存在：/Volumes/Media/nope"));
    // Neither attempt got as far as chmod: the path is checked first.
    EXPECT_TRUE(chmods().isEmpty());
}

TEST_F(ACLWriter, AnEmptyListEmptiesTheACLInOneRun) {
    const QString brief = QStringLiteral("/Volumes/Media/Projects/brief.pdf");
    // The file is given an entry first, so that an empty ACL at the end is the work of the run and
    // not the state it started in.
    chmodDirectly({QStringLiteral("+a"), QStringLiteral("user:alice allow read"), onDisk(brief)});
    // Drops the setup's own "+a" run, which would otherwise be counted among the writer's runs.
    host.root.clearJournal();
    EXPECT_EQ(errorOf(apply(brief, {}, host.session.get())), std::nullopt);
    // The item is named relative to its folder and not by its full path. A full path would be
    // looked up again when chmod runs and could by then lead somewhere else.
    EXPECT_EQ(chmodRuns(), (QList<QStringList>{{QStringLiteral("-E"), QStringLiteral("./brief.pdf")}}));
    EXPECT_EQ(chmodInputs(), QStringList{QString()});
    EXPECT_TRUE(ACLOnDisk::entries(brief).isEmpty());
}

// The list is written by one run that takes all of it or none of it: a failed run leaves every entry the item had,
// its inherited ones too, and the error says nothing was written.
TEST_F(ACLWriter, AFailedRunWritesNothing) {
    const QString promo = QStringLiteral("/Volumes/Media/Projects/Promo_2025");
    // Promo_2025 starts with one inherited entry, so with this one it holds both kinds and the
    // test can show that a failed run loses neither.
    chmodDirectly({QStringLiteral("+a"), QStringLiteral("user:bob deny write"), onDisk(promo)});
    for (const QString& path : {projects, promo}) {
        SCOPED_TRACE(path.toStdString());
        const QStringList before = host.root.listedACL(path);
        ASSERT_GE(before.size(), 2);
        // Removes the rule of the previous round before the same rule is added again.
        host.root.clearFaults();
        // The prefix picks out the writer's runs and leaves "+a" runs alone. Without a "root" key
        // the rule also hits a repeat as root, so the failure reaches the caller.
        fault(host.root, QStringLiteral("chmod"),
              {{QStringLiteral("argsPrefix"), QJsonArray{QStringLiteral("-h"), QStringLiteral("-E")}}},
              exits(1, QStringLiteral("chmod: boom")));
        LanguageScope english(AppLanguage::english);
        // The message is built from the fixed text, the tool's own line after a line break, and
        // the statement that nothing was written.
        EXPECT_EQ(errorOf(apply(path, {entry(QStringLiteral("alice"), kRead, false)}, host.session.get())),
                  QStringLiteral("Unable to write access control rule\nchmod: boom Nothing was written."));
        // The raw listings are compared, so order, wording and inherited marks must all be
        // unchanged.
        EXPECT_EQ(host.root.listedACL(path), before);
    }
}

TEST_F(ACLWriter, PrincipalsAreTrimmedBlankOnesSkippedInheritedOnesNeverWritten) {
    // Two of the four entries are to be written: alice without her blanks, and the deny entry for
    // editors. The blank principal drops out without an error, and the entry marked inherited is
    // left out.
    const QList<ACLEntry> entries{
        entry(QStringLiteral(" alice "), {ACLPermission::readData, ACLPermission::execute}),
        entry(QStringLiteral("   "), kRead),
        entry(QStringLiteral("editors"), kRead, true, ACLPrincipalKind::group, true),
        entry(QStringLiteral("editors"), {ACLPermission::writeData}, false, ACLPrincipalKind::group),
    };
    EXPECT_EQ(errorOf(apply(projects, entries, host.session.get())), std::nullopt);
    const QString path = onDisk(projects);
    EXPECT_EQ(chmodRuns(), (QList<QStringList>{{QStringLiteral("-E"), QStringLiteral("./Projects")}}));
    // The writer keeps the order it was given, one entry to a line with a line break after each,
    // and adds both inheritance words because Projects is a folder. Putting the deny entry first
    // is left to the platform.
    EXPECT_EQ(chmodInputs(), QStringList{QStringLiteral("user:alice allow read,execute,file_inherit,directory_inherit\n"
                                                        "group:editors deny write,file_inherit,directory_inherit\n")});
    Q_UNUSED(path);
    // The user's run was enough, so no run as root may appear.
    for (const JournalEntry& e : chmods())
        EXPECT_FALSE(e.root);
    // Read back: the platform puts deny entries first.
    const QList<ACLEntry> back = ACLOnDisk::entries(projects);
    // The indexed checks below need exactly two entries, so the test stops here if the count
    // differs.
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back[0].principal, QStringLiteral("editors"));
    EXPECT_FALSE(back[0].allow);
    EXPECT_EQ(back[1].principal, QStringLiteral("alice"));
    // The inheritance words are no rights: only the two that were ticked come back as permissions.
    EXPECT_EQ(back[1].permissions, (QSet<ACLPermission>{ACLPermission::readData, ACLPermission::execute}));

    // Inherited entries alone write an empty list.
    host.root.clearJournal();
    EXPECT_EQ(errorOf(apply(projects, {entries[2]}, host.session.get())), std::nullopt);
    EXPECT_EQ(chmodInputs(), QStringList{QString()});
}

TEST_F(ACLWriter, AnEntryWithoutRightsIsRefusedBeforeAnythingChanges) {
    const QList<ACLEntry> before = ACLOnDisk::entries(projects);
    // The valid entry for alice comes first, so the test shows that the whole list is checked
    // before the first run and not entry by entry while writing.
    EXPECT_EQ(errorOf(apply(projects, {entry(QStringLiteral("alice"), kRead), entry(QStringLiteral("bob"), {})},
                            host.session.get())),
              QStringLiteral("ACL 条目未选择任何权限：user:bob"));
    EXPECT_TRUE(chmods().isEmpty());
    EXPECT_EQ(ACLOnDisk::entries(projects), before);
}

TEST_F(ACLWriter, AUserRunThatFailsIsRepeatedAsRoot) {
    // With "root" set to false the rule hits only the user's run. The same command then succeeds
    // as root, which is the case this test needs.
    fault(host.root, QStringLiteral("chmod"),
          {{QStringLiteral("argsPrefix"), QJsonArray{QStringLiteral("-h"), QStringLiteral("-E")}},
           {QStringLiteral("root"), false}},
          exits(1, QStringLiteral("chmod: Failed to set ACL on file: Operation not permitted")));
    EXPECT_EQ(errorOf(apply(readme, {entry(QStringLiteral("alice"), kRead), entry(QStringLiteral("bob"), kRead)},
                            host.session.get())),
              std::nullopt);
    // The runs as flags in journal order: false then true means the user tried first and root
    // repeated it once.
    QList<bool> privileged;
    for (const JournalEntry& e : chmods())
        privileged << e.root;
    EXPECT_EQ(privileged, (QList<bool>{false, true}));
    // The root run reads the list alone: sudo took its password line.
    const QString list = QStringLiteral("user:alice allow read\nuser:bob allow read\n");
    EXPECT_EQ(chmodInputs(), (QStringList{list, list}));
    EXPECT_EQ(meanings(ACLOnDisk::entries(readme)),
              (QStringList{QStringLiteral("user:alice allow read"), QStringLiteral("user:bob allow read")}));
}

TEST_F(ACLWriter, AnItemOfAnotherOwnerNeedsRoot) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file to another owner needs root";
    const QString film = QStringLiteral("/Volumes/Media/Projects/Feature_Film");
    // Asserted because the test rests on it: with the owner unchanged, the user's run would
    // succeed and no root run would follow.
    ASSERT_EQ(::chown(QFile::encodeName(onDisk(film)).constData(), 65534, 65534), 0);
    EXPECT_EQ(errorOf(apply(film, {entry(QStringLiteral("alice"), kRead)}, host.session.get())), std::nullopt);
    QList<bool> privileged;
    for (const JournalEntry& e : chmods())
        privileged << e.root;
    EXPECT_EQ(privileged, (QList<bool>{false, true}));

    // Without a session, or without privileges, the user's refusal is the answer.
    XsanHost notReady(QStringLiteral("demo"), XsanHost::Privileges::notReady);
    // The second host has its own root directory, so the folder there needs a new owner too.
    ASSERT_EQ(::chown(QFile::encodeName(notReady.root.file(film)).constData(), 65534, 65534), 0);
    // The reason in the interface's words, the tool's line after it (behind Details where it is shown).
    const QString refusal = QStringLiteral(
        "权限被拒绝。\nchmod: Failed to set ACL on file './Feature_Film': Operation not permitted 未写入任何内容。");
    EXPECT_EQ(errorOf(LiveACLService(nullptr).apply(film, {entry(QStringLiteral("alice"), kRead)})), refusal);
    // A session that exists but is not ready for privileged work must give the same answer as no
    // session at all.
    EXPECT_EQ(errorOf(LiveACLService(notReady.session.get()).apply(film, {entry(QStringLiteral("alice"), kRead)})),
              refusal);
    for (const JournalEntry& e : notReady.root.journalFor(QStringLiteral("/bin/chmod")))
        EXPECT_FALSE(e.root);
}

TEST_F(ACLWriter, WithoutRootTheUserRunDecidesAndAnEmptyErrorGetsTheFixedText) {
    // The rule ends chmod with code 1 and no error text, so the message has no tool line to quote.
    fault(host.root, QStringLiteral("chmod"),
          {{QStringLiteral("argsPrefix"), QJsonArray{QStringLiteral("-h"), QStringLiteral("-E")}}}, exits(1));
    LanguageScope english(AppLanguage::english);
    // Only the fixed text and the closing statement remain, joined by a blank. Compare
    // AFailedRunWritesNothing, where the tool's line stands between them.
    EXPECT_EQ(errorOf(LiveACLService(nullptr).apply(readme, {entry(QStringLiteral("alice"), kRead)})),
              QStringLiteral("Unable to write access control rule Nothing was written."));
    for (const JournalEntry& e : chmods())
        EXPECT_FALSE(e.root);
}

TEST_F(ACLWriter, AListWithAnEntryChmodRefusesIsRefusedWhole) {
    const QStringList before = meanings(ACLOnDisk::entries(projects));
    // The folder must hold entries beforehand, or an emptied ACL could not be told from an
    // untouched one.
    ASSERT_EQ(before.size(), 2);
    // The tool's words name a principal it does not know; the message says so in the interface's words first.
    const QString unknownName = LanguageManager::shared().t(QStringLiteral("error.reason.unknownName"));
    // The unknown name stands between two good ones, so a writer that added entries one by one
    // would leave alice behind.
    const QList<ACLEntry> entries{entry(QStringLiteral("alice"), kRead), entry(QStringLiteral("no_such_user_x"), kRead),
                                  entry(QStringLiteral("bob"), kRead)};
    EXPECT_EQ(errorOf(apply(projects, entries, host.session.get())),
              QStringLiteral("%1\nchmod: Unable to translate 'no_such_user_x' to a UID/GID 未写入任何内容。")
                  .arg(unknownName));
    EXPECT_EQ(meanings(ACLOnDisk::entries(projects)), before);

    // A bad principal on an item without entries leaves it without entries.
    EXPECT_EQ(errorOf(apply(readme, {entry(QStringLiteral("nobody_at_all"), kRead)}, host.session.get())),
              QStringLiteral("%1\nchmod: Unable to translate 'nobody_at_all' to a UID/GID 未写入任何内容。")
                  .arg(unknownName));
    EXPECT_TRUE(ACLOnDisk::entries(readme).isEmpty());
}

TEST_F(ACLWriter, EntriesAreAddedChangedAndRemoved) {
    const ACLEntry alice = entry(QStringLiteral("alice"), {ACLPermission::readData, ACLPermission::writeData});
    const ACLEntry editors = entry(QStringLiteral("editors"), kRead, true, ACLPrincipalKind::group);
    EXPECT_EQ(errorOf(apply(readme, {alice, editors}, host.session.get())), std::nullopt);
    EXPECT_EQ(meanings(ACLOnDisk::entries(readme)),
              (QStringList{QStringLiteral("group:editors allow read"), QStringLiteral("user:alice allow read,write")}));

    // The copy keeps the identifier of alice's entry, so this is the same entry edited and not a
    // new one beside it.
    ACLEntry changed = alice;
    changed.permissions = {ACLPermission::readData, ACLPermission::changeOwner};
    changed.allow = false;
    EXPECT_EQ(errorOf(apply(readme, {changed, editors}, host.session.get())), std::nullopt);
    EXPECT_EQ(meanings(ACLOnDisk::entries(readme)),
              (QStringList{QStringLiteral("group:editors allow read"), QStringLiteral("user:alice deny read,chown")}));

    // Each write replaces the explicit entries with the given list, so leaving alice out is what
    // removes her. An inherited entry behaves differently, as the next test shows.
    EXPECT_EQ(errorOf(apply(readme, {editors}, host.session.get())), std::nullopt);
    EXPECT_EQ(meanings(ACLOnDisk::entries(readme)), QStringList{QStringLiteral("group:editors allow read")});
}

TEST_F(ACLWriter, InheritedEntriesStayAsTheyWere) {
    const QString promo = QStringLiteral("/Volumes/Media/Projects/Promo_2025");
    // Kept as the raw listing line, because the inherited entry has to survive all three writes
    // below word for word.
    const QStringList inherited = host.root.listedACL(promo);
    ASSERT_EQ(inherited.size(), 1);
    ASSERT_TRUE(inherited.first().contains(QStringLiteral(" inherited allow ")));

    // As Add does: what was read, and one more.
    QList<ACLEntry> entries = ACLOnDisk::entries(promo);
    // Appended last but expected first in the listing: explicit entries stand before inherited
    // ones.
    entries << entry(QStringLiteral("alice"), kRead);
    EXPECT_EQ(errorOf(apply(promo, entries, host.session.get())), std::nullopt);
    EXPECT_EQ(host.root.listedACL(promo),
              (QStringList{QStringLiteral("user:alice allow list,file_inherit,directory_inherit"), inherited.first()}));

    // As Apply after an edit: the explicit entry changes, the inherited one is never rewritten.
    entries = ACLOnDisk::entries(promo);
    // Index 0 is alice, since the explicit entry is listed first. Her entry now carries the words
    // it was read with, so the new right is added after them:
    // "list,file_inherit,directory_inherit" becomes that text plus "execute", which the listing
    // shows as "search".
    entries[0].permissions.insert(ACLPermission::execute);
    // Only the input of the next run is of interest; without this, the earlier write would be in
    // the list as well.
    host.root.clearJournal();
    EXPECT_EQ(errorOf(apply(promo, entries, host.session.get())), std::nullopt);
    EXPECT_EQ(host.root.listedACL(promo),
              (QStringList{QStringLiteral("user:alice allow list,file_inherit,directory_inherit,search"),
                           inherited.first()}));
    // One run with the whole list: the inherited entry is handed back marked as such.
    EXPECT_EQ(chmodInputs(),
              QStringList{QStringLiteral("user:alice allow list,file_inherit,directory_inherit,execute\n") +
                          inherited.first() + QLatin1Char('\n')});

    // As Delete: the explicit entry goes, the inherited one stays.
    entries = ACLOnDisk::entries(promo);
    // Takes away alice, the explicit entry at the front, and leaves just the inherited one in the
    // list passed to apply.
    entries.removeFirst();
    EXPECT_EQ(errorOf(apply(promo, entries, host.session.get())), std::nullopt);
    EXPECT_EQ(host.root.listedACL(promo), inherited);
}

TEST_F(ACLWriter, AnEntryLeftAsItWasIsWrittenBackWordForWord) {
    const QString shared = QStringLiteral("/Volumes/Media/Shared");
    // These words have no tick of their own among the rights the application writes, so they
    // survive only if the writer keeps the original text of the entry.
    chmodDirectly({QStringLiteral("+a"), QStringLiteral("user:guest allow add_subdirectory,delete_child,only_inherit"),
                   onDisk(shared)});
    // Added second but listed first, because the platform puts deny entries ahead of allow
    // entries.
    chmodDirectly({QStringLiteral("+a"), QStringLiteral("group:staff deny delete,limit_inherit"), onDisk(shared)});
    const QStringList before = host.root.listedACL(shared);
    ASSERT_EQ(before, (QStringList{QStringLiteral("group:staff deny delete,limit_inherit"),
                                   QStringLiteral("user:guest allow add_subdirectory,delete_child,only_inherit")}));

    // Entries go straight from reading to writing, with nothing edited, so any difference in the
    // listing would come from the round trip itself.
    EXPECT_EQ(errorOf(apply(shared, ACLOnDisk::entries(shared), host.session.get())), std::nullopt);
    EXPECT_EQ(host.root.listedACL(shared), before);

    // An edited entry keeps the words the screen does not show, its inheritance words among them, and gains only
    // what was ticked: no inheritance it did not have.
    chmodDirectly({QStringLiteral("+a"), QStringLiteral("user:alice allow read,write"), onDisk(shared)});
    QList<ACLEntry> entries = ACLOnDisk::entries(shared);
    ASSERT_EQ(entries.size(), 3);
    // The entries are found by principal, so the edits do not depend on the order in which they
    // were read. The staff entry is left alone and must come back unchanged.
    for (ACLEntry& e : entries) {
        if (e.principal == QStringLiteral("guest"))
            e.permissions.insert(ACLPermission::readData);
        if (e.principal == QStringLiteral("alice"))
            e.permissions.remove(ACLPermission::writeData);
    }
    EXPECT_EQ(errorOf(apply(shared, entries, host.session.get())), std::nullopt);
    // The guest entry keeps its three words and gets "list" at the end, with no file_inherit or
    // directory_inherit, which a new entry on a folder would get. The entry for alice loses the
    // write right and ends as "list".
    EXPECT_EQ(host.root.listedACL(shared),
              (QStringList{QStringLiteral("group:staff deny delete,limit_inherit"),
                           QStringLiteral("user:guest allow add_subdirectory,delete_child,only_inherit,list"),
                           QStringLiteral("user:alice allow list")}));
}

TEST_F(ACLWriter, EntriesThatCannotBeReadAreNeverDropped) {
    const QString shared = QStringLiteral("/Volumes/Media/Shared");
    // This listing succeeds with exit code 0, yet its entry 0 has no "user:" or "group:" before
    // the principal. Since a write replaces the whole list, going on would remove that entry from
    // the disk.
    fault(host.root, QStringLiteral("ls"), {{QStringLiteral("contains"), QStringLiteral("Shared")}},
          exits(0, {},
                QStringLiteral("drwxrwxrwx+ 2 admin  staff  64 Jun  2 10:15 /Volumes/Media/Shared\n"
                               " 0: everyone allow read\n 1: user:alice allow read\n")));
    LanguageScope english(AppLanguage::english);
    EXPECT_EQ(errorOf(apply(shared, ACLOnDisk::entries(shared), host.session.get())),
              QStringLiteral("/Volumes/Media/Shared holds ACL entries this app cannot show; nothing was written"));
    EXPECT_TRUE(chmods().isEmpty());
}

// The writer keeps the entries the item inherits: without a listing of what it holds, nothing is written, and the
// reason the listing failed is said.
TEST_F(ACLWriter, AListingThatFailsWritesNothing) {
    // Read before the rule for ls is in place, and compared again only after the rules are
    // cleared, so both readings show the real state.
    const QStringList before = host.root.listedACL(projects);
    fault(host.root, QStringLiteral("ls"), {{QStringLiteral("contains"), QStringLiteral("Projects")}},
          exits(1, QStringLiteral("ls: /Volumes/Media/Projects: Permission denied")));
    LanguageScope english(AppLanguage::english);
    // Three parts in order: what could not be done, the reason in the interface's words, and the
    // line ls printed.
    EXPECT_EQ(errorOf(apply(projects, {entry(QStringLiteral("alice"), kRead)}, host.session.get())),
              QStringLiteral("Could not read the current ACL of /Volumes/Media/Projects; nothing was written\n"
                             "Permission was denied.\nls: /Volumes/Media/Projects: Permission denied"));
    EXPECT_TRUE(chmods().isEmpty());
    host.root.clearFaults();
    EXPECT_EQ(host.root.listedACL(projects), before);
}

// A user run still going when its limit passed may yet be writing: it is never repeated as root, and the answer is
// the time-out.
TEST_F(ACLWriter, AUserRunThatTimesOutIsATimeOutAndNeverRepeatedAsRoot) {
    // Only the user's run hangs. A repeat as root would succeed and give no error, so a wrong
    // repeat would show in the message as well as in the journal.
    fault(host.root, QStringLiteral("chmod"),
          {{QStringLiteral("argsPrefix"), QJsonArray{QStringLiteral("-h"), QStringLiteral("-E")}},
           {QStringLiteral("root"), false}},
          {{QStringLiteral("sleep"), 30}});
    LanguageScope english(AppLanguage::english);
    EXPECT_EQ(errorOf(apply(readme, {entry(QStringLiteral("alice"), kRead)}, host.session.get())),
              QStringLiteral("Command timed out: /bin/chmod"));
    // Without this check the loop below would also pass if chmod had never been started.
    ASSERT_FALSE(chmods().isEmpty());
    for (const JournalEntry& e : chmods())
        EXPECT_FALSE(e.root);
}

TEST_F(ACLWriter, HostilePrincipalsNeverReachChmod) {
    LanguageScope english(AppLanguage::english);
    // The list goes to chmod as text, one entry to a line, so a blank, comma, colon or line break
    // inside a name could change the meaning of an entry or add another one. The remaining names
    // hold characters that do not show on screen. The last one lies outside the basic plane and
    // takes two UTF-16 units, so a check that looks at single units would not recognize it.
    for (const QString& name :
         {QStringLiteral("alice allow write"), QStringLiteral("alice,write"), QStringLiteral("user:alice"),
          QStringLiteral("alice\n0: user:evil"), QStringLiteral("alice\tbob"), QStringLiteral("alice\u2028bob"),
          QStringLiteral("alice\u0000"), QStringLiteral("alice\u200B"), QStringLiteral("ecila\u202E"),
          QStringLiteral("alice\U000E0041")}) {
        SCOPED_TRACE(name.toStdString());
        host.root.clearJournal();
        // The valid entry for bob comes first and must not be written either: one bad name refuses
        // the whole list.
        EXPECT_EQ(errorOf(apply(readme, {entry(QStringLiteral("bob"), kRead), entry(name, kRead)}, host.session.get())),
                  QStringLiteral("The principal name contains a blank, comma, colon, control or invisible format "
                                 "character; nothing was written"));
        // The complete journal is empty, not just its chmod part, so the names are checked before
        // any tool is started, the listing included.
        EXPECT_TRUE(host.root.journal().isEmpty());
    }
    EXPECT_TRUE(ACLOnDisk::entries(readme).isEmpty());
}

TEST_F(ACLWriter, ALinkIsRefusedAndItsTargetKeepsItsACL) {
    const QString outside = host.root.file(QStringLiteral("/Outside"));
    ASSERT_TRUE(QDir().mkpath(outside));
    chmodDirectly({QStringLiteral("+a"), QStringLiteral("group:staff allow read"), outside});
    const QString link = QStringLiteral("/Volumes/Media/Shared/elsewhere");
    // The first argument is the target and the second the new link, so the link lies in the Shared
    // folder and leads out of the volume.
    ASSERT_TRUE(QFile::link(outside, onDisk(link)));
    host.root.clearJournal();
    LanguageScope english(AppLanguage::english);
    EXPECT_EQ(errorOf(apply(link, {entry(QStringLiteral("alice"), kRead)}, host.session.get())),
              link + QStringLiteral(" is a symbolic link; its ACL is not changed"));
    // The link is refused before ls or chmod is started.
    EXPECT_TRUE(host.root.journal().isEmpty());
    // The setup's "read" on this folder is listed as "list"; no entry for alice has arrived.
    EXPECT_EQ(host.root.listedACL(QStringLiteral("/Outside")), QStringList{QStringLiteral("group:staff allow list")});
    // Read through the link, the link itself is listed, as the platform's ls -led does: it has no entries.
    EXPECT_TRUE(ACLOnDisk::entries(link).isEmpty());
    const ProcessTimeout::Result listing =
        ProcessTimeout::run(Platform::systemPath(QStringLiteral("/bin/ls")), {QStringLiteral("-led"), link}, 5);
    // The type letter "l", and the arrow to the target checked next, show that the link itself was
    // listed and not the folder behind it.
    EXPECT_TRUE(listing.stdoutText.startsWith(QLatin1Char('l'))) << listing.stdoutText.toStdString();
    EXPECT_TRUE(listing.stdoutText.trimmed().endsWith(link + QStringLiteral(" -> ") + outside))
        << listing.stdoutText.toStdString();
}

// Anyone who can write the folder can put a link where the checked file was while chmod waits: nothing the write
// runs afterwards, as the user or as root, reaches the link's target.
TEST_F(ACLWriter, ALinkSwappedInWhileChmodWaitsIsNeverWrittenThrough) {
    const QString outside = host.root.file(QStringLiteral("/Outside.txt"));
    ASSERT_TRUE(writeTextFile(outside, "secret"));
    chmodDirectly({QStringLiteral("+a"), QStringLiteral("group:staff allow read"), outside});
    const QString file = onDisk(readme);
    chmodDirectly({QStringLiteral("+a"), QStringLiteral("user:bob allow read"), file});
    // The swapping thread waits for the first chmod run in the journal. The setup runs above would
    // end that wait at once, before the writer had checked the file.
    host.root.clearJournal();
    // The first chmod run waits until the link is in place.
    fault(host.root, QStringLiteral("chmod"), {},
          {{QStringLiteral("waitForFile"), QStringLiteral("/release")}, {QStringLiteral("times"), 1}});

    // The swap needs its own thread because apply holds this one until chmod ends. A chmod entry
    // in the journal means the writer has finished its check and the tool is waiting, which is the
    // moment to exchange the file. The release file is written last, so chmod cannot go on before
    // the link is in place.
    std::thread swapper([&] {
        while (host.root.journalFor(QStringLiteral("/bin/chmod")).isEmpty())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        QFile::rename(file, file + QStringLiteral(".moved"));
        QFile::link(outside, file);
        writeTextFile(host.root.file(QStringLiteral("/release")), "");
    });
    LanguageScope english(AppLanguage::english);
    const std::optional<QString> error =
        errorOf(apply(readme, {entry(QStringLiteral("alice"), kRead)}, host.session.get()));
    // Joined before the results are checked: the swapping thread uses locals of this test, and
    // destroying a thread that was not joined ends the program.
    swapper.join();
    EXPECT_EQ(error, readme + QStringLiteral(" was replaced while its ACL was being written; nothing more was "
                                             "written to it"));
    EXPECT_EQ(host.root.listedACL(QStringLiteral("/Outside.txt")),
              QStringList{QStringLiteral("group:staff allow read")});
    for (const JournalEntry& e : chmods())
        EXPECT_FALSE(e.root) << e.argv.join(QLatin1Char(' ')).toStdString();
    // The writer stops after the one run that met the swap, with no second try as the user or as
    // root.
    EXPECT_EQ(chmodRuns().size(), 1);
}

// The item's folder is renamed and a link to another folder put in its place while chmod waits: the write still
// lands on the item that was checked, in the folder that was checked, and the other folder's file keeps its ACL.
TEST_F(ACLWriter, AFolderSwappedForALinkWhileChmodWaitsNeverRedirectsTheWrite) {
    const QString shared = onDisk(QStringLiteral("/Volumes/Media/Shared"));
    const QString privateFolder = host.root.file(QStringLiteral("/Private"));
    ASSERT_TRUE(QDir().mkpath(privateFolder));
    // The other folder holds a file of the same name, so a write that looked the path up again
    // would find something to change.
    ASSERT_TRUE(writeTextFile(privateFolder + QStringLiteral("/README.txt"), "private"));
    chmodDirectly({QStringLiteral("+a"), QStringLiteral("group:staff allow read"),
                   privateFolder + QStringLiteral("/README.txt")});
    // As in the test before, the setup's chmod run must be gone, or the thread would swap the
    // folders too early.
    host.root.clearJournal();
    fault(host.root, QStringLiteral("chmod"), {},
          {{QStringLiteral("waitForFile"), QStringLiteral("/release")}, {QStringLiteral("times"), 1}});
    std::thread swapper([&] {
        while (host.root.journalFor(QStringLiteral("/bin/chmod")).isEmpty())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Here the folder changes its name while the file inside stays the same item; in the test
        // before, the file itself was replaced.
        QDir().rename(shared, shared + QStringLiteral("-moved"));
        QFile::link(privateFolder, shared);
        writeTextFile(host.root.file(QStringLiteral("/release")), "");
    });
    const std::optional<QString> error =
        errorOf(apply(readme, {entry(QStringLiteral("alice"), kRead)}, host.session.get()));
    swapper.join();
    // No error is expected, because the checked item was still the one written to.
    EXPECT_EQ(error, std::nullopt);
    EXPECT_EQ(host.root.listedACL(QStringLiteral("/Private/README.txt")),
              QStringList{QStringLiteral("group:staff allow read")});
    // The entry is found under the folder's new name, which shows that the write followed the
    // folder itself and not its path.
    EXPECT_EQ(host.root.listedACL(QStringLiteral("/Volumes/Media/Shared-moved/README.txt")),
              QStringList{QStringLiteral("user:alice allow read")});
}

TEST_F(ACLWriter, ChmodKnowsTheDirectorysNamesAsTheyAreNow) {
    const QString group = QStringLiteral("group:latecomers allow read");
    // Run directly and not through chmodDirectly, because this run has to fail: it proves that the
    // group is unknown at first, so the later success comes from the changed directory.
    ASSERT_NE(ProcessTimeout::run(Platform::systemPath(QStringLiteral("/bin/chmod")),
                                  {QStringLiteral("+a"), group, onDisk(readme)}, 5)
                  .exitCode,
              0);
    // The directory gains the group after chmod has looked names up once.
    QJsonObject directory = stateObject(host.root, QStringLiteral("directory.json"));
    // Qt's JSON arrays and objects are values, so each of these is a copy. The change reaches the
    // document only by being put back level by level: groups into node, node into nodes, nodes
    // into directory.
    QJsonArray nodes = directory.value(QStringLiteral("nodes")).toArray();
    QJsonObject node = nodes.first().toObject();
    QJsonArray groups = node.value(QStringLiteral("groups")).toArray();
    groups.append(QJsonObject{{QStringLiteral("name"), QStringLiteral("latecomers")}});
    node.insert(QStringLiteral("groups"), groups);
    nodes.replace(0, node);
    directory.insert(QStringLiteral("nodes"), nodes);
    QFile file(host.root.file(QStringLiteral("/.simhost/state/directory.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(directory).toJson());
    // Closing writes out what is still buffered, so the chmod process started next reads the
    // complete file.
    file.close();
    chmodDirectly({QStringLiteral("+a"), group, onDisk(readme)});
    EXPECT_EQ(host.root.listedACL(readme), QStringList{group});
}

// Takes a folder's entries to those fit for a file: of the three given, the one with only_inherit
// drops out and two remain in their order.
TEST(ACLForFiles, OnlyInheritEntriesStayOnTheFolderAndFlagsAreDropped) {
    ACLEntry onlyInherit = entry(QStringLiteral("guest"), {ACLPermission::appendData});
    // The source keeps the words as they were listed, beside the rights they stood for. It is the
    // word only_inherit here that keeps this entry from the file.
    onlyInherit.source = ACLEntrySource{
        true, false, onlyInherit.permissions, {QStringLiteral("add_subdirectory"), QStringLiteral("only_inherit")}};
    ACLEntry both = entry(QStringLiteral("alice"), kRead);
    both.source =
        ACLEntrySource{true,
                       false,
                       kRead,
                       {QStringLiteral("list"), QStringLiteral("file_inherit"), QStringLiteral("directory_inherit")}};
    // Has no source, so its text is made from its rights alone.
    const ACLEntry fresh = entry(QStringLiteral("bob"), kRead);
    const QList<ACLEntry> forFile = FileACLService::entriesForFile({onlyInherit, both, fresh});
    ASSERT_EQ(forFile.size(), 2);
    // The text for alice comes from her source words with the two inheritance words taken out,
    // hence "list". The entry for bob has no such words and gets the writer's own "read".
    EXPECT_EQ(FileACLService::aclSpec(forFile[0], false), QStringLiteral("user:alice allow list"));
    EXPECT_EQ(FileACLService::aclSpec(forFile[1], false), QStringLiteral("user:bob allow read"));
}

} // namespace
