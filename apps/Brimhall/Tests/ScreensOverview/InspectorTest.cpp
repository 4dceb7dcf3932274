/*
 * Builds the real inspector widgets and reads back what they display: header light and title,
 * labelled rows, section titles, buttons and tooltips. A test seeds the store or fills a plain
 * model value, builds an inspector, then finds child widgets by object name or row label. Tests
 * that hold a live pane change the store or the language and call ViewTest::settle() before they
 * read the pane again, because it redraws in response. Clicks are sent to the real buttons and
 * their effect is read from the store: selection, sheets, busy flag or last message. Row labels
 * are displayed texts, so a lookup must use the language the widget was built in.
 */
#include "../Store/FakeXsanBackend.h"
#include "Auth/AuthSession.h"
#include "ChineseText.h"
#include "RadaVuvodTestSeed.h"
#include "ScreensOverviewSupport.h"
#include "Theme/StatusLight.h"
#include "Theme/SymbolImage.h"
#include "TryWait.h"
#include "Views/Inspector/ComputerInspector.h"
#include "Views/Inspector/DirectoryGroupInspector.h"
#include "Views/Inspector/DirectoryUserInspector.h"
#include "Views/Inspector/InspectorHeader.h"
#include "Views/Inspector/InspectorPane.h"
#include "Views/Inspector/LUNInspector.h"
#include "Views/Inspector/LogInspector.h"
#include "Views/Inspector/SANSummaryInspector.h"
#include "Views/Inspector/VolumeInspector.h"

#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

using namespace ScreensTest;

namespace {

// A missing header or a leading widget that is not a StatusLight records a failure and yields
// idle, so the test goes on without touching a null pointer. Since idle is also a real result, as
// for an unlabelled LUN, only that recorded failure tells the two apart.
StatusLight::Kind headerLight(const QWidget* inspector) {
    const auto* header = inspector->findChild<InspectorHeader*>();
    const auto* light = header ? qobject_cast<StatusLight*>(header->leading()) : nullptr;
    EXPECT_NE(light, nullptr);
    return light ? light->kind() : StatusLight::Kind::idle;
}

// Records no failure of its own: without a header the caller's comparison fails and prints
// "<missing>" as the title found.
QString headerTitle(const QWidget* inspector) {
    const auto* header = inspector->findChild<InspectorHeader*>();
    return header ? header->title() : QStringLiteral("<missing>");
}

class InspectorPaneTest : public Fixture {};

TEST_F(InspectorPaneTest, EachSectionHasItsEmptyStateAndTheOverviewItsSummary) {
    InspectorPane pane(store.get(), &lang());
    // The pane fills its content in the constructor, so this first look needs no settle.
    EXPECT_NE(qobject_cast<SANSummaryInspector*>(pane.content()), nullptr);

    // Quotas and DNS have no text of their own and share one general symbol and message. The
    // overview is not in the table because it shows the summary and not an empty state.
    const struct {
        SANAsset asset;
        const char* symbol;
        const char* message;
    } cases[] = {
        {SANAsset::logs, "list.bullet.rectangle", "Select a log entry to view details."},
        {SANAsset::volumes, "externaldrive", "Select a volume, pool, or LUN to view details."},
        {SANAsset::quotas, "sidebar.trailing", "Select an item in the list to view details."},
        {SANAsset::luns, "internaldrive", "Select a LUN to view label, device, and assignment."},
        {SANAsset::computers, "desktopcomputer", "Select a computer to view role and network status."},
        {SANAsset::openDirectory, "person.2", "Select a network user or group to view account details."},
        {SANAsset::fileManagement, "folder", "Select a file or folder to view ACL and permissions."},
        {SANAsset::dns, "sidebar.trailing", "Select an item in the list to view details."},
    };
    // One pane goes through all the sections, so each pass also checks the change away from the
    // section before it.
    for (const auto& c : cases) {
        store->input().setSelectedAsset(c.asset);
        // The content is asked for again after each settle, since the pane can put a different
        // widget there when the section changes.
        ViewTest::settle();
        EXPECT_EQ(pane.content()->objectName(), QStringLiteral("inspectorEmptyState"))
            << rawValue(c.asset).toStdString();
        EXPECT_EQ(text(pane.content(), QStringLiteral("inspectorEmptyTitle")), QStringLiteral("Nothing Selected"));
        EXPECT_EQ(text(pane.content(), QStringLiteral("inspectorEmptyMessage")), QString::fromUtf8(c.message));
        // The symbol is asked of the static function and not read from the drawn widget.
        EXPECT_EQ(InspectorPane::emptySymbol(c.asset), QString::fromUtf8(c.symbol));
    }
}

// Keeps one pane open while the volume it shows is changed, removed and put back, which checks
// that the pane follows both the selection and the data behind it.
TEST_F(InspectorPaneTest, FollowsTheSelectionAndFallsBackWhenTheObjectIsGone) {
    InspectorPane pane(store.get(), &lang());
    XsanVolume media = volume(QStringLiteral("Media"), VolumeState::started, 4096, 1024);
    seed(store).setVolumes({media});
    store->input().setSelectedAsset(SANAsset::volumes);
    // The selection holds only the volume's id, not its data. That is why the same selection can
    // later show a new size, or nothing at all.
    store->input().setInspectorSelection(InspectorSelection::volume(media.id));
    ViewTest::settle();
    // Stops the test here if the wrong inspector is shown, as the row checks that follow would
    // then say nothing useful.
    ASSERT_NE(qobject_cast<VolumeInspector*>(pane.content()), nullptr);
    EXPECT_EQ(rowValue(pane.content(), QStringLiteral("Total Capacity")), QStringLiteral("4 KB"));

    // A refresh with new sizes shows them for the same selection.
    media.capacity = 8192;
    seed(store).setVolumes({media});
    ViewTest::settle();
    // 8192 / 1024 gives 8 KB. The id is unchanged, so nothing had to be selected again.
    EXPECT_EQ(rowValue(pane.content(), QStringLiteral("Total Capacity")), QStringLiteral("8 KB"));

    // A refresh that drops the volume shows the section's empty state; the selection stays.
    seed(store).setVolumes({});
    ViewTest::settle();
    EXPECT_EQ(pane.content()->objectName(), QStringLiteral("inspectorEmptyState"));
    // The selection must outlive the missing volume: when the same id is seeded again just below,
    // the volume's inspector comes back without a new click.
    EXPECT_EQ(store->inspectorSelection(), InspectorSelection::volume(media.id));
    seed(store).setVolumes({media});
    ViewTest::settle();
    EXPECT_NE(qobject_cast<VolumeInspector*>(pane.content()), nullptr);

    // A file is never looked up.
    store->input().setSelectedAsset(SANAsset::fileManagement);
    // Nothing in this test defines this id. If files were looked up as volumes are, the empty
    // state would appear here and not the placeholder.
    store->input().setInspectorSelection(InspectorSelection::file(idOf(QStringLiteral("file:/nowhere"))));
    ViewTest::settle();
    EXPECT_EQ(pane.content()->objectName(), QStringLiteral("fileInspectorPlaceholder"));
    EXPECT_EQ(text(pane.content(), QStringLiteral("fileInspectorHint")),
              QStringLiteral("File details are shown in the File Management pane."));
}

TEST_F(InspectorPaneTest, TheCloseButtonHidesTheColumnAndTheLanguageRedrawsIt) {
    InspectorPane pane(store.get(), &lang());
    QTest::mouseClick(ViewTest::child<QToolButton>(&pane, QStringLiteral("inspectorClose")), Qt::LeftButton);
    EXPECT_FALSE(store->showInspector());
    EXPECT_EQ(store->inspectorSelection(), InspectorSelection::none());

    // The pane stays open across the change of language, so this checks redrawing and not just
    // construction in Chinese.
    lang().setLanguage(AppLanguage::zhHans);
    ViewTest::settle();
    EXPECT_EQ(text(&pane, QStringLiteral("inspectorTitle")), lang().t(QStringLiteral("inspector.title")));
    // value(0) gives an empty string if there are no sections, so a broken redraw fails the
    // comparison and does not index out of range.
    EXPECT_EQ(sectionTitles(pane.content()).value(0), lang().t(QStringLiteral("inspector.section.san")));
    // Makes the title check above meaningful: if the Chinese text were the same as the English
    // one, a pane that never redrew would pass too.
    EXPECT_NE(lang().t(QStringLiteral("inspector.title")), QStringLiteral("Inspector"));
}

// --- SAN summary ---------------------------------------------------------------------------------------------

class SANSummaryTest : public Fixture {};

TEST_F(SANSummaryTest, ShowsTheProbingStateAndCountsBeforeTheFirstRefresh) {
    // Both values are seeded before the summary is built, because the rows are read straight after
    // construction with no settle in between.
    seed(store).setDeployment(HostDeploymentStatus::probing());
    seed(store).setHostNameValue(QString());
    SANSummaryInspector summary(store.get(), &lang());
    EXPECT_EQ(rowValue(&summary, QStringLiteral("MDS")), QStringLiteral("MDS status unknown"));
    EXPECT_EQ(rowValue(&summary, QStringLiteral("Status")), QStringLiteral("OD status unknown"));
    EXPECT_EQ(rowValue(&summary, QStringLiteral("MDS Detail")), QStringLiteral("Not probed yet"));
    EXPECT_EQ(rowValue(&summary, QStringLiteral("Detail")), QStringLiteral("Not probed yet"));
    // Missing values do not all read alike: an empty host name becomes a dash, while an
    // unregistered SAN is written out as "None".
    EXPECT_EQ(rowValue(&summary, QStringLiteral("Hostname")), QStringLiteral("—"));
    EXPECT_EQ(rowValue(&summary, QStringLiteral("Registered SAN")), QStringLiteral("None"));
    // These lists count as known even when empty, so they show 0.
    for (const char* label : {"Volumes", "LUNs", "Computers"})
        EXPECT_EQ(rowValue(&summary, QString::fromUtf8(label)), QStringLiteral("0")) << label;
    // The directory was never read: its counts are not known, not zero.
    for (const char* label : {"Network Users", "Groups"})
        EXPECT_EQ(rowValue(&summary, QString::fromUtf8(label)), QStringLiteral("—")) << label;
    // Comparing whole lists fixes the order of the sections and also fails if one is added.
    EXPECT_EQ(sectionTitles(&summary), (QStringList{QStringLiteral("SAN / MDS"), QStringLiteral("Open Directory"),
                                                    QStringLiteral("Resource Summary")}));
}

// A detail reads in the interface language as the probe gave it (its words of state already keys); none is a dash.
TEST_F(SANSummaryTest, DetailsFollowTheLanguage) {
    // The four kinds of detail are an empty text, a plain key, a key with arguments and a raw
    // text. In the third, the nested key is translated with the sentence around it ("controller"
    // becomes "控制器"), while the raw argument DEGRADED stays as it is. A raw text alone reads the
    // same in both languages.
    const struct {
        UiText stored;
        const char* english;
        const char* chinese;
    } cases[] = {
        {UiText(), "—", "—"},
        {UiText("deploy.odLinked"), "SAN linked to directory service", "SAN 已关联目录服务"},
        {UiText("deploy.roleState", UiText("deploy.word.controller"), UiText::raw(QStringLiteral("DEGRADED"))),
         "Role controller, state DEGRADED", "角色 控制器，状态 DEGRADED"},
        {UiText::raw(QStringLiteral("Open Directory Master")), "Open Directory Master", "Open Directory Master"},
    };
    for (const auto& c : cases) {
        // Each case starts again from the probing state, so only mdsDetail differs between them.
        HostDeploymentStatus deployment = HostDeploymentStatus::probing();
        deployment.mdsDetail = c.stored;
        seed(store).setDeployment(deployment);
        for (const auto& [language, expected] :
             {std::pair{AppLanguage::english, c.english}, std::pair{AppLanguage::zhHans, c.chinese}}) {
            lang().setLanguage(language);
            // A new summary is built after each switch of language, so no settle is needed. The
            // row is then found by its translated label, which is why the lookup goes through
            // lang().t().
            SANSummaryInspector summary(store.get(), &lang());
            EXPECT_EQ(rowValue(&summary, lang().t(QStringLiteral("inspector.mdsDetail"))), QString::fromUtf8(expected));
        }
    }
    lang().setLanguage(AppLanguage::english);
}

// --- Volume inspector ----------------------------------------------------------------------------------------

class VolumeInspectorTest : public Fixture {};

TEST_F(VolumeInspectorTest, StateLightAndTitleFollowTheVolumeState) {
    // Online and started share one light, so the Status row is what tells them apart.
    const struct {
        VolumeState state;
        StatusLight::Kind light;
        const char* title;
    } cases[] = {
        {VolumeState::online, StatusLight::Kind::online, "Online"},
        {VolumeState::started, StatusLight::Kind::online, "Started"},
        {VolumeState::stopped, StatusLight::Kind::offline, "Stopped"},
        {VolumeState::mounting, StatusLight::Kind::warning, "Mounting"},
    };
    for (const auto& c : cases) {
        VolumeInspector inspector(&lang(), volume(QStringLiteral("Media"), c.state));
        EXPECT_EQ(headerLight(&inspector), c.light);
        EXPECT_EQ(rowValue(&inspector, QStringLiteral("Status")), QString::fromUtf8(c.title));
        // No failure reason is set on these volumes, so even the stopped one must have no failure
        // label.
        EXPECT_EQ(ViewTest::child<QLabel>(&inspector, QStringLiteral("volumeInspectorFailure")), nullptr);
    }
    // Stopped like one of the cases above, but with a reason. The label therefore depends on
    // failureReason and not on the state.
    XsanVolume failed = volume(QStringLiteral("Archive"), VolumeState::stopped);
    failed.failureReason = UiText::raw(QStringLiteral("FSM not running"));
    VolumeInspector inspector(&lang(), failed);
    EXPECT_EQ(text(&inspector, QStringLiteral("volumeInspectorFailure")), QStringLiteral("FSM not running"));
}

TEST_F(VolumeInspectorTest, SettingsAndPoolsAreShownAsStored) {
    // Sizes are cut down to whole kilobytes, not rounded: 1536 / 1024 is 1.5 and shows as 1 KB,
    // and 1000 bytes show as 0 KB.
    for (const auto& [bytes, shown] : {std::pair{4096, "4 KB"}, {1536, "1 KB"}, {1000, "0 KB"}, {0, "0 KB"}})
        EXPECT_EQ(VolumeInspector::blockSizeText(bytes), QString::fromUtf8(shown));

    XsanVolume v = volume(QStringLiteral("Media"), VolumeState::online, 2048, 1024);
    v.free = 512; // stored, not derived
    v.blockSize = 16384;
    v.allocationStrategy = AllocationStrategy::balance;
    v.spotlightEnabled = true;
    v.caseInsensitive = true;
    // The pools are filled by position. The sixth value is the id list counted as LUNs and the
    // seventh is the size shown, so one id and 1024 give "1 LUN · 1 KB". The inspector is given no
    // store, so the id is only counted and needs no matching LUN.
    StoragePool meta{idOf(QStringLiteral("pool:Media:MD")),
                     QStringLiteral("MetadataAndJournal"),
                     {},
                     0,
                     QStringLiteral("metadata"),
                     {idOf(QStringLiteral("a"))},
                     1024,
                     0};
    StoragePool data{
        idOf(QStringLiteral("pool:Media:Data")), QStringLiteral("Data"), {}, 0, QStringLiteral("data"), {}, 0, 0};
    v.pools = {meta, data};
    VolumeInspector inspector(&lang(), v);
    // 512 is neither 2048 nor 1024 nor their difference, so the row can only come from the stored
    // free value. Below 1024 the size is written in bytes.
    EXPECT_EQ(rowValue(&inspector, QStringLiteral("Available")), QStringLiteral("512 bytes"));
    EXPECT_EQ(rowValue(&inspector, QStringLiteral("Block Size")), QStringLiteral("16 KB"));
    EXPECT_EQ(rowValue(&inspector, QStringLiteral("Allocation Strategy")), QStringLiteral("Balance"));
    EXPECT_EQ(rowValue(&inspector, QStringLiteral("Spotlight")), QStringLiteral("On"));
    EXPECT_EQ(rowValue(&inspector, QStringLiteral("ACL")), QStringLiteral("Off"));
    EXPECT_EQ(rowValue(&inspector, QStringLiteral("Case Insensitive")), QStringLiteral("Yes"));
    const auto details = inspector.findChildren<QLabel*>(QStringLiteral("volumeInspectorPoolDetail"));
    // Must hold before the two labels are indexed. They are expected in the order of v.pools,
    // metadata first.
    ASSERT_EQ(details.size(), 2);
    EXPECT_EQ(details[0]->text(), QStringLiteral("1 LUN · 1 KB"));
    // A pool of size zero shows a dash and not "0 KB", and the plural is used for zero LUNs.
    EXPECT_EQ(details[1]->text(), QStringLiteral("0 LUNs · —"));
}

TEST_F(VolumeInspectorTest, JournalAndMetadataPoolsAreDrawnVioletOthersOrange) {
    XsanVolume v = volume(QStringLiteral("Media"), VolumeState::online);
    // What is compared is the symbol. One sign is enough to get the cylinder: the use "journal", a
    // name containing "metadata" or a tag containing "journal", with upper and lower case ignored
    // in "MyMETADATA" and "JournalTag". "MetaPool" keeps the ordinary symbol, so "meta" alone does
    // not count.
    const struct {
        const char* name;
        const char* affinity;
        const char* use;
        const char* symbol;
    } cases[] = {
        {"Data", "", "journal", "cylinder.split.1x2.fill"},
        {"MyMETADATA", "", "data", "cylinder.split.1x2.fill"},
        {"Data", "JournalTag", "storage", "cylinder.split.1x2.fill"},
        {"MetaPool", "tier1", "data", "square.stack.3d.up.fill"},
    };
    for (const auto& c : cases) {
        StoragePool pool;
        // Two cases are named "Data". Adding the use to the id text keeps them apart:
        // "pool:Media:Datajournal" and "pool:Media:Datastorage".
        pool.id = idOf(QStringLiteral("pool:Media:") + QString::fromUtf8(c.name) + QString::fromUtf8(c.use));
        pool.name = QString::fromUtf8(c.name);
        pool.affinityTag = QString::fromUtf8(c.affinity);
        pool.useFor = QString::fromUtf8(c.use);
        v.pools.append(pool);
    }
    VolumeInspector inspector(&lang(), v);
    const auto symbols = inspector.findChildren<SymbolImage*>(QStringLiteral("volumeInspectorPoolSymbol"));
    // Guards the indexing below, which pairs each symbol with its case by position.
    ASSERT_EQ(symbols.size(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(symbols[i]->symbol(), QString::fromUtf8(cases[i].symbol)) << cases[i].name;
}

// --- LUN inspector -------------------------------------------------------------------------------------------

class LUNInspectorTest : public Fixture {
protected:
    // Gives null when the inspector has no such button, which the tests use to show that an action
    // is not offered.
    static QPushButton* button(const QWidget* inspector, const char* name) {
        return ViewTest::child<QPushButton>(inspector, QString::fromLatin1(name));
    }
};

// Goes through four LUNs, each in its own scope: labelled and free, unlabelled and offline,
// assigned to a volume, and one with a blank volume name.
TEST_F(LUNInspectorTest, LabelledUnlabelledAndAssignedLUNs) {
    {
        // Labelled, free and without a note: relabelling is allowed, there is nothing to restore,
        // and the Volume row reads "Available" while the pool is only a dash.
        const XsanLUN l = lun(QStringLiteral("/dev/disk4"), QStringLiteral("Spare_01"));
        LUNInspector inspector(store.get(), &lang(), l);
        EXPECT_EQ(headerLight(&inspector), StatusLight::Kind::online);
        EXPECT_EQ(headerTitle(&inspector), QStringLiteral("Spare_01"));
        QPushButton* label = button(&inspector, "lunInspectorLabel");
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QStringLiteral("Relabel…"));
        EXPECT_TRUE(label->isEnabled());
        EXPECT_EQ(label->toolTip(), QStringLiteral("Rewrite the label"));
        EXPECT_EQ(button(&inspector, "lunInspectorRestore"), nullptr);
        EXPECT_EQ(rowValue(&inspector, QStringLiteral("Status")), QStringLiteral("Online"));
        EXPECT_EQ(rowValue(&inspector, QStringLiteral("Volume")), QStringLiteral("Available"));
        EXPECT_EQ(rowValue(&inspector, QStringLiteral("Pool")), QStringLiteral("—"));
        EXPECT_EQ(ViewTest::child<QLabel>(&inspector, QStringLiteral("lunInspectorOffline")), nullptr);
        EXPECT_EQ(ViewTest::child<QLabel>(&inspector, QStringLiteral("lunInspectorNote")), nullptr);
    }
    {
        // Both offline and unlabelled. The missing label wins in the light (idle) and the Status
        // row ("Unlabeled"); being offline shows only in the separate warning text.
        const XsanLUN l = lun(QStringLiteral("/dev/disk9"), QString(), LUNStatus::offline);
        LUNInspector inspector(store.get(), &lang(), l);
        EXPECT_EQ(headerLight(&inspector), StatusLight::Kind::idle);
        EXPECT_EQ(headerTitle(&inspector), QStringLiteral("Unlabeled LUN"));
        EXPECT_EQ(button(&inspector, "lunInspectorLabel")->text(), QStringLiteral("Label this LUN…"));
        EXPECT_EQ(button(&inspector, "lunInspectorLabel")->toolTip(), QStringLiteral("Write a label for this LUN"));
        EXPECT_EQ(rowValue(&inspector, QStringLiteral("Status")), QStringLiteral("Unlabeled"));
        EXPECT_EQ(rowValue(&inspector, QStringLiteral("Label")), QStringLiteral("—"));
        EXPECT_EQ(rowValue(&inspector, QStringLiteral("Labeled")), QStringLiteral("No"));
        EXPECT_EQ(text(&inspector, QStringLiteral("lunInspectorOffline")),
                  QStringLiteral("This LUN is missing or path failed; the volume may go offline."));
    }
    // Runs once with a pool and once without. The first pass must add " · Data" to the assignment
    // note, and the second must leave out the separator too.
    for (const auto& pool : {std::optional<QString>(QStringLiteral("Data")), std::optional<QString>()}) {
        XsanLUN l = lun(QStringLiteral("/dev/disk2"), QStringLiteral("Media_D1"));
        l.volumeName = QStringLiteral("Media");
        l.poolName = pool;
        // The note is set on purpose: on a free LUN it would bring up the restore button, which
        // must stay away here because the LUN is assigned.
        l.note = UiText("lun.note.labelMismatch", QStringLiteral("Media_D1"), QStringLiteral("Media_D1_old"));
        LUNInspector inspector(store.get(), &lang(), l);
        // The button is still there but disabled, so that its tooltip can give the reason.
        EXPECT_FALSE(button(&inspector, "lunInspectorLabel")->isEnabled());
        EXPECT_EQ(button(&inspector, "lunInspectorLabel")->toolTip(),
                  QStringLiteral("LUN is assigned to volume “Media”; relabel is not allowed"));
        EXPECT_EQ(text(&inspector, QStringLiteral("lunInspectorAssignedNote")),
                  pool ? QStringLiteral("Assigned to volume “Media” · Data; label cannot be changed.")
                       : QStringLiteral("Assigned to volume “Media”; label cannot be changed."));
        EXPECT_EQ(button(&inspector, "lunInspectorRestore"), nullptr);
    }
    {
        // A blank volume name is no assignment, yet it is shown as stored.
        XsanLUN l = lun(QStringLiteral("/dev/disk3"), QStringLiteral("X"));
        l.volumeName = QStringLiteral("  ");
        LUNInspector inspector(store.get(), &lang(), l);
        EXPECT_TRUE(button(&inspector, "lunInspectorLabel")->isEnabled());
        EXPECT_EQ(ViewTest::child<QLabel>(&inspector, QStringLiteral("lunInspectorAssignedNote")), nullptr);
        EXPECT_EQ(rowValue(&inspector, QStringLiteral("Volume")), QStringLiteral("  "));
    }
}

TEST_F(LUNInspectorTest, ANoteOffersTheRestoreAndTheLabelButtonOpensTheSheet) {
    XsanLUN l = lun(QStringLiteral("/dev/disk5"), QStringLiteral("Archive_D1_old"), LUNStatus::offline);
    l.note = UiText::raw(QStringLiteral("label mismatch"));
    // The LUN is put in the store as well as handed to the inspector, because the buttons clicked
    // below act through the store.
    seed(store).setLuns({l});
    LUNInspector inspector(store.get(), &lang(), l);
    EXPECT_EQ(text(&inspector, QStringLiteral("lunInspectorNote")), QStringLiteral("label mismatch"));
    EXPECT_EQ(ViewTest::child<QLabel>(&inspector, QStringLiteral("lunInspectorMismatchHint"))->text(),
              lang().t(QStringLiteral("insp.mismatchHint")));
    // This LUN is offline as well, yet the general offline warning is absent while the note and
    // its hint are shown.
    EXPECT_EQ(ViewTest::child<QLabel>(&inspector, QStringLiteral("lunInspectorOffline")), nullptr);
    QPushButton* restore = button(&inspector, "lunInspectorRestore");
    ASSERT_NE(restore, nullptr);
    EXPECT_EQ(restore->toolTip(), QStringLiteral("Clear disk label and restore the expected name from config"));

    // The note names no expected label: the refusal reaches the status line.
    QTest::mouseClick(restore, Qt::LeftButton);
    // The message is polled for, as it need not be there yet when the click returns.
    TRY_COMPARE(store->lastOperationMessage(), std::optional<QString>(QStringLiteral("无法从异常信息中解析期望标签")));
    // A refused restore must not leave the store busy, because both LUN buttons are disabled for
    // as long as it is.
    EXPECT_FALSE(store->isBusy());

    QTest::mouseClick(button(&inspector, "lunInspectorLabel"), Qt::LeftButton);
    EXPECT_TRUE(store->sheets()->isShown(Sheet::labelLUN));
    // The sheet learns which LUN to label from its subject, which must hold this id and nothing
    // else.
    EXPECT_EQ(store->sheets()->subject(Sheet::labelLUN), QSet<QUuid>{l.id});
}

TEST_F(LUNInspectorTest, LabelAndRestoreWaitWhileTheStoreIsBusy) {
    XsanLUN spare = lun(QStringLiteral("/dev/disk4"), QStringLiteral("Spare_01"));
    // The note is what makes the restore button appear beside the label button, so both can be
    // watched.
    spare.note = UiText("lun.note.labelMismatch", QStringLiteral("Spare_02"), QStringLiteral("Spare_01"));
    auto fake = std::make_shared<FakeXsanBackend>();
    SnapshotData data;
    data.luns = {spare};
    // The 400 ms keep the refresh running long enough to look at the disabled buttons. The planned
    // data must contain the same LUN: if the refresh dropped it, the pane would fall back to its
    // empty state and button() would return null.
    fake->plans.push_back({data, std::chrono::milliseconds(400), nullptr});
    AuthSession auth;
    store->activate(&auth, fake);
    // Seeded by hand so that the pane can show the LUN, with both buttons enabled, before the
    // refresh has delivered anything.
    seed(store).setLuns({spare});
    store->input().setSelectedAsset(SANAsset::luns);
    store->input().setInspectorSelection(InspectorSelection::lun(spare.id));
    InspectorPane pane(store.get(), &lang());
    ASSERT_TRUE(button(pane.content(), "lunInspectorLabel")->isEnabled());
    ASSERT_TRUE(button(pane.content(), "lunInspectorRestore")->isEnabled());

    auto refresh = store->refresh();
    // The store must be busy as soon as refresh() returns. Otherwise the checks for disabled
    // buttons would test an idle store.
    ASSERT_TRUE(store->isBusy());
    ViewTest::settle();
    // The buttons are looked up again each time and not kept in a variable, because the pane may
    // have rebuilt its content and an old pointer would dangle.
    EXPECT_FALSE(button(pane.content(), "lunInspectorLabel")->isEnabled());
    EXPECT_FALSE(button(pane.content(), "lunInspectorRestore")->isEnabled());
    // The 20 seconds are an upper limit and not a fixed wait; polling ends as soon as the store is
    // idle.
    TRY_VERIFY_WITH_TIMEOUT(!store->isBusy(), 20000);
    // The store being idle does not mean the pane has redrawn yet, so it gets time to enable the
    // buttons again.
    ViewTest::settle();
    EXPECT_TRUE(button(pane.content(), "lunInspectorLabel")->isEnabled());
    EXPECT_TRUE(button(pane.content(), "lunInspectorRestore")->isEnabled());
}

// --- Computer inspector --------------------------------------------------------------------------------------

class ComputerInspectorTest : public Fixture {};

// Every label's text under the widget.
QStringList labelTexts(const QWidget* root) {
    QStringList texts;
    for (const QLabel* label : root->findChildren<QLabel*>())
        texts << label->text();
    return texts;
}

TEST_F(ComputerInspectorTest, ProbeTextsFollowTheLanguage) {
    XsanComputer c = computer(QStringLiteral("mdc1.demo.lan"), ComputerStatus::warning, RoleKind::primaryMDC);
    // Each expected string joins two label texts with "|", the storage link first and the Xsan
    // version second. The argument 3 fills the target count in "iSCSI connected (3 targets)", and
    // the raw version in the last case reads the same in both languages.
    const struct {
        UiText fabric;
        UiText xsanVersion;
        const char* english;
        const char* chinese;
    } cases[] = {
        {UiText("fabric.fcOnline"), UiText("software.installed"), "Fibre Channel online|Installed",
         "光纤通道在线|已安装"},
        {UiText("fabric.iscsi", 3), UiText("software.notInstalled"), "iSCSI connected (3 targets)|Not installed",
         "iSCSI 已连接（3 个目标）|未安装"},
        {UiText("fabric.none"), UiText::raw(QStringLiteral("Xsan 5.0")),
         "No FC or iSCSI storage link detected|Xsan 5.0", "未检测到 FC 或 iSCSI 存储链路|Xsan 5.0"},
    };
    c.osVersion = UiText::raw(QStringLiteral("版本 14.5（版本 23F79）"));
    for (const auto& k : cases) {
        c.storageFabricDetail = k.fabric;
        c.xsanVersion = k.xsanVersion;
        for (const AppLanguage language : appLanguageAllCases) {
            lang().setLanguage(language);
            ComputerInspector inspector(&lang(), c);
            // All label texts are collected and searched, so the check does not depend on which
            // row or section a text is in.
            const QStringList texts = labelTexts(&inspector);
            // Every language other than English is compared with the Chinese column, so a new
            // entry in appLanguageAllCases would need a column of its own.
            const QStringList expected =
                QString::fromUtf8(language == AppLanguage::english ? k.english : k.chinese).split(QLatin1Char('|'));
            // The loop variable hides the helper function text() inside this loop.
            for (const QString& text : expected)
                EXPECT_TRUE(texts.contains(text)) << text.toStdString();
            // The system's own version string is shown as the system wrote it.
            EXPECT_TRUE(texts.contains(QStringLiteral("版本 14.5（版本 23F79）")));
        }
    }
}

TEST_F(ComputerInspectorTest, RowsAndTheNoteSection) {
    XsanComputer c = computer(QStringLiteral("mdc1.demo.lan"), ComputerStatus::warning, RoleKind::primaryMDC);
    c.address = QStringLiteral("10.0.1.10");
    c.authenticated = true;
    c.fibreChannelOK = false;
    {
        ComputerInspector inspector(&lang(), c);
        EXPECT_EQ(headerLight(&inspector), StatusLight::Kind::warning);
        EXPECT_EQ(rowValue(&inspector, QStringLiteral("Role")), QStringLiteral("Primary MDC"));
        EXPECT_EQ(rowValue(&inspector, QStringLiteral("Status")), QStringLiteral("Warning"));
        EXPECT_EQ(rowValue(&inspector, QStringLiteral("Authenticated")), QStringLiteral("Yes"));
        EXPECT_EQ(rowValue(&inspector, QStringLiteral("Public IP")), QStringLiteral("10.0.1.10"));
        EXPECT_EQ(rowValue(&inspector, QStringLiteral("Storage Link")), QStringLiteral("Degraded / not probed"));
        // Without a note there are exactly three sections. Setting one below adds "Notes" as the
        // fourth, at index 3.
        EXPECT_EQ(sectionTitles(&inspector).size(), 3);
    }
    // The same computer is changed and shown in a second inspector: the link flag alone turns
    // "Degraded / not probed" into "OK".
    c.fibreChannelOK = true;
    c.note = UiText("computer.note.noController");
    ComputerInspector inspector(&lang(), c);
    EXPECT_EQ(rowValue(&inspector, QStringLiteral("Storage Link")), QStringLiteral("OK"));
    EXPECT_EQ(sectionTitles(&inspector).value(3), QStringLiteral("Notes"));
    EXPECT_EQ(text(&inspector, QStringLiteral("computerInspectorNote")),
              QStringLiteral("No Xsan metadata controller is deployed on this Mac yet"));
}

// --- Log inspector -------------------------------------------------------------------------------------------

class LogInspectorTest : public Fixture {};

TEST_F(LogInspectorTest, SeverityTimeAndTheWayToTheRelatedSection) {
    // Month, day, hour, minute and second all have one digit, so the expected text also checks
    // that they are padded with zeros.
    const QDateTime at(QDate(2026, 3, 4), QTime(5, 6, 7));
    const struct {
        SANLogSeverity severity;
        StatusLight::Kind light;
        const char* level;
    } cases[] = {{SANLogSeverity::info, StatusLight::Kind::online, "Info"},
                 {SANLogSeverity::warning, StatusLight::Kind::warning, "Warning"},
                 {SANLogSeverity::error, StatusLight::Kind::offline, "Error"}};
    for (const auto& c : cases) {
        LogInspector inspector(store.get(), &lang(),
                               logEntry(QStringLiteral("a"), at, c.severity, QStringLiteral("x")));
        EXPECT_EQ(headerLight(&inspector), c.light);
        EXPECT_EQ(rowValue(&inspector, QStringLiteral("Level")), QString::fromUtf8(c.level));
        EXPECT_EQ(rowValue(&inspector, QStringLiteral("Time")), QStringLiteral("2026-03-04 05:06:07"));
        // These entries name no related section, so there is nowhere to go and no button is
        // offered.
        EXPECT_EQ(ViewTest::child<QPushButton>(&inspector, QStringLiteral("logInspectorGoto")), nullptr);
    }

    // The last argument is the related section, which brings up the button and supplies its text,
    // "Go to “LUNs”". The message is a key, so the header shows its translation.
    SANLogEntry related =
        logEntry(QStringLiteral("b"), at, SANLogSeverity::error, UiText("log.luns.refreshFailed"), SANAsset::luns);
    LogInspector inspector(store.get(), &lang(), related);
    EXPECT_EQ(headerTitle(&inspector), QStringLiteral("Failed to refresh LUNs"));
    auto* detail = ViewTest::child<QLabel>(&inspector, QStringLiteral("logInspectorDetail"));
    // The user must be able to select the detail text with the mouse, for example to copy it.
    EXPECT_TRUE(detail->textInteractionFlags() & Qt::TextSelectableByMouse);
    auto* go = ViewTest::child<QPushButton>(&inspector, QStringLiteral("logInspectorGoto"));
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->text(), QStringLiteral("Go to “LUNs”"));
    QTest::mouseClick(go, Qt::LeftButton);
    EXPECT_EQ(store->selectedAsset(), SANAsset::luns);
}

// --- Directory inspectors ------------------------------------------------------------------------------------

class DirectoryInspectorTest : public Fixture {
protected:
    // The id is made from the name. A test can therefore refer to a group that was never created
    // by calling idOf with "group:" and any unused name.
    DirectoryGroup group(const QString& name, qint64 gid) {
        DirectoryGroup g;
        g.id = idOf(QStringLiteral("group:") + name);
        g.shortName = name;
        g.gid = gid;
        return g;
    }
    // The primary group is stored as text, not as a number or an id. Its value "20" equals the gid
    // given to "staff" in the test of name lookup.
    DirectoryUser user(const QString& name, DirectoryAccountState state = DirectoryAccountState::active) {
        DirectoryUser u;
        u.id = idOf(QStringLiteral("user:") + name);
        u.shortName = name;
        u.uid = 1025;
        u.primaryGroup = QStringLiteral("20");
        u.state = state;
        return u;
    }
};

TEST_F(DirectoryInspectorTest, TheToggleIsOfferedByStateButNeverForTheDirectoryAdministrator) {
    // Signed in as an administrator of another name: neither that account nor "diradmin" is offered the toggle.
    seed(store).setDirAdminAccount(QStringLiteral("odadmin"));
    // Account names are compared exactly: "Diradmin" and "diradmin2" are ordinary users and get
    // the toggle. For ordinary users the button offers the opposite of the current state. For both
    // administrators there is none, even when the account is disabled.
    const struct {
        const char* name;
        DirectoryAccountState state;
        const char* toggle; // null: none
    } cases[] = {
        {"diradmin", DirectoryAccountState::active, nullptr},
        {"odadmin", DirectoryAccountState::active, nullptr},
        {"odadmin", DirectoryAccountState::disabled, nullptr},
        {"Diradmin", DirectoryAccountState::active, "directoryUserDisable"},
        {"diradmin2", DirectoryAccountState::disabled, "directoryUserEnable"},
        {"alice", DirectoryAccountState::disabled, "directoryUserEnable"},
    };
    for (const auto& c : cases) {
        DirectoryUserInspector inspector(store.get(), &lang(), user(QString::fromUtf8(c.name), c.state));
        // Editing is offered to each account in the table, including the two that have no toggle.
        EXPECT_NE(ViewTest::child<QPushButton>(&inspector, QStringLiteral("directoryUserEdit")), nullptr);
        const bool hasEnable = ViewTest::child<QPushButton>(&inspector, QStringLiteral("directoryUserEnable"));
        const bool hasDisable = ViewTest::child<QPushButton>(&inspector, QStringLiteral("directoryUserDisable"));
        // The null check comes first so that a case without a toggle is never compared as a
        // string. Both expectations are then false, which means neither button may exist.
        EXPECT_EQ(hasEnable, c.toggle && QLatin1String(c.toggle) == QLatin1String("directoryUserEnable")) << c.name;
        EXPECT_EQ(hasDisable, c.toggle && QLatin1String(c.toggle) == QLatin1String("directoryUserDisable")) << c.name;
        EXPECT_EQ(rowValue(&inspector, QStringLiteral("Status")),
                  c.state == DirectoryAccountState::disabled ? QStringLiteral("Disabled") : QStringLiteral("Active"));
    }
}

TEST_F(DirectoryInspectorTest, NamesAreResolvedThroughTheStoreAndEditingAsksForTheDirectoryAdmin) {
    const DirectoryGroup staff = group(QStringLiteral("staff"), 20);
    const DirectoryGroup editors = group(QStringLiteral("editors"), 1030);
    seed(store).setDirectoryGroups({staff, editors});
    DirectoryUser alice = user(QStringLiteral("alice"));
    // The names come out as "editors, staff": in the order of this list, not of the store, where
    // staff is first, and without the id that matches no group.
    alice.groupIDs = {editors.id, idOf(QStringLiteral("group:gone")), staff.id};
    seed(store).setDirectoryUsers({alice});

    DirectoryUserInspector userInspector(store.get(), &lang(), alice);
    EXPECT_EQ(text(&userInspector, QStringLiteral("directoryUserGroups")), QStringLiteral("editors, staff"));
    // The primary group stays "20" although the store holds a group with that gid; only the ids in
    // groupIDs are turned into names.
    EXPECT_EQ(rowValue(&userInspector, QStringLiteral("Primary group")), QStringLiteral("20"));
    // An unset shell leaves the row in place with an empty value, not with a dash.
    EXPECT_EQ(rowValue(&userInspector, QStringLiteral("Shell")), QString());
    DirectoryUser loner = user(QStringLiteral("bob"));
    // When no id can be resolved the result is a dash, not an empty text.
    loner.groupIDs = {idOf(QStringLiteral("group:gone"))};
    DirectoryUserInspector lonerInspector(store.get(), &lang(), loner);
    EXPECT_EQ(text(&lonerInspector, QStringLiteral("directoryUserGroups")), QStringLiteral("—"));

    DirectoryGroup empty = group(QStringLiteral("empty"), 1040);
    DirectoryGroupInspector emptyInspector(store.get(), &lang(), empty);
    EXPECT_EQ(text(&emptyInspector, QStringLiteral("directoryGroupMembers")), QStringLiteral("No members"));
    EXPECT_EQ(text(&emptyInspector, QStringLiteral("directoryGroupNested")), QStringLiteral("None"));
    DirectoryGroup full = group(QStringLiteral("all"), 1050);
    // The same member twice is listed twice: ids are turned into names one by one and duplicates
    // are kept.
    full.memberUserIDs = {alice.id, alice.id};
    full.nestedGroupIDs = {staff.id};
    DirectoryGroupInspector fullInspector(store.get(), &lang(), full);
    EXPECT_EQ(text(&fullInspector, QStringLiteral("directoryGroupMembers")), QStringLiteral("alice, alice"));
    EXPECT_EQ(text(&fullInspector, QStringLiteral("directoryGroupNested")), QStringLiteral("staff"));

    // Without a signed-in directory administrator, editing raises the sign-in sheet only.
    QTest::mouseClick(ViewTest::child<QPushButton>(&userInspector, QStringLiteral("directoryUserEdit")),
                      Qt::LeftButton);
    EXPECT_TRUE(store->sheets()->isShown(Sheet::dirAdminAuth));
    EXPECT_FALSE(store->sheets()->isShown(Sheet::editUser));
    // The sheet has to be closed before the second click; otherwise the next check would pass
    // because of the first one.
    store->sheets()->dismiss(Sheet::dirAdminAuth);
    QTest::mouseClick(ViewTest::child<QPushButton>(&fullInspector, QStringLiteral("directoryGroupEdit")),
                      Qt::LeftButton);
    EXPECT_TRUE(store->sheets()->isShown(Sheet::dirAdminAuth));
    EXPECT_FALSE(store->sheets()->isShown(Sheet::editGroupMembers));

    lang().setLanguage(AppLanguage::zhHans);
    DirectoryUserInspector chinese(store.get(), &lang(), alice);
    // The label "Shell" is the same in both languages, so the row is found without translating it.
    EXPECT_EQ(rowValue(&chinese, QStringLiteral("Shell")), QString());
    // Checks only that a row with the translated label exists, whatever its value.
    EXPECT_NE(rowValue(&chinese, lang().t(QStringLiteral("od.fullName"))), QStringLiteral("<missing>"));
}

} // namespace
