// The sheets as a window manager shows them. Run by Support/under-openbox on a virtual X server of its own with
// openbox managing the windows: each sheet of the main window hangs below the toolbar, with no title bar of the
// window manager's over it (where openbox puts minimise and maximise buttons whatever the window asks for).
// Skipped on any other platform, as the other tests run.
#include "AppDelegate.h"
#include "Auth/AuthSession.h"
#include "BrimhallApp.h"
#include "Localization/LanguageManager.h"
#include "ScreenWalker.h"
#include "SimRoot.h"
#include "Store/RadaVuvod.h"
#include "ViewTestSupport.h"
#include "Views/Login/LoginView.h"
#include "Views/Main/ContentView.h"
#include "Views/Main/MainToolbar.h"
#include "Views/Main/MainWindow.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

constexpr int kSignInTimeout = 20000;
constexpr int kRefreshTimeout = 90000;

class WindowManagerTest : public ::testing::Test {
protected:
    SimRoot root{{QStringLiteral("--profile"), QStringLiteral("demo")}};
    std::unique_ptr<BrimhallApp> app;

    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X server with a window manager (Support/under-openbox)";
        ASSERT_TRUE(root.ok());
        LanguageManager::shared().setLanguage(AppLanguage::english);
        BrimhallApp::configureApplication();
        app = std::make_unique<BrimhallApp>();
        app->launch();
        MainWindow* window = app->mainWindow();
        // The window manager has framed the main window: it has a title bar of its own.
        ASSERT_TRUE(ScreenWalker::waitFor(
            [window] { return window->windowHandle() && window->windowHandle()->frameMargins().top() > 0; }, 10000))
            << "no window manager frames the main window";
        LoginView* login = qobject_cast<LoginView*>(window->centralWidget());
        ASSERT_NE(login, nullptr);
        login->findChild<QLineEdit*>("loginPassword")->setText(root.adminPassword());
        QTest::keyClick(login->findChild<QLineEdit*>("loginPassword"), Qt::Key_Return);
        ASSERT_TRUE(ScreenWalker::waitFor([this] { return app->auth()->isAuthenticated(); }, kSignInTimeout));
        ASSERT_TRUE(ScreenWalker::waitFor([this] { return !app->store()->isBusy(); }, kRefreshTimeout));
        ScreenWalker::pause(500);
    }

    void TearDown() override {
        if (app)
            ScreenWalker::waitFor([this] { return !app->store()->isBusy(); }, kRefreshTimeout);
        app.reset();
        ScreenWalker::pause(100);
        LanguageManager::shared().setLanguage(AppLanguage::english);
    }
};

TEST_F(WindowManagerTest, EverySheetHangsBelowTheToolbarWithNoTitleBarOverIt) {
    const struct {
        const char* name;
        Sheet sheet;
    } sheets[] = {
        {"create volume", Sheet::createVolume},
        {"configure SAN", Sheet::configureSAN},
        {"label LUN", Sheet::labelLUN},
        {"host name", Sheet::setHostName},
        {"back up SAN", Sheet::backupSAN},
        {"back up OD", Sheet::backupOD},
        {"client profile", Sheet::exportClientProfile},
        {"directory sign-in", Sheet::dirAdminAuth},
    };
    MainWindow* window = app->mainWindow();
    ContentView* content = qobject_cast<ContentView*>(window->centralWidget());
    ASSERT_NE(content, nullptr);
    MainToolbar* toolbar = content->findChild<MainToolbar*>(QStringLiteral("mainToolbar"));
    for (const auto& s : sheets) {
        app->store()->sheets()->present(s.sheet);
        QDialog* dialog = nullptr;
        ASSERT_TRUE(ScreenWalker::waitFor(
            [&] {
                dialog = ViewTest::presentedSheet(content, s.sheet);
                return dialog && dialog->windowHandle() && dialog->windowHandle()->isExposed();
            },
            5000))
            << s.name;
        const int toolbarBottom = toolbar->mapToGlobal(QPoint(0, toolbar->height())).y();
        // Where its window is (which the toolkit learns from the window manager, as pop-ups of the sheet do), with
        // the frame the window manager gives it.
        const auto frame = [&] {
            return QRect(dialog->mapToGlobal(QPoint(0, 0)), dialog->size())
                .marginsAdded(dialog->windowHandle()->frameMargins());
        };
        const auto offCentre = [&] {
            return qAbs(frame().center().x() - window->mapToGlobal(window->rect().center()).x());
        };
        // The window manager frames and places a new window a moment after it is shown.
        ScreenWalker::waitFor(
            [&] {
                return dialog->windowHandle()->frameMargins().isNull() && frame().top() == toolbarBottom &&
                       offCentre() <= 1;
            },
            3000);
        EXPECT_EQ(dialog->windowHandle()->frameMargins(), QMargins()) << s.name << ": a title bar over the sheet";
        EXPECT_EQ(frame().top(), toolbarBottom) << s.name << ": over the toolbar or below it";
        EXPECT_LE(offCentre(), 1) << s.name;
        app->store()->sheets()->dismiss(s.sheet);
        ASSERT_TRUE(ScreenWalker::waitFor([&] { return !ViewTest::presentedSheet(content, s.sheet); }, 5000)) << s.name;
        ScreenWalker::pause(100);
    }
}

// The window manager activates the main window when it is clicked with a sheet open; the sheet takes the
// activation back, so its keys still work: Escape closes it, and the keyboard is back where it was.
TEST_F(WindowManagerTest, AClickOnTheWindowBehindASheetLeavesTheKeyboardWithTheSheet) {
    MainWindow* window = app->mainWindow();
    ContentView* content = qobject_cast<ContentView*>(window->centralWidget());
    ASSERT_NE(content, nullptr);
    window->activateWindow();
    ASSERT_TRUE(ScreenWalker::waitFor([&] { return QApplication::activeWindow() == window; }, 5000));
    QWidget* before = QApplication::focusWidget();
    app->store()->sheets()->present(Sheet::setHostName);
    QDialog* dialog = nullptr;
    ASSERT_TRUE(ScreenWalker::waitFor(
        [&] {
            dialog = ViewTest::presentedSheet(content, Sheet::setHostName);
            return dialog && QApplication::activeWindow() == dialog;
        },
        5000));
    // As a click on the window does: the window manager is asked to activate it.
    window->windowHandle()->requestActivate();
    ScreenWalker::pause(500);
    EXPECT_TRUE(ScreenWalker::waitFor([&] { return QApplication::activeWindow() == dialog; }, 3000))
        << "active: "
        << (QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className() : "none");
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Escape);
    EXPECT_TRUE(ScreenWalker::waitFor([&] { return !app->store()->sheets()->isShown(Sheet::setHostName); }, 3000));
    EXPECT_TRUE(ScreenWalker::waitFor([&] { return QApplication::focusWidget() == before; }, 3000));
    app->store()->sheets()->dismiss(Sheet::setHostName);
}

} // namespace
