// Volume, LUN and SAN actions with a scripted command layer: refusals, status lines, refreshes, busy flag.
#include "ChineseText.h"
#include "RadaVuvodTestSeed.h"
#include "Store/RadaVuvodDeploymentActions.h"
#include "Store/RadaVuvodDirectoryActions.h"
#include "Store/RadaVuvodVolumeActions.h"
#include "StoreTestSupport.h"
#include "TryWait.h"

#include <QMap>
#include <QProcess>
#include <QSignalSpy>

using namespace StoreTestSupport;

namespace {

// A Mac with the Xsan tools and no SAN yet, so no refresh renames the SAN behind the test's back.
class StoreSanActionsTest : public StoreFixture {
protected:
    StoreSanActionsTest() : StoreFixture(QStringLiteral("bare")) {}

    // The base SetUp has to run before activateFake(), and the snapshot can be filled only once
    // the fake is active. The store learns of it through the refresh at the end, so a test that
    // edits fake->snapshot later changes nothing in the store until the next refresh.
    void SetUp() override {
        StoreFixture::SetUp();
        activateFake();
        // The demo's LUNs as the store lists them: two in volumes, a free labelled one, two unlabelled ones,
        // one whose label differs from what its volume configuration expects.
        fake->snapshot.luns = {
            makeLUN(QStringLiteral("/dev/disk2"), QStringLiteral("Media_MD"), QStringLiteral("Media")),
            makeLUN(QStringLiteral("/dev/disk3"), QStringLiteral("Media_D1"), QStringLiteral(" Media ")),
            makeLUN(QStringLiteral("/dev/disk4"), QStringLiteral("Spare_01"), QStringLiteral("  ")),
            makeLUN(QStringLiteral("/dev/disk5"), QString()),
            makeLUN(QStringLiteral("/dev/disk6"), QString()),
            makeLUN(QStringLiteral("/dev/disk7"), QStringLiteral("Archive_D1_old"), std::nullopt,
                    UiText("lun.note.labelMismatch", QStringLiteral("Archive_D1"), QStringLiteral("Archive_D1_old"))),
        };
        // Tests change these by position: index 0 is Media, stopped, and index 1 is Archive,
        // started. Reordering them would silently swap the volumes in several tests.
        fake->snapshot.volumes = {makeVolume(QStringLiteral("Media"), VolumeState::stopped),
                                  makeVolume(QStringLiteral("Archive"), VolumeState::started)};
        fake->snapshot.lunQueryStatus = LUNQueryStatus::ok(6, QStringLiteral("cvlabel -l"));
        QCoro::waitFor(store->refresh());
        // Tests index into this list up to luns[5]. A fatal failure in SetUp makes GoogleTest skip
        // the test body, so a short list fails here and not as an out-of-range access.
        ASSERT_EQ(store->luns().size(), 6);
        // The refresh above counted as a snapshot call. Starting from zero lets a test state the
        // exact number of reads its own actions cause.
        fake->snapshotCalls = 0;
    }

    // The ID is derived from the device path, so a test can name a LUN without looking it up in
    // the store. volumeID() does the same from the volume name, with another prefix.
    QUuid lunID(const QString& devicePath) const {
        return SystemDiscovery::stableID(QStringLiteral("lun:") + devicePath);
    }
    QUuid volumeID(const QString& name) const { return SystemDiscovery::stableID(QStringLiteral("volume:") + name); }
    // Joining the demo SAN as its replica, with the directory administrator "odadmin".
    static JoinSanReplicaSpec demoJoin() {
        return {QStringLiteral("DemoSAN"),
                QStringLiteral("mdc1.demo.lan"),
                QStringLiteral("admin"),
                QStringLiteral("pw"),
                QStringLiteral("mdc1.demo.lan"),
                QStringLiteral("odadmin"),
                QString()};
    }
};

// A start or stop runs one command, reads the host once, and words its status line from that
// reading. The fake's snapshot is therefore edited before the action, to stand for what the host
// would list once the command has run.
TEST_F(StoreSanActionsTest, StartAndStopRefreshThenReport) {
    // What the host lists after each command.
    fake->snapshot.volumes[0].state = VolumeState::started;
    QCoro::waitFor(store->volumeActions()->startVolume(volumeID(QStringLiteral("Media"))));
    // The fake logs commands in `calls` and host reads in `snapshotCalls`, so this pair shows one
    // command followed by one refresh.
    EXPECT_EQ(fake->calls, QStringList{QStringLiteral("startVolume Media")});
    EXPECT_EQ(fake->snapshotCalls, 1);
    EXPECT_EQ(status(), QStringLiteral("卷 Media 已启动"));

    fake->snapshot.volumes[1].state = VolumeState::stopped;
    QCoro::waitFor(store->volumeActions()->stopVolume(volumeID(QStringLiteral("Archive"))));
    // The log still holds the earlier start, hence last() and not a comparison with the whole
    // list.
    EXPECT_EQ(fake->calls.last(), QStringLiteral("stopVolume Archive"));
    EXPECT_EQ(status(), QStringLiteral("卷 Archive 已停止"));
    EXPECT_FALSE(store->lastOperationFailed());
    EXPECT_FALSE(store->isBusy());
}

TEST_F(StoreSanActionsTest, StartAndStopAreReportedByTheStateReadAfterThem) {
    // The tool's exit status alone says nothing: each outcome is the state the refresh after it reads.
    const QString media = QStringLiteral("Media"), archive = QStringLiteral("Archive");
    // `error` is what the scripted command throws, with nullptr meaning it succeeds, and `after`
    // is the state the closing refresh finds. The two vary independently: a start that fails at
    // the mount while the volume runs gets a different message from one that leaves the volume
    // stopped.
    const struct {
        const char* what;
        bool start;
        QString name;
        std::exception_ptr error;
        VolumeState after;
        bool listingFails;
        QString status;
    } cases[] = {
        {"start exits 0, volume still stopped", true, media, nullptr, VolumeState::stopped, false,
         QStringLiteral("卷 Media 未能启动：命令已执行，但卷仍处于停止状态")},
        {"start fails, volume stopped", true, media,
         FakeXsanBackend::failure(QStringLiteral("xsanctl: no such volume")), VolumeState::stopped, false,
         QStringLiteral("卷 Media 未能启动：xsanctl: no such volume")},
        {"start fails at the mount, volume runs", true, media,
         FakeXsanBackend::failure(UiText("volume.error.mountFailed", QStringLiteral("busy"))), VolumeState::started,
         false, QStringLiteral("卷已启动，但挂载失败：busy")},
        {"stop fails, volume runs", false, archive, std::make_exception_ptr(BackendError::sudoRequired()),
         VolumeState::started, false,
         QStringLiteral("卷 Archive 未能停止：需要管理员权限，请注销后重新登录管理员账户")},
        {"stop exits 0, volume still runs", false, archive, nullptr, VolumeState::online, false,
         QStringLiteral("卷 Archive 未能停止：命令已执行，但卷仍在运行")},
        {"start exits 0, listing fails", true, media, nullptr, VolumeState::started, true,
         QStringLiteral("卷 Media 无法确认是否已启动（未能读取卷状态）：Unable to contact fsmpm")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Failures are keyed by operation name and stay in force until removed, so one left by the
        // previous case would also hit this one.
        fake->failures.clear();
        if (c.error)
            fake->failures.insert(c.start ? QStringLiteral("startVolume") : QStringLiteral("stopVolume"), c.error);
        // Every case starts from Media stopped and Archive started, as last read.
        fake->snapshot.volumes = {makeVolume(media, VolumeState::stopped), makeVolume(archive, VolumeState::started)};
        // The last case makes the volume listing fail. Clearing that before the refresh lets the
        // store take the starting states as freshly read, without a stale mark that would block
        // the action.
        fake->snapshot.volumeListingFailure.reset();
        QCoro::waitFor(store->refresh());
        // This must come after the refresh above: the store has to believe the old state while the
        // action's own refresh finds the new one. For "stop exits 0, volume still runs", the store
        // holds Archive as started and then reads it as online, which still counts as running.
        fake->snapshot.volumes[c.name == media ? 0 : 1].state = c.after;
        if (c.listingFails)
            fake->snapshot.volumeListingFailure = UiText::raw(QStringLiteral("Unable to contact fsmpm"));
        // The preparing refresh is not part of what is measured; the expected 1 is the read-back
        // of the action alone.
        fake->snapshotCalls = 0;
        // The conditional creates just one of the two tasks, so the other command never runs.
        QCoro::waitFor(c.start ? store->volumeActions()->startVolume(volumeID(c.name))
                               : store->volumeActions()->stopVolume(volumeID(c.name)));
        EXPECT_EQ(fake->snapshotCalls, 1);
        EXPECT_EQ(status(), c.status);
        // Each did not do what was asked: the screen it was started from shows it as a failure.
        EXPECT_TRUE(store->lastOperationFailed());
        EXPECT_FALSE(store->isBusy());
    }
}

// An ID that matches no volume makes the action return before it raises the busy flag or touches
// the status line. The seeded "earlier" message would be lost if the action reported anything, and
// the spy would catch even a brief busy flicker.
TEST_F(StoreSanActionsTest, UnknownVolumeDoesNothing) {
    QSignalSpy busy(store.get(), &RadaVuvod::isBusyChanged);
    seed(store).setLastOperationMessage(UiText::raw(QStringLiteral("earlier")));
    QCoro::waitFor(store->volumeActions()->startVolume(QUuid::createUuid()));
    EXPECT_TRUE(fake->calls.isEmpty());
    EXPECT_EQ(status(), QStringLiteral("earlier"));
    EXPECT_EQ(busy.count(), 0);
}

// With no volume selected, the action falls to the first volume it can apply to: start picks
// Media, while stop passes over stopped Media and picks Archive. A selected volume is never
// replaced by another one, even when the action cannot run on it.
TEST_F(StoreSanActionsTest, SelectedOrFirstVolumeChoiceAndWhenItCanRun) {
    // Media is stopped and Archive started. `allowed` is what a menu offering the action shows: a start only for
    // a stopped volume, a stop only for one that is not stopped; the store keeps the same rule when called.
    const struct {
        InspectorSelection selection;
        bool start;
        // The command the choice would lead to, filled in even where `allowed` is false so that a
        // failing case can be recognised in the output. It is empty where the selected volume does
        // not exist.
        QString call;
        bool allowed;
    } cases[] = {
        {InspectorSelection::none(), true, QStringLiteral("startVolume Media"), true},
        {InspectorSelection::none(), false, QStringLiteral("stopVolume Archive"), true},
        {InspectorSelection::lun(lunID(QStringLiteral("/dev/disk2"))), false, QStringLiteral("stopVolume Archive"),
         true},
        {InspectorSelection::volume(volumeID(QStringLiteral("Archive"))), true, QStringLiteral("startVolume Archive"),
         false},
        {InspectorSelection::volume(volumeID(QStringLiteral("Media"))), false, QStringLiteral("stopVolume Media"),
         false},
        {InspectorSelection::volume(volumeID(QStringLiteral("Media"))), true, QStringLiteral("startVolume Media"),
         true},
        {InspectorSelection::volume(QUuid::createUuid()), true, QString(), false},
        {InspectorSelection::volume(QUuid::createUuid()), false, QString(), false},
    };
    // The fake's snapshot stays as SetUp left it, so the refresh after each permitted command
    // reads Media stopped and Archive started again, and the cases do not affect one another.
    for (const auto& c : cases) {
        fake->calls.clear();
        // A selected LUN counts as no volume selected, even when that LUN belongs to a volume:
        // disk2 is part of Media, yet stop still goes to Archive.
        store->input().setInspectorSelection(c.selection);
        EXPECT_EQ(c.start ? store->volumeActions()->canStartSelectedOrFirstVolume()
                          : store->volumeActions()->canStopSelectedOrFirstVolume(),
                  c.allowed)
            << c.call.toStdString();
        // The action is called even where the menu would not offer it. Selecting Archive and
        // asking for a start must log no command, because Archive already runs.
        QCoro::waitFor(c.start ? store->volumeActions()->startSelectedOrFirstVolume()
                               : store->volumeActions()->stopSelectedOrFirstVolume());
        EXPECT_EQ(fake->calls, c.allowed ? QStringList{c.call} : QStringList()) << c.call.toStdString();
    }

    fake->calls.clear();
    store->input().setInspectorSelection(InspectorSelection::none());
    // Seeding puts the list into the store directly, without a refresh. With a single stopped
    // volume there is something to start and nothing to stop.
    seed(store).setVolumes({makeVolume(QStringLiteral("Media"), VolumeState::stopped)});
    EXPECT_FALSE(store->volumeActions()->canStopSelectedOrFirstVolume());
    EXPECT_TRUE(store->volumeActions()->canStartSelectedOrFirstVolume());
    QCoro::waitFor(store->volumeActions()->stopSelectedOrFirstVolume());
    EXPECT_TRUE(fake->calls.isEmpty());

    // With no volumes at all there is no first one to fall back on, so both actions are off.
    seed(store).setVolumes({});
    EXPECT_FALSE(store->volumeActions()->canStartSelectedOrFirstVolume());
    EXPECT_FALSE(store->volumeActions()->canStopSelectedOrFirstVolume());
}

TEST_F(StoreSanActionsTest, CreateVolumeRethrowsOrRefreshesAndReports) {
    VolumeCreateSpec spec;
    spec.name = QStringLiteral("Projects");
    // P_J and P_D are not among the six LUNs from SetUp, and the create still goes through. The
    // store's check is about labels already taken, not about labels it cannot find.
    spec.pools = {{QStringLiteral("Metadata"), VolumePoolRole::metadata, {QStringLiteral("Spare_01")}},
                  {QStringLiteral("Journal"), VolumePoolRole::journal, {QStringLiteral("P_J")}},
                  {QStringLiteral("Data"), VolumePoolRole::data, {QStringLiteral("P_D")}}};
    fake->failures.insert(QStringLiteral("createVolume"), FakeXsanBackend::failure(QStringLiteral("卷名称无效")));
    // thrownBy() runs the task to its end and gives back the message of the exception, or nullopt
    // when nothing was thrown. Here the tool's own text has to reach the caller unchanged.
    EXPECT_EQ(thrownBy(store->volumeActions()->createVolume(spec)), QStringLiteral("卷名称无效"));
    // A failed create may have written a configuration: the SAN is read again all the same.
    EXPECT_EQ(fake->snapshotCalls, 1);
    EXPECT_FALSE(store->isBusy());

    fake->failures.clear();
    // The failed create was followed by a successful read, so nothing holds back a second attempt.
    // A write whose read-back fails behaves differently and blocks the next write.
    EXPECT_EQ(thrownBy(store->volumeActions()->createVolume(spec)), std::nullopt);
    // The command layer receives the specification exactly as the caller gave it.
    EXPECT_EQ(fake->lastVolumeSpec, spec);
    // The count runs on from the failed attempt: one read for it and one for this success.
    EXPECT_EQ(fake->snapshotCalls, 2);
    EXPECT_EQ(status(), QStringLiteral("已创建卷 Projects"));
    EXPECT_FALSE(store->isBusy());
}

TEST_F(StoreSanActionsTest, CreateVolumeRefusesBeforeTheCommandLayerRuns) {
    // Builds a specification that is acceptable apart from the three values passed in, so each
    // case below is refused for the one thing it changes.
    const auto spec = [](const QString& name, const QString& data, const QString& pool = QStringLiteral("Data")) {
        return VolumeCreateSpec{name,
                                true,
                                true,
                                {{QStringLiteral("Metadata"), VolumePoolRole::metadata, {QStringLiteral("Spare_01")}},
                                 {QStringLiteral("Journal"), VolumePoolRole::journal, {QStringLiteral("P_J")}},
                                 {pool, VolumePoolRole::data, {data}}}};
    };
    const struct {
        VolumeCreateSpec spec;
        // Kept as UTF-8 bytes so that it can serve directly as the SCOPED_TRACE text; it is
        // converted with fromUtf8 for the comparisons. Names are compared without regard to case,
        // so "media" collides with Media, and 71 letters is one more than the limit of 70.
        const char* refusal;
    } cases[] = {
        // A disk its configuration expects under another label, and one on a volume, whatever the spelling.
        {spec(QStringLiteral("Projects"), QStringLiteral("Archive_D1_old")),
         "以下 LUN 已被其他卷的配置使用，禁止用于新卷：Archive_D1_old（配置期望 Archive_D1）"},
        {spec(QStringLiteral("Projects"), QStringLiteral(" Media_D1 ")),
         "以下 LUN 已被其他卷的配置使用，禁止用于新卷：Media_D1（卷 Media）"},
        {spec(QStringLiteral("media"), QStringLiteral("P_D")), "已存在名为「Media」的卷"},
        {spec(QString(71, QLatin1Char('V')), QStringLiteral("P_D")), "卷名称过长：最多 70 个字符"},
        {spec(QStringLiteral("--help"), QStringLiteral("P_D")),
         "卷名称无效：需以英文字母开头，仅可包含字母、数字、点、下划线与连字符"},
        {spec(QStringLiteral("Projects"), QStringLiteral("--data")), "LUN 标签「--data」无效：不能以“-”开头"},
        {spec(QStringLiteral("Projects"), QStringLiteral("P_D"), QStringLiteral("--enableACLs")),
         "存储池名称「--enableACLs」无效：不能以“-”开头"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refusal);
        // The query and the throwing call must give the same words, so a screen can show in
        // advance exactly what createVolume() would refuse with.
        EXPECT_EQ(store->volumeActions()->volumeCreateRefusal(c.spec), QString::fromUtf8(c.refusal));
        EXPECT_EQ(thrownBy(store->volumeActions()->createVolume(c.spec)), QString::fromUtf8(c.refusal));
    }
    // Checked once after the loop: the log has stayed empty through all the cases, so no refusal
    // came from the command layer.
    EXPECT_TRUE(fake->calls.isEmpty());
    EXPECT_FALSE(store->isBusy());
    // The counterpart to the refusals: the same builder with nothing wrong in it passes, which
    // shows that the fixed parts of the specification cause none of the messages above.
    EXPECT_EQ(store->volumeActions()->volumeCreateRefusal(spec(QStringLiteral("Projects"), QStringLiteral("P_D"))),
              std::nullopt);
}

// The requested LUNs are first reduced to those that may be labelled. If some remain, the sheet
// opens for them; if none remain, the request is refused in the status line.
TEST_F(StoreSanActionsTest, LabelSheetOpensOnlyForLUNsOutsideVolumes) {
    // A mixed request is not refused as a whole: disk2 belongs to Media and is dropped, and disk5
    // is left as the sheet's only subject.
    store->volumeActions()->openLabelLUNSheet(
        {lunID(QStringLiteral("/dev/disk2")), lunID(QStringLiteral("/dev/disk5"))});
    EXPECT_TRUE(store->sheets()->isShown(Sheet::labelLUN));
    EXPECT_EQ(store->sheets()->subject(Sheet::labelLUN), QSet<QUuid>{lunID(QStringLiteral("/dev/disk5"))});

    store->sheets()->dismiss(Sheet::labelLUN);
    // A volume name made of blanks is no volume.
    store->volumeActions()->openLabelLUNSheet({lunID(QStringLiteral("/dev/disk4"))});
    EXPECT_TRUE(store->sheets()->isShown(Sheet::labelLUN));

    // Two ways to end up with nothing: LUNs that all belong to volumes, and an ID the store does
    // not know. Both give the same message.
    for (const QSet<QUuid>& refused :
         {QSet<QUuid>{lunID(QStringLiteral("/dev/disk2")), lunID(QStringLiteral("/dev/disk3"))},
          QSet<QUuid>{QUuid::createUuid()}}) {
        // The sheet is still open from the step before, so it is closed first; otherwise the check
        // that it stays hidden could not pass.
        store->sheets()->dismiss(Sheet::labelLUN);
        store->volumeActions()->openLabelLUNSheet(refused);
        EXPECT_FALSE(store->sheets()->isShown(Sheet::labelLUN));
        EXPECT_EQ(status(), QStringLiteral("所选 LUN 均已被卷使用，禁止重新标记"));
        // A refused request leaves the subject alone, so it is still disk4 from the last time the
        // sheet opened.
        EXPECT_EQ(store->sheets()->subject(Sheet::labelLUN), QSet<QUuid>{lunID(QStringLiteral("/dev/disk4"))});
    }

    // Asking for no LUN in particular is not the same as asking for LUNs that are all ruled out:
    // the sheet opens, with an empty subject.
    store->volumeActions()->openLabelLUNSheet({});
    EXPECT_TRUE(store->sheets()->isShown(Sheet::labelLUN));
    EXPECT_TRUE(store->sheets()->subject(Sheet::labelLUN).isEmpty());
}

// Labels are trimmed and blank ones dropped before the pairs are judged, and a single bad pair
// refuses the whole batch. In the third case disk5 is free, yet nothing is written because disk2
// and disk3 belong to a volume.
TEST_F(StoreSanActionsTest, LabellingRefusesBeforeAnythingRuns) {
    const struct {
        QList<LUNLabelAssignment> pairs;
        // Duplicates are found without regard to case or surrounding blanks. " Data_01" and
        // "data_01 " are one label, reported in the spelling of the later pair, and "spare_01"
        // collides with the Spare_01 held by disk4.
        QString refusal;
    } cases[] = {
        {{}, QStringLiteral("请至少为一个 LUN 填写标签名")},
        {{{QStringLiteral("/dev/disk5"), QStringLiteral("  \n")}}, QStringLiteral("请至少为一个 LUN 填写标签名")},
        {{{QStringLiteral("/dev/disk2"), QStringLiteral("X")},
          {QStringLiteral("/dev/disk5"), QStringLiteral("Y")},
          {QStringLiteral("/dev/disk3"), QStringLiteral("Z")}},
         QStringLiteral("以下 LUN 已被卷使用，禁止重新标记：Media_MD（卷 Media）、Media_D1（卷  Media ）")},
        {{{QStringLiteral("/dev/disk5"), QStringLiteral("A")}, {QStringLiteral("/dev/disk99"), QStringLiteral("B")}},
         QStringLiteral("以下设备不在 LUN 列表中，禁止标记：/dev/disk99")},
        {{{QStringLiteral("/dev/disk5"), QStringLiteral(" Data_01")},
          {QStringLiteral("/dev/disk6"), QStringLiteral("data_01 ")}},
         QStringLiteral("标签重复：data_01")},
        {{{QStringLiteral("/dev/disk5"), QStringLiteral("spare_01")}},
         QStringLiteral("以下标签已被其他 LUN 使用，禁止重复标记：spare_01（/dev/disk4）")},
    };
    // The spy is set up before the loop so that it covers all the attempts: a refusal must not
    // raise the busy flag even for a moment.
    QSignalSpy busy(store.get(), &RadaVuvod::isBusyChanged);
    for (const auto& c : cases) {
        EXPECT_EQ(thrownBy(store->volumeActions()->labelLUNAssignments(c.pairs, false)), c.refusal);
        // The thorough mode clears a label before writing the new one, so it has to pass the same
        // checks as the plain mode before it touches a disk.
        EXPECT_EQ(thrownBy(store->volumeActions()->labelLUNAssignments(c.pairs, true)), c.refusal);
    }
    EXPECT_TRUE(fake->calls.isEmpty());
    EXPECT_EQ(busy.count(), 0);
}

TEST_F(StoreSanActionsTest, LabellingWritesTrimmedPairsThenRefreshes) {
    // The three pairs show three rules: " Data_01\n" is trimmed, the empty label for disk6 is left
    // out, and disk4 may be given the label it already carries, since a label counts as taken only
    // when another disk holds it.
    EXPECT_EQ(thrownBy(store->volumeActions()->labelLUNAssignments(
                  {{QStringLiteral("/dev/disk5"), QStringLiteral(" Data_01\n")},
                   {QStringLiteral("/dev/disk6"), QString()},
                   {QStringLiteral("/dev/disk4"), QStringLiteral("Spare_01")}},
                  false)),
              std::nullopt);
    EXPECT_EQ(fake->calls, QStringList{QStringLiteral("labelLUNs")});
    const QList<LUNLabelAssignment> expected{{QStringLiteral("/dev/disk5"), QStringLiteral("Data_01")},
                                             {QStringLiteral("/dev/disk4"), QStringLiteral("Spare_01")}};
    // The remaining pairs keep the order in which they were passed in.
    EXPECT_EQ(fake->lastLabels, expected);
    EXPECT_EQ(fake->snapshotCalls, 1);
    // The count is of labels written, not of pairs passed in: three went in and the blank one was
    // dropped.
    EXPECT_EQ(status(), QStringLiteral("已标记 2 个 LUN，列表已刷新"));

    // From here the snapshot reports its LUN query as idle instead of ok. The closing messages of
    // both modes still have to appear in the same form.
    fake->snapshot.lunQueryStatus = LUNQueryStatus::idle();
    EXPECT_EQ(thrownBy(store->volumeActions()->labelLUNAssignments(
                  {{QStringLiteral("/dev/disk5"), QStringLiteral("Data_01")}}, true)),
              std::nullopt);
    // The flag selects a different operation of the command layer, and the status line says which
    // of the two was used.
    EXPECT_EQ(fake->calls.last(), QStringLiteral("thoroughlyRelabelLUNs"));
    EXPECT_EQ(status(), QStringLiteral("已彻底重标记 1 个 LUN（先清除再写入），列表已刷新"));

    EXPECT_EQ(thrownBy(store->volumeActions()->labelLUNAssignments(
                  {{QStringLiteral("/dev/disk5"), QStringLiteral("Data_01")}}, false)),
              std::nullopt);
    EXPECT_EQ(status(), QStringLiteral("已标记 1 个 LUN，列表已刷新"));

    EXPECT_FALSE(store->isBusy());
}

TEST_F(StoreSanActionsTest, AFailedLabellingIsReadBackBeforeAnythingElseIsOffered) {
    // cvlabel wrote the first two labels and failed on the third: the host now lists disk5 and disk6 labelled.
    fake->failures.insert(QStringLiteral("labelLUNs"), FakeXsanBackend::failure(QStringLiteral("cvlabel: 设备忙")));
    // Two pictures of the host are prepared: `before`, which the store reads first, and `after`,
    // which the read-back finds. Indexes 3 and 4 are disk5 and disk6; disk8 is in both as the disk
    // that never got its label.
    QList<XsanLUN> after = fake->snapshot.luns;
    after[3] = makeLUN(QStringLiteral("/dev/disk5"), QStringLiteral("LUN01"));
    after[4] = makeLUN(QStringLiteral("/dev/disk6"), QStringLiteral("LUN02"));
    after.append(makeLUN(QStringLiteral("/dev/disk8"), QString()));
    QList<XsanLUN> before = fake->snapshot.luns;
    before.append(makeLUN(QStringLiteral("/dev/disk8"), QString()));
    fake->snapshot.luns = before;
    QCoro::waitFor(store->refresh());
    // Swapped in only after the refresh, so the store goes into the write believing that disk5,
    // disk6 and disk8 are all blank. The first it can learn of the two written labels is the
    // read-back after the failure.
    fake->snapshot.luns = after;
    fake->snapshotCalls = 0;
    EXPECT_EQ(thrownBy(store->volumeActions()->labelLUNs(QStringLiteral("LUN"), true)),
              QStringLiteral("cvlabel: 设备忙"));
    // The failure is thrown to the caller only after the host has been read again, so whatever the
    // caller shows next rests on the new list.
    EXPECT_EQ(fake->snapshotCalls, 1);
    EXPECT_FALSE(store->isBusy());
    EXPECT_EQ(store->luns(), after);

    // The labels on disks are never proposed again, nor accepted on another disk.
    EXPECT_EQ(store->volumeActions()->proposedLabels(QStringLiteral("LUN"), true),
              (QList<RadaVuvodVolumeActions::ProposedLabel>{
                  {lunID(QStringLiteral("/dev/disk8")), QStringLiteral("/dev/disk8"), QStringLiteral("LUN03")}}));
    fake->failures.clear();
    fake->calls.clear();
    // The check uses the list just read back: "lun02" matches the LUN02 on disk6 when case is
    // ignored, and the message names that disk.
    EXPECT_EQ(thrownBy(store->volumeActions()->labelLUNAssignments(
                  {{QStringLiteral("/dev/disk8"), QStringLiteral("lun02")}}, false)),
              QStringLiteral("以下标签已被其他 LUN 使用，禁止重复标记：lun02（/dev/disk6）"));
    EXPECT_TRUE(fake->calls.isEmpty());

    // A failed restore is read back as well: the disk shows the label it really has now, none.
    after[5] = makeLUN(QStringLiteral("/dev/disk7"), QString());
    fake->snapshot.luns = after;
    fake->failures.insert(QStringLiteral("thoroughlyRelabelLUNs"), FakeXsanBackend::failure(QStringLiteral("boom")));
    EXPECT_EQ(thrownBy(store->volumeActions()->restoreExpectedLabel(lunID(QStringLiteral("/dev/disk7")))),
              QStringLiteral("boom"));
    // Without the read-back the store would still show Archive_D1_old on this disk.
    EXPECT_FALSE(store->lun(lunID(QStringLiteral("/dev/disk7")))->isLabeled);
}

TEST_F(StoreSanActionsTest, AWriteWhoseReadBackFailsBlocksTheNextWriteUntilARefresh) {
    // `plans` holds scripted answers for coming snapshot calls, used up in order. The label
    // command itself succeeds; it is the read after it that fails.
    fake->plans.push_back({{}, std::chrono::milliseconds(0), FakeXsanBackend::failure(QStringLiteral("timeout"))});
    // The labels were written, so the call does not throw even though the list could not be read
    // again. The failed read shows up as a block on the next write.
    EXPECT_EQ(thrownBy(store->volumeActions()->labelLUNAssignments(
                  {{QStringLiteral("/dev/disk5"), QStringLiteral("Data_01")}}, false)),
              std::nullopt);
    const QString unread = QStringLiteral("上次写入后未能重新读取 LUN 与卷，列表可能已过时：请先刷新");
    fake->calls.clear();
    EXPECT_EQ(thrownBy(store->volumeActions()->labelLUNAssignments(
                  {{QStringLiteral("/dev/disk6"), QStringLiteral("Data_02")}}, false)),
              unread);
    // The block covers volume commands as well as labels. A start does not throw its refusal but
    // puts it in the status line.
    QCoro::waitFor(store->volumeActions()->startVolume(volumeID(QStringLiteral("Media"))));
    EXPECT_EQ(status(), unread);
    EXPECT_TRUE(fake->calls.isEmpty());
    // The scripted failure has been used up, so this refresh succeeds and lifts the block.
    QCoro::waitFor(store->refresh());
    EXPECT_EQ(thrownBy(store->volumeActions()->labelLUNAssignments(
                  {{QStringLiteral("/dev/disk6"), QStringLiteral("Data_02")}}, false)),
              std::nullopt);
}

// A refresh that read the volumes before a stop and lands after it is not the stop's read-back: when the
// read-back itself fails, the stop's outcome stays unknown and the volumes stale, whatever that refresh saw. A
// refresh asked for while the stop runs waits for it.
TEST_F(StoreSanActionsTest, ARefreshHeldAcrossAStopIsNotItsReadBack) {
    const QUuid archive = volumeID(QStringLiteral("Archive"));
    // Each flag holds one scripted snapshot until it turns true, which lets the test choose the
    // order in which the two reads finish.
    bool releaseEarlier = false;
    bool releaseReadBack = false;
    // The plan carries its own copy of the snapshot, with Archive started. It stands for a read
    // taken before the stop.
    fake->plans.push_back({fake->snapshot, std::chrono::milliseconds(0), nullptr, &releaseEarlier});
    fake->plans.push_back(
        {{}, std::chrono::milliseconds(0), FakeXsanBackend::failure(QStringLiteral("刷新超时")), &releaseReadBack});
    QCoro::Task<> earlier = store->refresh();
    // The first refresh must have taken its plan before the stop begins; otherwise the stop's
    // read-back would use up the wrong one.
    TRY_COMPARE(fake->snapshotCalls, 1);

    QCoro::Task<> stopping = store->volumeActions()->stopVolume(archive);
    // A second snapshot call while the first is still held means the stop command has run and its
    // own read-back is waiting.
    TRY_COMPARE(fake->snapshotCalls, 2);
    EXPECT_EQ(fake->calls, QStringList{QStringLiteral("stopVolume Archive")});
    QCoro::Task<> asked = store->refresh();
    // The older read now lands in the middle of the stop. It is a successful read, which is why
    // the store must know that it began too early to count.
    releaseEarlier = true;
    QCoro::waitFor(std::move(earlier));
    EXPECT_EQ(fake->snapshotCalls, 2); // the refresh asked for meanwhile has not started

    releaseReadBack = true;
    QCoro::waitFor(std::move(stopping));
    // The outcome is reported as unknown, with the reason the read-back failed. The older read's
    // "started" is not taken as proof that the stop failed.
    EXPECT_EQ(status(), QStringLiteral("卷 Archive 无法确认是否已停止（未能读取卷状态）：刷新超时"));
    // A failure reason on a volume marks its state as last known, not freshly read, and the volume
    // can then be neither started nor stopped.
    EXPECT_TRUE(store->volume(archive)->failureReason.has_value());
    EXPECT_FALSE(store->volumeActions()->canStopVolume(archive));
    // Called although canStopVolume() says no: the action refuses by itself, and the command log
    // below still holds just the first stop.
    QCoro::waitFor(store->volumeActions()->stopVolume(archive));
    EXPECT_EQ(status(), QStringLiteral("上次写入后未能重新读取 LUN 与卷，列表可能已过时：请先刷新"));
    EXPECT_EQ(fake->calls.size(), 1);

    // The waiting refresh runs once the stop has ended, and counts as the read-back.
    fake->snapshot.volumes[1].state = VolumeState::stopped;
    QCoro::waitFor(std::move(asked));
    // Three reads in all: the early one, the failed read-back, and the refresh that had to wait.
    EXPECT_EQ(fake->snapshotCalls, 3);
    EXPECT_EQ(store->volume(archive)->state, VolumeState::stopped);
    EXPECT_FALSE(store->volume(archive)->failureReason.has_value());
    EXPECT_TRUE(store->volumeActions()->canStartVolume(archive));
}

TEST_F(StoreSanActionsTest, AFailedListingKeepsTheLastKnownStatesMarkedAndStopsStartAndStop) {
    // The starting point matters: Archive was last read as started and could be stopped, so a
    // later "no" comes from the failed listing.
    ASSERT_TRUE(store->volumeActions()->canStopVolume(volumeID(QStringLiteral("Archive"))));
    // The failed listing leaves discovery's picture: both volumes stopped, as their configurations say.
    fake->snapshot.volumes = {makeVolume(QStringLiteral("Media"), VolumeState::stopped),
                              makeVolume(QStringLiteral("Archive"), VolumeState::stopped)};
    fake->snapshot.volumeListingFailure = UiText::raw(QStringLiteral("Unable to contact fsmpm"));
    QCoro::waitFor(store->refresh());
    EXPECT_EQ(store->volumeListingFailure(), UiText::raw(QStringLiteral("Unable to contact fsmpm")));
    ASSERT_EQ(store->volumes().size(), 2);
    // The snapshot says stopped, but its listing failed, so the store keeps the state it last read
    // properly.
    EXPECT_EQ(store->volumes()[1].state, VolumeState::started);
    // The mark goes on each volume, including Media, whose state happens to agree with the
    // snapshot. Neither action is offered on a state that was not confirmed.
    for (const XsanVolume& v : store->volumes()) {
        EXPECT_TRUE(v.failureReason.has_value());
        EXPECT_FALSE(store->volumeActions()->canStartVolume(v.id));
        EXPECT_FALSE(store->volumeActions()->canStopVolume(v.id));
    }
    EXPECT_EQ(status(), QStringLiteral("卷列表读取失败，卷状态为上次已知、可能已过时：Unable to contact fsmpm"));

    // Only the failure is taken away; the volumes in the snapshot are the same as before. Now that
    // the listing counts, Archive's stopped state is accepted and its mark goes.
    fake->snapshot.volumeListingFailure.reset();
    QCoro::waitFor(store->refresh());
    EXPECT_EQ(store->volumes()[1].state, VolumeState::stopped);
    EXPECT_FALSE(store->volumes()[1].failureReason.has_value());
    EXPECT_TRUE(store->volumeActions()->canStartVolume(store->volumes()[1].id));
}

TEST_F(StoreSanActionsTest, RestoringTheExpectedLabel) {
    // Puts the given note on disk7, at index 5, and returns its ID. A successful restore refreshes
    // the store from the fake and so brings back the SetUp note, which is why the note is set
    // again for each case.
    const auto withNote = [&](const std::optional<UiText>& note) {
        QList<XsanLUN> luns = store->luns();
        luns[5].note = note;
        seed(store).setLuns(luns);
        return luns[5].id;
    };
    const struct {
        // The expected label is the first argument of a note with the key
        // "lun.note.labelMismatch". The text a person would read is not searched, so the raw notes
        // below are refused even where one contains the same words.
        std::optional<UiText> note;
        std::optional<QString> label; // none: refused
    } cases[] = {
        {UiText("lun.note.labelMismatch", QStringLiteral("Archive_D1"), QStringLiteral("Archive_D1_old")),
         QStringLiteral("Archive_D1")},
        {UiText("lun.note.labelMismatch", QStringLiteral("X-2_b"), QStringLiteral("Y")), QStringLiteral("X-2_b")},
        {std::nullopt, std::nullopt},
        {UiText::raw(QStringLiteral("label mismatch")), std::nullopt},
        // A tool's words that merely read like the note are not the note.
        {UiText::raw(QStringLiteral("配置期望标签 Archive_D1，磁盘实际为 Archive_D1_old（Unusable）")), std::nullopt},
    };
    for (const auto& c : cases) {
        fake->calls.clear();
        const QUuid id = withNote(c.note);
        const std::optional<QString> error = thrownBy(store->volumeActions()->restoreExpectedLabel(id));
        if (c.label) {
            EXPECT_EQ(error, std::nullopt);
            EXPECT_EQ(fake->calls, QStringList{QStringLiteral("thoroughlyRelabelLUNs")});
            // One assignment goes to the thorough relabelling, addressed by device path and
            // carrying the label from the note.
            EXPECT_EQ(fake->lastLabels, (QList<LUNLabelAssignment>{{QStringLiteral("/dev/disk7"), *c.label}}));
        } else {
            EXPECT_EQ(error, QStringLiteral("无法从异常信息中解析期望标签"));
            EXPECT_TRUE(fake->calls.isEmpty());
        }
    }
    EXPECT_EQ(thrownBy(store->volumeActions()->restoreExpectedLabel(QUuid::createUuid())),
              QStringLiteral("未找到该 LUN"));
    // disk3 carries no note, yet the message is about its volume: ownership is what stops the
    // restore. The volume name is shown with its blanks, as the LUN holds it.
    EXPECT_EQ(thrownBy(store->volumeActions()->restoreExpectedLabel(lunID(QStringLiteral("/dev/disk3")))),
              QStringLiteral("LUN 已归属卷「 Media 」，禁止改写标签"));
}

TEST_F(StoreSanActionsTest, LabellingFreeLUNsWithAPrefix) {
    // A labelled LUN or a LUN of a volume between the free ones uses up no number.
    QList<XsanLUN> luns = store->luns();
    luns.append(makeLUN(QStringLiteral("/dev/disk8"), QString()));
    seed(store).setLuns(luns);
    // Disks 5, 6 and 8 are free, while disk7 between them is labelled. Numbers are given to free
    // disks only, so disk8 gets LUN03 and not LUN04, and the prefix " LUN" loses its blank.
    EXPECT_EQ(thrownBy(store->volumeActions()->labelLUNs(QStringLiteral(" LUN"), true)), std::nullopt);
    const QList<LUNLabelAssignment> expected{{QStringLiteral("/dev/disk5"), QStringLiteral("LUN01")},
                                             {QStringLiteral("/dev/disk6"), QStringLiteral("LUN02")},
                                             {QStringLiteral("/dev/disk8"), QStringLiteral("LUN03")}};
    EXPECT_EQ(fake->lastLabels, expected);

    // Without numbering, three disks would carry one label.
    fake->calls.clear();
    // Each free disk would receive the bare prefix, so the second already repeats the first and
    // the batch is refused as a duplicate.
    EXPECT_EQ(thrownBy(store->volumeActions()->labelLUNs(QStringLiteral("LUN"), false)),
              QStringLiteral("标签重复：LUN"));
    EXPECT_TRUE(fake->calls.isEmpty());

    // The local copy loses disk8, and disk6, at index 4, gets a label, which leaves disk5 as the
    // one free LUN. A prefix without a number is then unique and is accepted, trimmed.
    luns.removeLast();
    luns[4].isLabeled = true;
    luns[4].label = QStringLiteral("Data_02");
    // The successful labelling earlier refreshed the store from the fake, so the edited list has
    // to be seeded again.
    seed(store).setLuns(luns);
    EXPECT_EQ(thrownBy(store->volumeActions()->labelLUNs(QStringLiteral("Data_01 "), false)), std::nullopt);
    EXPECT_EQ(fake->lastLabels, (QList<LUNLabelAssignment>{{QStringLiteral("/dev/disk5"), QStringLiteral("Data_01")}}));

    // With disk5 labelled too there is no free LUN left. The batch is empty, and the message is
    // the one for a batch without labels.
    luns[3].isLabeled = true;
    luns[3].label = QStringLiteral("Data_01");
    seed(store).setLuns(luns);
    EXPECT_EQ(thrownBy(store->volumeActions()->labelLUNs(QStringLiteral("X"), true)),
              QStringLiteral("请至少为一个 LUN 填写标签名"));
}

TEST_F(StoreSanActionsTest, CreatingASanSignsTheDirectoryAdministratorIn) {
    // Two values are unusual on purpose: the SAN name ends in a blank, which is kept as typed, and
    // the directory account is made of blanks, which leads to the default "diradmin".
    CreateSanMasterSpec spec{QStringLiteral("NewSAN "),         QStringLiteral("CA"), QStringLiteral("it@demo.lan"),
                             QStringLiteral("Directory Admin"), QStringLiteral("  "), QStringLiteral("s3cret")};
    const SANInfo before = store->san();
    EXPECT_EQ(thrownBy(store->deploymentActions()->createSan(spec)), std::nullopt);
    EXPECT_EQ(store->san().name, QStringLiteral("NewSAN "));
    EXPECT_EQ(store->san().adminName, QStringLiteral("Directory Admin"));
    EXPECT_EQ(store->san().adminEmail, QStringLiteral("it@demo.lan"));
    // The Mac that creates the SAN becomes its directory master, so the store records this host's
    // own name. The metadata network is not part of the specification and stays as it was.
    EXPECT_EQ(store->san().odMaster, SystemDiscovery::scutilHostName());
    EXPECT_EQ(store->san().metadataNetwork, before.metadataNetwork);
    EXPECT_EQ(store->dirAdminAccount(), QStringLiteral("diradmin"));
    // The account name is also written to the settings, so it outlasts this store object.
    EXPECT_EQ(QSettings().value(RadaVuvod::dirAdminAccountKey).toString(), QStringLiteral("diradmin"));
    EXPECT_TRUE(store->dirAdminAuthenticated());
    // The order counts: the SAN is created first, and its identity is applied after that.
    EXPECT_EQ(fake->calls, (QStringList{QStringLiteral("createSan NewSAN "), QStringLiteral("applySANInfo NewSAN ")}));
    EXPECT_EQ(fake->snapshotCalls, 1);
    EXPECT_EQ(status(), QStringLiteral("已创建 SAN「NewSAN 」（主 MDS + OD Master）；目录管理员已接入本会话"));
    EXPECT_FALSE(store->isBusy());

    // The SAN identity file cannot be placed: the create is reported with that failure, never as a plain success,
    // and the state is read again all the same.
    fake->failures.insert(QStringLiteral("applySANInfo"), FakeXsanBackend::failure(QStringLiteral("无法写入")));
    // The SAN exists by the time the identity step fails, so the message says that it was created
    // and warns against creating it a second time.
    EXPECT_EQ(thrownBy(store->deploymentActions()->createSan(spec)),
              QStringLiteral("SAN「NewSAN 」已创建，但其标识文件未能写入（无法写入）；请勿再次创建"));
    // The success line starts with the same words in the first step, so a leftover or mistaken
    // success message would be caught here.
    EXPECT_FALSE(status().startsWith(QStringLiteral("已创建"))) << status().toStdString();
    EXPECT_TRUE(store->dirAdminAuthenticated());
    // One read for each of the two creates, the second in spite of its failure.
    EXPECT_EQ(fake->snapshotCalls, 2);
    EXPECT_FALSE(store->isBusy());
}

// Creating or joining a SAN and setting the host name change the host: a refresh asked for meanwhile waits for the
// change and its read-back, so it never reads the host half-changed, whether the change lands or fails.
TEST_F(StoreSanActionsTest, ARefreshAskedForDuringAHostChangeWaitsForIt) {
    const CreateSanMasterSpec create{QStringLiteral("NewSAN"),      QStringLiteral("CA"),
                                     QStringLiteral("it@demo.lan"), QStringLiteral("Directory Admin"),
                                     QStringLiteral("diradmin"),    QStringLiteral("s3cret")};
    const JoinSanReplicaSpec join = demoJoin();
    struct Case {
        const char* operation;
        // Holds the call, not a running task: the change must not begin until the loop has set its
        // failure and its hold.
        std::function<QCoro::Task<>()> change;
    };
    const Case cases[] = {
        {"createSan", [&] { return store->deploymentActions()->createSan(create); }},
        {"joinSan", [&] { return store->deploymentActions()->joinSan(join); }},
        {"setHostName", [&] { return store->deploymentActions()->setHostName(QStringLiteral("mdc9.demo.lan")); }},
    };
    for (const bool fails : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.operation) + (fails ? " failing" : ""));
            const QString operation = QString::fromLatin1(c.operation);
            fake->failures.clear();
            if (fails)
                fake->failures.insert(operation, FakeXsanBackend::failure(QStringLiteral("refused")));
            bool release = false;
            // The fake keeps a pointer to the flag and stays inside the operation until it turns
            // true. It has to be registered before the change is started below.
            fake->holds.insert(operation, &release);
            const int before = fake->snapshotCalls;
            QCoro::Task<> changing = c.change();
            QCoro::Task<> asked = store->refresh();
            // Gives the event loop time in which a refresh that failed to wait would run.
            // Comparing at once would pass even if the refresh were merely slow to start.
            QTest::qWait(50);
            EXPECT_EQ(fake->snapshotCalls, before);
            release = true;
            // Runs the change to its end in both rounds. The returned message is ignored, because
            // an exception is expected in one round and not in the other.
            thrownBy(std::move(changing));
            // The requested refresh can finish only after the change and its read-back, which
            // makes two reads in all: one by the change and one by this refresh.
            QCoro::waitFor(std::move(asked));
            // Each reads the host again either way: a change that failed part-way may have changed it.
            EXPECT_EQ(fake->snapshotCalls, before + 2);
            EXPECT_FALSE(store->isBusy());
        }
    }
}

TEST_F(StoreSanActionsTest, JoiningChangesOnlyTheNameAndMaster) {
    // A directory administrator is remembered beforehand so that the join has something to
    // replace: the account goes from "diradmin" to the "odadmin" of the specification.
    store->directoryActions()->rememberDirectoryAdmin(QStringLiteral("diradmin"), QStringLiteral("pw"),
                                                      QStringLiteral("/LDAPv3/mdc1"));
    const SANInfo before = store->san();
    const JoinSanReplicaSpec spec = demoJoin();
    EXPECT_EQ(thrownBy(store->deploymentActions()->joinSan(spec)), std::nullopt);
    // Starts from a full copy and changes two fields, so the comparison also fails if the join
    // alters any other part of the SAN information.
    SANInfo expected = before;
    expected.name = QStringLiteral("DemoSAN");
    expected.odMaster = QStringLiteral("mdc1.demo.lan");
    EXPECT_EQ(store->san(), expected);
    EXPECT_EQ(store->dirAdminAccount(), QStringLiteral("odadmin"));
    EXPECT_FALSE(store->dirAdminAuthenticated());
    EXPECT_EQ(store->resolvedLDAPNodePath(), QStringLiteral("/LDAPv3/mdc1"));
    EXPECT_EQ(status(), QStringLiteral("已加入 SAN「DemoSAN」（备 MDS + OD Replica）；目录管理员已接入本会话"));
}

TEST_F(StoreSanActionsTest, AFailedCreateOrJoinIsReadBackAndChangesNothingElse) {
    const SANInfo before = store->san();
    fake->failures.insert(QStringLiteral("createSan"), FakeXsanBackend::failure(QStringLiteral("SAN 名称无效")));
    fake->failures.insert(QStringLiteral("joinSan"), std::make_exception_ptr(BackendError::toolchainMissing()));
    // The refusal here is scripted in the fake: the store passes the command layer's message on to
    // the caller as it stands.
    EXPECT_EQ(thrownBy(store->deploymentActions()->createSan(
                  {QStringLiteral("-x"), {}, {}, {}, QStringLiteral("a"), QStringLiteral("b")})),
              QStringLiteral("SAN 名称无效"));
    EXPECT_EQ(thrownBy(store->deploymentActions()->joinSan({})), QStringLiteral("本机未安装或未找到 Xsan 管理组件"));
    // The name, administrator and master from the failed specifications must not reach the store;
    // they are taken over only after a success.
    EXPECT_EQ(store->san(), before);
    EXPECT_FALSE(store->dirAdminAuthenticated());
    // Each failed attempt may have changed the host part-way: its state is read again.
    EXPECT_EQ(fake->snapshotCalls, 2);
    EXPECT_FALSE(store->isBusy());
}

TEST_F(StoreSanActionsTest, ExportsAndBackupsReturnThePathAndDoNotRefresh) {
    seed(store).setLastOperationMessage(UiText::raw(QStringLiteral("earlier")));
    // pathOutcome() runs the task and holds either the returned path or the error text, so both
    // results can be checked without a try block.
    PathOutcome outcome =
        pathOutcome(store->deploymentActions()->exportClientProfile(QStringLiteral("/Users/admin/Desktop")));
    EXPECT_EQ(outcome.path, fake->returnedPath);
    EXPECT_EQ(fake->lastOutputDirectory, QStringLiteral("/Users/admin/Desktop"));
    EXPECT_EQ(status(), QStringLiteral("已导出客户端描述文件"));

    outcome =
        pathOutcome(store->deploymentActions()->backupSANConfig(QStringLiteral("/Users/admin/DemoSAN_20240101.zip")));
    EXPECT_EQ(outcome.path, fake->returnedPath);
    EXPECT_EQ(status(), QStringLiteral("SAN 配置已备份"));

    outcome = pathOutcome(
        store->deploymentActions()->backupODConfig(QStringLiteral("/Users/admin/od"), QStringLiteral("pw")));
    EXPECT_EQ(outcome.path, fake->returnedPath);
    EXPECT_EQ(status(), QStringLiteral("Open Directory 配置已备份"));
    // None of the three operations changes the SAN, so no new read is needed.
    EXPECT_EQ(fake->snapshotCalls, 0);

    fake->failures.insert(QStringLiteral("backupODConfig"), FakeXsanBackend::failure(QStringLiteral("目标已存在")));
    outcome = pathOutcome(
        store->deploymentActions()->backupODConfig(QStringLiteral("/Users/admin/od"), QStringLiteral("pw")));
    EXPECT_EQ(outcome.error, QStringLiteral("目标已存在"));
    // The failure goes to the caller alone. The status line still shows the last success, which
    // here has the wording a success of this call would have.
    EXPECT_EQ(status(), QStringLiteral("Open Directory 配置已备份"));
    EXPECT_FALSE(store->isBusy());
}

TEST_F(StoreSanActionsTest, HostNameChangeRenamesASanNamedAfterTheMac) {
    const QString host = SystemDiscovery::scutilHostName();
    const QString computerName = QStringLiteral("Mac mini");
    // `follows` says whether the SAN is taken to be named after the Mac, in which case it is
    // renamed with it: an empty name, the host name, the computer name, or a name like "Bob's
    // MACBOOK Pro". The host name with one extra letter is a name of its own and stays.
    const struct {
        QString sanName;
        bool follows;
    } cases[] = {
        {QString(), true},
        {host, true},
        {computerName, true},
        {QStringLiteral("Bob's MACBOOK Pro"), true},
        {QStringLiteral("DemoSAN"), false},
        {host.toUpper() + QStringLiteral("x"), false},
    };
    for (const auto& c : cases) {
        fake->calls.clear();
        SANInfo info = store->san();
        info.name = c.sanName;
        store->input().setSan(info);
        // The previous case changed the host name in the store, so the old one is put back;
        // otherwise the case using `host` would no longer match.
        seed(store).setHostNameValue(host);
        EXPECT_EQ(thrownBy(store->deploymentActions()->setHostName(QStringLiteral("  newhost.demo.lan\n"))),
                  std::nullopt);
        // The name is trimmed before it reaches the command layer, and setting it is the first
        // command of the operation.
        EXPECT_EQ(fake->calls.first(), QStringLiteral("setHostName newhost.demo.lan"));
        EXPECT_EQ(store->san().name, c.follows ? QStringLiteral("newhost.demo.lan") : c.sanName)
            << c.sanName.toStdString();
        // The SAN identity is applied again only when the SAN was renamed.
        EXPECT_EQ(fake->calls.contains(QStringLiteral("applySANInfo newhost.demo.lan")), c.follows);
        // The line uses the host name the store holds after the read-back, not the text that was
        // typed in.
        EXPECT_EQ(status(), QStringLiteral("已设置主机名：") + store->hostName());
    }

    // The SAN identity file not written after the names were set: the failure band says so, not a plain status.
    fake->failures.insert(QStringLiteral("applySANInfo"),
                          FakeXsanBackend::failure(QStringLiteral("Xsan 文件夹不存在")));
    SANInfo named = store->san();
    // An empty name follows the Mac, which guarantees that the identity step runs and meets the
    // scripted failure.
    named.name = QString();
    store->input().setSan(named);
    // The host name itself was set, so the call does not throw. The failed second step is reported
    // through the status line and the failure flag instead.
    EXPECT_EQ(thrownBy(store->deploymentActions()->setHostName(QStringLiteral("other.demo.lan"))), std::nullopt);
    EXPECT_TRUE(store->lastOperationFailed());
    EXPECT_TRUE(status().contains(QStringLiteral("Xsan 文件夹不存在"))) << status().toStdString();
    fake->failures.clear();

    // Half done: some names set, one refused. The names are read back, and the failure says what this Mac is
    // called now.
    fake->failures.insert(QStringLiteral("setHostName"),
                          FakeXsanBackend::failure(QStringLiteral("设置 ComputerName 失败\n已设置：HostName")));
    const SANInfo before = store->san();
    // The cases above have already caused reads, so the count is taken as a difference.
    const int snapshots = fake->snapshotCalls;
    EXPECT_EQ(thrownBy(store->deploymentActions()->setHostName(QStringLiteral("half.demo.lan"))),
              QStringLiteral("设置 ComputerName 失败\n已设置：HostName\n此 Mac 当前的主机名为：") + store->hostName());
    EXPECT_EQ(fake->snapshotCalls, snapshots + 1);
    // A failed change does not rename the SAN, even if some of the Mac's names were set.
    EXPECT_EQ(store->san(), before);
    EXPECT_FALSE(store->isBusy());
}

} // namespace

namespace {

TEST_F(StoreSanActionsTest, NumberedLabelsSkipEveryHeldLabelAndLabelOnlyTheChosenLUNs) {
    // "lun02" is held in another letter case; numbering passes over it, for the proposals and the writes alike.
    QList<XsanLUN> luns = store->luns();
    // Index 2 is disk4, which is labelled and so not up for labelling itself, but its label blocks
    // the number 02.
    luns[2].label = QStringLiteral("lun02");
    luns.append(makeLUN(QStringLiteral("/dev/disk8"), QString()));
    seed(store).setLuns(luns);
    const QList<RadaVuvodVolumeActions::ProposedLabel> expected{
        {lunID(QStringLiteral("/dev/disk5")), QStringLiteral("/dev/disk5"), QStringLiteral("LUN01")},
        {lunID(QStringLiteral("/dev/disk6")), QStringLiteral("/dev/disk6"), QStringLiteral("LUN03")},
        {lunID(QStringLiteral("/dev/disk8")), QStringLiteral("/dev/disk8"), QStringLiteral("LUN04")}};
    EXPECT_EQ(store->volumeActions()->proposedLabels(QStringLiteral(" LUN"), true), expected);

    // Only the chosen LUNs are written, each under its proposed label.
    const std::optional<QSet<QUuid>> only = QSet<QUuid>{lunID(QStringLiteral("/dev/disk8"))};
    // Numbers are handed out over all the free LUNs first, and the choice is applied afterwards.
    // disk8 therefore gets the LUN04 it was shown, not LUN01.
    EXPECT_EQ(thrownBy(store->volumeActions()->labelLUNs(QStringLiteral("LUN"), true, only)), std::nullopt);
    EXPECT_EQ(fake->lastLabels, (QList<LUNLabelAssignment>{{QStringLiteral("/dev/disk8"), QStringLiteral("LUN04")}}));
    EXPECT_EQ(fake->calls, QStringList{QStringLiteral("labelLUNs")});

    // Chosen LUNs that may not be labelled leave nothing to write.
    fake->calls.clear();
    const std::optional<QSet<QUuid>> owned = QSet<QUuid>{lunID(QStringLiteral("/dev/disk2"))};
    EXPECT_EQ(thrownBy(store->volumeActions()->labelLUNs(QStringLiteral("LUN"), true, owned)),
              QStringLiteral("请至少为一个 LUN 填写标签名"));
    EXPECT_TRUE(fake->calls.isEmpty());
}

TEST_F(StoreSanActionsTest, ASecondLabelStartOrStopIsRefusedWhileOneRuns) {
    // The start's closing refresh keeps it running for a while.
    fake->plans.push_back({fake->snapshot, std::chrono::milliseconds(400), nullptr});
    // The task is kept without waiting for it, so that the calls below meet an action still under
    // way.
    auto start = store->volumeActions()->startVolume(volumeID(QStringLiteral("Media")));
    ASSERT_TRUE(store->volumeActions()->labelOrVolumeActionRunning());

    const QString running = QStringLiteral("另一项 LUN 标记、卷创建或卷启停操作正在进行，请稍候再试");
    EXPECT_EQ(thrownBy(store->volumeActions()->labelLUNAssignments(
                  {{QStringLiteral("/dev/disk5"), QStringLiteral("Data_01")}}, false)),
              running);
    EXPECT_EQ(thrownBy(store->volumeActions()->restoreExpectedLabel(lunID(QStringLiteral("/dev/disk7")))), running);
    // The same specification is refused now and accepted further down, so the refusal comes from
    // the running action and not from its contents.
    VolumeCreateSpec spec{QStringLiteral("Projects"),
                          true,
                          true,
                          {{QStringLiteral("M"), VolumePoolRole::metadata, {QStringLiteral("Spare_01")}},
                           {QStringLiteral("J"), VolumePoolRole::journal, {QStringLiteral("Spare_01")}},
                           {QStringLiteral("D"), VolumePoolRole::data, {QStringLiteral("Spare_01")}}}};
    EXPECT_EQ(thrownBy(store->volumeActions()->createVolume(spec)), running);
    QCoro::waitFor(store->volumeActions()->stopVolume(volumeID(QStringLiteral("Archive"))));
    EXPECT_EQ(status(), running);
    // The log shows the one start: none of the refused actions reached the command layer.
    EXPECT_EQ(fake->calls, QStringList{QStringLiteral("startVolume Media")});

    QCoro::waitFor(std::move(start));
    // The action gives up its turn only when its closing refresh is done, not when its command
    // returns.
    EXPECT_FALSE(store->volumeActions()->labelOrVolumeActionRunning());

    // A create in flight holds off every label write in turn.
    fake->plans.push_back({fake->snapshot, std::chrono::milliseconds(400), nullptr});
    auto create = store->volumeActions()->createVolume(spec);
    EXPECT_EQ(thrownBy(store->volumeActions()->labelLUNAssignments(
                  {{QStringLiteral("/dev/disk5"), QStringLiteral("Data_01")}}, false)),
              running);
    QCoro::waitFor(std::move(create));
    EXPECT_FALSE(store->volumeActions()->labelOrVolumeActionRunning());

    // A failed labelling ends its turn as well.
    fake->failures.insert(QStringLiteral("labelLUNs"), FakeXsanBackend::failure(QStringLiteral("cvlabel: 设备忙")));
    EXPECT_EQ(thrownBy(store->volumeActions()->labelLUNAssignments(
                  {{QStringLiteral("/dev/disk5"), QStringLiteral("Data_01")}}, false)),
              QStringLiteral("cvlabel: 设备忙"));
    // If a failure did not free the turn, all later labels, creates, starts and stops would be
    // refused.
    EXPECT_FALSE(store->volumeActions()->labelOrVolumeActionRunning());
}

TEST_F(StoreSanActionsTest, TheScreensRestorePutsItsFailureInTheStatusLine) {
    // Unlike restoreExpectedLabel(), this call lets no exception out: the text ends up in the
    // status line. The first call is a refusal by the store, the second a failure of the command.
    QCoro::waitFor(store->volumeActions()->restoreExpectedLabelReportingFailure(lunID(QStringLiteral("/dev/disk3"))));
    EXPECT_EQ(status(), QStringLiteral("LUN 已归属卷「 Media 」，禁止改写标签"));
    fake->failures.insert(QStringLiteral("thoroughlyRelabelLUNs"), FakeXsanBackend::failure(QStringLiteral("boom")));
    QCoro::waitFor(store->volumeActions()->restoreExpectedLabelReportingFailure(lunID(QStringLiteral("/dev/disk7"))));
    EXPECT_EQ(status(), QStringLiteral("boom"));
    EXPECT_FALSE(store->isBusy());
}

} // namespace

namespace {

// The live command layer against the demo root, where the stand-ins can be made to fail part-way.
class StoreSanActionsLiveTest : public StoreFixture {
protected:
    StoreSanActionsLiveTest() : StoreFixture(QStringLiteral("demo"), kLiveSnapshotTimeout) {}

    void SetUp() override {
        StoreFixture::SetUp();
        activateLive();
    }

    // The label each disk carries as the store lists it, by device path.
    QMap<QString, QString> labels() const {
        // An unlabelled disk is entered with an empty string. QMap::value() gives the same for a
        // path that is not in the map, so an empty result alone does not prove that the disk is
        // listed.
        QMap<QString, QString> out;
        for (const XsanLUN& lun : store->luns())
            out.insert(lun.devicePath, lun.isLabeled ? lun.label : QString());
        return out;
    }
};

TEST_F(StoreSanActionsLiveTest, ALabelWriteThatFailsOnTheThirdDiskLeavesNoStalePictureAndNoDuplicate) {
    // Three blank disks: the demo's two, and its spare with its label removed by cvlabel as root.
    QProcess unlabel;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SIMHOST_ROOT_PRIVILEGES"), QStringLiteral("1"));
    unlabel.setProcessEnvironment(env);
    unlabel.start(root->file(QStringLiteral("/System/Library/Filesystems/acfs.fs/Contents/bin/cvlabel")),
                  {QStringLiteral("-f"), QStringLiteral("-U"), QStringLiteral("/dev/disk7")});
    ASSERT_TRUE(unlabel.waitForFinished());
    ASSERT_EQ(unlabel.exitCode(), 0);
    // The label was removed behind the store's back, so the store has to read the disks again
    // before it can offer the third one.
    QCoro::waitFor(store->refresh());
    const QList<RadaVuvodVolumeActions::ProposedLabel> proposed =
        store->volumeActions()->proposedLabels(QStringLiteral("LUN"), true);
    // Must be fatal, because the next line reads the elements 0 to 2.
    ASSERT_EQ(proposed.size(), 3);
    // The device paths come from the proposals, so the fault below hits the disk that is written
    // last, whatever order the disks are listed in.
    const QString first = proposed[0].devicePath, second = proposed[1].devicePath, third = proposed[2].devicePath;

    root->addFault({{QStringLiteral("tool"), QStringLiteral("cvlabel")}, {QStringLiteral("failWritingDevice"), third}});
    const std::optional<QString> error = thrownBy(store->volumeActions()->labelLUNs(QStringLiteral("LUN"), true));
    // Also fatal: the next line looks inside the optional, which must not be empty.
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->contains(QStringLiteral("Input/output error"))) << error->toStdString();
    // The table shows what the disks now carry, and Fill proposes only what is still free.
    EXPECT_EQ(labels().value(first), QStringLiteral("LUN01"));
    EXPECT_EQ(labels().value(second), QStringLiteral("LUN02"));
    EXPECT_EQ(labels().value(third), QString());
    EXPECT_EQ(store->volumeActions()->proposedLabels(QStringLiteral("LUN"), true),
              (QList<RadaVuvodVolumeActions::ProposedLabel>{{proposed[2].lunID, third, QStringLiteral("LUN03")}}));
    // Reusing LUN01 on the third disk is refused with the path of the first one, which shows that
    // the partly written labels are already taken into account.
    EXPECT_EQ(thrownBy(store->volumeActions()->labelLUNAssignments({{third, QStringLiteral("LUN01")}}, false)),
              QStringLiteral("以下标签已被其他 LUN 使用，禁止重复标记：LUN01（") + first + QStringLiteral("）"));

    root->clearFaults();
    // The retry needs no cleaning up: the two labelled disks are left alone, and the remaining one
    // gets LUN03.
    EXPECT_EQ(thrownBy(store->volumeActions()->labelLUNs(QStringLiteral("LUN"), true)), std::nullopt);
    EXPECT_EQ(labels().value(third), QStringLiteral("LUN03"));
    QStringList held;
    for (const QString& label : labels())
        if (!label.isEmpty())
            held << label.toLower();
    // The labels are compared in lower case, and the set drops repeats: "LUN01" and "lun01" would
    // give a list of two and a set of one. Equal sizes mean that no two disks share a label.
    EXPECT_EQ(QSet<QString>(held.begin(), held.end()).size(), held.size()) << held.join(' ').toStdString();
}

} // namespace
