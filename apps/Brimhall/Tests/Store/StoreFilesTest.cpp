// File trees and ACL actions against the demo volume of a laid-out root, through the real ACL writer.
#include "StoreTestSupport.h"

#include "Platform/SystemRoot.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

using namespace StoreTestSupport;

namespace {

QUuid fileID(const QString& path) {
    return SystemDiscovery::stableID(QStringLiteral("file:") + path);
}

class StoreFilesTest : public StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        activateFake(true);
        QCoro::waitFor(store->refreshFileRoots());
        ASSERT_EQ(store->fileRoots().size(), 1);
        root->clearJournal();
    }

    ACLEntry entry(const QString& principal, ACLPrincipalKind kind = ACLPrincipalKind::user) const {
        ACLEntry e;
        e.id = QUuid::createUuid();
        e.principalKind = kind;
        e.principal = principal;
        e.allow = true;
        e.permissions = {ACLPermission::readData, ACLPermission::readAttributes};
        return e;
    }

    QStringList principalsOnDisk(const QString& path) const {
        QStringList names;
        for (const ACLEntry& e : SystemDiscovery::readACLEntries(path))
            names << e.principal;
        return names;
    }

    int aclWrites() const {
        int n = 0;
        for (const JournalEntry& e : root->journal())
            if (e.tool.endsWith(QStringLiteral("/chmod")) || e.argv.value(0).endsWith(QStringLiteral("/chmod")))
                ++n;
        return n;
    }

    QString admin() const { return root->adminUser(); }
};

class NoXsanStoreFilesTest : public StoreFixture {
protected:
    NoXsanStoreFilesTest() : StoreFixture(QStringLiteral("no-xsan")) {}
};

TEST_F(StoreFilesTest, RefreshListsTheMountedVolumeRoots) {
    EXPECT_EQ(status(), QStringLiteral("已刷新文件目录（1 个卷根）"));
    EXPECT_EQ(store->fileRoots().first().absolutePath, QStringLiteral("/Volumes/Media"));
    EXPECT_FALSE(store->isBusy());
    // Depth first: a node of the second level is found through its parent.
    const std::optional<FileNode> brief = store->fileNode(fileID(QStringLiteral("/Volumes/Media/Projects/brief.pdf")));
    ASSERT_TRUE(brief.has_value());
    EXPECT_EQ(brief->name, QStringLiteral("brief.pdf"));
    EXPECT_FALSE(store->fileNode(QUuid::createUuid()).has_value());
}

TEST_F(NoXsanStoreFilesTest, NothingMountedEmptiesTheTree) {
    store->setFileRoots({FileNode{
        QUuid::createUuid(), QStringLiteral("old"), QStringLiteral("/Volumes/old"), true, {}, {}, {}, {}, {}, {}}});
    QCoro::waitFor(store->refreshFileRoots());
    EXPECT_TRUE(store->fileRoots().isEmpty());
    EXPECT_EQ(status(), QStringLiteral("未发现已挂载的 Xsan 卷目录"));
}

TEST_F(StoreFilesTest, ReloadReadsEntriesAndOwnership) {
    const QUuid media = fileID(QStringLiteral("/Volumes/Media"));
    store->updateFileACL(media, {});
    store->reloadFileACL(media);
    EXPECT_EQ(store->fileNode(media)->aclEntries.size(), 1);
    EXPECT_EQ(status(), QStringLiteral("已读取 Media：1 条 ACL"));
    EXPECT_FALSE(store->fileNode(media)->owner.isEmpty());

    const QUuid shared = fileID(QStringLiteral("/Volumes/Media/Shared"));
    store->reloadFileACL(shared);
    EXPECT_EQ(status(), QStringLiteral("已读取 Shared：无 ACL 条目"));

    store->setLastOperationMessage(QStringLiteral("earlier"));
    store->reloadFileACL(QUuid::createUuid());
    EXPECT_EQ(status(), QStringLiteral("earlier"));
}

TEST_F(StoreFilesTest, InMemoryEditsTouchOnlyTheNode) {
    const QUuid shared = fileID(QStringLiteral("/Volumes/Media/Shared"));
    const QList<FileNode> before = store->fileRoots();
    QSignalSpy busy(store.get(), &RadaVuvod::isBusyChanged);
    store->setLastOperationMessage(QStringLiteral("earlier"));
    store->updateFileACL(shared, {entry(admin())});
    EXPECT_EQ(store->fileNode(shared)->aclEntries.size(), 1);
    EXPECT_EQ(status(), QStringLiteral("earlier"));
    EXPECT_EQ(busy.count(), 0);
    EXPECT_EQ(aclWrites(), 0);
    store->updateFileACL(shared, {});
    EXPECT_EQ(store->fileRoots(), before);
    store->updateFileACL(QUuid::createUuid(), {entry(admin())});
    EXPECT_EQ(store->fileRoots(), before);
}

TEST_F(StoreFilesTest, ApplyWritesAndRereadsOrReportsTheFailure) {
    const QUuid shared = fileID(QStringLiteral("/Volumes/Media/Shared"));
    store->updateFileACL(shared, {entry(admin())});
    QCoro::waitFor(store->applyFileACL(shared));
    EXPECT_EQ(status(), QStringLiteral("已将 ACL 写入 /Volumes/Media/Shared"));
    EXPECT_EQ(principalsOnDisk(QStringLiteral("/Volumes/Media/Shared")), QStringList{admin()});
    EXPECT_EQ(store->fileNode(shared)->aclEntries,
              SystemDiscovery::readACLEntries(QStringLiteral("/Volumes/Media/Shared")));
    EXPECT_FALSE(store->isBusy());

    const QList<ACLEntry> unsent{entry(QStringLiteral("no_such_user_x"))};
    store->updateFileACL(shared, unsent);
    QCoro::waitFor(store->applyFileACL(shared));
    EXPECT_NE(status(), QStringLiteral("已将 ACL 写入 /Volumes/Media/Shared"));
    EXPECT_EQ(store->fileNode(shared)->aclEntries, unsent);
    EXPECT_FALSE(store->isBusy());
}

TEST_F(StoreFilesTest, AddWritesAtOnceAndKeepsAFailedEntryInMemory) {
    const QUuid readme = fileID(QStringLiteral("/Volumes/Media/Shared/README.txt"));
    QCoro::waitFor(store->addFileACLEntry(readme, entry(admin())));
    EXPECT_EQ(status(), QStringLiteral("已添加并写入 ACL：") + admin());
    EXPECT_EQ(principalsOnDisk(QStringLiteral("/Volumes/Media/Shared/README.txt")), QStringList{admin()});

    QCoro::waitFor(store->addFileACLEntry(readme, entry(QStringLiteral("no_such_user_x"))));
    EXPECT_FALSE(status().startsWith(QStringLiteral("已添加")));
    EXPECT_EQ(store->fileNode(readme)->aclEntries.size(), 2);
    EXPECT_EQ(store->fileNode(readme)->aclEntries.last().principal, QStringLiteral("no_such_user_x"));
    EXPECT_FALSE(store->isBusy());
}

TEST_F(StoreFilesTest, PropagationWalksTheWholeFolderOnDisk) {
    const QString projects = QStringLiteral("/Volumes/Media/Projects");
    // A link to a folder outside the tree is neither written nor followed.
    const QString outside = root->file(QStringLiteral("/Volumes/Media/Shared"));
    ASSERT_TRUE(QFile::link(outside, root->file(projects + QStringLiteral("/shortcut"))));
    QCoro::waitFor(store->refreshFileRoots());

    const QUuid id = fileID(projects);
    store->updateFileACL(id, {entry(admin())});
    QCoro::waitFor(store->propagateFileACL(id));
    // Feature_Film, Promo_2025, Promo_2025/edit_notes.txt (below the loaded levels) and brief.pdf.
    EXPECT_EQ(status(), QStringLiteral("已将 ACL 传播到 4 个子项"));
    for (const QString& path :
         {projects, projects + QStringLiteral("/Feature_Film"), projects + QStringLiteral("/Promo_2025/edit_notes.txt"),
          projects + QStringLiteral("/brief.pdf")})
        EXPECT_EQ(principalsOnDisk(path), QStringList{admin()}) << path.toStdString();
    EXPECT_TRUE(principalsOnDisk(QStringLiteral("/Volumes/Media/Shared")).isEmpty());
    EXPECT_EQ(store->fileNode(id)->aclEntries, SystemDiscovery::readACLEntries(projects));
    EXPECT_FALSE(store->isBusy());
}

TEST_F(StoreFilesTest, PropagationStopsAtTheFirstFailure) {
    const QString projects = QStringLiteral("/Volumes/Media/Projects");
    root->addFault(QJsonObject{{QStringLiteral("tool"), QStringLiteral("chmod")},
                               {QStringLiteral("contains"), QStringLiteral("Promo_2025")},
                               {QStringLiteral("stderr"), QStringLiteral("chmod: Failed to set ACL")},
                               {QStringLiteral("exit"), 1}});
    const QUuid id = fileID(projects);
    store->updateFileACL(id, {entry(admin())});
    QCoro::waitFor(store->propagateFileACL(id));
    EXPECT_TRUE(status().contains(QStringLiteral("chmod: Failed to set ACL"))) << status().toStdString();
    EXPECT_EQ(principalsOnDisk(projects), QStringList{admin()});
    EXPECT_EQ(principalsOnDisk(projects + QStringLiteral("/Feature_Film")), QStringList{admin()});
    EXPECT_TRUE(principalsOnDisk(projects + QStringLiteral("/brief.pdf")).contains(QStringLiteral("producer")));
    EXPECT_FALSE(principalsOnDisk(projects + QStringLiteral("/brief.pdf")).contains(admin()));
    EXPECT_FALSE(store->isBusy());
}

TEST_F(StoreFilesTest, PropagationOfAnEmptyFolderOrAFile) {
    const QString film = QStringLiteral("/Volumes/Media/Projects/Feature_Film");
    const QUuid folder = fileID(film);
    store->updateFileACL(folder, {entry(admin())});
    QCoro::waitFor(store->propagateFileACL(folder));
    EXPECT_EQ(status(), QStringLiteral("已将 ACL 传播到 0 个子项"));

    QSignalSpy busy(store.get(), &RadaVuvod::isBusyChanged);
    root->clearJournal();
    store->setLastOperationMessage(QStringLiteral("earlier"));
    QCoro::waitFor(store->propagateFileACL(fileID(QStringLiteral("/Volumes/Media/Projects/brief.pdf"))));
    QCoro::waitFor(store->propagateFileACL(QUuid::createUuid()));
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
    store->updateFileACL(deliveries, {entry(admin())});
    QCoro::waitFor(store->propagateFileACL(deliveries));
    EXPECT_EQ(status(), refusal);
    EXPECT_EQ(aclWrites(), 0);

    // A node whose own path holds one.
    const QString badPath = QStringLiteral("/Volumes/Media/a\nb");
    FileNode bad{fileID(badPath), QStringLiteral("a\nb"), badPath, true, {}, {}, {}, {}, {entry(admin())}, {}};
    QList<FileNode> roots = store->fileRoots();
    roots.first().children.append(bad);
    store->setFileRoots(roots);
    for (int action = 0; action < 4; ++action) {
        store->setLastOperationMessage(QStringLiteral("earlier"));
        switch (action) {
        case 0:
            QCoro::waitFor(store->applyFileACL(bad.id));
            break;
        case 1:
            QCoro::waitFor(store->addFileACLEntry(bad.id, entry(admin())));
            break;
        case 2:
            QCoro::waitFor(store->propagateFileACL(bad.id));
            break;
        case 3:
            store->reloadFileACL(bad.id);
            break;
        }
        EXPECT_EQ(status(), refusal) << action;
    }
    EXPECT_EQ(aclWrites(), 0);
    EXPECT_FALSE(store->isBusy());
}

} // namespace
