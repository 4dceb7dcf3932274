// The refresh cycle with a scripted command layer: status lines, failures, the time limit and overlapping refreshes.
#include "ChineseText.h"
#include "RadaVuvodTestSeed.h"
#include "StoreTestSupport.h"
#include "TryWait.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

using namespace StoreTestSupport;
using namespace std::chrono_literals;

namespace {

// Runs on the fixture's default simulated host. Several tests here expect the SAN name DemoSAN
// without setting it, because the probe that precedes each snapshot finds it on that host.
class StoreRefreshTest : public StoreFixture {};

class NoXsanStoreRefreshTest : public StoreFixture {
protected:
    NoXsanStoreRefreshTest() : StoreFixture(QStringLiteral("no-xsan")) {}
};

// Builds a snapshot whose contents all derive from one name: "Media" gives a volume Media and a
// LUN labelled Media_MD that belongs to it. Tests give competing refreshes different names, so the
// first volume's name tells which snapshot the store took over. The deployment is set to not
// deployed, so a test that checks the snapshot's own SAN name has to fill in listedSanName itself.
SnapshotData snapshotNamed(const QString& volumeName) {
    SnapshotData s;
    s.volumes = {makeVolume(volumeName)};
    s.luns = {makeLUN(QStringLiteral("/dev/disk9"), volumeName + QStringLiteral("_MD"), volumeName)};
    s.lunQueryStatus = LUNQueryStatus::ok(1, QStringLiteral("cvlabel -l"));
    s.deployment = notDeployed();
    return s;
}

// The volumes as last listed, each marked as possibly stale after a failed read.
QList<XsanVolume> markedStale(QList<XsanVolume> volumes) {
    // The list is taken by value, so the caller's saved copy stays unmarked. Only failureReason
    // changes; comparing against the result therefore also proves that every other compared field
    // survived the failed read.
    for (XsanVolume& v : volumes)
        v.failureReason = UiText("volume.stateStale");
    return volumes;
}

TEST_F(StoreRefreshTest, StatusLineFollowsTheLUNListing) {
    activateFake();
    const struct {
        LUNQueryStatus status;
        QString line;
    } cases[] = {
        {LUNQueryStatus::failed(UiText::raw(QStringLiteral("cvlabel 超时"))),
         QStringLiteral("LUN 查询失败：cvlabel 超时")},
        {LUNQueryStatus::ok(8, QStringLiteral("cvlabel -l")), QStringLiteral("已加载 8 个 LUN")},
        {LUNQueryStatus::ok(0, QStringLiteral("cvlabel -l")), QStringLiteral("已扫描存储设备，当前未发现 LUN")},
        {LUNQueryStatus::toolMissing(), QStringLiteral("LUN 未查询：缺少存储标签组件")},
        {LUNQueryStatus::sudoRequired(), QStringLiteral("LUN 未查询：需要管理员权限")},
    };
    // All cases run on one store, so each refresh has to replace the line left by the previous
    // case. Only the query status changes between rounds, not the LUN list, so the 8 and the 0 in
    // the expected lines must come from the status and not from the list's length.
    for (const auto& c : cases) {
        fake->snapshot.lunQueryStatus = c.status;
        QCoro::waitFor(store->refresh());
        EXPECT_EQ(status(), c.line);
        EXPECT_EQ(store->lunQueryStatus(), c.status);
        EXPECT_FALSE(store->isBusy());
    }
}

TEST_F(StoreRefreshTest, ReplacesTheInventoriesWithTheSnapshot) {
    activateFake();
    SnapshotData s = snapshotNamed(QStringLiteral("Media"));
    s.computers = {XsanComputer{SystemDiscovery::stableID(QStringLiteral("computer:local")),
                                QStringLiteral("mdc1"),
                                {},
                                {},
                                RoleKind::primaryMDC,
                                ComputerStatus::online,
                                {},
                                {},
                                true,
                                true,
                                {},
                                {}}};
    // A single entry of error severity, which is what makes the expected alertLogCount() equal to
    // 1.
    s.logs = {
        SANLogEntry{QUuid::createUuid(), {}, SANLogSeverity::error, {}, UiText::raw(QStringLiteral("t")), {}, {}}};
    s.fileRoots = {FileNode{SystemDiscovery::stableID(QStringLiteral("file:/Volumes/Media")),
                            QStringLiteral("Media"),
                            QStringLiteral("/Volumes/Media"),
                            true,
                            {},
                            {},
                            {},
                            {},
                            {},
                            {}}};
    fake->snapshot = s;
    // The selection points at the volume in the incoming snapshot, and a sheet is opened before
    // the refresh. Replacing the inventories must neither clear the selection nor close the sheet.
    store->input().setInspectorSelection(InspectorSelection::volume(s.volumes.first().id));
    store->sheets()->present(Sheet::backupSAN);

    QCoro::waitFor(store->refresh());
    EXPECT_EQ(store->volumes(), s.volumes);
    EXPECT_EQ(store->luns(), s.luns);
    EXPECT_EQ(store->computers(), s.computers);
    EXPECT_EQ(store->logs(), s.logs);
    EXPECT_EQ(store->fileRoots(), s.fileRoots);
    EXPECT_EQ(store->deployment(), s.deployment);
    EXPECT_EQ(store->alertLogCount(), 1);
    EXPECT_EQ(store->inspectorSelection(), InspectorSelection::volume(s.volumes.first().id));
    EXPECT_TRUE(store->sheets()->isShown(Sheet::backupSAN));
    EXPECT_EQ(store->hostName(), SystemDiscovery::scutilHostName());
}

TEST_F(StoreRefreshTest, ControllerLineReplacesTheLUNLine) {
    activateFake();
    // A listing of zero LUNs would by itself produce the "no LUN found" line, so seeing the
    // controller line instead shows that a deployed controller takes precedence.
    fake->snapshot.lunQueryStatus = LUNQueryStatus::ok(0, QStringLiteral("cvlabel -l"));
    fake->snapshot.deployment = controller(QStringLiteral("DemoSAN"));
    QCoro::waitFor(store->refresh());
    // The last part is rendered from the same deployment value that the snapshot carries, so this
    // test fixes how the line is put together but not the wording of the directory chip.
    EXPECT_EQ(status(),
              QStringLiteral("元数据控制器已部署（DemoSAN）· ") + fake->snapshot.deployment.odChipTitle().render());
    EXPECT_EQ(store->san().name, QStringLiteral("DemoSAN"));

    // A listed name that is present but empty is shown as it is; the SAN keeps its name.
    fake->snapshot.deployment = controller(QString(""));
    QCoro::waitFor(store->refresh());
    EXPECT_EQ(status(), QStringLiteral("元数据控制器已部署（）· ") + fake->snapshot.deployment.odChipTitle().render());
    EXPECT_EQ(store->san().name, QStringLiteral("DemoSAN"));
}

TEST_F(NoXsanStoreRefreshTest, IdleListingExplainsAnUndeployedMacOnly) {
    activateFake();
    // A recognisable message is planted first, so that a refresh which leaves the status line
    // alone can be told from one which writes to it.
    seed(store).setLastOperationMessage(UiText::raw(QStringLiteral("earlier")));
    fake->snapshot.lunQueryStatus = LUNQueryStatus::idle();
    fake->snapshot.volumes = {makeVolume(QStringLiteral("Media"))};
    QCoro::waitFor(store->refresh());
    EXPECT_EQ(status(), QStringLiteral("earlier"));

    // The same idle status now comes with no volumes. That is the combination that needs
    // explaining; with a volume listed, as above, the earlier message stays.
    fake->snapshot.volumes.clear();
    QCoro::waitFor(store->refresh());
    EXPECT_EQ(status(), QStringLiteral("本机尚未部署 Xsan：显示本机主机信息，卷为空属正常"));
}

TEST_F(StoreRefreshTest, IdleListingWithToolsLeavesTheStatusLine) {
    activateFake();
    seed(store).setLastOperationMessage(UiText::raw(QStringLiteral("earlier")));
    // An idle query is what leads to the undeployed explanation on the no-xsan host. Here the
    // default host is used, and the planted message has to survive.
    fake->snapshot.lunQueryStatus = LUNQueryStatus::idle();
    QCoro::waitFor(store->refresh());
    EXPECT_EQ(status(), QStringLiteral("earlier"));
}

TEST_F(StoreRefreshTest, FailedSnapshotKeepsTheLastInventories) {
    activateFake();
    fake->snapshot = snapshotNamed(QStringLiteral("Media"));
    QCoro::waitFor(store->refresh());
    const QList<XsanVolume> before = store->volumes();

    // A plan holds the snapshot, a delay, an optional failure and, in later tests, a flag to wait
    // for. It is used up by one call, in the order pushed. This one carries the volume Other along
    // with the failure, so data leaking out of a failed snapshot would show up in the comparison
    // below.
    fake->plans.push_back({snapshotNamed(QStringLiteral("Other")), 0ms, FakeXsanBackend::failure("cvadmin 失败")});
    QCoro::waitFor(store->refresh());
    EXPECT_EQ(status(), QStringLiteral("刷新部分失败：cvadmin 失败（已保留 MDS/OD 探测）"));
    EXPECT_EQ(store->volumes(), markedStale(before));
    EXPECT_EQ(store->volumeListingFailure(), UiText::raw(QStringLiteral("cvadmin 失败")));
    // The count of 1 is from the first, successful refresh: the failure is reported through
    // volumeListingFailure() and does not reset the LUN status.
    EXPECT_EQ(store->lunQueryStatus(), LUNQueryStatus::ok(1, QStringLiteral("cvlabel -l")));
    EXPECT_FALSE(store->isBusy());
}

TEST_F(StoreRefreshTest, ProbedSANNameStaysWhenTheSnapshotFails) {
    activateFake();
    SANInfo info = store->san();
    info.name = QStringLiteral("Other");
    // Puts a wrong name into the store beforehand. As the only snapshot fails, the return to
    // DemoSAN can only come from the probe, whose result is kept.
    store->input().setSan(info);
    fake->plans.push_back({SnapshotData{}, 0ms, FakeXsanBackend::failure(QStringLiteral("x"))});
    QCoro::waitFor(store->refresh());
    EXPECT_EQ(store->san().name, QStringLiteral("DemoSAN"));
    EXPECT_EQ(store->deployment().listedSanName, QStringLiteral("DemoSAN"));
    EXPECT_TRUE(store->lunQueryStatus() == LUNQueryStatus::idle());
}

TEST_F(StoreRefreshTest, DirectoryMasterComesFromTheFirstConfigurationURL) {
    activateFake();
    const struct {
        QString url;
        QString master;
    } cases[] = {
        {QStringLiteral("ldaps://mdc1.demo.lan"), QStringLiteral("mdc1.demo.lan")},
        {QStringLiteral("ldap://od.demo.lan:389/"), QStringLiteral("od.demo.lan")},
        {QStringLiteral("mdc7"), QStringLiteral("mdc7")},
    };
    for (const auto& c : cases) {
        QFile config(root->file(QStringLiteral("/Library/Preferences/Xsan/config.plist")));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The second URL is the same in each round and must not be picked, which pins the choice
        // to the first array entry.
        config.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                                    "<key>sanName</key><string>DemoSAN</string><key>sanConfigURLs</key><array>"
                                    "<string>%1</string><string>ldaps://second.demo.lan</string></array>"
                                    "</dict></plist>\n")
                         .arg(c.url)
                         .toUtf8());
        // Closing flushes the buffered text to disk; the refresh on the next line reads the file
        // by its path.
        config.close();
        QCoro::waitFor(store->refresh());
        EXPECT_EQ(store->san().odMaster, c.master) << c.url.toStdString();
    }
}

TEST_F(StoreRefreshTest, SnapshotPastTheLimitIsAbandonedAndItsLateResultIgnored) {
    // The store is replaced before activateFake(), so everything that follows runs against the one
    // with the 1 s limit.
    store = std::make_unique<RadaVuvod>(RadaVuvod::Options{.snapshotTimeoutSeconds = 1});
    activateFake();
    fake->snapshot = snapshotNamed(QStringLiteral("Media"));
    QCoro::waitFor(store->refresh());
    const QList<XsanVolume> before = store->volumes();

    // At 2500 ms the result arrives about 1.5 s after the store has stopped waiting, which leaves
    // time to check the state in between.
    fake->plans.push_back({snapshotNamed(QStringLiteral("Late")), 2500ms, nullptr});
    QCoro::waitFor(store->refresh());
    EXPECT_EQ(status(), QStringLiteral("刷新部分失败：刷新超时（1s），已停止等待（已保留 MDS/OD 探测）"));
    EXPECT_FALSE(store->isBusy());
    // Only the first refresh's snapshot has finished. The slow call is still running: the store
    // stops waiting for it but does not end it.
    EXPECT_EQ(fake->snapshotsFinished, 1);

    TRY_COMPARE_WITH_TIMEOUT(fake->snapshotsFinished, 2, 5000);
    // The counter shows that the fake is done, not that the store has reacted. Running the event
    // loop a little longer gives a late result the chance to be applied wrongly before the checks.
    QTest::qWait(50);
    EXPECT_EQ(store->volumes(), markedStale(before));
    EXPECT_EQ(status(), QStringLiteral("刷新部分失败：刷新超时（1s），已停止等待（已保留 MDS/OD 探测）"));
}

TEST_F(StoreRefreshTest, OverlappingRefreshesLeaveTheLaterOnesDataAndStayBusyUntilBothEnd) {
    activateFake();
    bool earlierMayFinish = false;
    // The plan holds a pointer to the flag and finishes once it turns true, so the flag must
    // outlive the refresh. The test thereby decides the finishing order itself instead of relying
    // on delays.
    fake->plans.push_back({snapshotNamed(QStringLiteral("Earlier")), 0ms, nullptr, &earlierMayFinish});
    fake->plans.push_back({snapshotNamed(QStringLiteral("Later")), 100ms, nullptr});
    // Attached before the first refresh, or the change to busy would be missed.
    QSignalSpy busyChanges(store.get(), &RadaVuvod::isBusyChanged);

    QCoro::Task<> earlier = store->refresh();
    // Plans go to whichever refresh asks first. Waiting for the first call makes sure that the
    // earlier refresh holds the Earlier plan before the later one starts.
    TRY_COMPARE_WITH_TIMEOUT(fake->snapshotCalls, 1, 5000);
    QCoro::Task<> later = store->refresh();
    QCoro::waitFor(later);
    EXPECT_EQ(store->volumes().first().name, QStringLiteral("Later"));
    // The store is still busy although the newest refresh is done, since the earlier one has not
    // ended.
    EXPECT_TRUE(store->isBusy());

    earlierMayFinish = true;
    QCoro::waitFor(earlier);
    EXPECT_EQ(fake->snapshotsFinished, 2);
    EXPECT_EQ(store->volumes().first().name, QStringLiteral("Later"));
    EXPECT_FALSE(store->isBusy());
    EXPECT_EQ(busyChanges.count(), 2); // on once, off once
}

TEST_F(StoreRefreshTest, EarlierRefreshStillAppliesWhenTheLaterOneHasNotYet) {
    activateFake();
    bool laterMayFinish = false;
    fake->plans.push_back({snapshotNamed(QStringLiteral("Earlier")), 100ms, nullptr});
    fake->plans.push_back({snapshotNamed(QStringLiteral("Later")), 0ms, nullptr, &laterMayFinish});
    QCoro::Task<> earlier = store->refresh();
    TRY_COMPARE_WITH_TIMEOUT(fake->snapshotCalls, 1, 5000);
    QCoro::Task<> later = store->refresh();
    // The later refresh is held by its flag, so the earlier one finishes first after its 100 ms.
    // Its data is newer than what the store has and is shown until the later result replaces it.
    QCoro::waitFor(earlier);
    EXPECT_EQ(store->volumes().first().name, QStringLiteral("Earlier"));
    EXPECT_TRUE(store->isBusy());
    laterMayFinish = true;
    QCoro::waitFor(later);
    EXPECT_EQ(store->volumes().first().name, QStringLiteral("Later"));
    EXPECT_FALSE(store->isBusy());
}

// The earlier refresh's probe is held in `xsanctl listSan` after it has read the SAN's name; the later one probes
// another name and host name meanwhile. Neither the earlier probe nor the earlier snapshot may bring the older
// deployment back while the later snapshot is still on the way.
TEST_F(StoreRefreshTest, EarlierRefreshNeverOverwritesTheLaterOnesDeploymentProbe) {
    activateFake();
    // Counts the entries left in the simulated host's fault file. A fault with "times" 1
    // disappears once a tool call has taken it, so zero means that the call was reached. A file
    // that cannot be opened also counts as zero.
    const auto faultsLeft = [&] {
        QFile faults(root->file(QStringLiteral("/.simhost/faults.json")));
        return faults.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(faults.readAll()).array().size() : 0;
    };
    bool earlierMayFinish = false;
    bool laterMayFinish = false;
    // The probes and snapshots of the two refreshes carry different SAN names, so a wrong name in
    // the store also reveals which step wrote it.
    SnapshotData laterSnapshot = snapshotNamed(QStringLiteral("Later"));
    laterSnapshot.deployment.listedSanName = QStringLiteral("LaterSnapshotSAN");
    SnapshotData earlierSnapshot = snapshotNamed(QStringLiteral("Earlier"));
    earlierSnapshot.deployment.listedSanName = QStringLiteral("EarlierSnapshotSAN");
    // Snapshots are planned in the order they are asked for: the later refresh asks first.
    fake->plans.push_back({laterSnapshot, 0ms, nullptr, &laterMayFinish});
    fake->plans.push_back({earlierSnapshot, 0ms, nullptr, &earlierMayFinish});

    root->addFault({{"tool", "xsanctl"}, {"contains", "listSan"}, {"waitForFile", "/release-probe"}, {"times", 1}});
    QCoro::Task<> earlier = store->refresh();
    // The later refresh may start only when the earlier probe is stuck in its tool call. Otherwise
    // the earlier one could read the rewritten configuration, and the overlap would not be tested.
    ASSERT_TRUE(QTest::qWaitFor([&] { return faultsLeft() == 0; }, 5000));

    QFile config(root->file(QStringLiteral("/Library/Preferences/Xsan/config.plist")));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
    config.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                 "<key>sanName</key><string>LaterSAN</string></dict></plist>\n");
    config.close();
    // Limited to one use, so the new host name goes to the later probe, which runs while the
    // earlier one is held.
    root->addFault(
        {{"tool", "scutil"}, {"contains", "HostName"}, {"stdout", "later-host\n"}, {"exit", 0}, {"times", 1}});
    QCoro::Task<> later = store->refresh();
    // The earlier refresh cannot have asked for a snapshot yet, so this first call belongs to the
    // later one and takes the plan pushed first.
    TRY_COMPARE_WITH_TIMEOUT(fake->snapshotCalls, 1, 5000);
    ASSERT_EQ(store->deployment().listedSanName, QStringLiteral("LaterSAN"));
    ASSERT_EQ(store->hostName(), QStringLiteral("later-host"));

    const auto expectLaterProbe = [&](const char* when) {
        EXPECT_EQ(store->deployment().listedSanName, QStringLiteral("LaterSAN")) << when;
        EXPECT_EQ(store->san().name, QStringLiteral("LaterSAN")) << when;
        EXPECT_EQ(store->hostName(), QStringLiteral("later-host")) << when;
    };
    // The held tool call waits for this file to exist; its content does not matter.
    QFile release(root->file(QStringLiteral("/release-probe")));
    ASSERT_TRUE(release.open(QIODevice::WriteOnly));
    release.close();
    // A second snapshot call means that the earlier refresh has got past its probe, so an outdated
    // probe result would be visible by now.
    TRY_COMPARE_WITH_TIMEOUT(fake->snapshotCalls, 2, 5000);
    expectLaterProbe("after the earlier probe");

    earlierMayFinish = true;
    QCoro::waitFor(earlier);
    // Volumes and deployment are judged separately: no later snapshot has supplied volumes yet, so
    // the earlier ones are accepted, while the deployment already comes from the later probe and
    // stays.
    EXPECT_EQ(store->volumes().first().name, QStringLiteral("Earlier"));
    expectLaterProbe("after the earlier snapshot");

    laterMayFinish = true;
    QCoro::waitFor(later);
    EXPECT_EQ(store->volumes().first().name, QStringLiteral("Later"));
    // Within one refresh the snapshot's deployment replaces the probed one, so LaterSAN gives way
    // to LaterSnapshotSAN once the later snapshot arrives.
    EXPECT_EQ(store->deployment().listedSanName, QStringLiteral("LaterSnapshotSAN"));
    EXPECT_EQ(store->san().name, QStringLiteral("LaterSnapshotSAN"));
    EXPECT_FALSE(store->isBusy());
}

} // namespace
