// The real application driven by the keyboard alone, as a user without a mouse meets it: the sign-in screen's
// language switch, the password and Return; Tab to a section's button, a sheet filled in and saved, in two sections;
// then signing out through the menu bar. No mouse event is sent.
#include "AppDelegate.h"
#include "Auth/AuthSession.h"
#include "BrimhallApp.h"
#include "Localization/LanguageManager.h"
#include "ScreenWalker.h"
#include "WidgetLookup.h"
#include "Services/DNSService.h"
#include "SimRoot.h"
#include "Store/RadaVuvod.h"
#include "TestSupport.h"
#include "Views/Login/LoginView.h"
#include "Views/Main/ContentView.h"
#include "Views/Main/MainWindow.h"
#include "Views/Main/SidebarView.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

constexpr int kSignInTimeout = 20000;
constexpr int kRefreshTimeout = 90000;

// Every mouse event the application receives, counted.
class MouseWatch : public QObject {
public:
    int events = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            ++events;
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
};

class KeyboardTest : public ::testing::Test {
protected:
    SimRoot root{{QStringLiteral("--profile"), QStringLiteral("demo")}};
    std::unique_ptr<BrimhallApp> app;
    MouseWatch mouse;

    void SetUp() override {
        ASSERT_TRUE(root.ok());
        LanguageManager::shared().setLanguage(AppLanguage::english);
        // As the program's own start sets it up: the style gives every table its keys.
        BrimhallApp::configureApplication();
        AppDelegate::setVisibleFrameForTesting(QRect(0, 0, 2560, 1440));
        app = std::make_unique<BrimhallApp>();
        app->launch();
        qApp->installEventFilter(&mouse);
        ScreenWalker::waitFor([this] { return app->mainWindow()->isVisible(); }, 5000);
        ScreenWalker::pause(300);
    }

    void TearDown() override {
        qApp->removeEventFilter(&mouse);
        if (app)
            ScreenWalker::waitFor([this] { return !app->store()->isBusy(); }, kRefreshTimeout);
        app.reset();
        ScreenWalker::pause(100);
        AppDelegate::setVisibleFrameForTesting(std::nullopt);
        LanguageManager::shared().setLanguage(AppLanguage::english);
    }

    // The control of the window or sheet that has the keyboard.
    static QWidget* focused(QWidget* window) {
        QWidget* f = window->focusWidget();
        return f ? f : window;
    }

    static void press(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(focused(window), key, modifiers);
        ScreenWalker::pause(30);
    }

    // Presses Tab until `target` has the focus; false when a whole round passes without it.
    static bool tabTo(QWidget* window, QWidget* target) {
        for (int i = 0; i < 200 && focused(window) != target; ++i) {
            press(window, Qt::Key_Tab);
        }
        return focused(window) == target;
    }

    // Moves the sidebar, which holds the keyboard, to `asset` with the arrow keys.
    void goToSection(SANAsset asset) {
        MainWindow* window = app->mainWindow();
        SidebarView* sidebar = qobject_cast<ContentView*>(window->centralWidget())->sidebar();
        ASSERT_TRUE(tabTo(window, sidebar->row(app->store()->selectedAsset())));
        press(window, Qt::Key_Home);
        for (int i = 0; i < 12 && app->store()->selectedAsset() != asset; ++i)
            press(window, Qt::Key_Down);
        ASSERT_EQ(app->store()->selectedAsset(), asset);
        ScreenWalker::waitFor([this] { return !app->store()->isBusy(); }, kRefreshTimeout);
        ScreenWalker::pause(300);
    }

    QDialog* openedSheet() const {
        QDialog* found = nullptr;
        ScreenWalker::waitFor(
            [&] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible())
                        found = d;
                return found != nullptr;
            },
            3000);
        ScreenWalker::pause(100);
        return found;
    }

    template <typename T> T* screenChild(const QString& name) const {
        return ViewTest::sectionScreen(qobject_cast<ContentView*>(app->mainWindow()->centralWidget()))
            ->findChild<T*>(name);
    }
};

TEST_F(KeyboardTest, SignInTwoSheetsInTwoSectionsAndSignOutWithoutTheMouse) {
    MainWindow* window = app->mainWindow();
    window->activateWindow();
    ASSERT_NE(qobject_cast<LoginView*>(window->centralWidget()), nullptr);
    ASSERT_EQ(focused(window),
              qobject_cast<LoginView*>(window->centralWidget())->findChild<QLineEdit*>("loginPassword"));

    // The language switch sits before the password in reading order.
    press(window, Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_EQ(focused(window)->objectName(), QStringLiteral("loginLanguageButton"));
    press(window, Qt::Key_Space);
    ScreenWalker::pause(200);
    EXPECT_EQ(LanguageManager::shared().language(), AppLanguage::zhHans);
    ASSERT_NE(qobject_cast<LoginView*>(window->centralWidget()), nullptr);
    // The screen redraws in place: the keyboard stays on the switch, and the password is the next stop.
    ASSERT_EQ(focused(window)->objectName(), QStringLiteral("loginLanguageButton"));
    press(window, Qt::Key_Tab);
    ASSERT_EQ(focused(window),
              qobject_cast<LoginView*>(window->centralWidget())->findChild<QLineEdit*>("loginPassword"));
    QTest::keyClicks(focused(window), root.adminPassword());
    // Sign In takes the focus once there is a password to send.
    press(window, Qt::Key_Tab);
    ASSERT_EQ(focused(window)->objectName(), QStringLiteral("loginSubmit"));
    press(window, Qt::Key_Return);
    ASSERT_TRUE(ScreenWalker::waitFor([&] { return app->auth()->isAuthenticated(); }, kSignInTimeout));
    ASSERT_TRUE(ScreenWalker::waitFor(
        [&] { return qobject_cast<ContentView*>(window->centralWidget()) && !app->store()->isBusy(); },
        kRefreshTimeout));
    ScreenWalker::pause(300);

    // DNS: a record added through its sheet.
    goToSection(SANAsset::dns);
    auto* add = screenChild<QAbstractButton>(QStringLiteral("dnsAddRecord"));
    ASSERT_NE(add, nullptr);
    ASSERT_TRUE(tabTo(window, add));
    press(window, Qt::Key_Space);
    QDialog* recordSheet = openedSheet();
    ASSERT_NE(recordSheet, nullptr);
    ASSERT_EQ(focused(recordSheet)->objectName(), QStringLiteral("dnsRecordName"));
    QTest::keyClicks(focused(recordSheet), QStringLiteral("keyboard"));
    press(recordSheet, Qt::Key_Tab);
    ASSERT_EQ(focused(recordSheet)->objectName(), QStringLiteral("dnsRecordValue"));
    QTest::keyClicks(focused(recordSheet), QStringLiteral("10.0.0.77"));
    QPointer<QDialog> recordGuard(recordSheet);
    press(recordSheet, Qt::Key_Return);
    ASSERT_TRUE(ScreenWalker::waitFor([&] { return !recordGuard || !recordGuard->isVisible(); }, kRefreshTimeout));
    const auto hasRecord = [&] {
        for (const dns::DNSRecord& r : app->dns()->config().records)
            if (r.name == "keyboard")
                return true;
        return false;
    };
    EXPECT_TRUE(ScreenWalker::waitFor(hasRecord, kRefreshTimeout));

    // Quotas: the mounted volume chosen by typing its name, then a quota set through the editor.
    goToSection(SANAsset::quotas);
    auto* picker = screenChild<QComboBox>(QStringLiteral("quotasVolumePicker"));
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(tabTo(window, picker));
    QTest::keyClicks(picker, QStringLiteral("Media"));
    ScreenWalker::waitFor([this] { return !app->store()->isBusy(); }, kRefreshTimeout);
    ScreenWalker::pause(300);
    ASSERT_EQ(picker->currentText(), QStringLiteral("Media"));
    auto* set = screenChild<QAbstractButton>(QStringLiteral("quotasSet"));
    ASSERT_NE(set, nullptr);
    ASSERT_TRUE(tabTo(window, set));
    press(window, Qt::Key_Space);
    QDialog* quotaSheet = openedSheet();
    ASSERT_NE(quotaSheet, nullptr);
    ASSERT_EQ(focused(quotaSheet)->objectName(), QStringLiteral("quotaSheetName"));
    // A local account every host has; the directory's own are listed only to its administrator.
    QTest::keyClicks(focused(quotaSheet), QStringLiteral("root"));
    QPointer<QDialog> quotaGuard(quotaSheet);
    press(quotaSheet, Qt::Key_Return);
    ASSERT_TRUE(ScreenWalker::waitFor([&] { return !quotaGuard || !quotaGuard->isVisible(); }, kRefreshTimeout));
    auto* table = screenChild<QAbstractItemView>(QStringLiteral("quotasTable"));
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(ScreenWalker::waitFor([&] { return table->model()->rowCount() > 0; }, kRefreshTimeout));

    // Back to the sign-in screen through the menu bar: its Storage Network menu, then Sign Out at its end.
    ScreenWalker::waitFor([this] { return !app->store()->isBusy(); }, kRefreshTimeout);
    // The window a closed sheet leaves behind is the active one again, as a window manager makes it.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    press(window, Qt::Key_N, Qt::AltModifier);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QAction* logout = app->menuAction(QStringLiteral("action.logout"));
    for (int i = 0; i < 30 && menu->activeAction() != logout; ++i) {
        QTest::keyClick(menu, Qt::Key_Up);
        ScreenWalker::pause(20);
    }
    ASSERT_EQ(menu->activeAction(), logout);
    QTest::keyClick(menu, Qt::Key_Return);
    ASSERT_TRUE(ScreenWalker::waitFor([&] { return qobject_cast<LoginView*>(window->centralWidget()) != nullptr; },
                                      kSignInTimeout));
    EXPECT_FALSE(app->auth()->isAuthenticated());

    EXPECT_EQ(mouse.events, 0);
}

// A click on the window behind a sheet does not take the keyboard from the sheet: Escape still closes it. The
// keyboard then goes back to the control that had it, and a click on the sidebar leaves it in the sidebar, wherever
// it was before, so the arrow keys go on from the row clicked.
TEST_F(KeyboardTest, ASheetKeepsTheKeyboardAndItComesBackWhereTheUserWas) {
    MainWindow* window = app->mainWindow();
    window->activateWindow();
    ASSERT_NE(qobject_cast<LoginView*>(window->centralWidget()), nullptr);
    QTest::keyClicks(qobject_cast<LoginView*>(window->centralWidget())->findChild<QLineEdit*>("loginPassword"),
                     root.adminPassword());
    QTest::keyClick(qobject_cast<LoginView*>(window->centralWidget())->findChild<QLineEdit*>("loginPassword"),
                    Qt::Key_Return);
    ASSERT_TRUE(ScreenWalker::waitFor([&] { return app->auth()->isAuthenticated(); }, kSignInTimeout));
    ASSERT_TRUE(ScreenWalker::waitFor(
        [&] { return qobject_cast<ContentView*>(window->centralWidget()) && !app->store()->isBusy(); },
        kRefreshTimeout));
    ScreenWalker::pause(300);
    ContentView* content = qobject_cast<ContentView*>(window->centralWidget());
    SidebarView* sidebar = content->sidebar();
    RadaVuvod* store = app->store();

    // Sidebar clicks with the keyboard in the screen, in the sidebar and on the toolbar before.
    for (const SANAsset asset : {SANAsset::volumes, SANAsset::openDirectory, SANAsset::quotas}) {
        auto* inScreen = screenChild<QAbstractButton>(QString());
        if (inScreen)
            inScreen->setFocus(Qt::OtherFocusReason);
        QTest::mouseClick(sidebar->row(asset), Qt::LeftButton);
        ScreenWalker::pause(200);
        ASSERT_EQ(store->selectedAsset(), asset);
        EXPECT_EQ(QApplication::focusWidget(), sidebar->row(asset)) << rawValue(asset).toStdString();
    }
    press(window, Qt::Key_Down);
    EXPECT_EQ(store->selectedAsset(), SANAsset::luns);
    ScreenWalker::waitFor([&] { return !store->isBusy(); }, kRefreshTimeout);
    ScreenWalker::pause(200);

    // A control of the screen has the keyboard when a sheet opens over it.
    auto* refresh = screenChild<QAbstractButton>(QStringLiteral("lunsRefresh"));
    ASSERT_NE(refresh, nullptr);
    refresh->setFocus(Qt::OtherFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), refresh);
    store->sheets()->present(Sheet::setHostName);
    QDialog* sheet = openedSheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(ScreenWalker::waitFor([&] { return QApplication::activeWindow() == sheet; }, 3000));
    // The parent is clicked: the window manager activates it, and the activation goes back to the sheet.
    window->activateWindow();
    QTest::mouseClick(window, Qt::LeftButton, {}, window->rect().center());
    EXPECT_TRUE(ScreenWalker::waitFor([&] { return QApplication::activeWindow() == sheet; }, 3000));
    // The key goes wherever the application sends it, as a user's key does.
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Escape);
    ScreenWalker::pause(200);
    EXPECT_FALSE(store->sheets()->isShown(Sheet::setHostName));
    EXPECT_TRUE(ScreenWalker::waitFor([&] { return QApplication::focusWidget() == refresh; }, 3000))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing");

    // A sheet opened from a control that is gone when it closes: the keyboard stays in that screen.
    refresh->setFocus(Qt::OtherFocusReason);
    store->sheets()->present(Sheet::setHostName);
    sheet = openedSheet();
    ASSERT_NE(sheet, nullptr);
    QPointer<QWidget> screen = ViewTest::sectionScreen(content);
    delete refresh;
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Escape);
    ScreenWalker::pause(200);
    EXPECT_FALSE(store->sheets()->isShown(Sheet::setHostName));
    EXPECT_TRUE(ScreenWalker::waitFor(
        [&] { return screen && QApplication::focusWidget() && screen->isAncestorOf(QApplication::focusWidget()); },
        3000))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing")
        << " window focus " << (window->focusWidget() ? window->focusWidget()->objectName().toStdString() : "none")
        << " active "
        << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString() : "none");
}

// Whatever a screen builds, a table, a tree or a list is one stop: the arrows move inside it, Tab and Shift+Tab
// leave it and the current row stays where it was.
TEST(TabKeyTest, TablesTreesAndListsLetTabLeave) {
    BrimhallApp::configureApplication();
    QStandardItemModel model(4, 2);
    QTableView table;
    QTreeView tree;
    QListView list;
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(&table), static_cast<QAbstractItemView*>(&tree),
                                    static_cast<QAbstractItemView*>(&list)}) {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* before = new QLineEdit(&window);
        view->setParent(&window);
        view->setModel(&model);
        auto* after = new QPushButton(QStringLiteral("After"), &window);
        column->addWidget(before);
        column->addWidget(view);
        column->addWidget(after);
        window.show();
        ScreenWalker::pause(50);
        view->setFocus(Qt::TabFocusReason);
        view->setCurrentIndex(model.index(1, 0));
        QTest::keyClick(view, Qt::Key_Down);
        EXPECT_EQ(view->currentIndex().row(), 2) << view->metaObject()->className();
        QTest::keyClick(view, Qt::Key_Tab);
        EXPECT_EQ(window.focusWidget(), after) << view->metaObject()->className();
        EXPECT_EQ(view->currentIndex().row(), 2) << view->metaObject()->className();
        view->setFocus(Qt::TabFocusReason);
        QTest::keyClick(view, Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(window.focusWidget(), before) << view->metaObject()->className();
        view->setParent(nullptr);
    }
}

} // namespace
