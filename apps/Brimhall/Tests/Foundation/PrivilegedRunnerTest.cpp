/*
 * Checks how commands are run for a signed-in administrator, as the user or through sudo, against
 * a simulated system. SimRoot supplies the tools, injects faults by tool name, arguments or root
 * state, and keeps a journal of what was started, with which input and as whom. Each fixture test
 * gets a fresh root and session, usually signs in, and then compares the returned result or raised
 * error with that journal. Signing in empties the journal, so entries read later belong to the
 * test's own runs. Faults last until they are cleared, so several tests build on ones added
 * earlier.
 */
#include "Runner/PrivilegedRunner.h"
#include "Auth/AuthSession.h"
#include "Platform/SystemRoot.h"
#include "Platform/UserAccount.h"
#include "ProcessProbe.h"
#include "SimRoot.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

using PrivilegedRunner::RunnerError;

namespace {

QString tool(const char* path) {
    return Platform::systemPath(QString::fromUtf8(path));
}

// Runs and returns the raised error's kind and description, or nothing when the run returned.
struct Outcome {
    std::optional<PrivilegedRunner::Result> result;
    std::optional<RunnerError::Kind> error;
    QString description;
};

// The error is caught inside a coroutine: QCoro::waitFor never returns from a task that throws.
QCoro::Task<Outcome> runCatchingTask(QString executable, QStringList args, AuthSession* auth, bool asRoot,
                                     double timeout, std::optional<QByteArray> extra) {
    // Just one of result and error is set when this returns: the assignment from co_await is
    // skipped if the run raises. Only RunnerError is turned into an outcome; other exceptions
    // still leave the task.
    Outcome o;
    try {
        o.result = co_await PrivilegedRunner::run(executable, args, auth, asRoot, timeout, extra);
    } catch (const RunnerError& e) {
        o.error = e.kind;
        // The text is rendered in Chinese because the expectations below compare it with the
        // Chinese wording.
        o.description = e.message().render(AppLanguage::zhHans);
    }
    co_return o;
}

// Blocks the test until the task is done while events are still processed. The 20 second default
// leaves ample room for tools that answer quickly; the timeout tests pass much shorter limits.
Outcome runCatching(const QString& executable, const QStringList& args, AuthSession* auth, bool asRoot,
                    double timeout = 20.0, std::optional<QByteArray> extra = std::nullopt) {
    return QCoro::waitFor(runCatchingTask(executable, args, auth, asRoot, timeout, extra));
}

// A failed run is described by the tool's own error text when there is one, and by its exit code
// only when that text is empty: code 2 gives the generic sentence with 2 in it, while code 2 with
// launchctl's message gives that message alone.
TEST(RunnerError, DescriptionsAreTheFixedTexts) {
    EXPECT_EQ(RunnerError::timedOut(QStringLiteral("/usr/sbin/xsanctl")).message().render(AppLanguage::zhHans),
              QStringLiteral("命令超时：/usr/sbin/xsanctl"));
    EXPECT_EQ(RunnerError::failed(2, QString()).message().render(AppLanguage::zhHans),
              QStringLiteral("命令失败(退出码 2)"));
    EXPECT_EQ(RunnerError::failed(2, QStringLiteral("launchctl: no such job")).message().render(AppLanguage::zhHans),
              QStringLiteral("launchctl: no such job"));
    EXPECT_EQ(RunnerError::notAuthenticated().message().render(AppLanguage::zhHans),
              QStringLiteral("尚未登录管理员账户"));
    EXPECT_EQ(RunnerError::sudoNotReady().message().render(AppLanguage::zhHans),
              QStringLiteral("管理员权限未就绪，请注销后重新登录"));
    // The C++ description is the English rendering, for logs and callers that know no interface language.
    EXPECT_STREQ(RunnerError::notAuthenticated().what(), "The administrator account is not signed in");
}

class PrivilegedRunnerTest : public ::testing::Test {
protected:
    // Declared before the session on purpose: members are destroyed in reverse order, so the
    // session goes first and the simulated system outlives it.
    SimRoot root{{QStringLiteral("--profile"), QStringLiteral("bare")}};
    std::unique_ptr<AuthSession> session;

    void SetUp() override {
        ASSERT_TRUE(root.ok());
        session = std::make_unique<AuthSession>();
        // Its `id` runs off the main thread; the runs below are the test's own.
        ASSERT_TRUE(QTest::qWaitFor([&] { return session->isAdminUserKnown(); }, 5000));
    }
    // Leaves the session authenticated and the journal empty. It doesn't check that sudo is ready,
    // which lets a test sign in with a fault on sudo. Faults that should affect the sign-in must
    // be added before this call.
    void signIn() {
        QCoro::waitFor(session->login(root.adminPassword()));
        ASSERT_TRUE(session->isAuthenticated());
        root.clearJournal();
    }
    QStringList idArgs() const { return {QStringLiteral("-Gn"), Platform::currentUserName()}; }
};

// Covers the refusals in order: not signed in, no session at all, then signed in without working
// sudo. Missing sign-in stops user runs as well as root runs, whereas missing sudo stops only root
// runs.
TEST_F(PrivilegedRunnerTest, RefusesBeforeStartingAnything) {
    root.clearJournal();
    for (bool asRoot : {true, false}) {
        const Outcome o = runCatching(tool("/usr/bin/id"), idArgs(), session.get(), asRoot);
        EXPECT_EQ(o.error, RunnerError::Kind::notAuthenticated) << asRoot;
    }
    EXPECT_EQ(runCatching(tool("/usr/bin/id"), idArgs(), nullptr, false).error, RunnerError::Kind::notAuthenticated);

    // Signed in, but sudo could not be primed: root runs are refused, user runs go ahead.
    root.addFault({{QStringLiteral("tool"), QStringLiteral("sudo")},
                   {QStringLiteral("args"), QJsonArray{QStringLiteral("-S"), QStringLiteral("-v")}},
                   {QStringLiteral("exit"), 1}});
    // The fault has to be in place by now, since signing in is what runs sudo with -S -v. Its exit
    // code 1 leaves the session authenticated but sudoReady false.
    signIn();
    ASSERT_FALSE(session->sudoReady());
    const Outcome o = runCatching(tool("/usr/bin/id"), idArgs(), session.get(), true);
    EXPECT_EQ(o.error, RunnerError::Kind::sudoNotReady);
    EXPECT_EQ(o.description, QStringLiteral("管理员权限未就绪，请注销后重新登录"));
    // Signing in cleared the journal, so an empty one shows that the refused run started neither
    // sudo nor the tool.
    EXPECT_TRUE(root.journal().isEmpty());
    EXPECT_TRUE(runCatching(tool("/usr/bin/id"), idArgs(), session.get(), false).result.has_value());
}

TEST_F(PrivilegedRunnerTest, RootRunStartsSudoWithTheResetVectorAndOnlyThePasswordLine) {
    signIn();
    const Outcome o = runCatching(tool("/usr/bin/id"), idArgs(), session.get(), true);
    ASSERT_TRUE(o.result);
    EXPECT_EQ(o.result->exitCode, 0);
    EXPECT_TRUE(o.result->stdoutText.contains(QStringLiteral(" admin ")));
    EXPECT_FALSE(o.result->timedOut);

    const QList<JournalEntry> journal = root.journal();
    // A root run leaves two entries in order: sudo, started as the user, and then the tool that
    // sudo started as root.
    ASSERT_EQ(journal.size(), 2);
    EXPECT_EQ(journal[0].tool, QStringLiteral("/usr/bin/sudo"));
    // With -S sudo reads the password from its input, with -k it ignores cached credentials for
    // this command, and the empty -p prompt keeps prompt text out of the captured error output.
    // The tool's path and arguments follow unchanged.
    EXPECT_EQ(journal[0].argv, (QStringList{QStringLiteral("-S"), QStringLiteral("-k"), QStringLiteral("-p"), QString(),
                                            tool("/usr/bin/id")} +
                                idArgs()));
    // The journal shows the password as eight asterisks. The single line break after them shows
    // that one password line went in and nothing more.
    EXPECT_EQ(journal[0].stdinText, QStringLiteral("********\n"));
    EXPECT_FALSE(journal[0].root);
    EXPECT_EQ(journal[1].tool, QStringLiteral("/usr/bin/id"));
    EXPECT_EQ(journal[1].argv, idArgs());
    EXPECT_TRUE(journal[1].root);
}

TEST_F(PrivilegedRunnerTest, ToolReadsOnlyTheExtraInputWhileSudoCacheIsWarm) {
    signIn(); // the sign-in primed sudo's cache, which "-k" must not let the tool see through
    // Two lines, so the test would notice if sudo took more than the password line or if the tool
    // got only part of the rest.
    const QByteArray extra("image-secret\nsecond line\n");
    Outcome o = runCatching(tool("/bin/cat"), {}, session.get(), true, 20.0, extra);
    ASSERT_TRUE(o.result);
    EXPECT_EQ(o.result->stdoutText.toUtf8(), extra);
    ASSERT_EQ(root.journal().size(), 1);
    // The first mask is the password line, the second the whole extra input. If sudo had skipped
    // the password because of its warm cache, cat would have printed that line too and the output
    // comparison above would fail.
    EXPECT_EQ(root.journal()[0].stdinText, QStringLiteral("********\n********"));

    o = runCatching(tool("/bin/cat"), {}, session.get(), true);
    ASSERT_TRUE(o.result);
    EXPECT_EQ(o.result->stdoutText, QString()); // nothing but the password line went in, and sudo took it
}

TEST_F(PrivilegedRunnerTest, RejectedPasswordComesBackAsAFailedRun) {
    signIn();
    // Changes the password the simulated system expects after the session has signed in with the
    // old one, so the next sudo gets a password that no longer matches.
    const QJsonObject admin{{QStringLiteral("user"), root.adminUser()},
                            {QStringLiteral("password"), QStringLiteral("changed")}};
    QFile f(root.file(QStringLiteral("/.simhost/state/admin.json")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QJsonDocument(admin).toJson());
    // Closing flushes the new password to disk before sudo is started and has to read it.
    f.close();
    const Outcome o = runCatching(tool("/usr/bin/id"), idArgs(), session.get(), true);
    // A wrong password is no RunnerError: sudo's exit code 1 and its message come back as an
    // ordinary result. The empty journal for id shows that the tool itself was never reached.
    ASSERT_TRUE(o.result);
    EXPECT_EQ(o.result->exitCode, 1);
    EXPECT_TRUE(o.result->stderrText.contains(QStringLiteral("incorrect password")));
    EXPECT_TRUE(root.journalFor(QStringLiteral("/usr/bin/id")).isEmpty());
}

TEST_F(PrivilegedRunnerTest, TimeOutIsRaisedWithTheToolsPath) {
    signIn();
    // Without a "root" key the fault applies to id whoever runs it, so both passes of the loop
    // meet it. Ten seconds of sleep against a limit of 0.5 makes the timeout certain.
    root.addFault({{QStringLiteral("tool"), QStringLiteral("id")}, {QStringLiteral("sleep"), 10}});
    for (bool asRoot : {true, false}) {
        const Outcome o = runCatching(tool("/usr/bin/id"), idArgs(), session.get(), asRoot, 0.5);
        EXPECT_EQ(o.error, RunnerError::Kind::timedOut) << asRoot;
        // The message names the requested tool even in the root run, where the process started
        // first is sudo.
        EXPECT_EQ(o.description, QStringLiteral("命令超时：") + tool("/usr/bin/id")) << asRoot;
    }
}

TEST_F(PrivilegedRunnerTest, TimedOutRootRunSignalsTheToolAndLeavesNothingOfTheRun) {
    signIn();
    QTemporaryDir dir;
    const QString signalLog = dir.filePath(QStringLiteral("signals"));
    const QString pids = dir.filePath(QStringLiteral("pids"));
    // The tool notes each signal it is sent and ends on the second; its background child ignores both.
    const QString script = QStringLiteral("trap 'echo TERM >> \"%1\"' TERM; trap 'echo INT >> \"%1\"; exit 9' INT; "
                                          "(trap '' TERM INT; exec sleep 30) & echo $! > \"%2\"; "
                                          "while :; do sleep 0.05; done")
                               .arg(signalLog, pids);
    // Within the 1 second limit the script sets its traps and writes the child's pid, and then
    // loops until it is signalled.
    const Outcome o = runCatching(tool("/bin/bash"), {QStringLiteral("-c"), script}, session.get(), true, 1.0);
    EXPECT_EQ(o.error, RunnerError::Kind::timedOut);

    QFile noted(signalLog);
    ASSERT_TRUE(noted.open(QIODevice::ReadOnly));
    // The exact content proves both the order and the count: one TERM, then one INT, each passed
    // through sudo to the tool running as root.
    EXPECT_EQ(noted.readAll(), QByteArray("TERM\nINT\n"));
    const QList<pid_t> started = ProcessProbe::pidsIn(pids);
    ASSERT_EQ(started.size(), 1);
    // The child ignores TERM and INT, so its end within 3 seconds, long before its 30 second sleep
    // is over, means it was killed along with the run.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ProcessProbe::isRunning(started.first()); }, 3000));
    // Cleans up if the expectation above failed, so that a stray sleep doesn't outlive the test.
    if (ProcessProbe::isRunning(started.first()))
        ::kill(started.first(), SIGKILL);
}

// Only timeouts and missing privileges are raised as errors; a tool that ran and failed is
// reported through its result, whether it ran as the user or as root.
TEST_F(PrivilegedRunnerTest, NonZeroExitIsReturnedNotRaised) {
    signIn();
    root.addFault({{QStringLiteral("tool"), QStringLiteral("id")},
                   {QStringLiteral("stderr"), QStringLiteral(" went wrong \n")},
                   {QStringLiteral("exit"), 3}});
    for (bool asRoot : {false, true}) {
        const Outcome o = runCatching(tool("/usr/bin/id"), idArgs(), session.get(), asRoot);
        ASSERT_TRUE(o.result) << asRoot;
        EXPECT_EQ(o.result->exitCode, 3);
        // The fault prints the text with a space on each side and a line break; the result holds
        // it trimmed.
        EXPECT_EQ(o.result->stderrText, QStringLiteral("went wrong"));
    }
    // A tool that cannot be started, as the user: exit code -1 and the reason.
    const Outcome missing = runCatching(tool("/usr/sbin/nothing-here"), {}, session.get(), false);
    ASSERT_TRUE(missing.result);
    EXPECT_EQ(missing.result->exitCode, -1);
    EXPECT_FALSE(missing.result->stderrText.isEmpty());
}

// Walks one command through each way the two-step run can go. The steps depend on their order: the
// session is signed in only halfway, and the user-run fault added in the second step stays active
// to the end.
TEST_F(PrivilegedRunnerTest, TryThenEscalate) {
    auto attempt = [&](AuthSession* auth, double timeout = 20.0) {
        return QCoro::waitFor(PrivilegedRunner::runTryThenEscalate(tool("/usr/bin/id"), idArgs(), auth, timeout));
    };
    // The "root" key set to false limits this fault to the user's run, so the same command
    // succeeds once it is repeated as root.
    const QJsonObject userRunFails{{QStringLiteral("tool"), QStringLiteral("id")},
                                   {QStringLiteral("root"), false},
                                   {QStringLiteral("stderr"), QStringLiteral("id: Permission denied")},
                                   {QStringLiteral("exit"), 1}};

    // First run succeeds: the session is not even needed.
    ProcessTimeout::Result r = attempt(nullptr);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(root.journalFor(QStringLiteral("/usr/bin/sudo")).isEmpty());

    // First run fails and privileges are not ready: its result is the answer.
    root.addFault(userRunFails);
    r = attempt(session.get());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.stderrText, QStringLiteral("id: Permission denied"));
    EXPECT_TRUE(root.journalFor(QStringLiteral("/usr/bin/sudo")).isEmpty());

    // Ready: the same command runs as root and its result is the answer.
    signIn();
    r = attempt(session.get());
    EXPECT_EQ(r.exitCode, 0);
    const QList<JournalEntry> ids = root.journalFor(QStringLiteral("/usr/bin/id"));
    // Signing in emptied the journal, so these two entries are the refused user run and the root
    // run after it, both from the one call above.
    ASSERT_EQ(ids.size(), 2);
    EXPECT_FALSE(ids[0].root);
    EXPECT_TRUE(ids[1].root);

    // The root run times out: that is the answer, never the user's refusal before it.
    root.addFault({{QStringLiteral("tool"), QStringLiteral("id")},
                   {QStringLiteral("root"), true},
                   {QStringLiteral("sleep"), 10}});
    // Both faults now apply: the user run is refused at once and the root run sleeps past the
    // limit of 0.5. Unlike PrivilegedRunner::run, this call reports the timeout in its result
    // instead of raising it.
    r = attempt(session.get(), 0.5);
    EXPECT_TRUE(r.timedOut);
    EXPECT_NE(r.stderrText, QStringLiteral("id: Permission denied"));
}

// Signed in with sudo working, so nothing but the kind of failure can keep these runs from being
// repeated as root.
TEST_F(PrivilegedRunnerTest, OnlyAFinishedRefusalIsRepeatedAsRoot) {
    signIn();
    // Each fault hits only the user's run; a wrong repeat as root would get past it and show in
    // the journal. The exit code is compared only in cases that don't time out.
    const struct {
        const char* name;
        QJsonObject fault;
        bool timedOut;
        int exitCode;
    } cases[] = {
        // Still running when its limit passed: it may yet be working, so it is never run a second time.
        {"timed out",
         {{QStringLiteral("tool"), QStringLiteral("id")},
          {QStringLiteral("root"), false},
          {QStringLiteral("sleep"), 10}},
         true,
         0},
        // A failure that is no refusal fails the same way as root.
        {"other failure",
         {{QStringLiteral("tool"), QStringLiteral("id")},
          {QStringLiteral("root"), false},
          {QStringLiteral("stderr"), QStringLiteral("id: no such user")},
          {QStringLiteral("exit"), 1}},
         false,
         1},
        // The words of a refusal inside a value are no refusal.
        {"words in a path",
         {{QStringLiteral("tool"), QStringLiteral("id")},
          {QStringLiteral("root"), false},
          {QStringLiteral("stderr"), QStringLiteral("id: /Permission denied: No such file or directory")},
          {QStringLiteral("exit"), 1}},
         false,
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Faults and journal entries would otherwise carry over, so one case could be judged by
        // the runs of another.
        root.clearFaults();
        root.clearJournal();
        root.addFault(c.fault);
        const ProcessTimeout::Result r = QCoro::waitFor(PrivilegedRunner::runTryThenEscalate(
            tool("/usr/bin/id"), idArgs(), session.get(), c.timedOut ? 0.5 : 20.0));
        EXPECT_EQ(r.timedOut, c.timedOut);
        if (!c.timedOut)
            EXPECT_EQ(r.exitCode, c.exitCode);
        // The runs of id in this case must all be the user's; a single entry marked root would
        // mean the command was escalated.
        for (const JournalEntry& run : root.journalFor(QStringLiteral("/usr/bin/id")))
            EXPECT_FALSE(run.root);
    }
}

} // namespace
