// The local snapshot of each fixture root against its reviewed expectation (expected/*.txt), in both languages.
#include "ChineseText.h"
#include "SimRoot.h"
#include "SnapshotDump.h"

#include "Localization/LanguageManager.h"
#include "Services/SystemDiscovery.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Switches the shared language for one scope and restores it on exit, even when a failed ASSERT
// returns early. The member initializer saves the old language before the body sets the new one.
// Scopes must end in reverse order of creation, which local variables do by themselves.
struct LanguageScope {
    explicit LanguageScope(AppLanguage language) : previous(LanguageManager::shared().language()) {
        LanguageManager::shared().setLanguage(language);
    }
    ~LanguageScope() { LanguageManager::shared().setLanguage(previous); }
    AppLanguage previous;
};

// Collects and dumps under one language scope, because texts are rendered during dump() and not
// only during collection.
QString snapshotText(AppLanguage language) {
    LanguageScope scope(language);
    // Read before the snapshot starts, so entries stamped with the current time compare as at or
    // after it and print as <now>.
    const QDateTime from = QDateTime::currentDateTime();
    return SnapshotDump::dump(SystemDiscovery::collectLocalSnapshot(), from);
}

} // namespace

// Each pass collects a new snapshot, so the two languages are checked independently. EXPECT lets
// the second language run even when the first one differs.
TEST(LocalSnapshot, DemoRootMatchesExpectationInBothLanguages) {
    SimRoot root({QStringLiteral("--profile"), QStringLiteral("demo")});
    ASSERT_TRUE(root.ok());
    for (const auto& [language, file] :
         {std::pair{AppLanguage::english, "demo.en.txt"}, std::pair{AppLanguage::zhHans, "demo.zh.txt"}}) {
        const QString diff = SnapshotDump::compareWithExpected(snapshotText(language), QString::fromLatin1(file));
        EXPECT_TRUE(diff.isEmpty()) << diff.toStdString();
    }
}

// A caller that hands in its own runner sees every tool the snapshot runs, as the host's journal records them.
TEST(LocalSnapshot, EveryToolRunGoesThroughTheGivenRunner) {
    SimRoot root({QStringLiteral("--profile"), QStringLiteral("demo")});
    ASSERT_TRUE(root.ok());
    // Drops earlier journal entries so that the comparison covers just the runs of this snapshot.
    root.clearJournal();
    QStringList seen;
    // Records the call as "name arg1 arg2" and then passes it unchanged to the host runner, so
    // discovery receives real results. The directory is cut off here and from the journal entries
    // below, so both sides compare by file name.
    const SystemDiscovery::ToolRunner recording = [&seen](const QString& executable, const QStringList& arguments,
                                                          double timeout) {
        seen << (QStringList{QFileInfo(executable).fileName()} + arguments).join(QLatin1Char(' '));
        return SystemDiscovery::hostToolRunner()(executable, arguments, timeout);
    };
    const SnapshotData s = SystemDiscovery::collectLocalSnapshot(recording);
    EXPECT_EQ(s.volumes.size(), 2);
    QStringList journaled;
    for (const JournalEntry& e : root.journal())
        journaled << (QStringList{QFileInfo(e.tool).fileName()} + e.argv).join(QLatin1Char(' '));
    // The log files are read with the host's own tail, which keeps no journal.
    QStringList journaledKinds = seen;
    // The list begins as a copy of everything seen and loses its tail runs here. The size
    // difference checked next is therefore the number of tail runs, 5.
    journaledKinds.removeIf([](const QString& run) { return run.startsWith(QLatin1String("tail ")); });
    EXPECT_EQ(seen.size() - journaledKinds.size(), 5);
    // Joining the runs with newlines compares content, order and count at once, and a failure
    // prints both lists as readable text.
    EXPECT_EQ(journaledKinds.join(QLatin1Char('\n')).toStdString(), journaled.join(QLatin1Char('\n')).toStdString());
}

TEST(LocalSnapshot, DemoRootCarriesTheSanAsDiscovered) {
    SimRoot root({QStringLiteral("--profile"), QStringLiteral("demo")});
    ASSERT_TRUE(root.ok());
    const SnapshotData s = SystemDiscovery::collectLocalSnapshot();

    // ASSERT and not EXPECT: the indexed accesses that follow need both volumes to exist. The same
    // holds for the file root and computer counts below.
    ASSERT_EQ(s.volumes.size(), 2);
    EXPECT_EQ(s.volumes[0].name, QStringLiteral("Media"));
    EXPECT_EQ(s.volumes[0].state, VolumeState::online);
    EXPECT_GT(s.volumes[0].capacity, 0u);
    EXPECT_EQ(s.volumes[1].name, QStringLiteral("Archive"));
    EXPECT_EQ(s.volumes[1].state, VolumeState::stopped);
    // A pool's key contains its volume's name, so pools called Data in two volumes get different
    // identifiers.
    EXPECT_EQ(s.volumes[1].pools[1].id, SystemDiscovery::stableID(QStringLiteral("pool:Archive:Data")));
    EXPECT_TRUE(s.luns.isEmpty());

    // The disk image mounted at "/Volumes/Xsan Tools" is not a volume and has no file tree.
    ASSERT_EQ(s.fileRoots.size(), 1);
    EXPECT_EQ(s.fileRoots[0].absolutePath, QStringLiteral("/Volumes/Media"));

    ASSERT_EQ(s.computers.size(), 4);
    EXPECT_EQ(s.computers[0].id, SystemDiscovery::stableID(QStringLiteral("computer:local")));
    EXPECT_EQ(s.computers[0].role, RoleKind::primaryMDC);

    // Compares neighbours from the second entry on, so lists of zero or one entry pass. Equal
    // timestamps are allowed.
    for (qsizetype i = 1; i < s.logs.size(); ++i)
        EXPECT_GE(s.logs[i - 1].timestamp, s.logs[i].timestamp) << "logs are newest first";
    EXPECT_EQ(s.deployment.mds, HostDeploymentStatus::MDSStatus::controller);
    EXPECT_EQ(s.deployment.od, HostDeploymentStatus::ODStatus::master);
}

TEST(LocalSnapshot, NoXsanRootGivesPlaceholderAndNoVolumeWarning) {
    SimRoot root({QStringLiteral("--profile"), QStringLiteral("no-xsan")});
    ASSERT_TRUE(root.ok());
    for (const auto& [language, file] :
         {std::pair{AppLanguage::english, "no-xsan.en.txt"}, std::pair{AppLanguage::zhHans, "no-xsan.zh.txt"}}) {
        const QString diff = SnapshotDump::compareWithExpected(snapshotText(language), QString::fromLatin1(file));
        EXPECT_TRUE(diff.isEmpty()) << diff.toStdString();
    }
    // Taken again outside the language scopes, since identifiers and states are checked here and
    // not rendered text.
    const SnapshotData s = SystemDiscovery::collectLocalSnapshot();
    ASSERT_EQ(s.logs.size(), 2);
    EXPECT_EQ(s.logs[0].id, SystemDiscovery::stableID(QStringLiteral("log:no-volumes")));
    EXPECT_EQ(s.logs[1].id, SystemDiscovery::stableID(QStringLiteral("log:placeholder-no-xsan")));
    EXPECT_EQ(s.deployment.mds, HostDeploymentStatus::MDSStatus::toolsMissing);
}

TEST(LocalSnapshot, BrokenRootFallsBackEverywhereWithinItsProbesLimits) {
    SimRoot root({QStringLiteral("--profile"), QStringLiteral("broken")});
    ASSERT_TRUE(root.ok());
    // Stays in force to the end of the test, because the comparison with the English file needs it
    // during both collection and dump().
    LanguageScope english(AppLanguage::english);
    QElapsedTimer clock;
    clock.start();
    const QDateTime from = QDateTime::currentDateTime();
    const SnapshotData s = SystemDiscovery::collectLocalSnapshot();
    // elapsed() counts whole milliseconds; converting before the division keeps the fraction.
    const double seconds = double(clock.elapsed()) / 1000;

    // The limits of every probe the snapshot may run on this root: mount twice (2 + 2), the host name for the
    // configured volumes and for this computer (2 x 3 x 2), ifconfig en0 (2), launchctl twice (2 + 2),
    // system_profiler (3), ioreg (2), xsanctl version (2) and listSan (5), tail for two log files (2 + 2), log (3).
    const double sumOfLimits = 4 + 12 + 2 + 4 + 3 + 2 + 2 + 5 + 4 + 3;
    EXPECT_LT(seconds, sumOfLimits);

    const QString diff =
        SnapshotDump::compareWithExpected(SnapshotDump::dump(s, from), QStringLiteral("broken.en.txt"));
    EXPECT_TRUE(diff.isEmpty()) << diff.toStdString();
}

namespace {

// Checks the whole tree below a node. The key uses the absolute path, so files with the same name
// in different folders keep distinct identifiers.
void expectFileIDs(const FileNode& node) {
    EXPECT_EQ(node.id, SystemDiscovery::stableID(QStringLiteral("file:") + node.absolutePath))
        << qPrintable(node.absolutePath);
    for (const FileNode& child : node.children)
        expectFileIDs(child);
}

} // namespace

// Recomputes identifiers from their keys, for example "volume:Media" for a volume and
// "pool:Archive:Data" for a pool. Changing a key format changes the identifiers and fails here.
TEST(LocalSnapshot, IdentifiersComeFromTheirKeys) {
    using SystemDiscovery::stableID;
    SimRoot root({QStringLiteral("--profile"), QStringLiteral("demo")});
    ASSERT_TRUE(root.ok());
    const SnapshotData s = SystemDiscovery::collectLocalSnapshot();
    for (const XsanVolume& v : s.volumes) {
        EXPECT_EQ(v.id, stableID(QStringLiteral("volume:") + v.name));
        for (const StoragePool& p : v.pools)
            EXPECT_EQ(p.id, stableID(QStringLiteral("pool:") + v.name + QLatin1Char(':') + p.name));
    }
    EXPECT_EQ(s.computers[0].id, stableID(QStringLiteral("computer:local")));
    // Starts at 1 because the first computer is this host, keyed by the fixed word local and not
    // by its name.
    for (qsizetype i = 1; i < s.computers.size(); ++i)
        EXPECT_EQ(s.computers[i].id, stableID(QStringLiteral("computer:") + s.computers[i].name));
    for (const SANLogEntry& e : s.logs) {
        // Unified entries are keyed by detail alone, while the others add their source, so equal
        // lines from two files stay apart. Both use the text from zh(), whatever language the
        // interface shows.
        const QString key = e.source == UiText("log.source.unified")
                                ? QStringLiteral("unified:") + zh(e.detail)
                                : QStringLiteral("xsanfile:") + zh(e.source) + QLatin1Char(':') + zh(e.detail);
        EXPECT_EQ(e.id, stableID(key)) << qPrintable(key);
    }
    for (const FileNode& r : s.fileRoots)
        expectFileIDs(r);
}

TEST(LocalSnapshot, LargeRootIsReadAsASiteOfItsSize) {
    SimRoot root({QStringLiteral("--profile"), QStringLiteral("large")});
    ASSERT_TRUE(root.ok());
    const SnapshotData s = SystemDiscovery::collectLocalSnapshot();

    ASSERT_EQ(s.volumes.size(), 20);
    qsizetype pools = 0;
    for (const XsanVolume& v : s.volumes)
        pools += v.pools.size();
    // Comes to 58 pools: 2 + 2 for the demo's two volumes and 18 * 3 = 54 for the others, which
    // matches the 20 volumes above.
    EXPECT_EQ(pools, 2 + 2 + 18 * 3) << "the demo's volumes and three pools in each added one";
    EXPECT_GE(s.computers.size(), 200);
    EXPECT_FALSE(s.logs.isEmpty());
}
