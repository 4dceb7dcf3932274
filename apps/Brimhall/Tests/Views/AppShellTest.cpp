/*
 * Tests the application's frame on two levels. The first fixture launches the whole application on
 * a simulated host and drives it by menu, keyboard and mouse through sign-in, language change and
 * sign-out. The second builds single views on a store, changes that store through its seed or
 * input interface and checks that the widgets follow, and the other way round. Sign-in and refresh
 * run asynchronously, so the tests poll with a timeout for these and settle the event loop after
 * other steps. Language and visible frame are process-wide and are set anew for the tests that
 * depend on them.
 */
#include "AppDelegate.h"
#include "Auth/AuthSession.h"
#include "BrimhallApp.h"
#include "ChineseText.h"
#include "Localization/LanguageManager.h"
#include "RadaVuvodTestSeed.h"
#include "SimRoot.h"
#include "Store/RadaVuvod.h"
#include "StoreOnRoot.h"
#include "TestLUN.h"
#include "Theme/EmptyStateView.h"
#include "Theme/XsanTheme.h"
#include "TryWait.h"
#include "ViewTestSupport.h"
#include "Views/Components/ElidedLabel.h"
#include "Views/Components/ToolbarSANStatusCard.h"
#include "Views/Help/HelpWindow.h"
#include "Views/Login/LoginView.h"
#include "Views/Main/ContentView.h"
#include "Views/Main/MainToolbar.h"
#include "Views/Main/MainWindow.h"
#include "Views/Main/SidebarView.h"
#include "Views/Settings/SettingsView.h"
#include "Views/Settings/SettingsWindow.h"

#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QToolButton>

namespace {

// A status dot shows its state by its colour only.
bool dotOnline(const QWidget& parent, const char* name) {
    // The centre pixel stands for the whole dot, away from any smoothed edge. Both sides go
    // through rgb(), which leaves the alpha value out of the comparison.
    auto* dot = parent.findChild<QWidget*>(QString::fromLatin1(name));
    const QImage image = dot->grab().toImage();
    return image.pixelColor(image.rect().center()).rgb() == XsanTheme::statusOnline().rgb();
}

// Both limits are in milliseconds: 20 s for a sign-in, 90 s for a refresh of the store. They are
// upper bounds, since the waits return as soon as their condition holds.
constexpr int kSignInTimeout = 20000;
constexpr int kRefreshTimeout = 90000;

// --- The whole application ----------------------------------------------------------------------------------

class AppShellTest : public ::testing::Test {
protected:
    // Declared before app, so TOLVANE_SYSROOT already points at the simulated host when the
    // application is built, and the root outlives the application on destruction.
    SimRoot root{{QStringLiteral("--profile"), QStringLiteral("demo")}};
    std::unique_ptr<BrimhallApp> app;

    void SetUp() override {
        ASSERT_TRUE(root.ok());
        LanguageManager::shared().setLanguage(AppLanguage::english);
        // A fixed screen area makes the window positions predictable whatever the real screen is.
        // It has to be in place before launch; the frame expected after sign-in, QRect(560, 270,
        // 1440, 900), is worked out from it.
        AppDelegate::setVisibleFrameForTesting(QRect(0, 0, 2560, 1440));
        app = std::make_unique<BrimhallApp>();
        app->launch();
        ViewTest::settle();
    }

    // Runs even when SetUp stopped at its first assertion, in which case app is still null.
    void TearDown() override {
        // A refresh still running would outlive the store.
        if (app) {
            TRY_VERIFY_WITH_TIMEOUT(!app->store()->isBusy(), kRefreshTimeout);
        }
        // The application goes while the root still exists. The visible frame and the language are
        // then put back because they would otherwise carry over into the next test of the process.
        app.reset();
        ViewTest::settle();
        AppDelegate::setVisibleFrameForTesting(std::nullopt);
        LanguageManager::shared().setLanguage(AppLanguage::english);
    }

    // Looks an action up by its object name; a name that finds nothing fails the test with that
    // name in the message.
    QAction* action(const QString& name) const {
        QAction* a = app->menuAction(name);
        EXPECT_NE(a, nullptr) << name.toStdString();
        return a;
    }

    // Works only while the sign-in screen is the central widget. It returns right after the click,
    // so the caller has to wait for the outcome. setText replaces what the field held, which lets
    // a second attempt follow a wrong password.
    void typeAndSubmit(const QString& password) const {
        LoginView* login = qobject_cast<LoginView*>(app->mainWindow()->centralWidget());
        ASSERT_NE(login, nullptr);
        login->findChild<QLineEdit*>("loginPassword")->setText(password);
        QTest::mouseClick(ViewTest::child<QAbstractButton>(login, QStringLiteral("loginSubmit")), Qt::LeftButton);
    }

    // Waits for the session first and then lets the window swap its central widget. It does not
    // wait for the refresh that follows a sign-in; a test that needs an idle store waits for
    // isBusy() to clear itself.
    void signIn() const {
        typeAndSubmit(root.adminPassword());
        TRY_VERIFY_WITH_TIMEOUT(app->auth()->isAuthenticated(), kSignInTimeout);
        ViewTest::settle(5);
        ASSERT_NE(qobject_cast<ContentView*>(app->mainWindow()->centralWidget()), nullptr);
    }

    // Counts visible windows only, so a help window that was closed but not yet deleted does not
    // count.
    int helpWindows() const {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<HelpWindow*>(w) && w->isVisible())
                ++n;
        return n;
    }
};

TEST_F(AppShellTest, EveryMenuItemButHelpWaitsForSignIn) {
    const QStringList alwaysOn{QStringLiteral("menu.help"), QStringLiteral("menu.settings"),
                               QStringLiteral("menu.quit")};
    const QList<QAction*> actions = app->menuActions();
    // The fixed count makes a new or lost menu item fail here, so that someone decides whether it
    // belongs in alwaysOn.
    ASSERT_EQ(actions.size(), 15);
    for (QAction* a : actions)
        EXPECT_EQ(a->isEnabled(), alwaysOn.contains(a->objectName())) << a->objectName().toStdString();

    EXPECT_EQ(action(QStringLiteral("action.createVolume"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
    EXPECT_EQ(action(QStringLiteral("action.toggleInspector"))->shortcut(),
              QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_I));
    EXPECT_EQ(action(QStringLiteral("action.refresh"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
    // Help has more than one shortcut, so these two lines look in the whole list, while shortcut()
    // would give just the first.
    EXPECT_TRUE(action(QStringLiteral("menu.help"))->shortcuts().contains(QKeySequence(Qt::Key_F1)));
    EXPECT_TRUE(action(QStringLiteral("menu.help"))->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Question)));
    EXPECT_EQ(action(QStringLiteral("menu.help"))->text(), QStringLiteral("Tolvane Help"));
    EXPECT_EQ(action(QStringLiteral("menu.quit"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    EXPECT_EQ(action(QStringLiteral("menu.settings"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));

    // Help opens before sign-in, and only ever one window.
    action(QStringLiteral("menu.help"))->trigger();
    action(QStringLiteral("menu.help"))->trigger();
    ViewTest::settle();
    EXPECT_EQ(helpWindows(), 1);
    EXPECT_EQ(app->helpWindow()->windowTitle(), QStringLiteral("Tolvane Help"));

    // The settings window asks for a sign-in first.
    action(QStringLiteral("menu.settings"))->trigger();
    // The label is searched in the settings window that the trigger above created, while no one is
    // signed in.
    auto* request = ViewTest::child<QLabel>(app->settingsWindow(), QStringLiteral("settingsSignInRequest"));
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->text(), QStringLiteral("Please sign in with an administrator account"));
}

// The menus show one shortcut per command; each fires from the keyboard as shown, Help's too (F1, which every
// keyboard layout sends as written).
TEST_F(AppShellTest, EveryAdvertisedShortcutFires) {
    signIn();
    // Some actions are disabled while the store works, and a disabled action does not answer its
    // shortcut.
    TRY_VERIFY_WITH_TIMEOUT(!app->store()->isBusy(), kRefreshTimeout);
    MainWindow* window = app->mainWindow();
    EXPECT_EQ(action(QStringLiteral("menu.help"))->shortcut(), QKeySequence(Qt::Key_F1));
    int fired = 0;
    for (QAction* a : app->menuActions()) {
        const QKeySequence shown = a->shortcut();
        // Items without a shortcut have nothing to press. Quit is passed over as well; the test
        // above checks its key by value.
        if (shown.isEmpty() || a->objectName() == QLatin1String("menu.quit"))
            continue;
        SCOPED_TRACE(a->objectName().toStdString());
        ASSERT_TRUE(a->isEnabled());
        // A window shortcut fires only in the active window, and what the previous round opened
        // may have taken the activation.
        window->activateWindow();
        ViewTest::settle();
        QSignalSpy triggered(a, &QAction::triggered);
        // A shortcut can be a sequence of several key presses; the first one is sent, which is the
        // whole of it for single-chord shortcuts such as Ctrl+R.
        const QKeyCombination keys = shown[0];
        QTest::keyClick(window, keys.key(), keys.keyboardModifiers());
        EXPECT_EQ(triggered.count(), 1) << shown.toString().toStdString();
        ++fired;
        // Put away what it opened.
        app->store()->sheets()->dismiss(Sheet::createVolume);
        // Both windows may still be null here, as they are made when first opened. The clean-up is
        // the same for each round, whichever action fired.
        if (app->settingsWindow())
            app->settingsWindow()->close();
        if (app->helpWindow())
            app->helpWindow()->close();
        // The refresh shortcut sets the store to work, and the next round asserts that its action
        // is enabled.
        TRY_VERIFY_WITH_TIMEOUT(!app->store()->isBusy(), kRefreshTimeout);
        ViewTest::settle();
    }
    // Create Volume, Toggle Inspector, Refresh, Help and Settings. The count catches a shortcut
    // that vanished, which the loop would otherwise skip in silence.
    EXPECT_EQ(fired, 5);
}

// Follows one session from a refused password through sign-in to sign-out in the same window, so
// each part starts from the state that the one before it left.
TEST_F(AppShellTest, SignInShowsTheSessionsVerdictThenFramesTheMainView) {
    MainWindow* window = app->mainWindow();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Tolvane丨Storage Network Admin"));
    // 800 x 620 by default; taller when the sign-in form needs it.
    EXPECT_EQ(window->width(), 800);
    EXPECT_GE(window->height(), 620);

    typeAndSubmit(QStringLiteral("wrong-password"));
    // The error label is fetched before the attempt has failed; it is part of the form from the
    // start and gets its text later.
    auto* banner =
        ViewTest::child<QLabel>(qobject_cast<LoginView*>(window->centralWidget()), QStringLiteral("loginErrorText"));
    // Waits for both sides: the session has recorded an error and the form has finished its
    // attempt. Checking the text after the first alone could read the label too early.
    TRY_VERIFY_WITH_TIMEOUT(app->auth()->lastError().has_value() &&
                                !qobject_cast<LoginView*>(window->centralWidget())->isBusy(),
                            kSignInTimeout);
    // The error is kept in a form that can be rendered in either language, so the Chinese text is
    // available although the interface is in English.
    EXPECT_TRUE(app->auth()->lastError()->render(AppLanguage::zhHans).startsWith(QStringLiteral("登录失败：")));
    EXPECT_TRUE(banner->text().startsWith(QStringLiteral("Sign-in failed: "))) << banner->text().toStdString();
    EXPECT_NE(qobject_cast<LoginView*>(window->centralWidget()), nullptr);

    signIn();
    // The section, then the application.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Overview — Tolvane丨Storage Network Admin"));
    // The keyboard starts on the selected section, not nowhere.
    EXPECT_EQ(window->focusWidget(),
              qobject_cast<ContentView*>(window->centralWidget())->sidebar()->row(SANAsset::overview));
    // 1440 x 900 centred in the 2560 x 1440 test screen: (2560 - 1440) / 2 = 560 and (1440 - 900)
    // / 2 = 270. The comparison polls because the window may take its new frame a little after the
    // sign-in.
    TRY_COMPARE(window->frameGeometry(), QRect(560, 270, 1440, 900));
    EXPECT_GE(window->minimumWidth(), 1180);
    EXPECT_GE(window->minimumHeight(), 760);
    // Start and stop wait for the refresh that follows the sign-in, then offer what the first volume allows:
    // the demo's first volume runs, so it can be stopped and not started.
    TRY_VERIFY_WITH_TIMEOUT(!app->store()->isBusy(), kSignInTimeout);
    ASSERT_FALSE(app->store()->volumes().isEmpty());
    // Any state other than stopped counts as running here.
    const bool firstRuns = app->store()->volumes().first().state != VolumeState::stopped;
    for (QAction* a : app->menuActions()) {
        // With a running first volume, Start is expected off, Stop on and the remaining items on.
        // That includes the three that were already on before sign-in.
        const bool expected = a->objectName() == QStringLiteral("action.startVolume")  ? !firstRuns
                              : a->objectName() == QStringLiteral("action.stopVolume") ? firstRuns
                                                                                       : true;
        EXPECT_EQ(a->isEnabled(), expected) << a->objectName().toStdString();
    }

    // The inspector item names what it will do and flips the column.
    QAction* inspector = action(QStringLiteral("action.toggleInspector"));
    EXPECT_EQ(inspector->text(), QStringLiteral("Hide Inspector"));
    inspector->trigger();
    EXPECT_FALSE(app->store()->showInspector());
    EXPECT_EQ(inspector->text(), QStringLiteral("Show Inspector"));
    // Null means that the column is absent from the view, not just that the flag in the store has
    // changed.
    EXPECT_EQ(ViewTest::inspectorColumn(qobject_cast<ContentView*>(window->centralWidget())), nullptr);

    // Create Network User switches to Users & Groups and raises the sheet flag.
    action(QStringLiteral("action.createUser"))->trigger();
    EXPECT_EQ(app->store()->selectedAsset(), SANAsset::openDirectory);
    EXPECT_TRUE(app->store()->sheets()->isShown(Sheet::createUser));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Users & Groups — Tolvane丨Storage Network Admin"));

    // Sign out keeps the frame and shows a fresh sign-in screen.
    TRY_VERIFY_WITH_TIMEOUT(!app->store()->isBusy(), kRefreshTimeout);
    action(QStringLiteral("action.logout"))->trigger();
    ViewTest::settle(5);
    ASSERT_NE(qobject_cast<LoginView*>(window->centralWidget()), nullptr);
    EXPECT_FALSE(app->auth()->isAuthenticated());
    // The size stays that of the main view and does not fall back to the 800 pixels in width that
    // the first sign-in screen had.
    EXPECT_EQ(window->frameGeometry().size(), QSize(1440, 900));
    EXPECT_TRUE(
        qobject_cast<LoginView*>(window->centralWidget())->findChild<QLineEdit*>("loginPassword")->text().isEmpty());
    EXPECT_FALSE(action(QStringLiteral("action.createVolume"))->isEnabled());
}

TEST_F(AppShellTest, LanguageToggleRedrawsEveryWindowInPlace) {
    signIn();
    app->openHelpWindow();
    // A QPointer turns null when its object is destroyed. Comparing it later with the current
    // central widget therefore proves that the same view lived on, and not that a new one was
    // built in its place.
    QPointer<ContentView> before = qobject_cast<ContentView*>(app->mainWindow()->centralWidget());
    QToolButton* toggle = before->findChild<MainToolbar*>(QStringLiteral("mainToolbar"))
                              ->findChild<QToolButton*>(QStringLiteral("toolbarLanguage"));
    // The button is labelled with the language it switches to: the Chinese character while the
    // interface is English, EN once it is Chinese.
    EXPECT_EQ(toggle->text(), QStringLiteral("中"));
    // Nothing restarts here, so the toggle need not wait for the store's work.
    EXPECT_TRUE(toggle->isEnabled());
    QTest::mouseClick(toggle, Qt::LeftButton);
    ViewTest::settle(5);

    EXPECT_EQ(LanguageManager::shared().language(), AppLanguage::zhHans);
    ContentView* after = qobject_cast<ContentView*>(app->mainWindow()->centralWidget());
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after, before.data());
    // The language change must leave the session alone; the texts below then cover the sidebar,
    // the toolbar, the title, the menus and the open help window.
    EXPECT_TRUE(app->auth()->isAuthenticated());
    EXPECT_EQ(after->sidebar()->row(SANAsset::overview)->text(), QStringLiteral("概览"));
    EXPECT_EQ(after->findChild<MainToolbar*>(QStringLiteral("mainToolbar"))
                  ->findChild<QToolButton*>(QStringLiteral("toolbarLanguage"))
                  ->text(),
              QStringLiteral("EN"));
    EXPECT_EQ(app->mainWindow()->windowTitle(), QStringLiteral("概览 — Tolvane丨存储网络管理"));
    // The top menu keeps a mnemonic, like File and Help.
    EXPECT_EQ(app->mainWindow()->menuBar()->actions().at(1)->text(), QStringLiteral("存储网络(&N)"));
    EXPECT_EQ(action(QStringLiteral("menu.help"))->text(), QStringLiteral("Tolvane 帮助"));
    EXPECT_EQ(app->helpWindow()->windowTitle(), QStringLiteral("Tolvane 帮助"));
}

// Settings and Help come up over the middle of the main window; a sheet comes up under its toolbar, centred, with
// no minimise or maximise.
TEST_F(AppShellTest, WindowsOpenWhereTheMainWindowIs) {
    signIn();
    MainWindow* window = app->mainWindow();
    TRY_VERIFY_WITH_TIMEOUT(!app->store()->isBusy(), kRefreshTimeout);
    // Taken once, before anything opens, and used as the reference for both windows and the sheet.
    const QPoint middle = window->geometry().center();
    for (const char* name : {"menu.settings", "menu.help"}) {
        action(QString::fromLatin1(name))->trigger();
        ViewTest::settle();
    }
    for (QWidget* opened : {static_cast<QWidget*>(app->settingsWindow()), static_cast<QWidget*>(app->helpWindow())}) {
        ASSERT_NE(opened, nullptr);
        // The sum of the horizontal and vertical offsets may be up to 4 pixels, which leaves room
        // for the rounding of halved sizes.
        EXPECT_LE((opened->geometry().center() - middle).manhattanLength(), 4) << opened->objectName().toStdString();
    }
    app->settingsWindow()->close();
    app->helpWindow()->close();

    app->store()->sheets()->present(Sheet::configureSAN);
    QDialog* sheet = nullptr;
    // The condition is polled, and its lambda captures by reference, so the assignment fills the
    // local variable for the lines below. The && keeps isVisible() from being called while there
    // is no sheet yet.
    TRY_VERIFY(
        (sheet = ViewTest::presentedSheet(qobject_cast<ContentView*>(window->centralWidget()), Sheet::configureSAN)) &&
        sheet->isVisible());
    ViewTest::settle();
    MainToolbar* toolbar =
        qobject_cast<ContentView*>(window->centralWidget())->findChild<MainToolbar*>(QStringLiteral("mainToolbar"));
    // The point at the toolbar's full height is the first row below it, and the sheet's top edge
    // has to lie exactly there.
    EXPECT_EQ(sheet->frameGeometry().top(), toolbar->mapToGlobal(QPoint(0, toolbar->height())).y());
    EXPECT_LE(qAbs(sheet->frameGeometry().center().x() - middle.x()), 1);
    EXPECT_TRUE(sheet->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_FALSE(sheet->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    // Escape cancels it while idle, as every sheet.
    QTest::keyClick(sheet->focusWidget() ? sheet->focusWidget() : sheet, Qt::Key_Escape);
    TRY_VERIFY(!app->store()->sheets()->isShown(Sheet::configureSAN));
}

// --- Single views on a store --------------------------------------------------------------------------------

// A session no one signed in to.
class StoreViewTest : public ::testing::Test, public StoreOnRoot {
protected:
    LanguageManager* lang = &LanguageManager::shared();

    void SetUp() override {
        lang->setLanguage(AppLanguage::english);
        // A fatal failure inside a helper ends the helper alone. The macro passes it on, so SetUp
        // stops before it goes on without a store.
        ASSERT_NO_FATAL_FAILURE(layOutRootAndStore());
        auth = std::make_unique<AuthSession>();
    }

    // The members would be destroyed in another order than the store and its session need, so the
    // release is explicit.
    void TearDown() override { releaseStoreAndRoot(); }
};

// Only the fields that the sidebar badge depends on are set, plus an id to keep entries distinct;
// the same goes for the two builders below.
SANLogEntry logEntry(SANLogSeverity severity) {
    SANLogEntry e;
    e.id = QUuid::createUuid();
    e.severity = severity;
    return e;
}

// Without a note the field keeps its default, which matters because a note alone is enough to have
// the LUN counted in the badge.
XsanLUN lun(LUNStatus status, std::optional<QString> note) {
    XsanLUN l = testLUN(QUuid::createUuid());
    l.status = status;
    if (note)
        l.note = UiText::raw(*note);
    return l;
}

XsanComputer computer(ComputerStatus status) {
    XsanComputer c;
    c.id = QUuid::createUuid();
    c.status = status;
    return c;
}

TEST_F(StoreViewTest, SidebarBadgesFollowTheStore) {
    SidebarView sidebar(store.get(), lang);
    using Style = SidebarRow::Badge::Style;
    // A row without a badge gives nullopt, which is different from a badge that reads 0.
    const auto badge = [&sidebar](SANAsset a) { return sidebar.row(a)->badge(); };

    // First the quiet case: volumes show their count even at 0, while an info log, an online LUN
    // without a note and a computer with a mere warning raise no badge.
    seed(store).setVolumes({});
    seed(store).setLogs({logEntry(SANLogSeverity::info)});
    seed(store).setLuns({lun(LUNStatus::online, std::nullopt)});
    seed(store).setComputers({computer(ComputerStatus::warning)});
    EXPECT_EQ(badge(SANAsset::volumes), (SidebarRow::Badge{QStringLiteral("0"), Style::plainCount}));
    EXPECT_EQ(badge(SANAsset::logs), std::nullopt);
    EXPECT_EQ(badge(SANAsset::luns), std::nullopt);
    EXPECT_EQ(badge(SANAsset::computers), std::nullopt);

    seed(store).setLogs({logEntry(SANLogSeverity::info), logEntry(SANLogSeverity::error)});
    // Of these three LUNs the first counts for its note and the second for being offline; the
    // third is in order, so the badge reads 2. Likewise one of the two log entries is an error and
    // one of the two computers is offline.
    seed(store).setLuns({lun(LUNStatus::online, QStringLiteral("expected Archive_D1")),
                         lun(LUNStatus::offline, std::nullopt), lun(LUNStatus::online, std::nullopt)});
    seed(store).setComputers({computer(ComputerStatus::offline), computer(ComputerStatus::warning)});
    seed(store).setVolumes({XsanVolume{}, XsanVolume{}});
    EXPECT_EQ(badge(SANAsset::logs), (SidebarRow::Badge{QStringLiteral("1"), Style::warningPill}));
    EXPECT_EQ(badge(SANAsset::luns), (SidebarRow::Badge{QStringLiteral("2"), Style::warningPill}));
    EXPECT_EQ(badge(SANAsset::computers), (SidebarRow::Badge{QStringLiteral("1"), Style::offlinePill}));
    EXPECT_EQ(badge(SANAsset::volumes), (SidebarRow::Badge{QStringLiteral("2"), Style::plainCount}));
    for (SANAsset a :
         {SANAsset::overview, SANAsset::quotas, SANAsset::openDirectory, SANAsset::fileManagement, SANAsset::dns})
        EXPECT_EQ(badge(a), std::nullopt) << rawValue(a).toStdString();

    // Clicking a row selects its section: the row becomes the list's Tab stop, and the row that was selected is
    // drawn plain again.
    sidebar.resize(sidebar.sizeHint());
    // The picture of the selected row is taken before the click, so the last check can tell that
    // its look has changed.
    auto* luns = ViewTest::child<SidebarRow>(&sidebar, QStringLiteral("sidebarRow.luns"));
    auto* overview = ViewTest::child<SidebarRow>(&sidebar, QStringLiteral("sidebarRow.overview"));
    const QImage overviewSelected = overview->grab().toImage();
    QTest::mouseClick(luns, Qt::LeftButton);
    EXPECT_EQ(store->selectedAsset(), SANAsset::luns);
    EXPECT_TRUE(luns->focusPolicy() & Qt::TabFocus);
    EXPECT_FALSE(overview->focusPolicy() & Qt::TabFocus);
    EXPECT_NE(overview->grab().toImage(), overviewSelected);
}

TEST_F(StoreViewTest, SidebarIsOneTabStopThatTheArrowKeysMove) {
    SidebarView sidebar(store.get(), lang);
    sidebar.show();
    ViewTest::settle();
    // Collects the rows that Tab can reach. The expected list has a single entry, so a second Tab
    // stop fails the test just as a wrong one does.
    const auto focusable = [&] {
        QList<SANAsset> out;
        for (SANAsset asset : sanAssetAllCases)
            if (sidebar.row(asset)->focusPolicy() & Qt::TabFocus)
                out << asset;
        return out;
    };
    EXPECT_EQ(focusable(), QList<SANAsset>{SANAsset::overview});
    // Each step starts from the row that the previous one selected. Up on the first row and Down
    // on the last stay where they are, so the selection does not wrap round.
    const struct {
        Qt::Key key;
        SANAsset expected;
    } steps[] = {
        {Qt::Key_Up, SANAsset::overview}, {Qt::Key_Down, SANAsset::logs}, {Qt::Key_Down, SANAsset::volumes},
        {Qt::Key_End, SANAsset::dns},     {Qt::Key_Down, SANAsset::dns},  {Qt::Key_Home, SANAsset::overview},
    };
    for (const auto& step : steps) {
        // The row is looked up anew in each round, because the key has to go to the row selected
        // now.
        QTest::keyClick(sidebar.row(store->selectedAsset()), step.key);
        EXPECT_EQ(store->selectedAsset(), step.expected) << int(step.key);
        EXPECT_EQ(focusable(), QList<SANAsset>{step.expected});
    }
    // A section chosen elsewhere moves the focus with the selection, so the ring never stays on a stale row.
    QApplication::setActiveWindow(&sidebar);
    sidebar.row(SANAsset::overview)->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(sidebar.focusWidget(), sidebar.row(SANAsset::overview));
    // Sets the selection through the store, with no click or key in the sidebar, as another part
    // of the window would.
    store->input().setSelectedAsset(SANAsset::luns);
    EXPECT_EQ(sidebar.focusWidget(), sidebar.row(SANAsset::luns));
    // Without the focus in the list, choosing a section does not pull the focus there.
    auto* elsewhere = new QLineEdit(&sidebar);
    elsewhere->show();
    elsewhere->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(sidebar.focusWidget(), elsewhere);
    store->input().setSelectedAsset(SANAsset::logs);
    EXPECT_EQ(sidebar.focusWidget(), elsewhere);
}

TEST_F(StoreViewTest, SidebarFooterFollowsTheStore) {
    SidebarView sidebar(store.get(), lang);
    SANInfo san = store->san();
    // Empty values fall back to a placeholder: SAN for the name and a dash for the host and the
    // network.
    san.name = QString();
    san.metadataNetwork = QString();
    store->input().setSan(san);
    seed(store).setHostNameValue(QString());
    EXPECT_EQ(ViewTest::child<QLabel>(&sidebar, QStringLiteral("sidebarSanName"))->text(), QStringLiteral("SAN"));
    EXPECT_EQ(ViewTest::child<ElidedLabel>(&sidebar, QStringLiteral("sidebarHostName"))->text(), QStringLiteral("—"));
    EXPECT_EQ(ViewTest::child<ElidedLabel>(&sidebar, QStringLiteral("sidebarMetadataNetwork"))->text(),
              QStringLiteral("—"));

    // Three spaces are not an empty string, so the name is shown as it is and the fallback stays
    // out. The sidebar does not trim it.
    san.name = QStringLiteral("   ");
    san.metadataNetwork = QStringLiteral("10.0.10.0/24");
    store->input().setSan(san);
    seed(store).setHostNameValue(QStringLiteral("mdc1.demo.lan"));
    // A controller and a replica both count as online. Further down, missing tools turn the MDS
    // dot off while the master keeps the other one on, so the two dots are shown to work
    // independently.
    HostDeploymentStatus d;
    d.mds = HostDeploymentStatus::MDSStatus::controller;
    d.od = HostDeploymentStatus::ODStatus::replica;
    seed(store).setDeployment(d);
    EXPECT_EQ(ViewTest::child<QLabel>(&sidebar, QStringLiteral("sidebarSanName"))->text(), QStringLiteral("   "));
    EXPECT_EQ(ViewTest::child<ElidedLabel>(&sidebar, QStringLiteral("sidebarHostName"))->text(),
              QStringLiteral("mdc1.demo.lan"));
    EXPECT_EQ(ViewTest::child<ElidedLabel>(&sidebar, QStringLiteral("sidebarMetadataNetwork"))->text(),
              QStringLiteral("10.0.10.0/24"));
    EXPECT_EQ(ViewTest::child<QLabel>(&sidebar, QStringLiteral("sidebarMdsChip"))->text(),
              QStringLiteral("MDS deployed"));
    EXPECT_EQ(ViewTest::child<QLabel>(&sidebar, QStringLiteral("sidebarOdChip"))->text(), QStringLiteral("OD Replica"));
    EXPECT_TRUE(dotOnline(sidebar, "sidebarMdsDot"));
    EXPECT_TRUE(dotOnline(sidebar, "sidebarOdDot"));

    d.mds = HostDeploymentStatus::MDSStatus::toolsMissing;
    d.od = HostDeploymentStatus::ODStatus::master;
    seed(store).setDeployment(d);
    EXPECT_FALSE(dotOnline(sidebar, "sidebarMdsDot"));
    EXPECT_TRUE(dotOnline(sidebar, "sidebarOdDot"));
    EXPECT_EQ(ViewTest::child<QLabel>(&sidebar, QStringLiteral("sidebarMdsChip"))->text(),
              QStringLiteral("Xsan tools missing"));
}

TEST_F(StoreViewTest, InspectorToggleIsDimmedWhereNoInspectorColumnIsShown) {
    ContentView view(store.get(), auth.get(), lang);
    view.resize(1440, 860);
    view.show();
    ViewTest::settle();
    MainToolbar* toolbar = view.findChild<MainToolbar*>(QStringLiteral("mainToolbar"));
    for (SANAsset a : sanAssetAllCases) {
        store->input().setSelectedAsset(a);
        // Quotas, file management and DNS are the sections without an inspector column. For these
        // the button must be disabled and dimmed to 0.35, and the column gone.
        const bool allowed = a != SANAsset::quotas && a != SANAsset::fileManagement && a != SANAsset::dns;
        EXPECT_EQ(toolbar->findChild<QToolButton*>(QStringLiteral("toolbarInspector"))->isEnabled(), allowed)
            << rawValue(a).toStdString();
        EXPECT_DOUBLE_EQ(ViewTest::opacity(toolbar->findChild<QToolButton*>(QStringLiteral("toolbarInspector"))),
                         allowed ? 1.0 : 0.35)
            << rawValue(a).toStdString();
        EXPECT_EQ(ViewTest::inspectorColumn(&view) != nullptr, allowed) << rawValue(a).toStdString();
        ASSERT_NE(ViewTest::sectionScreen(&view), nullptr);
        // The screen's object name is built from the section's raw value, which proves that the
        // content has followed the selection.
        EXPECT_EQ(ViewTest::sectionScreen(&view)->objectName(), QStringLiteral("sectionScreen.") + rawValue(a));
    }
    // Walking through sections without the column has hidden it there but left the user's choice
    // in the store untouched.
    EXPECT_TRUE(store->showInspector());

    // In a section with the column, the toggle hides and shows it.
    store->input().setSelectedAsset(SANAsset::volumes);
    QTest::mouseClick(toolbar->findChild<QToolButton*>(QStringLiteral("toolbarInspector")), Qt::LeftButton);
    EXPECT_FALSE(store->showInspector());
    EXPECT_EQ(ViewTest::inspectorColumn(&view), nullptr);
    // The choice belongs to the store and not to a section: hidden in Volumes, the column stays
    // hidden in Logs until the second click.
    store->input().setSelectedAsset(SANAsset::logs);
    EXPECT_EQ(ViewTest::inspectorColumn(&view), nullptr);
    QTest::mouseClick(toolbar->findChild<QToolButton*>(QStringLiteral("toolbarInspector")), Qt::LeftButton);
    EXPECT_NE(ViewTest::inspectorColumn(&view), nullptr);

    // A sheet flag presents its sheet; clearing the flag takes it down.
    store->sheets()->present(Sheet::createVolume);
    ViewTest::settle();
    EXPECT_NE(ViewTest::presentedSheet(&view, Sheet::createVolume), nullptr);
    store->sheets()->dismiss(Sheet::createVolume);
    ViewTest::settle();
    EXPECT_EQ(ViewTest::presentedSheet(&view, Sheet::createVolume), nullptr);
}

TEST_F(StoreViewTest, ToolbarCardAndAccountMenuFollowTheStore) {
    ContentView view(store.get(), auth.get(), lang);
    MainToolbar* toolbar = view.findChild<MainToolbar*>(QStringLiteral("mainToolbar"));
    // An unavailable toolchain gives a warning light; once it is available the chip reads Local.
    // Both changes reach the card with no call on the toolbar.
    seed(store).setToolchainAvailable(false);
    EXPECT_EQ(toolbar->findChild<ToolbarSANStatusCard*>()->chipText(), QStringLiteral("Not Ready"));
    EXPECT_EQ(toolbar->findChild<ToolbarSANStatusCard*>()->connection(), StatusLight::Kind::warning);
    seed(store).setToolchainAvailable(true);
    EXPECT_EQ(toolbar->findChild<ToolbarSANStatusCard*>()->chipText(), QStringLiteral("Local"));

    // Builds the menu by hand, as it is not opened here, to show that it has no caption while
    // there is no last operation.
    toolbar->rebuildAccountMenu();
    EXPECT_EQ(ViewTest::child<QLabel>(toolbar->findChild<QMenu*>(QStringLiteral("accountMenu")),
                                      QStringLiteral("accountLastOperation")),
              nullptr);
    // No second rebuild is called, so the caption found below shows that the menu follows the
    // message by itself. The name fills the placeholder of the text: "Volume Media started".
    seed(store).setLastOperationMessage(UiText("status.volumeStarted", QStringLiteral("Media")));
    auto* caption = ViewTest::child<QLabel>(toolbar->findChild<QMenu*>(QStringLiteral("accountMenu")),
                                            QStringLiteral("accountLastOperation"));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), QStringLiteral("Volume Media started"));

    // Create Network User from the Actions menu goes to Users & Groups first.
    QAction* createUser = toolbar->findChild<QMenu*>(QStringLiteral("actionsMenu"))
                              ->findChild<QAction*>(QStringLiteral("action.createUser"));
    ASSERT_NE(createUser, nullptr);
    createUser->trigger();
    EXPECT_EQ(store->selectedAsset(), SANAsset::openDirectory);
    EXPECT_TRUE(store->sheets()->isShown(Sheet::createUser));
}

TEST_F(StoreViewTest, SettingsEditTheSanIdentityInTheStore) {
    SettingsView view(store.get(), lang);
    view.show();
    // Every field has its frame, an empty one too; all start at one x and hold their text at the left.
    ViewTest::settle();
    // Holds the x of the previous field. The first field has none and is compared with itself;
    // each later one must match its predecessor, so one shifted field is enough to fail.
    std::optional<int> left;
    for (QLineEdit* field : view.findChildren<QLineEdit*>()) {
        EXPECT_TRUE(field->hasFrame()) << field->objectName().toStdString();
        EXPECT_TRUE(field->alignment() & Qt::AlignLeft) << field->objectName().toStdString();
        const int x = field->mapTo(&view, QPoint(0, 0)).x();
        EXPECT_EQ(x, left.value_or(x)) << field->objectName().toStdString();
        left = x;
    }
    QLineEdit* name = ViewTest::child<QLineEdit>(&view, QStringLiteral("settings.san.name"));
    // Field and store are both emptied first, so the keys typed next make up the whole name and
    // not an addition to the one the host supplied.
    name->clear();
    SANInfo san = store->san();
    san.name.clear();
    store->input().setSan(san);
    QTest::keyClicks(name, QStringLiteral("NewSAN"));
    EXPECT_EQ(store->san().name, QStringLiteral("NewSAN"));
    QTest::keyClicks(ViewTest::child<QLineEdit>(&view, QStringLiteral("settings.san.odSearchPath")),
                     QStringLiteral("/LDAPv3/x"));
    // The field may already hold a search path and the keys are added to it, so only the end of
    // the value is checked.
    EXPECT_TRUE(store->san().odSearchPath.endsWith(QStringLiteral("/LDAPv3/x")));

    // A change from elsewhere shows in the form.
    san = store->san();
    san.adminEmail = QStringLiteral("admin@demo.lan");
    store->input().setSan(san);
    EXPECT_EQ(ViewTest::child<QLineEdit>(&view, QStringLiteral("settings.san.adminEmail"))->text(),
              QStringLiteral("admin@demo.lan"));

    seed(store).setToolchainAvailable(false);
    EXPECT_EQ(ViewTest::child<QLabel>(&view, QStringLiteral("settingsToolchain"))->text(),
              QStringLiteral("Not detected"));
    seed(store).setLastOperationMessage(std::nullopt);
    // isHidden() tells whether the label itself was hidden. With no last operation it must be, and
    // with a message it must not.
    EXPECT_FALSE(!ViewTest::child<QLabel>(&view, QStringLiteral("settingsLastOperation"))->isHidden());
    // A raw text is shown as given, so the Chinese message appears unchanged in the English
    // interface.
    seed(store).setLastOperationMessage(UiText::raw(QStringLiteral("刷新完成")));
    EXPECT_TRUE(!ViewTest::child<QLabel>(&view, QStringLiteral("settingsLastOperation"))->isHidden());
    EXPECT_EQ(ViewTest::child<QLabel>(&view, QStringLiteral("settingsLastOperation"))->text(),
              QStringLiteral("刷新完成"));
}

// The three cases are a larger screen, where the frame is centred; a smaller one, where it shrinks
// to the visible area and keeps its offset of 25; and one of exactly 1440 x 900, where it starts
// at the screen's own x of 100.
TEST(AppDelegate, DefaultFrameIsCentredAndNoLargerThanTheVisibleScreen) {
    EXPECT_EQ(AppDelegate::defaultFrame(QRect(0, 0, 2560, 1440)), QRect(560, 270, 1440, 900));
    EXPECT_EQ(AppDelegate::defaultFrame(QRect(0, 25, 1280, 775)), QRect(0, 25, 1280, 775));
    EXPECT_EQ(AppDelegate::defaultFrame(QRect(100, 0, 1440, 900)), QRect(100, 0, 1440, 900));
}

} // namespace
