/*
 * Drives a LoginView with synthesized keys and clicks on a simulated host and checks what the
 * screen then shows, allows and sends. make() builds the language manager, session and view in
 * that order and returns once the session knows whether the user is an administrator, so the tests
 * start from a settled screen. The accessors find widgets by object name, which ties the tests to
 * the names the view sets. Password checks are counted from the host's journal, not from the
 * session.
 */
#include "Views/Login/LoginView.h"
#include "Auth/AuthSession.h"
#include "ChineseText.h"
#include "Localization/LanguageManager.h"
#include "Platform/UserAccount.h"
#include "SimRoot.h"
#include "TryWait.h"
#include "ViewTestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>

namespace {

class LoginViewTest : public ::testing::Test {
protected:
    // Members are destroyed in reverse order: the view goes before the session and language
    // manager it points to, and the simulated host goes last.
    SimRoot root{{QStringLiteral("--profile"), QStringLiteral("demo")}};
    std::unique_ptr<LanguageManager> lang;
    std::unique_ptr<AuthSession> auth;
    std::unique_ptr<LoginView> view;

    void SetUp() override {
        ASSERT_TRUE(root.ok());
        make();
    }

    void make() {
        // The view was given raw pointers to the session and the language manager, so on a second
        // call it has to go before either is replaced.
        view.reset();
        auth.reset();
        lang = std::make_unique<LanguageManager>();
        lang->setLanguage(AppLanguage::english);
        auth = std::make_unique<AuthSession>();
        view = std::make_unique<LoginView>(auth.get(), lang.get());
        view->resize(800, 620);
        view->show();
        // The admin-group check runs in the background; what the screen offers follows its answer.
        TRY_VERIFY_WITH_TIMEOUT(auth->isAdminUserKnown(), 15000);
        ViewTest::settle();
    }

    QLineEdit* field() const { return view->findChild<QLineEdit*>("loginPassword"); }
    QAbstractButton* submitButton() const {
        return ViewTest::child<QAbstractButton>(view.get(), QStringLiteral("loginSubmit"));
    }
    QLabel* bannerText() const { return ViewTest::child<QLabel>(view.get(), QStringLiteral("loginErrorText")); }
    bool bannerShown() const { return !ViewTest::child(view.get(), QStringLiteral("loginErrorBanner"))->isHidden(); }
    // Counts the dscl runs whose standard input starts with "authonly "; other dscl runs, such as
    // lookups, do not count.
    int passwordChecks() const {
        int n = 0;
        for (const JournalEntry& e : root.journalFor(QStringLiteral("/usr/bin/dscl")))
            if (e.stdinText.startsWith(QStringLiteral("authonly ")))
                ++n;
        return n;
    }

    void setGroups(const QStringList& groups) const { root.setUserGroups(Platform::currentUserName(), groups); }
};

TEST_F(LoginViewTest, EmptyFieldDisablesTheButtonButReturnAsksForThePassword) {
    EXPECT_TRUE(field()->isEnabled());
    EXPECT_FALSE(submitButton()->isEnabled());
    EXPECT_FALSE(bannerShown());
    // The button is disabled while the field is empty, so Return is the way left to submit nothing
    // and be asked for the password.
    QTest::keyClick(field(), Qt::Key_Return);
    TRY_VERIFY(bannerShown());
    EXPECT_EQ(bannerText()->text(), QStringLiteral("请输入管理员密码"));
    EXPECT_FALSE(auth->isAuthenticated());
}

TEST_F(LoginViewTest, WrongPasswordShowsTheSessionsTextAndKeepsWhatWasTyped) {
    QTest::keyClicks(field(), QStringLiteral("not-the-password"));
    EXPECT_TRUE(submitButton()->isEnabled());
    QTest::mouseClick(submitButton(), Qt::LeftButton);
    TRY_VERIFY_WITH_TIMEOUT(!view->isBusy() && bannerShown(), 15000);
    ASSERT_TRUE(auth->lastError().has_value());
    EXPECT_TRUE(auth->lastError()->render(AppLanguage::zhHans).startsWith(QStringLiteral("登录失败：")));
    EXPECT_EQ(bannerText()->text(), *auth->lastError());
    EXPECT_EQ(field()->text(), QStringLiteral("not-the-password"));
    EXPECT_TRUE(field()->isEnabled());
    // The refused password is selected in its field, so retyping replaces it rather than adding to it.
    EXPECT_TRUE(field()->hasFocus());
    EXPECT_EQ(field()->selectionStart(), 0);
    EXPECT_EQ(field()->selectionLength(), field()->text().size());
    QTest::keyClicks(field(), QStringLiteral("again"));
    EXPECT_EQ(field()->text(), QStringLiteral("again"));

    // A new attempt hides the old message as soon as it starts.
    field()->setText(root.adminPassword());
    QTest::mouseClick(submitButton(), Qt::LeftButton);
    EXPECT_FALSE(bannerShown());
    TRY_VERIFY_WITH_TIMEOUT(auth->isAuthenticated(), 15000);
    TRY_VERIFY(!view->isBusy());
    EXPECT_TRUE(field()->text().isEmpty());
}

TEST_F(LoginViewTest, ButtonAndReturnTogetherSignInOnce) {
    field()->setText(root.adminPassword());
    // Cleared so that passwordChecks() counts this attempt alone.
    root.clearJournal();
    QTest::mouseClick(submitButton(), Qt::LeftButton);
    // The click has already started an attempt, so this Return arrives while the view is busy and
    // must not start another.
    QTest::keyClick(field(), Qt::Key_Return);
    EXPECT_TRUE(view->isBusy());
    EXPECT_FALSE(field()->isEnabled());
    TRY_VERIFY_WITH_TIMEOUT(auth->isAuthenticated(), 15000);
    TRY_VERIFY(!view->isBusy());
    // An upper bound: a count of 2 would mean that both the click and Return had sent the
    // password.
    EXPECT_LE(passwordChecks(), 1);
}

TEST_F(LoginViewTest, NonAdministratorCannotTypeOrSubmit) {
    setGroups({QStringLiteral("staff")});
    // The session from SetUp already has its answer about the old groups, so the change needs a
    // new session and view.
    make();
    EXPECT_FALSE(auth->isAdminUser());
    EXPECT_EQ(ViewTest::child<QLabel>(view.get(), QStringLiteral("loginAdminStatus"))->text(),
              lang->t(QStringLiteral("login.notAdmin")));
    EXPECT_FALSE(field()->isEnabled());
    EXPECT_FALSE(submitButton()->isEnabled());
}

TEST_F(LoginViewTest, LanguageButtonNamesTheOtherLanguage) {
    auto* button = ViewTest::child<QAbstractButton>(view.get(), QStringLiteral("loginLanguageButton"));
    EXPECT_EQ(button->text(), QStringLiteral("中"));
    // The tooltip speaks the interface language, from the tables, and promises no restart: the switch is in place.
    EXPECT_EQ(button->toolTip(), QStringLiteral("Switch the interface to Chinese"));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(lang->language(), AppLanguage::zhHans);
    // Built after the switch, so this view takes its texts from the Chinese tables from the start.
    LoginView chinese(auth.get(), lang.get());
    auto* zhButton = ViewTest::child<QAbstractButton>(&chinese, QStringLiteral("loginLanguageButton"));
    EXPECT_EQ(zhButton->text(), QStringLiteral("EN"));
    EXPECT_EQ(zhButton->toolTip(), QStringLiteral("将界面切换为英文"));
}

} // namespace
