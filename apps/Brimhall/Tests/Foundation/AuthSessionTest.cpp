/*
 * Drives sign-in and sign-out against a simulated system whose tools record their runs in a
 * journal, so a test can check both the session's state and what was really run. A sign-in first
 * refuses non-administrators and empty passwords, then has dscl check the password, and only then
 * primes sudo; a refused password stops before sudo, while a failed priming still signs the user
 * in. Faults added to the root change a tool's output, exit code or timing. The group check runs
 * in the background, so tests that count journal entries wait for it before clearing the journal.
 */
#include "Auth/AuthSession.h"
#include "ChineseText.h"
#include "Localization/LanguageManager.h"
#include "Platform/SecureMemory.h"
#include "Platform/SystemRoot.h"
#include "Platform/UserAccount.h"
#include "Runner/PrivilegedRunner.h"
#include "SimRoot.h"
#include "TryWait.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

namespace {

// Linux has no local directory check: only the directory tool's check ran, and only it is reported.
const QString kWrongPassword =
    QStringLiteral("登录失败：目录验证：密码不正确（请确认是 macOS 登录密码，不是 Apple ID）");

// GoogleTest builds a new fixture for each test, so faults, journal entries and the sudo cache of
// one test do not reach the next.
class AuthSessionTest : public ::testing::Test {
protected:
    SimRoot root{{QStringLiteral("--profile"), QStringLiteral("bare")}};

    // A fatal failure in SetUp keeps the test body from running, so no test works on a root that
    // failed to start.
    void SetUp() override { ASSERT_TRUE(root.ok()); }

    // The current user's groups as the simulated directory reports them.
    void setGroups(const QStringList& groups) const { root.setUserGroups(Platform::currentUserName(), groups); }

    void setAdminPassword(const QString& password) const {
        const QJsonObject admin{{QStringLiteral("user"), root.adminUser()}, {QStringLiteral("password"), password}};
        QFile f(root.file(QStringLiteral("/.simhost/state/admin.json")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QJsonDocument(admin).toJson());
    }

    // Returns the file's bytes instead of parsed entries, so a search for the password covers
    // every field of every entry, including those JournalEntry does not expose.
    QByteArray rawJournal() const {
        QFile f(root.file(QStringLiteral("/.simhost/journal.jsonl")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Counts only runs whose arguments are exactly "-S -v". A sign-out's "sudo -k" and commands
    // run as root through sudo are journalled under the same tool and must not be counted as
    // primings.
    int primings() const {
        int n = 0;
        for (const JournalEntry& e : root.journalFor(QStringLiteral("/usr/bin/sudo")))
            if (e.argv == QStringList{QStringLiteral("-S"), QStringLiteral("-v")})
                ++n;
        return n;
    }
};

// The short name in brackets of the interface language: full-width in Chinese, ASCII in English.
TEST(AuthSessionIdentity, FullNameWithShortNameInTheLanguagesBrackets) {
    // Without a full name there is nothing to put in front of the brackets, so the short name
    // stands alone.
    EXPECT_EQ(AuthSession::formatIdentity(QString(), QStringLiteral("admin")).render(AppLanguage::zhHans),
              QStringLiteral("admin"));
    EXPECT_EQ(
        AuthSession::formatIdentity(QStringLiteral("Local Admin"), QStringLiteral("admin")).render(AppLanguage::zhHans),
        QStringLiteral("Local Admin（admin）"));
    // A full name equal to the short name is not collapsed; both are shown.
    EXPECT_EQ(AuthSession::formatIdentity(QStringLiteral("root"), QStringLiteral("root")).render(AppLanguage::english),
              QStringLiteral("root (root)"));
}

TEST(AuthSessionErrors, DescriptionsAreTheFixedTexts) {
    EXPECT_EQ(AuthError::invalidCredentials(UiText::raw(QStringLiteral("x"))).message().render(AppLanguage::zhHans),
              QStringLiteral("登录失败：x"));
    EXPECT_EQ(AuthError::sudoPrimeFailed(UiText::raw(QStringLiteral("y"))).message().render(AppLanguage::zhHans),
              QStringLiteral("密码正确，但管理员权限预授权失败：y"));
}

TEST(SecureMemory, WipeZeroesSharedCopiesInPlace) {
    // Appending yields a writable heap buffer of 15 bytes, 14 letters and the '!', which is the
    // length checked below.
    QByteArray secret = QByteArray("hunter2-secret").append('!');
    const QByteArray sharer = secret; // an implicitly shared copy sees the same buffer
    Platform::wipe(secret);
    EXPECT_TRUE(secret.isEmpty());
    EXPECT_EQ(sharer, QByteArray(15, '\0'));
    QByteArray literal = QByteArrayLiteral("static"); // read-only data is left alone, not crashed on
    Platform::wipe(literal);
    EXPECT_TRUE(literal.isEmpty());

    // Text too: QString::fill would detach and zero a fresh copy, leaving the shared buffer in the clear.
    QString text = QStringLiteral("pw").repeated(3);
    // repeated() builds a new buffer on the heap, where a bare QStringLiteral would be read-only
    // data. This second reference keeps that buffer alive after the wipe, so its contents can
    // still be looked at.
    const QString textSharer = text;
    Platform::wipe(text);
    EXPECT_TRUE(text.isEmpty());
    // "pw" three times is six characters. They are all zero in the shared buffer, while the wiped
    // string itself is empty.
    EXPECT_EQ(textSharer, QString(6, QChar(0)));
}

// Only a group named exactly "admin" counts. "admins" and "Admin" do not, so a substring or
// caseless comparison would fail here.
TEST_F(AuthSessionTest, AdminGroupMembershipDecidesWhoMaySignIn) {
    struct Case {
        QStringList groups;
        bool admin;
    };
    const Case cases[] = {
        {{QStringLiteral("staff"), QStringLiteral("everyone")}, false},
        {{QStringLiteral("staff"), QStringLiteral("everyone"), QStringLiteral("admin"), QStringLiteral("_lpadmin")},
         true},
        {{QStringLiteral("staff"), QStringLiteral("admins")}, false},
        {{QStringLiteral("Admin")}, false},
    };
    // The groups are set before the session is created, since its check of them starts without any
    // further call. Each case needs a session of its own to be checked afresh.
    for (const Case& c : cases) {
        setGroups(c.groups);
        AuthSession session;
        // Known once `id` has answered, off the main thread.
        ASSERT_TRUE(QTest::qWaitFor([&] { return session.isAdminUserKnown(); }, 5000));
        EXPECT_EQ(session.isAdminUser(), c.admin) << qPrintable(c.groups.join(QLatin1Char(' ')));
    }
    // The check cannot run its tool: not an administrator.
    QFile::remove(root.file(QStringLiteral("/usr/bin/id")));
    AuthSession withoutId;
    // The answer becomes known even though the tool is missing. Otherwise anyone waiting for it
    // would wait forever.
    ASSERT_TRUE(QTest::qWaitFor([&] { return withoutId.isAdminUserKnown(); }, 5000));
    EXPECT_FALSE(withoutId.isAdminUser());
}

TEST_F(AuthSessionTest, NonAdministratorIsRefusedWithoutRunningAnything) {
    setGroups({QStringLiteral("staff"), QStringLiteral("everyone")});
    AuthSession session;
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.isAdminUserKnown(); }, 5000));
    // Cleared only after the group check has answered; its own run of `id` would otherwise land in
    // the journal and break the check for an empty one.
    root.clearJournal();
    QCoro::waitFor(session.login(root.adminPassword()));
    EXPECT_EQ(session.lastError(),
              QStringLiteral("当前用户「") + session.username() + QStringLiteral("」不是管理员，无法管理 Xsan"));
    EXPECT_FALSE(session.isAuthenticated());
    // The refusal comes before any tool is started, so the password is not handed to dscl or sudo,
    // correct though it is.
    EXPECT_TRUE(root.journal().isEmpty());
}

TEST_F(AuthSessionTest, EmptyPasswordIsRefusedButSpacesAreChecked) {
    AuthSession session;
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.isAdminUserKnown(); }, 5000));
    root.clearJournal();
    QCoro::waitFor(session.login(QString()));
    EXPECT_EQ(session.lastError(), QStringLiteral("请输入管理员密码"));
    // An empty password is turned down by the session itself, without a directory check.
    EXPECT_TRUE(root.journal().isEmpty());

    // Spaces are not trimmed away: they may be someone's password, so they go to dscl, which is
    // run once and refuses them.
    QCoro::waitFor(session.login(QStringLiteral("   ")));
    EXPECT_EQ(session.lastError(), kWrongPassword);
    EXPECT_EQ(root.journalFor(QStringLiteral("/usr/bin/dscl")).size(), 1);
}

TEST_F(AuthSessionTest, SuccessfulSignInPrimesSudoAndKeepsThePasswordOutOfTheJournal) {
    AuthSession session;
    // Attached before the sign-in so that no signal is missed. Exactly one is expected, for the
    // change from signed out to signed in.
    QSignalSpy authenticated(&session, &AuthSession::isAuthenticatedChanged);
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.isAdminUserKnown(); }, 5000));
    root.clearJournal();
    QCoro::waitFor(session.login(root.adminPassword()));
    EXPECT_TRUE(session.isAuthenticated());
    EXPECT_TRUE(session.sudoReady());
    EXPECT_EQ(session.lastError(), std::nullopt);
    EXPECT_TRUE(session.hasKeptPassword());
    EXPECT_EQ(authenticated.size(), 1);

    const QList<JournalEntry> journal = root.journal();
    // Exactly two runs, in this order: the password is checked before sudo ever sees it.
    ASSERT_EQ(journal.size(), 2);
    EXPECT_EQ(journal[0].tool, QStringLiteral("/usr/bin/dscl"));
    // The password goes to dscl on its standard input, never among its arguments.
    EXPECT_EQ(journal[0].argv, QStringList{QStringLiteral("/Local/Default")});
    // The journal shows the password masked as asterisks, which still proves that something was
    // sent in its place on standard input.
    EXPECT_EQ(journal[0].stdinText, QStringLiteral("authonly ") + session.username() + QStringLiteral(" ********\n"));
    EXPECT_EQ(journal[1].tool, QStringLiteral("/usr/bin/sudo"));
    EXPECT_EQ(journal[1].argv, (QStringList{QStringLiteral("-S"), QStringLiteral("-v")}));
    // With -S sudo reads the password from standard input up to the line end, hence the newline.
    EXPECT_EQ(journal[1].stdinText, QStringLiteral("********\n"));
    EXPECT_FALSE(rawJournal().contains(root.adminPassword().toUtf8()));
}

// Signs in without waiting for the group check first, so login() has to cope with an answer that
// is still pending. The journal is not cleared here, and the check below therefore looks at sudo's
// entries only.
TEST_F(AuthSessionTest, WrongPasswordLeavesTheSessionSignedOut) {
    AuthSession session;
    QCoro::waitFor(session.login(QStringLiteral("not-the-password")));
    EXPECT_EQ(session.lastError(), kWrongPassword);
    EXPECT_FALSE(session.isAuthenticated());
    EXPECT_FALSE(session.sudoReady());
    EXPECT_FALSE(session.hasKeptPassword());
    EXPECT_TRUE(root.journalFor(QStringLiteral("/usr/bin/sudo")).isEmpty());
    EXPECT_FALSE(rawJournal().contains("not-the-password"));
}

// An empty error output, or one that speaks of failed authentication, is turned into the
// wrong-password text. Other output, such as "Node not found", is trimmed and shown as it came.
TEST_F(AuthSessionTest, DirectoryCheckTextsReachTheSignInError) {
    struct Case {
        QString stderrText;
        QString detail;
        // Rows that leave it out get a failing exit code; the row with 0 shows that the error text
        // decides even when dscl reports success.
        int exit = 1;
    };
    const QString wrong = QStringLiteral("密码不正确（请确认是 macOS 登录密码，不是 Apple ID）");
    const Case cases[] = {
        {QString(), wrong},
        {QStringLiteral("DS Error: -14090 (EDSAUTHFAILED)"), wrong},
        // Reading its commands, dscl may report the refusal and still exit 0.
        {QStringLiteral("DS Error: -14090 (eDSAuthFailed)"), wrong, 0},
        {QStringLiteral("authentication server unreachable"), wrong},
        {QStringLiteral("  Node not found  \n"), QStringLiteral("Node not found")},
    };
    // One session serves all the cases, so each failed sign-in must also replace the error left by
    // the one before.
    AuthSession session;
    for (const Case& c : cases) {
        // Removes the previous row's fault, which could otherwise answer in place of the new one.
        root.clearFaults();
        root.addFault({{QStringLiteral("tool"), QStringLiteral("dscl")},
                       {QStringLiteral("stderr"), c.stderrText},
                       {QStringLiteral("exit"), c.exit}});
        // The password is the right one, so the refusal can come only from the injected fault.
        QCoro::waitFor(session.login(root.adminPassword()));
        EXPECT_EQ(session.lastError(), QStringLiteral("登录失败：目录验证：") + c.detail) << qPrintable(c.stderrText);
        EXPECT_FALSE(session.isAuthenticated());
    }

    root.clearFaults();
    // With the tool gone the check cannot run at all, which is reported with a text of its own and
    // not as a wrong password.
    QFile::remove(root.file(QStringLiteral("/usr/bin/dscl")));
    QCoro::waitFor(session.login(root.adminPassword()));
    // An absent error becomes an empty text, so the checks below fail with a message instead of
    // dereferencing an empty optional. Only the start and the end are compared; what stands
    // between the brackets is left open.
    const QString error = session.lastError().value_or(UiText()).render(AppLanguage::zhHans);
    EXPECT_TRUE(error.startsWith(QStringLiteral("登录失败：目录验证：无法验证账户（"))) << qPrintable(error);
    EXPECT_TRUE(error.endsWith(QStringLiteral("）")));
}

// The password has been verified by the time sudo fails, so the user is signed in, but with
// sudoReady() false. The message carries sudo's own trimmed error text, or the exit code when sudo
// printed nothing.
TEST_F(AuthSessionTest, FailedPrimingSignsInWithoutPrivileges) {
    struct Case {
        QString stderrText;
        QString lastError;
    };
    const Case cases[] = {
        {QString(),
         QStringLiteral("密码正确，但管理员权限预授权失败：退出码 1。图形界面应用可能无法获取完整管理员权限。")},
        {QStringLiteral("sudo: account locked\n"),
         QStringLiteral("密码正确，但管理员权限预授权失败：sudo: account locked")},
    };
    for (const Case& c : cases) {
        root.clearFaults();
        root.addFault({{QStringLiteral("tool"), QStringLiteral("sudo")},
                       {QStringLiteral("args"), QJsonArray{QStringLiteral("-S"), QStringLiteral("-v")}},
                       {QStringLiteral("stderr"), c.stderrText},
                       {QStringLiteral("exit"), 1}});
        AuthSession session;
        QCoro::waitFor(session.login(root.adminPassword()));
        EXPECT_EQ(session.lastError(), c.lastError);
        EXPECT_TRUE(session.isAuthenticated());
        EXPECT_FALSE(session.sudoReady());
        // The password is kept even so, since it was correct and root runs hand it to sudo each
        // time.
        EXPECT_TRUE(session.hasKeptPassword());
    }
}

TEST_F(AuthSessionTest, SignOutForgetsEverythingAndRunsSudoReset) {
    AuthSession session;
    QCoro::waitFor(session.login(root.adminPassword()));
    ASSERT_TRUE(session.sudoReady());
    // The group check must be finished before the journal is cleared, or its `id` run could appear
    // beside "sudo -k" and spoil the count of one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.isAdminUserKnown(); }, 5000));
    root.clearJournal();

    session.logout();
    // These checks follow logout() directly, with no waiting: the session's own state is cleared
    // before the call returns, and only the reset of sudo is left to the background.
    EXPECT_FALSE(session.isAuthenticated());
    EXPECT_FALSE(session.sudoReady());
    EXPECT_EQ(session.lastError(), std::nullopt);
    EXPECT_FALSE(session.hasKeptPassword());
    EXPECT_EQ(session.sudoPasswordCopy(), std::nullopt);
    // "sudo -k" runs in the background; the cache goes once it has.
    TRY_VERIFY(!QFile::exists(root.file(QStringLiteral("/.simhost/state/sudo.json"))));
    const QList<JournalEntry> journal = root.journal();
    ASSERT_EQ(journal.size(), 1);
    EXPECT_EQ(journal[0].tool, QStringLiteral("/usr/bin/sudo"));
    EXPECT_EQ(journal[0].argv, QStringList{QStringLiteral("-k")});

    // A failed sign-in after a good one drops the kept password as well.
    QCoro::waitFor(session.login(root.adminPassword()));
    // Without this the check after the failed sign-in would prove nothing, as there might have
    // been no password to drop.
    ASSERT_TRUE(session.hasKeptPassword());
    QCoro::waitFor(session.login(QStringLiteral("wrong")));
    EXPECT_FALSE(session.hasKeptPassword());
    EXPECT_FALSE(session.isAuthenticated());
}

// Signing out never waits for sudo: the call returns while "sudo -k" is still held, and the reset happens once
// it is let go.
TEST_F(AuthSessionTest, SignOutReturnsWhileSudoIsStillRunning) {
    AuthSession session;
    QCoro::waitFor(session.login(root.adminPassword()));
    // The cache has to exist first; only then does its later absence show that "sudo -k" has run.
    ASSERT_TRUE(QFile::exists(root.file(QStringLiteral("/.simhost/state/sudo.json"))));
    // Added after the sign-in and limited to "-k". It holds that run until the named file appears
    // in the simulated root.
    root.addFault({{QStringLiteral("tool"), QStringLiteral("sudo")},
                   {QStringLiteral("args"), QJsonArray{QStringLiteral("-k")}},
                   {QStringLiteral("waitForFile"), QStringLiteral("/release-sudo")}});

    session.logout();
    EXPECT_FALSE(session.isAuthenticated());
    EXPECT_FALSE(session.hasKeptPassword());
    // Still held: the cache has not been reset yet.
    EXPECT_TRUE(QFile::exists(root.file(QStringLiteral("/.simhost/state/sudo.json"))));

    // Creating the file is what lets sudo go on; its content does not matter, so it stays empty.
    QFile release(root.file(QStringLiteral("/release-sudo")));
    ASSERT_TRUE(release.open(QIODevice::WriteOnly));
    release.close();
    TRY_VERIFY_WITH_TIMEOUT(!QFile::exists(root.file(QStringLiteral("/.simhost/state/sudo.json"))), 20000);
}

// Nothing re-primes sudo after the sign-in: root runs give sudo the password each time, so its cache may
// expire without any run failing.
TEST_F(AuthSessionTest, RootRunsNeedNoReprimedCache) {
    AuthSession session;
    QCoro::waitFor(session.login(root.adminPassword()));
    ASSERT_TRUE(session.sudoReady());
    QFile::remove(root.file(QStringLiteral("/.simhost/state/sudo.json"))); // the cache has expired
    root.clearJournal();

    // The session is passed along as the source of the password, which is how the command can run
    // as root although the cache file is gone.
    const PrivilegedRunner::Result r =
        QCoro::waitFor(PrivilegedRunner::run(Platform::systemPath(QStringLiteral("/usr/bin/id")),
                                             {QStringLiteral("-Gn"), session.username()}, &session, true, 20.0));
    EXPECT_EQ(r.exitCode, 0);
    // The spaces on both sides make this match the whole group name, so "_lpadmin" or "admins"
    // would not satisfy it.
    EXPECT_TRUE(r.stdoutText.contains(QStringLiteral(" admin ")));
    EXPECT_EQ(primings(), 0);
}

// The session never holds the window while sudo is slow: a timer keeps firing through a sign-in whose priming
// sleeps.
TEST_F(AuthSessionTest, SlowSudoLeavesTheEventLoopResponsive) {
    // Slows only the priming, by 1.5 seconds, and is in place before the sign-in starts.
    root.addFault({{QStringLiteral("tool"), QStringLiteral("sudo")},
                   {QStringLiteral("args"), QJsonArray{QStringLiteral("-S"), QStringLiteral("-v")}},
                   {QStringLiteral("sleep"), 1.5}});
    AuthSession session;
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.isAdminUserKnown(); }, 5000));
    root.clearJournal();
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    // A tick every 20 ms gives about 75 during the 1.5 seconds of sleep. Asking for only 5 leaves
    // plenty of room for a loaded machine.
    ticker.start(20);
    // waitFor runs an event loop until the task is done, so the timer can fire unless the session
    // itself blocks the thread.
    QCoro::waitFor(session.login(root.adminPassword()));
    EXPECT_TRUE(session.sudoReady());
    EXPECT_GE(ticks, 5); // a blocked loop would fire at most once, after the fact
    // The slow run is waited for, not given up and started again.
    EXPECT_EQ(primings(), 1);
}

} // namespace
