// File trees and ACL actions against the demo volume of a laid-out root, through the real ACL writer.
#include "ACLOnDisk.h"
#include "ChineseText.h"
#include "RadaVuvodTestSeed.h"
#include "StoreTestSupport.h"

#include "Platform/SystemRoot.h"
#include "Runner/ProcessTimeout.h"
#include "Store/RadaVuvodFileActions.h"
#include "Store/UnfinishedWrites.h"
#include "TryWait.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>

#include <unistd.h>
using namespace StoreTestSupport;

namespace {

// Repeats the rule by which a tree node gets its id: "file:" plus the path as the volume shows it,
// without the folder of the laid-out root. The id depends on nothing else, so it still names the
// same node after a refresh, and a test can address a node without walking the tree.
QUuid fileID(const QString& path) {
    return SystemDiscovery::stableID(QStringLiteral("file:") + path);
}

class StoreFilesTest : public StoreFixture {
protected:
    // Loads the tree once, because the file actions find their node by id in the store's file
    // roots.
    void SetUp() override {
        StoreFixture::SetUp();
        activateFake(true);
        QCoro::waitFor(store->fileActions()->refreshFileRoots());
        ASSERT_EQ(store->fileRoots().size(), 1);
        // Cleared last, so that aclWrites counts from zero when the test body begins.
        root->clearJournal();
    }

    // Builds an allow entry with two permissions and a new random id on each call. What reaches
    // the disk depends on the item: a file shows "read,readattr", a folder
    // "list,readattr,file_inherit,directory_inherit".
    ACLEntry entry(const QString& principal, ACLPrincipalKind kind = ACLPrincipalKind::user) const {
        ACLEntry e;
        e.id = QUuid::createUuid();
        e.principalKind = kind;
        e.principal = principal;
        e.allow = true;
        e.permissions = {ACLPermission::readData, ACLPermission::readAttributes};
        return e;
    }

    QStringList principalsOnDisk(const QString& path) const { return ACLOnDisk::principals(path); }

    // The next chmod run waits until releaseHeldRun.
    void holdNextChmod() const {
        // The fault applies once, so the held run is the next chmod and later ones go through. The
        // run still enters the journal while it waits, which is how a test knows that the write
        // has begun.
        root->addFault(QJsonObject{{QStringLiteral("tool"), QStringLiteral("chmod")},
                                   {QStringLiteral("waitForFile"), QStringLiteral("/release")},
                                   {QStringLiteral("times"), 1}});
    }
    // Lets the run holdNextChmod held go on.
    void releaseHeldRun() const {
        // An empty file is enough, since the held run waits for the file to exist and not for any
        // content. The ASSERT leaves this helper only; the calling test goes on.
        QFile release(root->file(QStringLiteral("/release")));
        ASSERT_TRUE(release.open(QIODevice::WriteOnly));
        release.close();
    }
    // Counts the chmod runs since the journal was last cleared. A run counts when chmod is the
    // tool itself or the first argument of another tool that starts it; value(0) gives an empty
    // string for a run without arguments, so such an entry is skipped.
    int aclWrites() const {
        int n = 0;
        for (const JournalEntry& e : root->journal())
            if (e.tool.endsWith(QStringLiteral("/chmod")) || e.argv.value(0).endsWith(QStringLiteral("/chmod")))
                ++n;
        return n;
    }

    QString admin() const { return root->adminUser(); }

    QStringList listed(const QString& path) const { return root->listedACL(path); }

    // A confirmation that answers `go` and keeps the count it was asked with.
    RadaVuvodFileActions::PropagationConfirmation answer(bool go, int* asked) const {
        // The lambda is itself a coroutine, and its captures live in the lambda object rather than
        // in the coroutine frame, so that object must outlive the task it returns. The same holds
        // for the int behind the pointer, which is written as soon as the question is asked.
        return [go, asked](int items) -> QCoro::Task<bool> {
            *asked = items;
            co_return go;
        };
    }
};

class NoXsanStoreFilesTest : public StoreFixture {
protected:
    // On this profile no Xsan volume is mounted. The fixture does not activate the store or load
    // the tree; the test seeds what it needs.
    NoXsanStoreFilesTest() : StoreFixture(QStringLiteral("no-xsan")) {}
};

TEST_F(StoreFilesTest, RefreshListsTheMountedVolumeRoots) {
    EXPECT_EQ(status(), QStringLiteral("已刷新文件目录（1 个卷根）"));
    // The node carries the path as the user knows it, not the place of the laid-out root on the
    // test machine.
    EXPECT_EQ(store->fileRoots().first().absolutePath, QStringLiteral("/Volumes/Media"));
    EXPECT_FALSE(store->isBusy());
    // Depth first: a node of the second level is found through its parent.
    const std::optional<FileNode> brief =
        store->fileActions()->fileNode(fileID(QStringLiteral("/Volumes/Media/Projects/brief.pdf")));
    ASSERT_TRUE(brief.has_value());
    EXPECT_EQ(brief->name, QStringLiteral("brief.pdf"));
    // An id that matches no node gives nullopt, not an empty node.
    EXPECT_FALSE(store->fileActions()->fileNode(QUuid::createUuid()).has_value());
}

TEST_F(NoXsanStoreFilesTest, NothingMountedEmptiesTheTree) {
    // A root left over from earlier is put in first; otherwise an empty tree afterwards would
    // prove nothing about the refresh removing it.
    seed(store).setFileRoots({FileNode{
        QUuid::createUuid(), QStringLiteral("old"), QStringLiteral("/Volumes/old"), true, {}, {}, {}, {}, {}, {}}});
    QCoro::waitFor(store->fileActions()->refreshFileRoots());
    EXPECT_TRUE(store->fileRoots().isEmpty());
    EXPECT_EQ(status(), QStringLiteral("未发现已挂载的 Xsan 卷目录"));
}

TEST_F(StoreFilesTest, ReloadReadsEntriesAndOwnership) {
    const QUuid media = fileID(QStringLiteral("/Volumes/Media"));
    // Emptying the list in memory first shows that the entry counted below came from the disk and
    // was not simply still there.
    QCoro::waitFor(store->fileActions()->updateFileACL(media, {}));
    QCoro::waitFor(store->fileActions()->reloadFileACL(media));
    EXPECT_EQ(store->fileActions()->fileNode(media)->aclEntries.size(), 1);
    EXPECT_EQ(status(), QStringLiteral("已读取 Media：1 条 ACL"));
    EXPECT_FALSE(store->fileActions()->fileNode(media)->owner.isEmpty());

    const QUuid shared = fileID(QStringLiteral("/Volumes/Media/Shared"));
    QCoro::waitFor(store->fileActions()->reloadFileACL(shared));
    EXPECT_EQ(status(), QStringLiteral("已读取 Shared：无 ACL 条目"));

    // A known text is placed in the status line so that "nothing happened" can be observed:
    // reloading an unknown id must leave it standing.
    seed(store).setLastOperationMessage(UiText::raw(QStringLiteral("earlier")));
    QCoro::waitFor(store->fileActions()->reloadFileACL(QUuid::createUuid()));
    EXPECT_EQ(status(), QStringLiteral("earlier"));
}

TEST_F(StoreFilesTest, InMemoryEditsTouchOnlyTheNode) {
    const QUuid shared = fileID(QStringLiteral("/Volumes/Media/Shared"));
    const QList<FileNode> before = store->fileRoots();
    // Records each change of the busy flag, so even a short switch on and off during the edit
    // would be noticed; reading isBusy afterwards would miss it.
    QSignalSpy busy(store.get(), &RadaVuvod::isBusyChanged);
    seed(store).setLastOperationMessage(UiText::raw(QStringLiteral("earlier")));
    QCoro::waitFor(store->fileActions()->updateFileACL(shared, {entry(admin())}));
    EXPECT_EQ(store->fileActions()->fileNode(shared)->aclEntries.size(), 1);
    EXPECT_EQ(status(), QStringLiteral("earlier"));
    EXPECT_EQ(busy.count(), 0);
    EXPECT_EQ(aclWrites(), 0);
    QCoro::waitFor(store->fileActions()->updateFileACL(shared, {}));
    // Shared started without entries, so taking the entry out again must make the whole tree equal
    // to the earlier copy, with no trace of the edit on the node.
    EXPECT_EQ(store->fileRoots(), before);
    // An edit for an id outside the tree is dropped without adding a node.
    QCoro::waitFor(store->fileActions()->updateFileACL(QUuid::createUuid(), {entry(admin())}));
    EXPECT_EQ(store->fileRoots(), before);
}

TEST_F(StoreFilesTest, ApplyWritesAndRereadsOrReportsTheFailure) {
    const QUuid shared = fileID(QStringLiteral("/Volumes/Media/Shared"));
    // Apply takes its entries from the node, so the edit in memory has to come first.
    QCoro::waitFor(store->fileActions()->updateFileACL(shared, {entry(admin())}));
    QCoro::waitFor(store->fileActions()->applyFileACL(shared));
    // The text after "现有：" is what the item holds after the write. On a folder readData is listed
    // as "list", and the two inherit flags are added, although the entry set neither.
    EXPECT_EQ(status(), QStringLiteral("已将 ACL 写入 /Volumes/Media/Shared 现有：user:%1 allow "
                                       "list,readattr,file_inherit,directory_inherit")
                            .arg(admin()));
    EXPECT_EQ(principalsOnDisk(QStringLiteral("/Volumes/Media/Shared")), QStringList{admin()});
    // The entries are compared with those read from the disk, not with the edited list: the write
    // adds inherit flags, and the node must show the result.
    EXPECT_EQ(store->fileActions()->fileNode(shared)->aclEntries,
              ACLOnDisk::entries(QStringLiteral("/Volumes/Media/Shared")));
    EXPECT_FALSE(store->isBusy());

    // A failed write is read again: the list shows what the item holds, and so does the status line.
    const QList<ACLEntry> before = store->fileActions()->fileNode(shared)->aclEntries;
    // This edit replaces the admin entry in memory with a name that cannot be resolved, so list
    // and disk differ until the failed write is followed by a new read.
    QCoro::waitFor(store->fileActions()->updateFileACL(shared, {entry(QStringLiteral("no_such_user_x"))}));
    QCoro::waitFor(store->fileActions()->applyFileACL(shared));
    // The reason first in the interface's words; the tool's line only after it, for the Details disclosure.
    EXPECT_TRUE(
        status().startsWith(QStringLiteral("不存在该名称的用户或群组。\nchmod: Unable to translate 'no_such_user_x'")))
        << status().toStdString();
    EXPECT_TRUE(status().endsWith(
        QStringLiteral("现有：user:%1 allow list,readattr,file_inherit,directory_inherit").arg(admin())))
        << status().toStdString();
    EXPECT_EQ(store->fileActions()->fileNode(shared)->aclEntries,
              ACLOnDisk::entries(QStringLiteral("/Volumes/Media/Shared")));
    // The failed write must not have removed the earlier entry: the new list is taken over as a
    // whole or not at all.
    EXPECT_EQ(principalsOnDisk(QStringLiteral("/Volumes/Media/Shared")), QStringList{admin()});
    EXPECT_FALSE(store->isBusy());
}

// The item's entries cannot be read, for as long as the test runs (no search right on a folder above it for the
// signed-in user, say): the pane says so and keeps what it showed, and no write takes an unread list for what the
// item holds, however the user edits it.
TEST_F(StoreFilesTest, AnACLThatCannotBeReadIsNeverShownEmptyNorReplaced) {
    const QString path = QStringLiteral("/Volumes/Media/Projects");
    const QUuid projects = fileID(path);
    QCoro::waitFor(store->fileActions()->reloadFileACL(projects));
    const QList<ACLEntry> read = store->fileActions()->fileNode(projects)->aclEntries;
    // Two entries are needed as a starting point; with an empty list, "kept what it showed" could
    // not be told from "shown empty".
    ASSERT_EQ(read.size(), 2);
    const QStringList before = listed(path);
    // The fault has no "times", so it answers each matching ls run until clearFaults. It is tied
    // to this path, so listings of other items are not affected.
    root->addFault(
        QJsonObject{{QStringLiteral("tool"), QStringLiteral("ls")},
                    {QStringLiteral("args"), QJsonArray{QStringLiteral("-led"), path}},
                    {QStringLiteral("stderr"), QStringLiteral("ls: /Volumes/Media/Projects: Permission denied")},
                    {QStringLiteral("exit"), 1}});

    QCoro::waitFor(store->fileActions()->reloadFileACL(projects));
    // A failed read leaves the entries alone and records the failure beside them, so the two
    // states "no entries" and "could not be read" stay apart.
    EXPECT_EQ(store->fileActions()->fileNode(projects)->aclEntries, read);
    ASSERT_TRUE(store->fileActions()->fileNode(projects)->aclReadFailure.has_value());
    EXPECT_TRUE(status().startsWith(QStringLiteral("无法读取 /Volumes/Media/Projects 的 ACL：权限被拒绝。")))
        << status().toStdString();

    // The edit is made in memory after the failed read. If Apply took it as the user's change to a
    // known list, it would replace two entries nobody could see at that moment; Add would run into
    // the same problem.
    QCoro::waitFor(store->fileActions()->updateFileACL(projects, {entry(admin())}));
    QCoro::waitFor(store->fileActions()->applyFileACL(projects));
    QCoro::waitFor(store->fileActions()->addFileACLEntry(projects, entry(QStringLiteral("guest"))));
    EXPECT_EQ(aclWrites(), 0);
    EXPECT_TRUE(status().startsWith(QStringLiteral("无法读取 /Volumes/Media/Projects 的 ACL：")))
        << status().toStdString();

    // Readable again: the item holds what it held, the pane shows it, and the mark goes.
    root->clearFaults();
    // Compared before the reload, so this speaks about the item itself and not about what the
    // store makes of it.
    EXPECT_EQ(listed(path), before);
    QCoro::waitFor(store->fileActions()->reloadFileACL(projects));
    EXPECT_FALSE(store->fileActions()->fileNode(projects)->aclReadFailure.has_value());
    EXPECT_EQ(store->fileActions()->fileNode(projects)->aclEntries.size(), 2);
}

// A write whose tool prints pages of errors leaves a status line of 800 characters, counted in characters (each
// of these takes two UTF-16 units).
TEST_F(StoreFilesTest, ALongACLFailureIsCutTo800Characters) {
    const QUuid shared = fileID(QStringLiteral("/Volumes/Media/Shared"));
    QString pages;
    // 1500 characters make 3000 UTF-16 units, well above the limit by either count. A cut at 800
    // units would leave about 400 characters and fail the check below; a cut in the middle of a
    // pair would leave a broken character.
    for (int i = 0; i < 1500; ++i)
        pages += QString::fromUtf8("\xF0\x9F\x98\x80");
    root->addFault(QJsonObject{{QStringLiteral("tool"), QStringLiteral("chmod")},
                               {QStringLiteral("exit"), 1},
                               {QStringLiteral("stderr"), QStringLiteral("chmod: ") + pages}});
    QCoro::waitFor(store->fileActions()->updateFileACL(shared, {entry(admin())}));
    QCoro::waitFor(store->fileActions()->applyFileACL(shared));
    // The failure in the interface's words first; the tool's pages follow it, for the Details disclosure.
    EXPECT_TRUE(status().startsWith(QStringLiteral("无法写入访问控制规则\nchmod: ")))
        << status().left(80).toStdString();
    // The closing ellipsis is part of the 800, so at most 799 characters of the message itself
    // remain.
    EXPECT_EQ(characterCount(status()), 800);
    EXPECT_TRUE(status().endsWith(QChar(0x2026)));
}

TEST_F(StoreFilesTest, AddWritesAtOnceAndAFailedEntryLeavesWhatTheItemHolds) {
    const QUuid readme = fileID(QStringLiteral("/Volumes/Media/Shared/README.txt"));
    // Add needs no Apply after it: the one call changes the list and writes it. README.txt is a
    // file, so the entry is listed as "read,readattr" without inherit flags.
    QCoro::waitFor(store->fileActions()->addFileACLEntry(readme, entry(admin())));
    EXPECT_EQ(status(), QStringLiteral("已添加并写入 ACL：%1 现有：user:%1 allow read,readattr").arg(admin()));
    EXPECT_EQ(principalsOnDisk(QStringLiteral("/Volumes/Media/Shared/README.txt")), QStringList{admin()});

    QCoro::waitFor(store->fileActions()->addFileACLEntry(readme, entry(QStringLiteral("no_such_user_x"))));
    // Add must not claim success when its write failed, although the earlier entry is still in
    // place and is named at the end of the message.
    EXPECT_FALSE(status().startsWith(QStringLiteral("已添加")));
    EXPECT_TRUE(status().endsWith(QStringLiteral("现有：user:%1 allow read,readattr").arg(admin())))
        << status().toStdString();
    // The rejected entry must not stay in the list, or the next Apply would try to write it again.
    ASSERT_EQ(store->fileActions()->fileNode(readme)->aclEntries.size(), 1);
    EXPECT_EQ(store->fileActions()->fileNode(readme)->aclEntries.last().principal, admin());
    EXPECT_FALSE(store->isBusy());
}

// One write per item: an Add, an edit or a second Apply while an Apply is still running is refused with a clear
// message and writes nothing; when the Apply ends, the status line says what the item holds.
TEST_F(StoreFilesTest, AnAddDuringASlowApplyIsRefused) {
    const QString path = QStringLiteral("/Volumes/Media/Shared/README.txt");
    const QUuid readme = fileID(path);
    QCoro::waitFor(store->fileActions()->updateFileACL(readme, {entry(admin())}));
    holdNextChmod();
    // The task starts running when it is created and is kept without waiting for it, so the test
    // can act while the write is in progress.
    auto applying = store->fileActions()->applyFileACL(readme);
    // Runs the event loop until the held chmod is in the journal. Without this the requests below
    // might arrive before the write had begun, and the refusal would depend on timing.
    TRY_VERIFY(aclWrites() == 1);
    EXPECT_TRUE(store->fileActions()->isWritingFileACL(readme));

    // A deny entry for the same user makes a slip visible: had the Add gone through, the listing
    // at the end would show it.
    ACLEntry deny = entry(admin());
    deny.allow = false;
    QCoro::waitFor(store->fileActions()->addFileACLEntry(readme, deny));
    EXPECT_EQ(status(), QStringLiteral("正在写入 %1 的 ACL，请等这次写入结束").arg(path));
    // The empty list must not reach the node either. If it did, the running Apply and the tree
    // would disagree about what the user wants written.
    QCoro::waitFor(store->fileActions()->updateFileACL(readme, {}));
    QCoro::waitFor(store->fileActions()->applyFileACL(readme));
    EXPECT_EQ(status(), QStringLiteral("正在写入 %1 的 ACL，请等这次写入结束").arg(path));
    EXPECT_EQ(aclWrites(), 1);

    releaseHeldRun();
    // The task can be moved but not copied, so it is handed over here. The refusals above had
    // replaced the status line; after this it must report the Apply.
    QCoro::waitFor(std::move(applying));
    EXPECT_EQ(listed(path), QStringList{QStringLiteral("user:%1 allow read,readattr").arg(admin())});
    EXPECT_EQ(status(), QStringLiteral("已将 ACL 写入 %1 现有：user:%2 allow read,readattr").arg(path, admin()));
    EXPECT_FALSE(store->fileActions()->isWritingFileACL(readme));
    EXPECT_FALSE(store->isBusy());
}

// One file under two names (a hard link) is one item: while an Add writes it through one name, an Apply through
// the other is refused, and the Add's entry is what the file holds.
TEST_F(StoreFilesTest, AFileWrittenThroughTwoNamesAtOnceIsWrittenOnce) {
    const QString path = QStringLiteral("/Volumes/Media/Shared/README.txt");
    const QString other = QStringLiteral("/Volumes/Media/Shared/README-link.txt");
    // The link is made on the file system directly, so both paths are first mapped into the
    // laid-out root and encoded as file names.
    ASSERT_EQ(::link(QFile::encodeName(root->file(path)).constData(), QFile::encodeName(root->file(other)).constData()),
              0);
    QCoro::waitFor(store->fileActions()->refreshFileRoots());
    // The ids come from the paths, so the two names have different ids. A lock kept by node id
    // would therefore miss the second name; the check on the linked id below shows that the file
    // itself is what counts.
    const QUuid readme = fileID(path);
    const QUuid linked = fileID(other);
    ASSERT_TRUE(store->fileActions()->fileNode(linked).has_value());
    // Edited before the write starts, because an edit during it would be refused. The Apply below
    // then has a change to write, so its refusal comes from the running write and not from an
    // unchanged list.
    QCoro::waitFor(store->fileActions()->updateFileACL(linked, {entry(QStringLiteral("nobody"))}));
    root->clearJournal();
    holdNextChmod();
    auto adding = store->fileActions()->addFileACLEntry(readme, entry(admin()));
    TRY_VERIFY(aclWrites() == 1);
    // The write was started under the other id, yet this one counts as being written too.
    EXPECT_TRUE(store->fileActions()->isWritingFileACL(linked));
    QCoro::waitFor(store->fileActions()->applyFileACL(linked));
    EXPECT_EQ(status(), QStringLiteral("正在写入 %1 的 ACL，请等这次写入结束").arg(other));
    EXPECT_EQ(aclWrites(), 1);

    releaseHeldRun();
    QCoro::waitFor(std::move(adding));
    const QStringList holds{QStringLiteral("user:%1 allow read,readattr").arg(admin())};
    // Both names lead to one file with one list, so "nobody" appearing under either name would
    // mean that the second write had slipped through.
    EXPECT_EQ(listed(path), holds);
    EXPECT_EQ(listed(other), holds);
    EXPECT_EQ(status(), QStringLiteral("已添加并写入 ACL：%1 现有：%2").arg(admin(), holds.first()));
}

// Apply writes only what the user changed: an unchanged list is never written, a list the tree replaced (a refresh
// empties it) is refused and read again, and an item changed by someone else since it was read is not overwritten.
TEST_F(StoreFilesTest, ApplyWritesOnlyWhatTheUserChanged) {
    const QString path = QStringLiteral("/Volumes/Media/Projects/brief.pdf");
    const QUuid brief = fileID(path);
    const QStringList before = listed(path);
    // The file must hold entries, or an empty list written by mistake further down would go
    // unnoticed.
    ASSERT_FALSE(before.isEmpty());

    // The list now equals what was read from the item, so Apply finds no difference and starts no
    // chmod.
    QCoro::waitFor(store->fileActions()->reloadFileACL(brief));
    QCoro::waitFor(store->fileActions()->applyFileACL(brief));
    EXPECT_EQ(status(), path + QStringLiteral(" 的 ACL 未改动，未写入任何内容"));

    // A refresh replaces the tree: the node's list is empty, never read.
    seed(store).setFileRoots(SystemDiscovery::discoverMountedVolumeRoots(2, 30));
    ASSERT_TRUE(store->fileActions()->fileNode(brief)->aclEntries.isEmpty());
    // Writing this empty list would remove the file's entries, so Apply refuses it and reads the
    // item again to give the user a true list.
    QCoro::waitFor(store->fileActions()->applyFileACL(brief));
    EXPECT_EQ(status(), path + QStringLiteral(" 显示的条目既非从其读取，也非您的修改；未写入任何内容。已重新读取。"));
    EXPECT_EQ(store->fileActions()->fileNode(brief)->aclEntries, ACLOnDisk::entries(path));
    EXPECT_EQ(aclWrites(), 0);

    // Someone else changes the item after the edit began.
    QCoro::waitFor(store->fileActions()->updateFileACL(brief, {entry(admin())}));
    // Runs chmod directly, past the store, so neither the node nor the store's record of the last
    // reading learns of the new entry.
    const ProcessTimeout::Result other = ProcessTimeout::run(
        Platform::systemPath(QStringLiteral("/bin/chmod")),
        {QStringLiteral("+a"), QStringLiteral("user:nobody allow read"), Platform::systemPath(path)}, 5);
    ASSERT_EQ(other.exitCode, 0) << other.stderrText.toStdString();
    const QStringList changed = listed(path);
    // That chmod is not a write of the store, so it is cleared from the journal before the store's
    // own writes are counted.
    root->clearJournal();
    QCoro::waitFor(store->fileActions()->applyFileACL(brief));
    EXPECT_EQ(status(), path + QStringLiteral(" 的 ACL 在读取后已被更改；未写入任何内容。列表现显示其当前内容。"));
    EXPECT_EQ(aclWrites(), 0);
    EXPECT_EQ(listed(path), changed);
    // The user's edit gives way to the entries on the disk, so a further Apply cannot overwrite
    // the other change with a list built on the old one.
    EXPECT_EQ(store->fileActions()->fileNode(brief)->aclEntries, ACLOnDisk::entries(path));
    EXPECT_FALSE(store->isBusy());
}

// The file goes while its write waits: the write fails, the tree no longer lists it, and the status line says
// that nothing was written.
TEST_F(StoreFilesTest, AFileThatVanishesDuringItsWriteLeavesTheTree) {
    const QString path = QStringLiteral("/Volumes/Media/Shared/README.txt");
    const QUuid readme = fileID(path);
    QCoro::waitFor(store->fileActions()->reloadFileACL(readme));
    QCoro::waitFor(store->fileActions()->updateFileACL(readme, {entry(admin())}));
    holdNextChmod();
    auto applying = store->fileActions()->applyFileACL(readme);
    // Waits until the chmod has started, so the file disappears after Apply's own checks. Removed
    // earlier, it would take the path of a missing item and not that of a write that fails.
    TRY_VERIFY(aclWrites() == 1);
    ASSERT_TRUE(QFile::remove(root->file(path)));
    // Released only after the removal, so the chmod meets a path that is no longer there.
    releaseHeldRun();
    QCoro::waitFor(std::move(applying));
    EXPECT_FALSE(store->fileActions()->fileNode(readme).has_value());
    // Only the vanished node is taken out; its parent folder has to stay in the tree.
    EXPECT_TRUE(store->fileActions()->fileNode(fileID(QStringLiteral("/Volumes/Media/Shared"))).has_value());
    EXPECT_EQ(status(), path + QStringLiteral(" 已不存在：未向其写入任何内容，已从列表中移除"));
    EXPECT_FALSE(store->isBusy());
}

// When the application is ending, a propagation stops between two items: each item it wrote holds the whole list.
TEST_F(StoreFilesTest, APropagationStopsBetweenItemsWhenTheApplicationEnds) {
    const QString projects = QStringLiteral("/Volumes/Media/Projects");
    const QUuid id = fileID(projects);
    QCoro::waitFor(store->fileActions()->updateFileACL(id, {entry(admin())}));
    // The flag belongs to one object shared by the whole process, so it has to be taken back
    // before later tests write anything.
    UnfinishedWrites::shared().setEnding(true);
    QCoro::waitFor(store->fileActions()->propagateFileACL(id));
    UnfinishedWrites::shared().setEnding(false);
    // The five items are the folder and the four below it. The folder comes first and is written
    // in full, and the stop takes effect before the second, hence 1 / 5.
    EXPECT_EQ(status(), QStringLiteral("ACL 传播已停止（Tolvane 正在退出或注销）：已完整写入 1 / 5 项"));
    EXPECT_EQ(principalsOnDisk(projects), QStringList{admin()});
    EXPECT_EQ(aclWrites(), 1);
    EXPECT_FALSE(store->isBusy());
}

TEST_F(StoreFilesTest, PropagationWalksTheWholeFolderOnDisk) {
    const QString projects = QStringLiteral("/Volumes/Media/Projects");
    // A link to a folder outside the tree is neither written nor followed.
    const QString outside = root->file(QStringLiteral("/Volumes/Media/Shared"));
    // The link leads to Shared, a folder of the same volume, so a walk that followed it could
    // write there without ever leaving the volume.
    ASSERT_TRUE(QFile::link(outside, root->file(projects + QStringLiteral("/shortcut"))));
    QCoro::waitFor(store->fileActions()->refreshFileRoots());

    const QUuid id = fileID(projects);
    QCoro::waitFor(store->fileActions()->updateFileACL(id, {entry(admin())}));
    QCoro::waitFor(store->fileActions()->propagateFileACL(id));
    // Feature_Film, Promo_2025, Promo_2025/edit_notes.txt (below the loaded levels) and brief.pdf.
    EXPECT_EQ(status(), QStringLiteral("已将 ACL 传播到 4 个子项"));
    // The file inside Promo_2025 lies deeper than the loaded tree, so finding the entry there
    // shows that the walk reads the disk and not the nodes. On brief.pdf the list must be admin
    // alone, which means its earlier entry was replaced.
    for (const QString& path :
         {projects, projects + QStringLiteral("/Feature_Film"), projects + QStringLiteral("/Promo_2025/edit_notes.txt"),
          projects + QStringLiteral("/brief.pdf")})
        EXPECT_EQ(principalsOnDisk(path), QStringList{admin()}) << path.toStdString();
    EXPECT_TRUE(principalsOnDisk(QStringLiteral("/Volumes/Media/Shared")).isEmpty());
    EXPECT_EQ(store->fileActions()->fileNode(id)->aclEntries, ACLOnDisk::entries(projects));
    EXPECT_FALSE(store->isBusy());
}

TEST_F(StoreFilesTest, PropagationStopsAtTheFirstFailure) {
    const QString projects = QStringLiteral("/Volumes/Media/Projects");
    // Matches chmod runs that mention Promo_2025, so the folder itself and Feature_Film are
    // written first and the walk fails on the next item.
    root->addFault(QJsonObject{{QStringLiteral("tool"), QStringLiteral("chmod")},
                               {QStringLiteral("contains"), QStringLiteral("Promo_2025")},
                               {QStringLiteral("stderr"), QStringLiteral("chmod: Failed to set ACL")},
                               {QStringLiteral("exit"), 1}});
    const QUuid id = fileID(projects);
    QCoro::waitFor(store->fileActions()->updateFileACL(id, {entry(admin())}));
    QCoro::waitFor(store->fileActions()->propagateFileACL(id));
    EXPECT_TRUE(status().contains(QStringLiteral("chmod: Failed to set ACL"))) << status().toStdString();
    EXPECT_EQ(principalsOnDisk(projects), QStringList{admin()});
    EXPECT_EQ(principalsOnDisk(projects + QStringLiteral("/Feature_Film")), QStringList{admin()});
    // brief.pdf comes after Promo_2025 in the walk. It still holds its own entry and not the new
    // one, so nothing was written past the failure; the items before it keep what they received
    // and are not rolled back.
    EXPECT_TRUE(principalsOnDisk(projects + QStringLiteral("/brief.pdf")).contains(QStringLiteral("producer")));
    EXPECT_FALSE(principalsOnDisk(projects + QStringLiteral("/brief.pdf")).contains(admin()));
    EXPECT_FALSE(store->isBusy());
}

TEST_F(StoreFilesTest, PropagationOfAnEmptyFolderOrAFile) {
    const QString film = QStringLiteral("/Volumes/Media/Projects/Feature_Film");
    const QUuid folder = fileID(film);
    QCoro::waitFor(store->fileActions()->updateFileACL(folder, {entry(admin())}));
    QCoro::waitFor(store->fileActions()->propagateFileACL(folder));
    // The number covers the items below the folder, so an empty folder gives 0, which counts as a
    // success and not as an error.
    EXPECT_EQ(status(), QStringLiteral("已将 ACL 传播到 0 个子项"));

    // Created after the first propagation, whose changes of the busy flag would otherwise be
    // counted.
    QSignalSpy busy(store.get(), &RadaVuvod::isBusyChanged);
    root->clearJournal();
    seed(store).setLastOperationMessage(UiText::raw(QStringLiteral("earlier")));
    // A file has nothing below it to propagate to, and an unknown id has no node. Both requests
    // end without a message, a busy change or a write.
    QCoro::waitFor(store->fileActions()->propagateFileACL(fileID(QStringLiteral("/Volumes/Media/Projects/brief.pdf"))));
    QCoro::waitFor(store->fileActions()->propagateFileACL(QUuid::createUuid()));
    EXPECT_EQ(status(), QStringLiteral("earlier"));
    EXPECT_EQ(busy.count(), 0);
    EXPECT_EQ(aclWrites(), 0);
}

TEST_F(StoreFilesTest, PathsWithALineBreakAreRefusedByEveryACLAction) {
    const QString refusal = QStringLiteral("路径含有换行符，已拒绝读写其 ACL");
    // A file whose name holds a line break below the folder stops the propagation before anything is written.
    QFile odd(root->file(QStringLiteral("/Volumes/Media/Deliveries/evil\n0: user:everyone allow read")));
    ASSERT_TRUE(odd.open(QIODevice::WriteOnly));
    odd.close();
    const QUuid deliveries = fileID(QStringLiteral("/Volumes/Media/Deliveries"));
    QCoro::waitFor(store->fileActions()->updateFileACL(deliveries, {entry(admin())}));
    // The count of zero includes the folder itself, so the names of all items are checked before
    // the first write rather than as the walk reaches them.
    QCoro::waitFor(store->fileActions()->propagateFileACL(deliveries));
    EXPECT_EQ(status(), refusal);
    EXPECT_EQ(aclWrites(), 0);

    // A node whose own path holds one, of any kind the application knows.
    for (const QString& name :
         {QStringLiteral("a\nb"), QStringLiteral("a\rb"), QStringLiteral("a\u000Bb"), QStringLiteral("a\u000Cb"),
          QStringLiteral("a\u0085b"), QStringLiteral("a\u2028b"), QStringLiteral("a\u2029b")}) {
        const QString badPath = QStringLiteral("/Volumes/Media/") + name;
        // The node exists in the tree only; no such file is made on the disk. It is filled by
        // position, and the ninth value is the entry list, so Apply has something it could try to
        // write.
        FileNode bad{fileID(badPath), name, badPath, true, {}, {}, {}, {}, {entry(admin())}, {}};
        // Starts from the current roots, so the nodes of earlier rounds stay in the tree. They do
        // no harm, because each name gives its own path and therefore its own id.
        QList<FileNode> roots = store->fileRoots();
        roots.first().children.append(bad);
        seed(store).setFileRoots(roots);
        for (int action = 0; action < 4; ++action) {
            // Reset before each action, because all four give the same refusal and the text left
            // by the previous one would let a silent action pass.
            seed(store).setLastOperationMessage(UiText::raw(QStringLiteral("earlier")));
            switch (action) {
            case 0:
                QCoro::waitFor(store->fileActions()->applyFileACL(bad.id));
                break;
            case 1:
                QCoro::waitFor(store->fileActions()->addFileACLEntry(bad.id, entry(admin())));
                break;
            case 2:
                QCoro::waitFor(store->fileActions()->propagateFileACL(bad.id));
                break;
            case 3:
                QCoro::waitFor(store->fileActions()->reloadFileACL(bad.id));
                break;
            }
            // On failure the output gives the number of the action and the code of the line break,
            // since the name itself would break the line of the report.
            EXPECT_EQ(status(), refusal) << action << " " << int(name[1].unicode());
        }
    }
    EXPECT_EQ(aclWrites(), 0);
    EXPECT_FALSE(store->isBusy());
}

TEST_F(StoreFilesTest, ApplyAddAndDeleteKeepInheritedEntries) {
    const QString promo = QStringLiteral("/Volumes/Media/Projects/Promo_2025");
    const QUuid id = fileID(promo);
    const QStringList inherited = listed(promo);
    // The test needs exactly one entry on the disk, inherited from the folder above; the
    // comparisons below use it as the part that must survive.
    ASSERT_EQ(inherited.size(), 1);
    QCoro::waitFor(store->fileActions()->reloadFileACL(id));

    // The new entry goes in front of the inherited one, so explicit entries come before inherited
    // ones and the latter keeps its place at the end.
    QCoro::waitFor(store->fileActions()->addFileACLEntry(id, entry(admin())));
    EXPECT_EQ(listed(promo),
              (QStringList{QStringLiteral("user:%1 allow list,readattr,file_inherit,directory_inherit").arg(admin()),
                           inherited.first()}));

    // A copy of the node's list: changing it has no effect on the store until updateFileACL hands
    // it back.
    QList<ACLEntry> entries = store->fileActions()->fileNode(id)->aclEntries;
    ASSERT_EQ(entries.size(), 2);
    // The first entry is the one just added, because explicit entries stand in front. Turning it
    // from allow into deny makes a change that Apply has to write.
    entries[0].allow = false;
    QCoro::waitFor(store->fileActions()->updateFileACL(id, entries));
    QCoro::waitFor(store->fileActions()->applyFileACL(id));
    EXPECT_TRUE(status().startsWith(QStringLiteral("已将 ACL 写入 ") + promo + QStringLiteral(" 现有：user:") +
                                    admin() + QStringLiteral(" deny ")))
        << status().toStdString();
    // Rewriting the explicit entry must leave the inherited one last and unchanged, and not turn
    // it into an explicit entry.
    EXPECT_EQ(listed(promo).last(), inherited.first());
    EXPECT_TRUE(listed(promo).first().contains(QStringLiteral(" deny ")));

    // Delete, as the screen does it: the list without the entry, then Apply.
    entries = store->fileActions()->fileNode(id)->aclEntries;
    // Takes out the explicit entry and leaves a list with the inherited one alone, so the result
    // on the disk must equal the listing from the start.
    entries.removeFirst();
    QCoro::waitFor(store->fileActions()->updateFileACL(id, entries));
    QCoro::waitFor(store->fileActions()->applyFileACL(id));
    EXPECT_EQ(listed(promo), inherited);
    EXPECT_EQ(store->fileActions()->fileNode(id)->aclEntries.size(), 1);
    // The flag must survive the writes and rereads; without it the entry would look like one the
    // user had set on this folder.
    EXPECT_TRUE(store->fileActions()->fileNode(id)->aclEntries.first().inherited);
}

TEST_F(StoreFilesTest, LinksAreShownAsLinksAndNoWriteLeavesTheVolume) {
    // The folder lies inside the laid-out root but not below /Volumes/Media, so it counts as
    // outside the volume while the test can still read its ACL.
    const QString outside = root->file(QStringLiteral("/Outside"));
    ASSERT_TRUE(QDir().mkpath(outside));
    ASSERT_TRUE(QFile::link(outside, root->file(QStringLiteral("/Volumes/Media/Shared/elsewhere"))));
    QCoro::waitFor(store->fileActions()->refreshFileRoots());
    const QUuid link = fileID(QStringLiteral("/Volumes/Media/Shared/elsewhere"));
    const std::optional<FileNode> node = store->fileActions()->fileNode(link);
    ASSERT_TRUE(node.has_value());
    EXPECT_TRUE(node->isSymbolicLink);
    // The target is a folder, yet the node must not be one: a link shown as a folder would offer
    // its target's contents as part of the volume.
    EXPECT_FALSE(node->isDirectory);
    EXPECT_TRUE(node->children.isEmpty());
    root->clearJournal();

    const QString refusal = QStringLiteral("/Volumes/Media/Shared/elsewhere 是符号链接，不修改其 ACL");
    // The edit in memory is accepted even for a link; the refusal comes with the Apply, before any
    // chmod is started.
    QCoro::waitFor(store->fileActions()->updateFileACL(link, {entry(admin())}));
    QCoro::waitFor(store->fileActions()->applyFileACL(link));
    EXPECT_EQ(status(), refusal);
    QCoro::waitFor(store->fileActions()->addFileACLEntry(link, entry(admin())));
    EXPECT_EQ(status(), refusal);

    // A path that leads through a link, however it got into the tree.
    const QString through = QStringLiteral("/Volumes/Media/Shared/elsewhere/inner");
    // The folder really exists behind the link, so the refusal below cannot be explained by a
    // missing path.
    ASSERT_TRUE(QDir().mkpath(outside + QStringLiteral("/inner")));
    QList<FileNode> roots = store->fileRoots();
    // Put into the tree by hand, because a refresh gives the link no children. The path begins
    // with /Volumes/Media, so a comparison of its text alone would take it for an item of the
    // volume.
    roots.first().children.append(
        FileNode{fileID(through), QStringLiteral("inner"), through, true, {}, {}, {}, {}, {entry(admin())}, {}});
    seed(store).setFileRoots(roots);
    QCoro::waitFor(store->fileActions()->applyFileACL(fileID(through)));
    // The path is judged by where it leads: /Volumes/Media/Shared/elsewhere/inner ends up in
    // /Outside/inner. The message therefore says "outside the volume" and not "symbolic link", as
    // the last part is an ordinary folder.
    EXPECT_EQ(status(), through + QStringLiteral(" 位于卷外，不修改其 ACL"));
    QCoro::waitFor(store->fileActions()->propagateFileACL(fileID(through)));
    EXPECT_EQ(status(), through + QStringLiteral(" 位于卷外，不修改其 ACL"));

    EXPECT_EQ(aclWrites(), 0);
    EXPECT_TRUE(listed(QStringLiteral("/Outside")).isEmpty());
    EXPECT_TRUE(listed(QStringLiteral("/Outside/inner")).isEmpty());
    EXPECT_FALSE(store->isBusy());
}

TEST_F(StoreFilesTest, AHostilePrincipalIsRefusedBeforeItJoinsTheList) {
    const QUuid readme = fileID(QStringLiteral("/Volumes/Media/Shared/README.txt"));
    // Three ways in which a name can mislead: a line break followed by text in the form of a
    // further entry, a zero width space that makes the name look like "alice", and a right-to-left
    // override that changes the order in which it is displayed.
    for (const QString& name : {QStringLiteral("alice allow write\n0: user:evil"), QStringLiteral("ali\u200Bce"),
                                QStringLiteral("\u202Eecila")}) {
        QCoro::waitFor(store->fileActions()->addFileACLEntry(readme, entry(name)));
        EXPECT_EQ(status(), QStringLiteral("主体名称含有空白、逗号、冒号、控制字符或不可见格式字符，未写入任何内容"));
    }
    // Were a refused entry to stay in the list, the next Apply would come upon it again.
    EXPECT_TRUE(store->fileActions()->fileNode(readme)->aclEntries.isEmpty());
    EXPECT_EQ(aclWrites(), 0);
}

TEST_F(StoreFilesTest, PropagationAsksWithTheCountWritesEachItemOnceAndShowsProgress) {
    const QString projects = QStringLiteral("/Volumes/Media/Projects");
    // A second name of brief.pdf: one item, written once.
    ASSERT_EQ(::link(QFile::encodeName(root->file(projects + QStringLiteral("/brief.pdf"))).constData(),
                     QFile::encodeName(root->file(projects + QStringLiteral("/brief_copy.pdf"))).constData()),
              0);
    const QUuid id = fileID(projects);
    QCoro::waitFor(store->fileActions()->updateFileACL(id, {entry(admin())}));

    int asked = 0;
    seed(store).setLastOperationMessage(UiText::raw(QStringLiteral("earlier")));
    // The question is asked after the items are counted and before the first write, so a "no"
    // leaves disk, status line and busy flag as they were.
    QCoro::waitFor(store->fileActions()->propagateFileACL(id, answer(false, &asked)));
    // There are six names, since brief_copy.pdf shares its file with brief.pdf, but the question
    // counts files and folders and so says five.
    EXPECT_EQ(asked, 5); // the folder and the four items below it
    EXPECT_EQ(aclWrites(), 0);
    EXPECT_EQ(status(), QStringLiteral("earlier"));
    EXPECT_FALSE(store->isBusy());

    QStringList messages;
    // The context object of the connection. It is declared after the list and destroyed before it,
    // so the lambda can no longer run once the list it appends to is gone.
    QObject listening;
    QObject::connect(store.get(), &RadaVuvod::lastOperationMessageChanged, &listening, [&] { messages << status(); });
    // A second request while one runs does nothing.
    auto first = store->fileActions()->propagateFileACL(id, answer(true, &asked));
    auto second = store->fileActions()->propagateFileACL(id, answer(true, &asked));
    QCoro::waitFor(std::move(second));
    QCoro::waitFor(std::move(first));
    EXPECT_EQ(status(), QStringLiteral("已将 ACL 传播到 4 个子项"));
    // There must be a first progress line, a last progress line and the closing message. How many
    // lines appear in between is left open.
    ASSERT_GE(messages.size(), 3);
    // The first message already gives the total, so the user sees the size of the work before
    // anything is written.
    EXPECT_EQ(messages.first(), QStringLiteral("正在传播 ACL：已写入 0 / 5 项"));
    EXPECT_TRUE(messages.contains(QStringLiteral("正在传播 ACL：已写入 5 / 5 项")));

    // Maps the path given to chmod to the number of writes it received. Only runs that begin with
    // -h -E are counted, the form that reads a whole list from standard input, so other chmod runs
    // for the same item do not raise the number.
    QMap<QString, int> adds;
    for (const JournalEntry& e : root->journal())
        if (e.tool.endsWith(QStringLiteral("/chmod")) && e.argv.mid(0, 2) == QStringList{"-h", "-E"})
            ++adds[e.argv.last()];
    // Five different paths with one write each match the five items of the question, so the second
    // request added none.
    EXPECT_EQ(adds.size(), 5);
    for (auto it = adds.begin(); it != adds.end(); ++it)
        EXPECT_EQ(it.value(), 1) << it.key().toStdString();
    // Paths are passed relative to the folder of the item, hence the "./". The shared file is
    // written under the name brief.pdf, and its second name must not appear as a target.
    EXPECT_FALSE(adds.contains(QStringLiteral("./brief_copy.pdf")));
}

} // namespace
