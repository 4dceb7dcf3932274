// File trees of mounted volumes and ACL reading.
#include "ACLOnDisk.h"
#include "SimRoot.h"

#include "Services/SystemDiscovery.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace SystemDiscovery;
using P = ACLPermission;

namespace {

// Makes an empty file. ASSERT is allowed because the function returns nothing, but a failure
// leaves only this helper and not the test that called it.
void touch(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

// Names the set type once, so that the tables can write a plain braced list. Comparing sets makes
// the order of the rights irrelevant.
QSet<P> perms(std::initializer_list<P> list) {
    return QSet<P>(list);
}

} // namespace

// Several words can mean one permission: "read" and "list" both give readData, "write" and
// "add_file" both give writeData. Case does not matter. Words without a permission of their own,
// such as file_inherit or delete_child, add nothing and cause no failure. The text is split at
// commas without trimming, so in "read, write" the second word starts with a space and is not
// recognised.
TEST(ACLRights, WordsToPermissions) {
    const struct {
        const char* rights;
        QSet<P> expected;
    } cases[] = {
        {"read,write", perms({P::readData, P::writeData})},
        {"list,add_file,search,file_inherit,directory_inherit", perms({P::readData, P::writeData, P::execute})},
        // A folder's add_subdirectory is its append right, nothing more.
        {"add_subdirectory", perms({P::appendData})},
        {"delete,delete_child,append", perms({P::delete_, P::appendData})},
        {"readattr,writeattr,readextattr,writeextattr,readsecurity,writesecurity,chown",
         perms({P::readAttributes, P::writeAttributes, P::readExtAttributes, P::writeExtAttributes, P::readSecurity,
                P::writeSecurity, P::changeOwner})},
        {"EXEC", perms({P::execute})},
        {"read,,write", perms({P::readData, P::writeData})},
        {"read, write", perms({P::readData})},
        {"", perms({})},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mapRights(QString::fromLatin1(c.rights)), c.expected) << c.rights;
}

// An entry needs a number, a kind, a principal, allow or deny, and at least one right; the last
// six rows each lack or spoil one of these. Only the first colon after the kind separates, so
// "user:DOMAIN:name" keeps "DOMAIN:name" as the principal. The word "inherited" counts both before
// the verdict and among the rights.
TEST(ACLListing, EntryLines) {
    const QString path = QStringLiteral("/Volumes/SanVol");
    // The listing begins with the line of the item itself. It must come first in each sample,
    // because the parser does not look for an entry there.
    const QString head = QStringLiteral("drwxrwxr-x+ 5 admin  staff  160 Jun  2 10:15 /Volumes/SanVol\n");
    const struct {
        const char* line;
        bool parsed;
        ACLPrincipalKind kind;
        const char* principal;
        bool allow;
        QSet<P> permissions;
        bool inherited;
    } cases[] = {
        {" 0: user:admin allow read,write", true, ACLPrincipalKind::user, "admin", true,
         perms({P::readData, P::writeData}), false},
        {" 1: group:everyone deny delete", true, ACLPrincipalKind::group, "everyone", false, perms({P::delete_}),
         false},
        {" 2: user:admin inherited allow list,add_file,search,file_inherit,directory_inherit", true,
         ACLPrincipalKind::user, "admin", true, perms({P::readData, P::writeData, P::execute}), true},
        {" 3: GROUP:staff ALLOW readattr,inherited", true, ACLPrincipalKind::group, "staff", true,
         perms({P::readAttributes}), true},
        {" 4: user:DOMAIN:name allow read", true, ACLPrincipalKind::user, "DOMAIN:name", true, perms({P::readData}),
         false},
        {" 5: user:admin allow read, write", true, ACLPrincipalKind::user, "admin", true,
         perms({P::readData, P::writeData}), false},
        {" 6: everyone allow read", false, {}, "", true, {}, false},
        {" 7: user:admin allow", false, {}, "", true, {}, false},
        {" 8: user:admin permit read", false, {}, "", true, {}, false},
        {" 9: user: allow read", false, {}, "", true, {}, false},
        {" x: user:admin allow read", false, {}, "", true, {}, false},
        {"no colon at all", false, {}, "", true, {}, false},
    };
    for (const auto& c : cases) {
        // Each entry line is given alone under the item's line, so a refused line must leave the
        // list empty. Here "read, write" yields both permissions, although mapRights alone would
        // lose the second: the listing parser deals with the space first.
        const QList<ACLEntry> entries = parseACLListing(path, head + QString::fromUtf8(c.line) + QLatin1Char('\n'));
        if (!c.parsed) {
            EXPECT_TRUE(entries.isEmpty()) << c.line;
            continue;
        }
        ASSERT_EQ(entries.size(), 1) << c.line;
        const ACLEntry& e = entries.first();
        EXPECT_EQ(e.principalKind, c.kind) << c.line;
        EXPECT_EQ(e.principal, QString::fromUtf8(c.principal)) << c.line;
        EXPECT_EQ(e.allow, c.allow) << c.line;
        EXPECT_EQ(e.permissions, c.permissions) << c.line;
        EXPECT_EQ(e.inherited, c.inherited) << c.line;
    }
    const QList<ACLEntry> first = parseACLListing(path, head + QStringLiteral(" 0: user:admin allow read,write\n"));
    // The id is built from the path, the entry's number, kind, principal, verdict, rights text and
    // inherited flag. A change in one of these, even a move to another position, therefore makes a
    // different id.
    EXPECT_EQ(first.first().id, stableID(QStringLiteral("acl:/Volumes/SanVol:0:user:admin:allow:read,write:false")));
}

TEST(ACLListing, TheItemsOwnLineIsNeverAnEntry) {
    // A file named "0: user:evil allow read,write,chown" prints that text on the item's own line.
    const QString path = QStringLiteral("/Volumes/SanVol/0: user:evil allow read,write,chown");
    EXPECT_TRUE(
        parseACLListing(path, QStringLiteral("-rw-r--r--  1 admin  staff  0 Jun  2 10:15 ") + path + QLatin1Char('\n'))
            .isEmpty());
    // With no item line in front, a line in the form of an entry still gives nothing, because it
    // stands where the item's own line belongs.
    EXPECT_TRUE(parseACLListing(path, QStringLiteral("0: user:evil allow read\n")).isEmpty());
}

// parseACLListingLines reports each numbered line, while parseACLListing returns just those that
// could be read. A caller can thus tell a list it understands fully from one with lines it must
// not drop unnoticed.
TEST(ACLListing, NumberedLinesKeepTheirWordsOrAreReportedUnreadable) {
    const QString path = QStringLiteral("/Volumes/SanVol");
    const QList<ACLListingLine> lines =
        parseACLListingLines(path, QStringLiteral("drwxrwxr-x+ 5 admin  staff  160 Jun  2 10:15 /Volumes/SanVol\n"
                                                  " 0: everyone allow read\n"
                                                  " 1: user:admin inherited allow list,delete_child,only_inherit\n"
                                                  " 2: user:admin allow\n"));
    ASSERT_EQ(lines.size(), 3);
    // "everyone" without "user:" or "group:" is no principal this parser knows. The line is kept
    // with its number and without an entry.
    EXPECT_FALSE(lines[0].entry.has_value());
    EXPECT_EQ(lines[1].number, 1);
    ASSERT_TRUE(lines[1].entry.has_value());
    const ACLEntry& entry = *lines[1].entry;
    EXPECT_TRUE(entry.inherited);
    // Three rights were listed but only "list" maps to a permission. The other two survive in the
    // source words checked below, so they are not lost when the entry is shown with fewer
    // permissions.
    EXPECT_EQ(entry.permissions, perms({P::readData}));
    ASSERT_TRUE(entry.source.has_value());
    EXPECT_EQ(entry.source->rights,
              (QStringList{QStringLiteral("list"), QStringLiteral("delete_child"), QStringLiteral("only_inherit")}));
    EXPECT_TRUE(entry.isUnchanged());
    // isUnchanged() sees an edit by the entry's present permissions, so a copy with one more
    // permission no longer matches the words it was read from.
    ACLEntry edited = entry;
    edited.permissions.insert(P::execute);
    EXPECT_FALSE(edited.isUnchanged());
    EXPECT_EQ(lines[2].number, 2);
    EXPECT_FALSE(lines[2].entry.has_value());
}

// A read that failed, timed out, printed no text or printed nothing at all is a failure with its reason, never an
// empty list.
TEST(ACLReading, AFailedListingIsAFailureWithItsReason) {
    SimRoot root({QStringLiteral("--profile"), QStringLiteral("demo")});
    ASSERT_TRUE(root.ok());
    const QString path = QStringLiteral("/Volumes/Media/Projects");
    // The simulated rule applies to a tool with exactly these arguments, so the path must be the
    // one given to readACLEntries below.
    const QJsonArray args{QStringLiteral("-led"), path};
    // The second row sends its output as Base64, since a JSON string cannot carry bytes that are
    // not text. The last row exits with 0 and is a failure all the same: a successful listing
    // prints at least the item's own line, so no output cannot mean "no entries".
    const struct {
        const char* name;
        QJsonObject effect;
        const char* key;
    } cases[] = {
        {"refused",
         {{QStringLiteral("stderr"), QStringLiteral("ls: /Volumes/Media/Projects: Permission denied")},
          {QStringLiteral("exit"), 1}},
         "error.reason.permissionDenied"},
        {"not text",
         {{QStringLiteral("stdoutBase64"), QStringLiteral("/w==")}, {QStringLiteral("exit"), 0}},
         "error.outputUndecodable"},
        {"nothing at all", {{QStringLiteral("stdout"), QString()}, {QStringLiteral("exit"), 0}}, "error.emptyListing"},
    };
    // The rules are cleared in each round so that the answer of an earlier row cannot serve a
    // later one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        root.clearFaults();
        QJsonObject rule = c.effect;
        rule.insert(QStringLiteral("tool"), QStringLiteral("ls"));
        rule.insert(QStringLiteral("args"), args);
        root.addFault(rule);
        const Outcome<QList<ACLEntry>> read = readACLEntries(path);
        ASSERT_FALSE(read.ok());
        // The summary is compared by key, not by its wording, so the check does not depend on the
        // interface language. In the first row the reason is recognised from what ls wrote on
        // standard error.
        EXPECT_EQ(read.failure()->summary().key(), QString::fromLatin1(c.key));
    }
}

TEST(ACLReading, FromTheSimulatedHost) {
    SimRoot root({QStringLiteral("--profile"), QStringLiteral("demo")});
    ASSERT_TRUE(root.ok());
    const QList<ACLEntry> projects = ACLOnDisk::entries(QStringLiteral("/Volumes/Media/Projects"));
    ASSERT_EQ(projects.size(), 2);
    EXPECT_EQ(projects[0].principal, QStringLiteral("editors"));
    EXPECT_EQ(projects[0].principalKind, ACLPrincipalKind::group);
    EXPECT_TRUE(projects[0].permissions.contains(P::appendData)) << "shown as add_subdirectory on a folder";
    EXPECT_EQ(projects[1].principal, QStringLiteral("guest"));
    EXPECT_FALSE(projects[1].allow);

    const QList<ACLEntry> promo = ACLOnDisk::entries(QStringLiteral("/Volumes/Media/Projects/Promo_2025"));
    ASSERT_EQ(promo.size(), 1);
    EXPECT_TRUE(promo[0].inherited);
    // Shared exists and has no entries, which is a success with an empty list. The path checked
    // next does not exist, and that must be a failure.
    EXPECT_TRUE(ACLOnDisk::entries(QStringLiteral("/Volumes/Media/Shared")).isEmpty());
    // A listing that failed is a failure, never a list without entries.
    EXPECT_FALSE(readACLEntries(QStringLiteral("/Volumes/Media/missing")).ok());

    // A path with a line break is not listed at all.
    root.clearJournal();
    // The second line of this path looks like an entry, and ls would print it where entries stand.
    // The journal checked below shows that the path is refused before ls is started, not after its
    // output was read.
    EXPECT_FALSE(readACLEntries(QStringLiteral("/Volumes/Media/Projects\n 0: user:evil allow read")).ok());
    EXPECT_TRUE(root.journalFor(QStringLiteral("/bin/ls")).isEmpty());

    EXPECT_TRUE(readACLEntries(QStringLiteral("/Volumes/Media/Projects")).ok());
    ASSERT_EQ(root.journalFor(QStringLiteral("/bin/ls")).size(), 1);
    // The option -e makes ls print the entries, and -d keeps it at the folder itself. Without -d
    // the listing would be of the folder's contents.
    EXPECT_EQ(root.journalFor(QStringLiteral("/bin/ls")).first().argv,
              (QStringList{QStringLiteral("-led"), QStringLiteral("/Volumes/Media/Projects")}));
}

// The simulated ls prints a complete listing and then sleeps past the reader's limit. The time-out
// must win over output that would parse well.
TEST(ACLReading, ATimedOutListingIsATimeOut) {
    SimRoot root({QStringLiteral("--profile"), QStringLiteral("demo")});
    ASSERT_TRUE(root.ok());
    root.addFault({{QStringLiteral("tool"), QStringLiteral("ls")},
                   {QStringLiteral("stdout"),
                    QStringLiteral("drwxr-xr-x+ 2 a b 0 Jun 2 10:15 /Volumes/Media\n 0: user:a allow read\n")},
                   {QStringLiteral("sleep"), 10}});
    // What it printed before its limit passed is no listing: the read failed, as a time-out.
    const Outcome<QList<ACLEntry>> read = readACLEntries(QStringLiteral("/Volumes/Media"));
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.failure()->key(), QStringLiteral("error.commandTimedOut"));
}

// The second argument chooses the first letter, and the mode supplies the nine letters after it:
// 0640 gives rw-r-----. Without a mode the nine places are dashes, but a folder still shows its
// "d".
TEST(FileTree, ModeStrings) {
    EXPECT_EQ(posixModeString(mode_t(S_IFDIR | 0755), true), QStringLiteral("drwxr-xr-x"));
    EXPECT_EQ(posixModeString(mode_t(S_IFREG | 0640), false), QStringLiteral("-rw-r-----"));
    EXPECT_EQ(posixModeString(mode_t(S_IFREG | 04755), false), QStringLiteral("-rwxr-xr-x")) << "set-id bits not shown";
    EXPECT_EQ(posixModeString(std::nullopt, true), QStringLiteral("d---------"));
    EXPECT_EQ(posixModeString(std::nullopt, false), QStringLiteral("----------"));
}

// The numbers passed to buildFileNode are the node's own level, the deepest level and the greatest
// number of children per folder. The last argument asks for ACL entries.
TEST(FileTree, VisibleChildrenSortedBoundedByDepthAndCount) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString top = dir.filePath(QStringLiteral("Vol"));
    QDir().mkpath(top + QStringLiteral("/Zeta/Deep/Deeper"));
    QDir().mkpath(top + QStringLiteral("/alpha"));
    QDir().mkpath(top + QStringLiteral("/.hidden"));
    touch(top + QStringLiteral("/Zeta/Deep/file.txt"));
    // Makes f00 to f44. The two-digit padding lets the order by name agree with the order by
    // number, so a limit of 30 must keep f00 to f29.
    for (int i = 0; i < 45; ++i)
        touch(top + QStringLiteral("/alpha/f%1").arg(i, 2, 10, QLatin1Char('0')));
    ::chmod(QFile::encodeName(top).constData(), 0755);

    const FileNode root = buildFileNode(top, 0, 2, 30, false);
    EXPECT_EQ(root.id, stableID(QStringLiteral("file:") + top));
    EXPECT_EQ(root.name, QStringLiteral("Vol"));
    EXPECT_EQ(root.posixMode, QStringLiteral("drwxr-xr-x"));
    ASSERT_EQ(root.children.size(), 2);
    EXPECT_EQ(root.children[0].name, QStringLiteral("Zeta")) << "capitals sort first; hidden items are left out";
    EXPECT_EQ(root.children[1].name, QStringLiteral("alpha"));
    EXPECT_EQ(root.children[1].children.size(), 30);
    EXPECT_EQ(root.children[1].children.first().name, QStringLiteral("f00"));
    EXPECT_EQ(root.children[1].children.last().name, QStringLiteral("f29"));
    ASSERT_EQ(root.children[0].children.size(), 1);
    // The volume is level 0, Zeta level 1 and Deep level 2, which is the limit. Deep holds a
    // folder and a file on disk, but appears here without children.
    EXPECT_TRUE(root.children[0].children[0].children.isEmpty()) << "folders at the last level are not listed";
    EXPECT_TRUE(root.aclEntries.isEmpty());

    // With a deepest level of 0 the top folder itself is already the last level.
    EXPECT_TRUE(buildFileNode(top, 0, 0, 30, false).children.isEmpty());

    // A path that does not exist still gives a node, with dashes for what could not be read, so a
    // caller has something to show and need not handle an absent result.
    const FileNode missing = buildFileNode(top + QStringLiteral("/nothing"), 0, 2, 30, false);
    EXPECT_FALSE(missing.isDirectory);
    EXPECT_EQ(missing.posixMode, QStringLiteral("----------"));
    EXPECT_EQ(missing.owner, QStringLiteral("\u2014"));
    EXPECT_EQ(missing.group, QStringLiteral("\u2014"));
    EXPECT_TRUE(missing.children.isEmpty());
}

// The link points to a folder outside the volume that has a child of its own. Following it would
// show "inner" as part of the volume, and a link back to a parent could make the walk go round.
TEST(FileTree, ALinkIsShownAsItselfAndNeverOpened) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString top = dir.filePath(QStringLiteral("Vol"));
    QDir().mkpath(top);
    QDir().mkpath(dir.filePath(QStringLiteral("Outside/inner")));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("Outside")), top + QStringLiteral("/elsewhere")));

    const FileNode root = buildFileNode(top, 0, 2, 30, false);
    EXPECT_FALSE(root.isSymbolicLink);
    ASSERT_EQ(root.children.size(), 1);
    const FileNode& link = root.children[0];
    EXPECT_TRUE(link.isSymbolicLink);
    EXPECT_FALSE(link.isDirectory);
    EXPECT_TRUE(link.children.isEmpty());
    // The mode begins with a dash, as for a file, because the letter depends on the directory flag
    // alone. isSymbolicLink is what marks a link.
    EXPECT_TRUE(link.posixMode.startsWith(QLatin1Char('-')));
}

TEST(FileTree, MountedRootsOfTheDemoWithACLsOnRequest) {
    SimRoot root({QStringLiteral("--profile"), QStringLiteral("demo")});
    ASSERT_TRUE(root.ok());
    const QList<FileNode> roots = discoverMountedVolumeRoots(2, 30);
    ASSERT_EQ(roots.size(), 1);
    EXPECT_EQ(roots[0].absolutePath, QStringLiteral("/Volumes/Media"));
    // ACL entries are read only when the last argument asks for them; the trees above pass false
    // and carry none.
    const FileNode withACL = buildFileNode(QStringLiteral("/Volumes/Media/Projects/brief.pdf"), 0, 2, 30, true);
    ASSERT_EQ(withACL.aclEntries.size(), 1);
    EXPECT_EQ(withACL.aclEntries[0].permissions, perms({P::readData, P::readAttributes}));
}
