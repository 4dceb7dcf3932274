// The store with the live command layer against laid-out roots: sign in, activate, refresh and the SAN actions.
#include "Store/RadaVuvodDeploymentActions.h"
#include "Store/RadaVuvodVolumeActions.h"
#include "StoreTestSupport.h"

#include <QDir>
#include <QFileInfo>

using namespace StoreTestSupport;

namespace {

// Signs in and activates the store with the live command layer.
class LiveStoreTest : public StoreFixture {
protected:
    // The profile names the laid-out root that the base fixture prepares; a derived fixture passes
    // another name to run the same sign-in against a different machine. The longer live limit goes
    // to StoreFixture here because activation and refresh run the command layer.
    explicit LiveStoreTest(const QString& profile = QStringLiteral("demo"))
        : StoreFixture(profile, kLiveSnapshotTimeout) {}

    // Leaves the store signed in, activated and refreshed once, so a test body starts from loaded
    // lists. A failed ASSERT here makes GoogleTest skip the body, which keeps tests from running
    // on a store that never connected.
    void SetUp() override {
        StoreFixture::SetUp();
        activateLive(std::nullopt, false);
        // Checked before the refresh, because refresh puts its own message in the status line and
        // this one would be gone.
        ASSERT_EQ(status(), QStringLiteral("已连接本机 SAN 管理"));
        QCoro::waitFor(store->refresh());
    }

    // Returns a copy of the first volume with this name, or nullopt when none matches. Each call
    // reads the store's current list, so a test has to call it again after an action to see the
    // new state.
    std::optional<XsanVolume> volumeNamed(const QString& name) const {
        for (const XsanVolume& v : store->volumes())
            if (v.name == name)
                return v;
        return std::nullopt;
    }
    // Looks a LUN up by its current label, so after a relabel the old label yields nullopt and the
    // new one finds the LUN. The result is a copy and keeps the id and device path from the moment
    // of the call.
    std::optional<XsanLUN> lunLabelled(const QString& label) const {
        for (const XsanLUN& l : store->luns())
            if (l.label == label)
                return l;
        return std::nullopt;
    }
};

// The same live set-up on the "bare" profile, whose refresh reports a LUN count where the demo
// profile reports a controller.
class BareLiveStoreTest : public LiveStoreTest {
protected:
    BareLiveStoreTest() : LiveStoreTest(QStringLiteral("bare")) {}
};

TEST_F(BareLiveStoreTest, RefreshNamesTheLUNCount) {
    EXPECT_EQ(status(), QStringLiteral("已加载 2 个 LUN"));
    EXPECT_EQ(store->luns().size(), 2);
    // The state must differ from probing(), which shows that refresh put a result in its place.
    EXPECT_NE(store->deployment(), HostDeploymentStatus::probing());
    EXPECT_FALSE(store->isBusy());
}

TEST_F(LiveStoreTest, RefreshOfTheDemoControllerListsItsSAN) {
    EXPECT_EQ(store->luns().size(), 8);
    // ASSERT rather than EXPECT, since the rest of the test describes a SAN that must hold these
    // volumes.
    ASSERT_TRUE(volumeNamed(QStringLiteral("Media")).has_value());
    ASSERT_TRUE(volumeNamed(QStringLiteral("Archive")).has_value());
    EXPECT_EQ(store->san().name, QStringLiteral("DemoSAN"));
    EXPECT_EQ(store->deployment().mds, HostDeploymentStatus::MDSStatus::controller);
    // The tail of the expected text is rendered from the store's own deployment, so the test fixes
    // how the message is put together and not the wording of the Open Directory title.
    EXPECT_EQ(status(), QStringLiteral("元数据控制器已部署（DemoSAN）· ") + store->deployment().odChipTitle().render());
    EXPECT_EQ(store->fileRoots().size(), 1);
    EXPECT_FALSE(store->computers().isEmpty());
}

TEST_F(LiveStoreTest, StopAndStartAVolume) {
    // The id is taken once and used for both actions, so the start also shows that a stopped
    // volume is still reached under the same id.
    const QUuid media = volumeNamed(QStringLiteral("Media"))->id;
    QCoro::waitFor(store->volumeActions()->stopVolume(media));
    EXPECT_EQ(status(), QStringLiteral("卷 Media 已停止"));
    EXPECT_EQ(volumeNamed(QStringLiteral("Media"))->state, VolumeState::stopped);

    QCoro::waitFor(store->volumeActions()->startVolume(media));
    EXPECT_EQ(status(), QStringLiteral("卷 Media 已启动"));
    // Any state other than stopped is accepted, because the test does not fix which running state
    // a started volume reports.
    EXPECT_NE(volumeNamed(QStringLiteral("Media"))->state, VolumeState::stopped);
    EXPECT_FALSE(store->isBusy());
}

TEST_F(LiveStoreTest, LabelFreeLUNsThenCreateAVolumeOnThem) {
    // thrownBy turns an exception into its text, so nullopt means the action ended without
    // throwing. The prefix "Data" is completed with a two-digit number, which gives Data01 and
    // Data02.
    EXPECT_EQ(thrownBy(store->volumeActions()->labelLUNs(QStringLiteral("Data"), true)), std::nullopt);
    ASSERT_TRUE(lunLabelled(QStringLiteral("Data01")).has_value());
    ASSERT_TRUE(lunLabelled(QStringLiteral("Data02")).has_value());

    // The journal and data pools name the labels made above, so the creation depends on the
    // labelling step; a pool refers to its LUNs by label, not by id or device path.
    VolumeCreateSpec spec;
    spec.name = QStringLiteral("Projects");
    spec.pools = {
        VolumePoolSpec{QStringLiteral("MetadataAndJournal"), VolumePoolRole::metadata, {QStringLiteral("Spare_01")}},
        VolumePoolSpec{QStringLiteral("Journal"), VolumePoolRole::journal, {QStringLiteral("Data01")}},
        VolumePoolSpec{QStringLiteral("Data"), VolumePoolRole::data, {QStringLiteral("Data02")}}};
    EXPECT_EQ(thrownBy(store->volumeActions()->createVolume(spec)), std::nullopt);
    EXPECT_EQ(status(), QStringLiteral("已创建卷 Projects"));
    const std::optional<XsanVolume> projects = volumeNamed(QStringLiteral("Projects"));
    ASSERT_TRUE(projects.has_value());
    EXPECT_EQ(projects->pools.size(), 3);
    // The LUN itself must name its new volume, which shows that the LUN list was brought up to
    // date together with the volume list.
    EXPECT_EQ(lunLabelled(QStringLiteral("Data02"))->volumeName, QStringLiteral("Projects"));
    EXPECT_FALSE(store->isBusy());
}

TEST_F(LiveStoreTest, RestoringTheExpectedLabelClearsTheMismatch) {
    // The copy keeps the LUN's id, which is what the action takes; the label cannot serve as the
    // handle because it is the thing that changes.
    const std::optional<XsanLUN> old = lunLabelled(QStringLiteral("Archive_D1_old"));
    ASSERT_TRUE(old.has_value());
    ASSERT_TRUE(old->hasWarning());
    EXPECT_EQ(thrownBy(store->volumeActions()->restoreExpectedLabel(old->id)), std::nullopt);
    const std::optional<XsanLUN> restored = lunLabelled(QStringLiteral("Archive_D1"));
    ASSERT_TRUE(restored.has_value());
    EXPECT_FALSE(restored->hasWarning());
    // The old label must be gone as well, or the LUN would be listed under two labels instead of
    // being renamed.
    EXPECT_FALSE(lunLabelled(QStringLiteral("Archive_D1_old")).has_value());
}

TEST_F(LiveStoreTest, LabellingALUNOfAVolumeIsRefusedAndLeavesTheDisks) {
    const std::optional<XsanLUN> media = lunLabelled(QStringLiteral("Media_D1"));
    ASSERT_TRUE(media.has_value());
    // Taken by value before the attempt, so the later comparison is with the state from before the
    // refusal.
    const QList<XsanLUN> before = store->luns();
    // The refusal arrives as an exception whose text names the LUN and the volume that uses it, so
    // the user can tell which assignment was rejected.
    EXPECT_EQ(
        thrownBy(store->volumeActions()->labelLUNAssignments({{media->devicePath, QStringLiteral("Other")}}, true)),
        QStringLiteral("以下 LUN 已被卷使用，禁止重新标记：Media_D1（卷 Media）"));
    // Without this refresh the comparison would look at the list the store already had in memory
    // and would say nothing about a label that had been written.
    QCoro::waitFor(store->refresh());
    EXPECT_EQ(store->luns(), before);
}

TEST_F(LiveStoreTest, HostNameChangeKeepsAnUnrelatedSANName) {
    // The blank in front and the line break behind are trimmed before the name is used: "
    // mdc9.demo.lan\n" becomes "mdc9.demo.lan" in the store and in the message.
    EXPECT_EQ(thrownBy(store->deploymentActions()->setHostName(QStringLiteral(" mdc9.demo.lan\n"))), std::nullopt);
    EXPECT_EQ(store->hostName(), QStringLiteral("mdc9.demo.lan"));
    EXPECT_EQ(status(), QStringLiteral("已设置主机名：mdc9.demo.lan"));
    EXPECT_EQ(store->san().name, QStringLiteral("DemoSAN"));
}

TEST_F(BareLiveStoreTest, HostNameChangeRenamesASANNamedAfterTheMac) {
    SANInfo info = store->san();
    // Makes the SAN name equal to the host name, the condition under which the SAN name follows a
    // host name change. DemoSAN in the test above differs from its host name and therefore stays.
    info.name = store->hostName();
    store->input().setSan(info);
    EXPECT_EQ(thrownBy(store->deploymentActions()->setHostName(QStringLiteral("edit09"))), std::nullopt);
    EXPECT_EQ(store->hostName(), QStringLiteral("edit09"));
    EXPECT_EQ(store->san().name, QStringLiteral("edit09"));
}

TEST_F(BareLiveStoreTest, CreateASanOnAFreshMac) {
    // The spec is filled by position, and several neighbouring values are plain strings, so a
    // change in the order of its fields would compile and silently swap them.
    CreateSanMasterSpec spec{QStringLiteral("NewSAN"),         QStringLiteral("NewSAN CA"),
                             QStringLiteral("it@example.com"), QStringLiteral("Directory Admin"),
                             QStringLiteral("diradmin"),       QStringLiteral("Dir-Passw0rd")};
    EXPECT_EQ(thrownBy(store->deploymentActions()->createSan(spec)), std::nullopt);
    EXPECT_EQ(status(), QStringLiteral("已创建 SAN「NewSAN」（主 MDS + OD Master）；目录管理员已接入本会话"));
    EXPECT_EQ(store->san().name, QStringLiteral("NewSAN"));
    // Creating the SAN also signs the directory administrator in for this session, so no separate
    // sign-in follows.
    EXPECT_TRUE(store->dirAdminAuthenticated());
    EXPECT_EQ(store->deployment().mds, HostDeploymentStatus::MDSStatus::controller);
    // No password of the request reaches the journal in the clear.
    for (const JournalEntry& e : root->journal())
        EXPECT_FALSE(e.argv.contains(QStringLiteral("Dir-Passw0rd")) ||
                     e.stdinText.contains(QStringLiteral("Dir-Passw0rd")))
            << e.tool.toStdString();
}

TEST_F(LiveStoreTest, BackupsAndTheClientProfileReturnTheirPaths) {
    // A folder the administrator picks on this Mac.
    const QString folder = root->file(QStringLiteral("/Users/Shared/Exports"));
    // The backup and the export write below this folder, so it has to exist before either runs.
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString zip = folder + QStringLiteral("/DemoSAN_20250101.zip");
    // The caller chooses the full file name here, so the returned path must be exactly the one
    // passed in.
    PathOutcome outcome = pathOutcome(store->deploymentActions()->backupSANConfig(zip));
    ASSERT_EQ(outcome.error, std::nullopt);
    EXPECT_EQ(outcome.path, zip);
    EXPECT_TRUE(QFileInfo::exists(zip));
    EXPECT_EQ(status(), QStringLiteral("SAN 配置已备份"));

    // The export takes a folder and settles the file name itself, so the test can check that the
    // returned path exists but not what it is called.
    outcome = pathOutcome(store->deploymentActions()->exportClientProfile(folder));
    ASSERT_EQ(outcome.error, std::nullopt);
    ASSERT_TRUE(outcome.path.has_value());
    EXPECT_TRUE(QFileInfo::exists(*outcome.path)) << outcome.path->toStdString();
    EXPECT_EQ(status(), QStringLiteral("已导出客户端描述文件"));

    // Only the presence of a path is required, because the action may return a name other than the
    // one it was given.
    outcome = pathOutcome(
        store->deploymentActions()->backupODConfig(folder + QStringLiteral("/od_backup"), QStringLiteral("image-pw")));
    ASSERT_EQ(outcome.error, std::nullopt);
    ASSERT_TRUE(outcome.path.has_value());
    EXPECT_EQ(status(), QStringLiteral("Open Directory 配置已备份"));
    EXPECT_FALSE(store->isBusy());
}

} // namespace
