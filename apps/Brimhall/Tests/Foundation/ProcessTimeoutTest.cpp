/*
 * Runs real shell commands through ProcessTimeout::run and checks what comes back: exit code, both
 * output texts and whether the limit was hit. Most tests go through the sh helper, while those
 * about arguments, raw input or start failures call run directly. The timeout tests measure
 * elapsed time to pin down the order TERM, then INT, then KILL, and use ProcessProbe to see that
 * started processes are really gone. The last test ends all runs from outside, which changes state
 * shared by the whole process and must be undone before it returns.
 */
#include "Runner/ProcessTimeout.h"
#include "ProcessProbe.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent/QtConcurrentMap>
#include <csignal>
#include <gtest/gtest.h>
#include <thread>

namespace {

// The script goes in as one argument after -c, so the shell does all of its parsing. The default
// limit of 20 seconds is far longer than the quick scripts need.
ProcessTimeout::Result sh(const QString& script, double timeout = 20.0,
                          const std::optional<QByteArray>& input = std::nullopt) {
    return ProcessTimeout::run(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script}, timeout, input);
}

struct OutputCase {
    const char* name;
    const char* script;
    int32_t exitCode;
    const char* stdoutText;
    const char* stderrText;
};

// Standard output comes back untouched and error output trimmed at both ends. A stream with
// invalid UTF-8 gives an empty text without affecting the other one. A child ended by a signal
// reports the bare signal number, so kill -9 gives 9 and not the 137 a shell would show.
TEST(ProcessTimeout, ReturnsStatusAndOutputAsPrinted) {
    const OutputCase cases[] = {
        {"word", "printf 'word\\n'", 0, "word\n", ""},
        {"stderr trimmed", "printf '  word\\n' >&2", 0, "", "word"},
        {"stdout untrimmed", "printf '  word\\n'", 0, "  word\n", ""},
        {"inner spaces kept", "printf ' a  b \\n' >&2", 0, "", "a  b"},
        {"exit status", "echo out; echo err >&2; exit 3", 3, "out\n", "err"},
        {"invalid UTF-8 stdout", "printf 'ok\\377\\376'; printf fine >&2", 0, "", "fine"},
        {"invalid UTF-8 stderr", "printf fine; printf 'x\\300' >&2", 0, "fine", ""},
        {"UTF-8 kept", "printf '卷 Media 已启动'", 0, "卷 Media 已启动", ""},
        {"ended by a signal", "kill -9 $$", 9, "", ""},
    };
    for (const OutputCase& c : cases) {
        const auto r = sh(QString::fromUtf8(c.script));
        EXPECT_EQ(r.exitCode, c.exitCode) << c.name;
        EXPECT_EQ(r.stdoutText, QString::fromUtf8(c.stdoutText)) << c.name;
        EXPECT_EQ(r.stderrText, QString::fromUtf8(c.stderrText)) << c.name;
        EXPECT_FALSE(r.timedOut) << c.name;
    }
}

TEST(ProcessTimeout, ToolThatCannotStartReportsTheReason) {
    QTemporaryDir dir;
    const QString notExecutable = dir.filePath(QStringLiteral("plain"));
    QFile f(notExecutable);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\necho hi\n");
    // The file has to be closed so its content is written. It was created without execute
    // permission, so starting it fails although it is a proper script.
    f.close();
    // Three ways to fail: no such file, a file that isn't executable, and a directory. Each one
    // gives -1 with a reason and no timeout.
    for (const QString& path : {dir.filePath(QStringLiteral("missing")), notExecutable, dir.path()}) {
        const auto r = ProcessTimeout::run(path, {}, 5.0);
        EXPECT_EQ(r.exitCode, -1) << qPrintable(path);
        EXPECT_TRUE(r.stdoutText.isEmpty());
        EXPECT_FALSE(r.stderrText.isEmpty());
        EXPECT_FALSE(r.timedOut);
    }
    EXPECT_TRUE(ProcessTimeout::run(dir.filePath(QStringLiteral("missing")), {}, 5.0)
                    .stderrText.contains(QStringLiteral("No such file")));
}

TEST(ProcessTimeout, ArgumentsReachTheChildUnchanged) {
    // The "sh" after the script becomes $0, so "$@" holds the five arguments behind it. printf
    // repeats its format for each of them, which ends every argument with a bar: the empty one
    // shows as two bars in a row, and $HOME stays literal because no shell expands it again.
    const QStringList args{QStringLiteral("-c"),
                           QStringLiteral("printf '%s|' \"$@\""),
                           QStringLiteral("sh"),
                           QStringLiteral("a b"),
                           QString(),
                           QStringLiteral("$HOME"),
                           QStringLiteral("'q'"),
                           QStringLiteral("元")};
    const auto r = ProcessTimeout::run(QStringLiteral("/bin/sh"), args, 10.0);
    EXPECT_EQ(r.stdoutText, QStringLiteral("a b||$HOME|'q'|元|"));
}

TEST(ProcessTimeout, InputIsDeliveredWholeAndThenClosed) {
    QByteArray bytes("line one\n");
    // Appended as a single character because a C string would end at the zero byte. The zero and
    // the 0xff after it show that input is passed as raw bytes, not as text.
    bytes.append('\0');
    bytes.append("\xff tail");
    auto r =
        ProcessTimeout::run(QStringLiteral("/usr/bin/od"), {QStringLiteral("-An"), QStringLiteral("-c")}, 10.0, bytes);
    // od prints each byte as its own column, with unprintable ones in octal, so 0xff appears as
    // 377. The spaces within the input vanish when simplified joins runs of blanks.
    EXPECT_EQ(r.stdoutText.simplified(), QStringLiteral("l i n e o n e \\n \\0 377 t a i l"));

    // Without input the child reads end of input at once.
    r = sh(QStringLiteral("cat; echo end"), 10.0);
    EXPECT_EQ(r.stdoutText, QStringLiteral("end\n"));
    EXPECT_FALSE(r.timedOut);

    // Input larger than a pipe buffer reaches a child that reads it.
    const QByteArray big(3 * 1024 * 1024, 'x');
    r = ProcessTimeout::run(QStringLiteral("/usr/bin/wc"), {QStringLiteral("-c")}, 30.0, big);
    EXPECT_EQ(r.stdoutText.trimmed(), QStringLiteral("3145728"));
}

TEST(ProcessTimeout, ChildThatClosesItsInputDoesNotEndTheApplication) {
    // Too large to fit in the pipe, so part of it is still unwritten when the child closes its
    // end. Writing to such a pipe raises SIGPIPE, which by default would end the whole test
    // program.
    const QByteArray big(2 * 1024 * 1024, 'x');
    auto r = sh(QStringLiteral("exec 0<&-; echo closed"), 10.0, big);
    EXPECT_EQ(r.stdoutText, QStringLiteral("closed\n"));
    EXPECT_EQ(r.exitCode, 0);
    // Here the child takes 10 bytes and lives on for a while before it exits, leaving the rest of
    // the input unread.
    r = sh(QStringLiteral("head -c 10 >/dev/null; sleep 0.2; echo read-some"), 10.0, big);
    EXPECT_EQ(r.stdoutText, QStringLiteral("read-some\n"));
    // The application is still here, and a later run works as before.
    EXPECT_EQ(sh(QStringLiteral("printf again")).stdoutText, QStringLiteral("again"));
}

TEST(ProcessTimeout, LargeOutputOnBothStreamsComesBackWhole) {
    // The shell fills one stream and then the other with 1 MiB each. A reader that drained
    // standard output to its end first would hang, because the shell keeps it open while it blocks
    // on the full error pipe.
    const auto r =
        sh(QStringLiteral("head -c 1048576 /dev/zero | tr '\\0' o; head -c 1048576 /dev/zero | tr '\\0' e >&2"), 60.0);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.stdoutText.size(), 1048576);
    EXPECT_EQ(r.stdoutText.count(QLatin1Char('o')), 1048576);
    EXPECT_EQ(r.stderrText.size(), 1048576);
}

TEST(ProcessTimeout, ChildStillRunningAtTheLimitIsEnded) {
    QElapsedTimer clock;
    clock.start();
    auto r = sh(QStringLiteral("sleep 30"), 1.0);
    EXPECT_TRUE(r.timedOut);
    EXPECT_EQ(r.exitCode, 15); // ended by SIGTERM, within the grace period
    // The limit plus the full grace second: the child must be gone by TERM alone, before INT would
    // be due.
    EXPECT_LT(clock.elapsed(), 1000 + 1000);

    // Output printed before the limit is still collected.
    r = sh(QStringLiteral("echo before; echo oops >&2; exec sleep 30"), 0.5);
    EXPECT_TRUE(r.timedOut);
    EXPECT_EQ(r.stdoutText, QStringLiteral("before\n"));
    EXPECT_EQ(r.stderrText, QStringLiteral("oops"));

    // A limit of zero or less ends a running child at the first look.
    for (double limit : {0.0, -3.0}) {
        r = sh(QStringLiteral("sleep 30"), limit);
        EXPECT_TRUE(r.timedOut) << limit;
    }
}

TEST(ProcessTimeout, InterruptFollowsTerminateAfterTheGracePeriod) {
    QElapsedTimer clock;
    clock.start();
    // The shell ignores TERM and leaves with 7 only on INT, so that exit code proves the second
    // signal arrived. The sleeps are short because a shell runs its trap only once the current
    // command has finished.
    const auto r = sh(QStringLiteral("trap '' TERM; trap 'exit 7' INT; while :; do sleep 0.05; done"), 1.0);
    const qint64 elapsed = clock.elapsed();
    EXPECT_TRUE(r.timedOut);
    EXPECT_EQ(r.exitCode, 7);
    // One second of limit and one of grace make 2000 ms; the bound leaves 100 ms for timer
    // inaccuracy.
    EXPECT_GE(elapsed, 1900); // limit + 1 s grace before SIGINT
    EXPECT_LT(elapsed, 3500);
}

TEST(ProcessTimeout, ChildIgnoringBothSignalsIsKilledWithinTheBound) {
    QElapsedTimer clock;
    clock.start();
    const auto r = sh(QStringLiteral("trap '' TERM INT; echo started; while :; do sleep 0.05; done"), 1.0);
    EXPECT_TRUE(r.timedOut);
    // The number of SIGKILL, the one signal the script can't ignore. What it printed before that
    // is still returned.
    EXPECT_EQ(r.exitCode, 9);
    EXPECT_EQ(r.stdoutText, QStringLiteral("started\n"));
    EXPECT_LT(clock.elapsed(), 1000 + 2500);
}

TEST(ProcessTimeout, TimeOutEndsEveryProcessOfTheRun) {
    struct Case {
        const char* name;
        const char* script; // $F: a file for the pids of the processes the shell started
    };
    // Each script notes one pid in $F. In the first, exec keeps the pid that $$ has just written,
    // so it belongs to the sleep itself. Where a script ends in "echo done", that word would
    // appear if only the child were ended and the shell carried on.
    const Case cases[] = {
        {"foreground child", "sh -c 'echo $$ >> \"$F\"; exec sleep 6.789'; echo done"},
        {"background child", "sleep 30 & echo $! >> \"$F\"; wait; echo done"},
        {"background child ignoring both signals",
         "(trap '' TERM INT; exec sleep 30) & echo $! >> \"$F\"; wait; echo done"},
        {"shell outliving TERM, child ignoring both",
         "trap '' TERM; (trap '' TERM INT; exec sleep 30) & echo $! >> \"$F\"; "
         "while :; do sleep 0.05; done"},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString pidFile = dir.filePath(QStringLiteral("pids"));
        // The child inherits the environment of this process, which is how $F reaches the script
        // without being put into its text.
        qputenv("F", QFile::encodeName(pidFile));
        QElapsedTimer clock;
        clock.start();
        const auto r =
            ProcessTimeout::run(QStringLiteral("/bin/bash"), {QStringLiteral("-c"), QString::fromUtf8(c.script)}, 1.0);
        EXPECT_TRUE(r.timedOut) << c.name;
        EXPECT_FALSE(r.stdoutText.contains(QStringLiteral("done"))) << c.name;
        EXPECT_LT(clock.elapsed(), 6000) << c.name; // well inside the sleeps the run started
        const QList<pid_t> started = ProcessProbe::pidsIn(pidFile);
        ASSERT_EQ(started.size(), 1) << c.name;
        // Reaping of a killed orphan is up to whoever inherits it; being killed is not.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !ProcessProbe::isRunning(started.first()); }, 3000)) << c.name;
        if (ProcessProbe::isRunning(started.first()))
            ::kill(started.first(), SIGKILL);
    }
    // Removed so that processes started by later tests don't inherit it.
    qunsetenv("F");
}

TEST(ProcessTimeout, DescendantHoldingThePipesDoesNotHoldTheCall) {
    QElapsedTimer clock;
    clock.start();
    // The background sleep inherits both pipes and holds them open for 6 seconds after the shell
    // has exited. Returning in under 5 shows that the call follows the shell's end and not the
    // closing of the pipes.
    const auto r = sh(QStringLiteral("sleep 6 & echo parent-done"), 20.0);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.stdoutText, QStringLiteral("parent-done\n"));
    EXPECT_LT(clock.elapsed(), 5000);
}

TEST(ProcessTimeout, ParallelRunsKeepTheirOwnOutput) {
    QList<int> numbers;
    for (int i = 0; i < 24; ++i)
        numbers << i;
    // Results come back in the order of the input however the threads interleave, so output i
    // belongs to run i. Each run also writes its number with an "e" to the error stream, so
    // mixed-up streams would show.
    const QList<QString> outputs = QtConcurrent::blockingMapped(
        numbers, [](int i) { return sh(QStringLiteral("printf %1; printf e%1 >&2").arg(i)).stdoutText; });
    for (int i = 0; i < numbers.size(); ++i)
        EXPECT_EQ(outputs[i], QString::number(i));
}

} // namespace

namespace {

// As the application ends (SIGTERM included), every run still going is ended with all it started, even a shell that
// ignores TERM and the child it left in the background.
TEST(ProcessTimeout, EndingAllRunsEndsEveryGroupStillRunning) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pids = dir.filePath(QStringLiteral("pids"));
    std::optional<ProcessTimeout::Result> result;
    // The run blocks its caller, so it needs a thread of its own while this one waits and then
    // ends it.
    std::thread running([&] {
        result = sh(QStringLiteral("trap '' TERM; sleep 60 & printf '%s\\n%s\\n' $$ $! > '%1'; wait").arg(pids), 120.0);
    });
    // Two pids in the file mean that the shell has set its trap and started its child, so
    // endAllRuns meets exactly the situation to be tested.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ProcessProbe::pidsIn(pids).size() == 2; }, 10000));
    ProcessTimeout::endAllRuns();
    // Joining comes before reading the result, which the other thread writes.
    running.join();
    ASSERT_TRUE(result.has_value());
    // The run was ended from outside long before its 120 seconds, so it must not be reported as a
    // timeout.
    EXPECT_FALSE(result->timedOut);
    EXPECT_NE(result->exitCode, 0);
    // Killed, the background child is gone as soon as the kernel has finished it.
    for (const pid_t pid : ProcessProbe::pidsIn(pids))
        EXPECT_TRUE(QTest::qWaitFor([pid] { return !ProcessProbe::isRunning(pid); }, 5000)) << pid;
    ProcessTimeout::endAllRuns(); // nothing left: returns at once

    // Once the tools are ended nothing starts: what a write would run next (a retry as root) returns at once as
    // refused, and only a final act may still run; after acceptRuns runs start again.
    const ProcessTimeout::Result refused =
        sh(QStringLiteral("printf ran > '%1'").arg(dir.filePath(QStringLiteral("ran"))));
    EXPECT_TRUE(refused.refused);
    EXPECT_EQ(refused.exitCode, -1);
    // The command would have created this file, so its absence shows that the process was never
    // started.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("ran"))));
    {
        // The permission lasts as long as this object lives; the inner block limits it to the one
        // run.
        const ProcessTimeout::FinalAct last;
        EXPECT_EQ(sh(QStringLiteral("printf last")).stdoutText, QStringLiteral("last"));
    }
    // The refusal applies to the whole process, so without this call later runs in the same
    // program would be refused too.
    ProcessTimeout::acceptRuns();
    const ProcessTimeout::Result again = sh(QStringLiteral("printf again"));
    EXPECT_FALSE(again.refused);
    EXPECT_EQ(again.stdoutText, QStringLiteral("again"));
}

} // namespace
