// Internals shared by the directory client's sources: the dscl argument form and the unprivileged/root runs.
#pragma once

#include "Runner/ProcessTimeout.h"
#include "Runner/SecretMask.h"
#include "Services/OpenDirectoryService.h"

#include <QPointer>

namespace OpenDirectoryService::Frame {

QString dsclTool(); // "/usr/bin/dscl" under the system root

// The node alone: started without a command, dscl reads the credentials and the command from standard input,
// so no password stands in an argument vector.
QStringList dsclArgs(const QString& node);
// "auth ACCOUNT PASSWORD", then the command, one line each; nothing when a word holds a line break.
std::optional<QByteArray> dsclInput(const DirAdminCredentials& dirAdmin, const QStringList& command);

// Where a "DS Error" report fails a run that exited 0: anywhere in its output, or only in its error output when
// its standard output carries record values (their parser tells a report from a value).
enum class ReportedErrors { anywhere, errorOutputOnly };

// A dscl run on the node with the script on its standard input, in a background task. A script that could
// not be formed starts nothing and fails with the reason.
QCoro::Task<ProcessTimeout::Result> runDsclUnprivileged(QString node, std::optional<QByteArray> script, double timeout,
                                                        ReportedErrors reported = ReportedErrors::anywhere);
// The same run as root when the session is signed in with privileges ready and a kept password; a refused run
// counts as no result, one that ran out of time as a failed one.
QCoro::Task<std::optional<PrivilegedRunner::Result>>
runDsclAsRootIfAllowed(QString node, std::optional<QByteArray> script, QPointer<AuthSession> auth, double timeout,
                       ReportedErrors reported = ReportedErrors::anywhere);

// One unprivileged run in a background task; the input, if any, on its standard input.
QCoro::Task<ProcessTimeout::Result> runUnprivileged(QString executable, QStringList arguments, double timeout,
                                                    std::optional<QByteArray> input = std::nullopt);

// A root run when the session is signed in with privileges ready and a kept password; a refused run counts as no
// result, one that ran out of time as a failed one (timedOut set). The input follows sudo's password line.
QCoro::Task<std::optional<PrivilegedRunner::Result>> runAsRootIfAllowed(QString executable, QStringList arguments,
                                                                        QPointer<AuthSession> auth, double timeout,
                                                                        std::optional<QByteArray> input = std::nullopt);

PrivilegedRunner::Result toRunnerResult(const ProcessTimeout::Result& r);

// The exit status of a script that could not be formed (a value held a line break); nothing ran.
inline constexpr int32_t kUnformedScriptStatus = -2;
// The result of a script that could not be formed.
ProcessTimeout::Result unformedScript();

// The secrets of a directory operation, in every form dscl may repeat them: the directory administrator's
// password, the local password the root runs hand sudo, and the given ones (a user's new password).
SecretMask secretsOf(const DirAdminCredentials& dirAdmin, AuthSession* auth, const QStringList& more = {});

// A failed run's message: trimmed error output and standard output, joined by a line feed, the secrets masked,
// cut to 800 characters; or the time-out or exit status when both are empty.
UiText failedRunMessage(const PrivilegedRunner::Result& r, const SecretMask& secrets);
// A failed run's error output with the secrets masked, or the fallback when it printed none.
UiText errorOr(const PrivilegedRunner::Result& r, const UiText& fallback, const SecretMask& secrets);

} // namespace OpenDirectoryService::Frame
