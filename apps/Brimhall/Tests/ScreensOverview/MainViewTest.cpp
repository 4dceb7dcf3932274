#include "Auth/AuthSession.h"
#include "LanguageScope.h"
#include "RadaVuvodTestSeed.h"
#include "ScreensOverviewSupport.h"
#include "Store/QuotaActions.h"
#include "Theme/ThemeStyle.h"
#include "Views/Components/ActionOutcomeBar.h"
#include "Views/Components/FocusRing.h"
#include "Views/Computers/ComputersView.h"
#include "Views/Inspector/InspectorPane.h"
#include "Views/Inspector/LUNInspector.h"
#include "Views/Inspector/VolumeInspector.h"
#include "Views/Logs/LogsView.h"
#include "Views/Main/ContentView.h"
#include "Views/Main/SidebarView.h"
#include "Views/Overview/OverviewView.h"
#include "Views/Overview/VolumeOverviewCard.h"
#include "Views/Quotas/QuotasView.h"
#include "Views/Volumes/VolumesView.h"
#include "Store/RadaVuvodVolumeActions.h"

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyleFactory>
#include <QTableView>
#include <QToolButton>

using namespace ScreensTest;

namespace {

// The screens inside the main view: section changes, the store's reset of the selection, the inspector column.
class MainViewTest : public Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        auth = std::make_unique<AuthSession>();
    }
    void TearDown() override {
        auth.reset();
        Fixture::TearDown();
    }

    static InspectorPane* pane(const ContentView& view) {
        return ViewTest::inspectorColumn(&view) ? ViewTest::inspectorColumn(&view)->findChild<InspectorPane*>()
                                                : nullptr;
    }
};

TEST_F(MainViewTest, ScreensAndInspectorFollowTheSectionAndTheSelection) {
    const XsanVolume media = volume(QStringLiteral("Media"), VolumeState::started, 4096, 1024);
    XsanLUN d1 = lun(QStringLiteral("/dev/disk2"), QStringLiteral("Media_D1"));
    d1.volumeName = QStringLiteral("Media");
    const SANLogEntry entry =
        logEntry(QStringLiteral("x"), QDateTime::currentDateTime(), SANLogSeverity::info, QStringLiteral("x"));
    seed(store).setVolumes({media});
    seed(store).setLuns({d1});
    seed(store).setLogs({entry});
    seed(store).setComputers({computer(QStringLiteral("edit01"), ComputerStatus::online)});

    ContentView view(store.get(), auth.get(), &lang());
    view.resize(1440, 860);
    view.show();
    ViewTest::settle();
    ASSERT_NE(qobject_cast<OverviewView*>(ViewTest::sectionScreen(&view)), nullptr);
    ASSERT_NE(pane(view), nullptr);

    // A volume card opens the Volumes section with that volume in the inspector and its tree row selected.
    auto* card = ViewTest::sectionScreen(&view)->findChild<VolumeOverviewCard*>();
    ASSERT_NE(card, nullptr);
    QTest::mouseClick(card, Qt::LeftButton);
    ViewTest::settle();
    EXPECT_EQ(store->selectedAsset(), SANAsset::volumes);
    EXPECT_NE(qobject_cast<VolumeInspector*>(pane(view)->content()), nullptr);
    auto* volumes = qobject_cast<VolumesView*>(ViewTest::sectionScreen(&view));
    ASSERT_NE(volumes, nullptr);
    EXPECT_EQ(volumes->selection(), VolumeTreeSelection::volume(media.id));
    const QModelIndexList selectedRows = volumes->findChild<QTableView*>()->selectionModel()->selectedRows();
    ASSERT_EQ(selectedRows.size(), 1);
    EXPECT_EQ(selectedRows.first().row(), 0);

    // A LUN picked in the volumes section stays in the inspector in the LUN section.
    store->input().setInspectorSelection(InspectorSelection::lun(d1.id));
    store->input().setSelectedAsset(SANAsset::luns);
    ViewTest::settle();
    EXPECT_NE(qobject_cast<LUNInspector*>(pane(view)->content()), nullptr);

    // A log selected in the Logs table gives way to the computers' empty state.
    store->input().setSelectedAsset(SANAsset::logs);
    ViewTest::settle();
    auto* logs = qobject_cast<LogsView*>(ViewTest::sectionScreen(&view));
    ASSERT_NE(logs, nullptr);
    logs->findChild<QTableView*>()->selectRow(0);
    EXPECT_EQ(store->inspectorSelection(), InspectorSelection::log(entry.id));
    store->input().setSelectedAsset(SANAsset::computers);
    ViewTest::settle();
    ASSERT_NE(qobject_cast<ComputersView*>(ViewTest::sectionScreen(&view)), nullptr);
    EXPECT_EQ(pane(view)->content()->objectName(), QStringLiteral("inspectorEmptyState"));
    EXPECT_EQ(text(pane(view)->content(), QStringLiteral("inspectorEmptyMessage")),
              QStringLiteral("Select a computer to view role and network status."));

    // Closing the column keeps the selection; showing it again shows the same object.
    qobject_cast<ComputersView*>(ViewTest::sectionScreen(&view))->findChild<QTableView*>()->selectRow(0);
    ViewTest::settle();
    QTest::mouseClick(ViewTest::child<QToolButton>(pane(view), QStringLiteral("inspectorClose")), Qt::LeftButton);
    ViewTest::settle();
    EXPECT_EQ(ViewTest::inspectorColumn(&view), nullptr);
    store->input().setShowInspector(true);
    ViewTest::settle();
    ASSERT_NE(pane(view), nullptr);
    EXPECT_EQ(pane(view)->content()->objectName(), QStringLiteral("computerInspector"));
}

// A failed action shows above the screens in the interface language, with the tool's words behind a Details link
// the keyboard opens, until the user closes it or a newer failure replaces it: a refresh's status line, a change of
// language and a change of screen leave it standing.
TEST_F(MainViewTest, AFailureStaysUntilClosedOrReplacedAndTheKeyboardReachesItsDetails) {
    seed(store).setVolumes({volume(QStringLiteral("Archive"), VolumeState::started, 4096, 1024)});
    store->input().setSelectedAsset(SANAsset::volumes);
    ContentView view(store.get(), auth.get(), &lang());
    view.resize(1440, 860);
    view.show();
    view.activateWindow();
    ViewTest::settle();
    ActionOutcomeBar* bar = view.findChild<ActionOutcomeBar*>(QStringLiteral("actionOutcome"));
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->isVisible());

    const UiText failure("status.volumeNotStopped", QStringLiteral("Archive"),
                         UiText("volume.error.stopFailedUnmounted", UiText::toolOutput(QStringLiteral("fsm busy"))));
    const LanguageScope english(AppLanguage::english);
    seed(store).setFailedOperationMessage(failure);
    ViewTest::settle();
    ASSERT_TRUE(bar->isVisible());
    QLabel* text = bar->findChild<QLabel*>(QStringLiteral("actionOutcomeMessage"));
    EXPECT_EQ(text->text(), failure.summary().render(AppLanguage::english));
    EXPECT_FALSE(text->text().contains(QStringLiteral("fsm busy")));
    // The band sits over the screen, above its first row.
    EXPECT_LT(bar->mapTo(&view, QPoint(0, 0)).y(), ViewTest::sectionScreen(&view)->mapTo(&view, QPoint(0, 0)).y());

    // A refresh's line, a change of screen and a change of language leave it, rendered again in the new language.
    seed(store).setLastOperationMessage(UiText("status.lunsNone"));
    store->input().setSelectedAsset(SANAsset::luns);
    ViewTest::settle();
    lang().setLanguage(AppLanguage::zhHans);
    ViewTest::settle();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(text->text(), failure.summary().render(AppLanguage::zhHans));

    // Details is a stop of the Tab chain; Space and Return open and close the lines, in an area of their own.
    auto* link = ViewTest::child<QPushButton>(bar, QStringLiteral("actionOutcomeMessageDetails"));
    auto* area = ViewTest::child<QPlainTextEdit>(bar, QStringLiteral("actionOutcomeMessageDetailsArea"));
    ASSERT_NE(link, nullptr);
    ASSERT_NE(area, nullptr);
    EXPECT_TRUE(link->focusPolicy() & Qt::TabFocus);
    EXPECT_FALSE(area->isVisible());
    link->setFocus(Qt::TabFocusReason);
    QTest::keyClick(link, Qt::Key_Space);
    ViewTest::settle();
    ASSERT_TRUE(area->isVisible());
    EXPECT_TRUE(area->toPlainText().contains(QStringLiteral("fsm busy")));
    QTest::keyClick(link, Qt::Key_Return);
    ViewTest::settle();
    EXPECT_FALSE(area->isVisible());

    // A newer failure replaces it; the close button, a stop of the Tab chain too, dismisses it and the keys go on
    // in the screen.
    const UiText newer("status.volumeNotStarted", QStringLiteral("Archive"), UiText("volume.error.nameEmpty"));
    seed(store).setFailedOperationMessage(newer);
    ViewTest::settle();
    EXPECT_EQ(bar->failure(), newer.asMessage());
    QToolButton* close = bar->findChild<QToolButton*>(QStringLiteral("actionOutcomeClose"));
    ASSERT_NE(close, nullptr);
    EXPECT_TRUE(close->focusPolicy() & Qt::TabFocus);
    close->setFocus(Qt::TabFocusReason);
    QTest::keyClick(close, Qt::Key_Space);
    ViewTest::settle();
    EXPECT_FALSE(bar->isVisible());
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_TRUE(ViewTest::sectionScreen(&view)->isAncestorOf(QApplication::focusWidget()))
        << QApplication::focusWidget()->objectName().toStdString();
    // A refresh after it does not bring it back.
    seed(store).setLastOperationMessage(UiText("status.lunsNone"));
    ViewTest::settle();
    EXPECT_FALSE(bar->isVisible());
}

// An action that succeeds after one that failed is the newer result: the band goes, and the keyboard that was on it
// goes on in the screen. The same failure coming again shows again; a refresh's line alone takes nothing away.
TEST_F(MainViewTest, ALaterSuccessReplacesAStaleFailure) {
    auto fake = std::make_shared<FakeXsanBackend>();
    fake->snapshot.volumes = {volume(QStringLiteral("Archive"), VolumeState::stopped, 4096, 1024)};
    store->activate(auth.get(), fake);
    QCoro::waitFor(store->refresh());
    store->input().setSelectedAsset(SANAsset::volumes);
    ContentView view(store.get(), auth.get(), &lang());
    view.resize(1440, 860);
    view.show();
    view.activateWindow();
    ViewTest::settle();
    ActionOutcomeBar* bar = view.findChild<ActionOutcomeBar*>(QStringLiteral("actionOutcome"));
    ASSERT_NE(bar, nullptr);
    const QUuid archive = store->volumes().first().id;

    // A start the tool refuses: the band shows it.
    fake->failures.insert(QStringLiteral("startVolume"), FakeXsanBackend::failure(QStringLiteral("fsm busy")));
    QCoro::waitFor(store->volumeActions()->startVolume(archive));
    ViewTest::settle();
    ASSERT_TRUE(bar->isVisible());
    const std::optional<UiText> failed = bar->failure();
    bar->findChild<QToolButton*>(QStringLiteral("actionOutcomeClose"))->setFocus(Qt::TabFocusReason);
    seed(store).setLastOperationMessage(UiText("status.lunsNone"));
    ViewTest::settle();
    EXPECT_TRUE(bar->isVisible());

    // The same start succeeds: its result replaces the failure.
    fake->failures.clear();
    fake->snapshot.volumes[0].state = VolumeState::started;
    QCoro::waitFor(store->volumeActions()->startVolume(archive));
    ViewTest::settle();
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(bar->failure(), std::nullopt);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_TRUE(ViewTest::sectionScreen(&view)->isAncestorOf(QApplication::focusWidget()))
        << QApplication::focusWidget()->objectName().toStdString();

    // A stop the tool reports done while the volume runs on, closed by the user, then asked for again with the same
    // outcome: shown again, although its text is the last failure's.
    QCoro::waitFor(store->volumeActions()->stopVolume(archive));
    ViewTest::settle();
    ASSERT_TRUE(bar->isVisible());
    const std::optional<UiText> stillRunning = bar->failure();
    EXPECT_NE(stillRunning, failed);
    QTest::mouseClick(bar->findChild<QToolButton*>(QStringLiteral("actionOutcomeClose")), Qt::LeftButton);
    ViewTest::settle();
    EXPECT_FALSE(bar->isVisible());
    QCoro::waitFor(store->volumeActions()->stopVolume(archive));
    ViewTest::settle();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->failure(), stillRunning);

    // The same for a stop the tool refuses.
    fake->failures.insert(QStringLiteral("stopVolume"), FakeXsanBackend::failure(QStringLiteral("fsm busy")));
    for (int attempt = 0; attempt < 2; ++attempt) {
        QTest::mouseClick(bar->findChild<QToolButton*>(QStringLiteral("actionOutcomeClose")), Qt::LeftButton);
        ViewTest::settle();
        ASSERT_FALSE(bar->isVisible());
        QCoro::waitFor(store->volumeActions()->stopVolume(archive));
        ViewTest::settle();
        EXPECT_TRUE(bar->isVisible()) << attempt;
        EXPECT_NE(bar->failure(), stillRunning) << attempt;
    }
}

// A screen button that disables itself while its work runs hands the keyboard to the control beside it on the same
// screen, not to the window's first control (the toolbar's).
TEST_F(MainViewTest, AButtonThatDisablesItselfKeepsTheKeyboardOnItsScreen) {
    seed(store).setLuns({lun(QStringLiteral("/dev/disk2"), QString())});
    store->input().setSelectedAsset(SANAsset::luns);
    ContentView view(store.get(), auth.get(), &lang());
    view.resize(1180, 760);
    view.show();
    view.activateWindow();
    ViewTest::settle();
    auto* refresh = ViewTest::child<QPushButton>(ViewTest::sectionScreen(&view), QStringLiteral("lunsRefresh"));
    ASSERT_NE(refresh, nullptr);
    refresh->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), refresh);
    refresh->setEnabled(false);
    ViewTest::settle();
    QWidget* now = QApplication::focusWidget();
    ASSERT_NE(now, nullptr);
    EXPECT_TRUE(ViewTest::sectionScreen(&view)->isAncestorOf(now)) << now->objectName().toStdString();
}

TEST_F(MainViewTest, TheKeyboardReachesEveryPartAndEachStopShowsIt) {
    const XsanVolume media = volume(QStringLiteral("Media"), VolumeState::started, 4096, 1024);
    seed(store).setVolumes({media});
    // The application's own style, which keeps scroll areas out of the Tab chain, and its focus ring.
    const QString styleName = QApplication::style()->name();
    QApplication::setStyle(new ThemeStyle(QStyleFactory::create(styleName)));
    const auto restoreStyle = qScopeGuard([styleName] { QApplication::setStyle(styleName); });
    FocusRing ring;
    ContentView view(store.get(), auth.get(), &lang());
    view.resize(1440, 860);
    view.show();
    QApplication::setActiveWindow(&view);
    ViewTest::settle();
    view.sidebar()->row(SANAsset::overview)->setFocus(Qt::OtherFocusReason);

    // One lap of Tab from the sidebar: every stop is a control a person can see holding the focus.
    QStringList stops;
    VolumeOverviewCard* card = nullptr;
    for (int i = 0; i < 60; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        ASSERT_NE(now, nullptr);
        if (now == view.sidebar()->row(SANAsset::overview))
            break;
        stops << now->objectName();
        EXPECT_EQ(qobject_cast<QAbstractScrollArea*>(now), nullptr) << now->objectName().toStdString();
        // Flat tool buttons and self-painted controls show the focus only through the ring.
        const auto* tool = qobject_cast<QToolButton*>(now);
        if ((tool && tool->autoRaise()) || FocusRing::paintsItself(now)) {
            EXPECT_EQ(ring.ringed(), now) << now->objectName().toStdString();
        }
        if (auto* c = qobject_cast<VolumeOverviewCard*>(now))
            card = c;
    }
    for (const char* name : {"toolbarAdd", "toolbarActions", "toolbarInspector", "toolbarLanguage", "toolbarAccount",
                             "quickAction.createVolume", "volumeOverviewCard", "inspectorClose"})
        EXPECT_TRUE(stops.contains(QString::fromLatin1(name))) << name << " not in " << stops.join(' ').toStdString();

    // The volume card opens like a click: Volumes, with the volume's row selected.
    ASSERT_NE(card, nullptr);
    card->setFocus(Qt::TabFocusReason);
    QTest::keyClick(card, Qt::Key_Space);
    ViewTest::settle();
    EXPECT_EQ(store->selectedAsset(), SANAsset::volumes);
    auto* volumes = qobject_cast<VolumesView*>(ViewTest::sectionScreen(&view));
    ASSERT_NE(volumes, nullptr);
    EXPECT_EQ(volumes->selection(), VolumeTreeSelection::volume(media.id));
    // The card went with the Overview; the keyboard goes on from the section's row.
    EXPECT_EQ(QApplication::focusWidget(), view.sidebar()->row(SANAsset::volumes));
}

// A screen is built anew on each visit over the store's part for it, so what that part holds (here the chosen quota
// volume) outlasts a change of section.
TEST_F(MainViewTest, TheQuotasScreenWorksOnTheStoresQuotaPart) {
    seed(store).setVolumes({volume(QStringLiteral("Media"), VolumeState::started, 4096, 1024),
                            volume(QStringLiteral("Scratch"), VolumeState::stopped, 4096, 1024)});
    QuotaActions& quotas = *store->quotaActions();
    ContentView view(store.get(), auth.get(), &lang());
    view.show();
    const auto screen = [&] { return qobject_cast<QuotasView*>(ViewTest::sectionScreen(&view)); };
    store->input().setSelectedAsset(SANAsset::quotas);
    ViewTest::settle();
    ASSERT_NE(screen(), nullptr);
    const auto picker = [&] { return ViewTest::child<QComboBox>(screen(), QStringLiteral("quotasVolumePicker")); };
    picker()->setCurrentIndex(picker()->findText(QStringLiteral("Scratch")));
    EXPECT_EQ(quotas.selectedVolumeName(), QStringLiteral("Scratch"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !quotas.isLoading(); }, 10000));

    store->input().setSelectedAsset(SANAsset::overview);
    ViewTest::settle();
    store->input().setSelectedAsset(SANAsset::quotas);
    ViewTest::settle();
    ASSERT_NE(screen(), nullptr);
    EXPECT_EQ(picker()->currentText(), QStringLiteral("Scratch"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !quotas.isLoading(); }, 10000));
}

} // namespace
