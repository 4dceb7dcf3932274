// The language switches where the administrator stands: signed in, on any section, with a row selected or a sheet
// open, the toggle redraws every text in the other language and keeps the session, the section, the selection, the
// open sheet and what was typed in it.
#include "AppDelegate.h"
#include "Auth/AuthSession.h"
#include "BrimhallApp.h"
#include "LanguageAudit.h"
#include "Localization/LanguageManager.h"
#include "ScreenWalker.h"
#include "SimRoot.h"
#include "Store/RadaVuvod.h"
#include "ViewTestSupport.h"
#include "Views/Login/LoginView.h"
#include "Views/Main/ContentView.h"
#include "Views/Main/MainToolbar.h"
#include "Views/Main/MainWindow.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QDialog>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Upper limit for the waits on the store to go idle, in settle() and TearDown(); the waits for the
// window, the sign-in and a sheet carry shorter limits of their own.
constexpr int kTimeout = 90000;

// Picks the section's main table by area, among visible views with at least one row. The
// comparison is strict and starts at zero, so a view without area cannot win and the first of two
// equal ones stays. Returns null when nothing qualifies, as on a section without a filled table,
// so the caller must test it.
QAbstractItemView* largestItemView(QWidget* screen) {
    QAbstractItemView* best = nullptr;
    int bestArea = 0;
    for (QAbstractItemView* view : screen->findChildren<QAbstractItemView*>()) {
        // The popup list of a combo box is an item view too. Its class is private to Qt, so it is
        // recognised by name instead of by a cast.
        if (!view->isVisible() || !view->model() || view->model()->rowCount() == 0 ||
            view->inherits("QComboBoxListView"))
            continue;
        if (view->width() * view->height() > bestArea) {
            best = view;
            bestArea = view->width() * view->height();
        }
    }
    return best;
}

// Starts the application anew for each test on the demo profile. The language and the visible
// frame outlive a test, so SetUp() and TearDown() both put them in a known state.
class LanguageSwitchTest : public ::testing::Test {
protected:
    SimRoot root{{QStringLiteral("--profile"), QStringLiteral("demo")}};
    LanguageManager& lang = LanguageManager::shared();
    std::unique_ptr<BrimhallApp> app;

    void SetUp() override {
        ASSERT_TRUE(root.ok());
        // The language manager is shared by the whole process; it is set before the launch so that
        // the first screen is built in English, which the order of the switches below counts on.
        lang.setLanguage(AppLanguage::english);
        AppDelegate::setVisibleFrameForTesting(QRect(0, 0, 2560, 1440));
        app = std::make_unique<BrimhallApp>();
        app->launch();
        ScreenWalker::waitFor([&] { return app->mainWindow()->isVisible(); }, 5000);
    }

    void TearDown() override {
        // Work in progress has to end before the application it belongs to is destroyed. The frame
        // and the language are reset after that, when there is no window left to redraw.
        ScreenWalker::waitFor([&] { return !app->store()->isBusy(); }, kTimeout);
        app.reset();
        ScreenWalker::pause(100);
        AppDelegate::setVisibleFrameForTesting(std::nullopt);
        lang.setLanguage(AppLanguage::english);
    }

    // To be called after each step that makes the interface work. The first pause gives the step
    // time to mark the store busy, or the wait could end before the work began; the last leaves
    // the views time to follow the finished data.
    void settle() {
        ScreenWalker::pause(50);
        ScreenWalker::waitFor([&] { return !app->store()->isBusy(); }, kTimeout);
        ScreenWalker::pause(250);
    }

    // Signs in through the real form, so the login view must be the central widget. A failed
    // ASSERT here returns from this helper alone and not from the test, which is why both tests
    // check for the ContentView afterwards.
    void signIn() {
        LoginView* login = qobject_cast<LoginView*>(app->mainWindow()->centralWidget());
        ASSERT_NE(login, nullptr);
        login->findChild<QLineEdit*>("loginPassword")->setText(root.adminPassword());
        login->findChild<QAbstractButton*>(QStringLiteral("loginSubmit"))->click();
        ASSERT_TRUE(ScreenWalker::waitFor([&] { return app->auth()->isAuthenticated(); }, 20000));
        settle();
    }

    // What is not in `language` in `window`, named by `where`.
    QStringList audit(QWidget* window, AppLanguage language, const QString& where) {
        // The data names are read anew on each call, so objects that appeared since the last audit
        // are excused too.
        QStringList out;
        for (const QString& line : LanguageAudit::problems(window, language, ScreenWalker::dataOf(*app)))
            out << where + QStringLiteral(": ") + line;
        return out;
    }
};

TEST_F(LanguageSwitchTest, EverySectionRedrawsInPlaceAndKeepsSessionSectionAndSelection) {
    // The sign-in screen switches in place too, keeping what was typed.
    LoginView* login = qobject_cast<LoginView*>(app->mainWindow()->centralWidget());
    ASSERT_NE(login, nullptr);
    // Not the real password: it has to survive the switch only, and signIn() later replaces it
    // with setText().
    login->findChild<QLineEdit*>("loginPassword")->setText(QStringLiteral("typed"));
    login->findChild<QAbstractButton*>(QStringLiteral("loginLanguageButton"))->click();
    settle();
    // The same pointer proves that the form was retranslated and not rebuilt.
    EXPECT_EQ(qobject_cast<LoginView*>(app->mainWindow()->centralWidget()), login);
    EXPECT_EQ(login->findChild<QLineEdit*>("loginPassword")->text(), QStringLiteral("typed"));
    QStringList problems = audit(app->mainWindow(), AppLanguage::zhHans, QStringLiteral("signin"));
    // Back to English, because the loop below expects its first click to lead to Chinese.
    lang.toggle();
    settle();
    signIn();

    MainWindow* window = app->mainWindow();
    // A QPointer turns null when its widget is deleted, so a rebuilt view cannot pass for the old
    // one by landing at the same address.
    QPointer<ContentView> content = qobject_cast<ContentView*>(window->centralWidget());
    ASSERT_FALSE(content.isNull());
    for (SANAsset asset : sanAssetAllCases) {
        app->store()->input().setSelectedAsset(asset);
        settle();
        QPointer<QWidget> screen = ViewTest::sectionScreen(content);
        QAbstractItemView* view = largestItemView(screen);
        // Follows its row if the model moves it. Without a filled view it stays invalid, and the
        // selection check below is skipped.
        QPersistentModelIndex selected;
        if (view) {
            selected = view->model()->index(0, 0);
            view->setCurrentIndex(selected);
            view->selectionModel()->select(selected, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            settle();
        }
        const QString where = rawValue(asset);
        // The section is entered in English, so the first click gives Chinese and the second
        // English again, which leaves the next section the same start.
        for (AppLanguage language : {AppLanguage::zhHans, AppLanguage::english}) {
            content->findChild<MainToolbar*>(QStringLiteral("mainToolbar"))
                ->findChild<QToolButton*>(QStringLiteral("toolbarLanguage"))
                ->click();
            settle();
            ASSERT_EQ(lang.language(), language);
            EXPECT_TRUE(app->auth()->isAuthenticated());
            ASSERT_EQ(qobject_cast<ContentView*>(window->centralWidget()), content.data()) << where.toStdString();
            EXPECT_EQ(app->store()->selectedAsset(), asset);
            EXPECT_EQ(ViewTest::sectionScreen(content), screen.data()) << where.toStdString();
            if (view && selected.isValid()) {
                EXPECT_TRUE(view->selectionModel()->isSelected(selected)) << where.toStdString();
            }
            // lang.t() is evaluated after the switch, so the expected title is already in the new
            // language.
            EXPECT_EQ(window->windowTitle(),
                      lang.t(titleKey(asset)) + QStringLiteral(" — ") + lang.t(QStringLiteral("brand.display")));
            // Findings are gathered and judged once at the end, so one run lists the faulty texts
            // of every section it reached.
            problems << audit(window, language, where);
        }
    }
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}

TEST_F(LanguageSwitchTest, AnOpenSheetStaysOpenWithWhatWasTyped) {
    signIn();
    ContentView* content = qobject_cast<ContentView*>(app->mainWindow()->centralWidget());
    ASSERT_NE(content, nullptr);
    const struct {
        Sheet sheet;
        const char* field;
        const char* titleKey;
    } sheets[] = {
        {Sheet::setHostName, "sheetHostName", "wiz.host.title"},
        {Sheet::createVolume, "wizardVolumeName", "wiz.vol.title"},
    };
    QStringList problems;
    for (const auto& s : sheets) {
        app->store()->sheets()->present(s.sheet);
        ASSERT_TRUE(ScreenWalker::waitFor([&] { return ViewTest::presentedSheet(content, s.sheet) != nullptr; }, 5000));
        settle();
        QPointer<QDialog> dialog = ViewTest::presentedSheet(content, s.sheet);
        auto* field = dialog->findChild<QLineEdit*>(QString::fromLatin1(s.field));
        ASSERT_NE(field, nullptr) << s.field;
        // A field may open with a suggested value; selecting it lets the typed text replace it
        // instead of joining it.
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("Typed1"));
        for (AppLanguage language : {AppLanguage::zhHans, AppLanguage::english}) {
            // From inside the sheet, whose window blocks the toolbar's switch.
            auto* switcher = dialog->findChild<QToolButton*>(QStringLiteral("sheetLanguage"));
            ASSERT_NE(switcher, nullptr);
            ASSERT_TRUE(switcher->isVisible());
            QTest::mouseClick(switcher, Qt::LeftButton);
            settle();
            ASSERT_EQ(lang.language(), language);
            ASSERT_FALSE(dialog.isNull()) << s.field;
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_EQ(ViewTest::presentedSheet(content, s.sheet), dialog.data());
            EXPECT_EQ(qobject_cast<ContentView*>(app->mainWindow()->centralWidget()), content);
            EXPECT_EQ(dialog->windowTitle(), lang.t(QString::fromLatin1(s.titleKey)));
            // Looked up again, since the switch may rebuild the sheet's content while the dialog
            // itself stays; what counts is that the text is still there.
            auto* now = dialog->findChild<QLineEdit*>(QString::fromLatin1(s.field));
            ASSERT_NE(now, nullptr);
            EXPECT_EQ(now->text(), QStringLiteral("Typed1"));
            problems << audit(dialog, language, QString::fromLatin1(s.field));
        }
        // Closes this sheet before the next one is presented.
        dialog->reject();
        settle();
    }
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}

} // namespace
