// Runs a tool for the signed-in administrator, as the user or as root through sudo, under a time limit.
#pragma once

#include "Localization/LocalizedError.h"
#include "Runner/ProcessTimeout.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class SudoCredentials;

namespace PrivilegedRunner {

struct Result {
    int32_t exitCode = 0;
    QString stdoutText;
    QString stderrText;
    bool timedOut = false; // always false in a returned result: time-outs are raised as RunnerError
    // The standard output was not valid UTF-8: the run read nothing.
    bool outputUndecodable = false;

    bool operator==(const Result&) const = default;
};

// A run that timed out, ended with a non-zero status, or printed what cannot be read.
inline bool runFailed(const Result& r) {
    return r.timedOut || r.exitCode != 0 || r.outputUndecodable;
}

class RunnerError : public LocalizedError {
public:
    enum class Kind { timedOut, failed, notAuthenticated, sudoNotReady };

    explicit RunnerError(Kind kind, QString path = {}, int32_t exitCode = 0, QString stderrText = {});
    static RunnerError timedOut(const QString& path);
    static RunnerError failed(int32_t exitCode, const QString& stderrText);
    static RunnerError notAuthenticated();
    static RunnerError sudoNotReady();

    UiText message() const override;

    Kind kind;
    QString path;         // timedOut: the tool's path as the caller gave it
    int32_t exitCode = 0; // failed
    QString stderrText;   // failed
};

// Must be called on the thread that owns `auth` (the main thread). Raises notAuthenticated / sudoNotReady
// before anything starts and timedOut when the limit passed; a non-zero exit status is returned, not raised.
// extraInput is taken by root runs only and follows the password line on the child's standard input. The tool
// starts inside `workingFolder` when one is given (ProcessTimeout::run); the caller keeps it open until the end.
QCoro::Task<Result> run(QString executable, QStringList arguments, SudoCredentials* auth, bool asRoot, double timeout,
                        std::optional<QByteArray> extraInput = std::nullopt, int workingFolder = -1);

// A root run that blocks the calling thread, for the few acts that must finish before the session or the
// application goes (signing out, quitting). Nothing when the session cannot run as root. Main thread only.
std::optional<ProcessTimeout::Result> runAsRootNow(const QString& executable, const QStringList& arguments,
                                                   const SudoCredentials* auth, double timeout);

// The try-then-escalate pattern: an unprivileged run first; only when it finished refused for want of rights
// (ToolFailure::isPermissionRefusal) and `auth` has privileges ready, the same command as root. A first run that
// timed out or failed otherwise is the answer as it is. A root run that times out comes back with `timedOut` set;
// one that cannot start because the session went keeps the first result. `beforeEachRun`, when given, is called
// right before each run and may throw to stop it; nothing else is thrown. `input` is each run's standard input
// (after sudo's password line for the root run); both runs start inside `workingFolder` when one is given.
QCoro::Task<ProcessTimeout::Result> runTryThenEscalate(QString executable, QStringList arguments, SudoCredentials* auth,
                                                       double timeout, std::function<void()> beforeEachRun = {},
                                                       std::optional<QByteArray> input = std::nullopt,
                                                       int workingFolder = -1);

} // namespace PrivilegedRunner
