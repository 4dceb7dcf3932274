// Internals shared by the directory client's sources: the dscl argument form and the unprivileged/root runs.
#pragma once

#include "Runner/ProcessTimeout.h"
#include "Runner/SecretMask.h"
#include "Services/OpenDirectoryService.h"

#include <QPointer>

namespace OpenDirectoryService::Frame {

QString dsclTool(); // "/usr/bin/dscl" under the system root

// How dscl prints what it reads: as text, or as an XML property list, in which no value can pass for a record's
// structure (a line break in a name is a character of the name).
enum class DsclOutput { text, plist };

// The node alone (after "-plist" for a read in the list form): started without a command, dscl reads the
// credentials and the command from standard input, so no password stands in an argument vector.
QStringList dsclArgs(const QString& node, DsclOutput output = DsclOutput::text);
// "auth ACCOUNT PASSWORD", then the command, one line each; nothing when a word holds a line break.
std::optional<QByteArray> dsclInput(const DirAdminCredentials& dirAdmin, const QStringList& command);

// The lines of an output that are dscl's own reports, judged by their whole shape ("<dscl_cmd> DS Error: -14120
// (eDSPermissionError)", "<main> attribute status: eDS…", "Authentication for node … failed. (…, eDS…)"); a word
// inside a name or a value is never one.
QStringList dsclDiagnostics(const QString& output);
// The reason the reports name, in the interface's words; nothing for a report this does not know.
std::optional<UiText> dsclReason(const QStringList& diagnostics);
// Whether one of the run's reports names that status ("eDSRecordNotFound" …).
bool reportsStatus(const PrivilegedRunner::Result& r, QLatin1String status);
// The run ended by itself with dscl's refusal of the unprivileged user: only then may root try the same command.
bool refusedForPermission(const PrivilegedRunner::Result& r);

// A root run started elsewhere judged as every dscl run is (below): a reported failure fails it, and a failed run
// keeps no more of its standard output than the reports.
void judgeReports(PrivilegedRunner::Result& run);

// A dscl run on the node with the script on its standard input, in a background task. A run that exited 0 but
// reported a failure counts as failed, and a failed run keeps no more of its standard output than the reports, so
// no record's data stands in its error message. A script that could not be formed starts nothing.
QCoro::Task<ProcessTimeout::Result> runDsclUnprivileged(QString node, std::optional<QByteArray> script, double timeout,
                                                        DsclOutput output = DsclOutput::text);
// The same run as root when the session is signed in with privileges ready and a kept password; a refused run
// counts as no result, one that ran out of time as a failed one.
QCoro::Task<std::optional<PrivilegedRunner::Result>> runDsclAsRootIfAllowed(QString node,
                                                                            std::optional<QByteArray> script,
                                                                            QPointer<AuthSession> auth, double timeout,
                                                                            DsclOutput output = DsclOutput::text);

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

// A failed run's message: a time-out as a time-out; else the reason dscl's reports name, or the standard "the
// command failed", with the run's lines (secrets masked, cut to 800 characters) behind it; the exit status when
// it printed nothing.
UiText failedRunMessage(const PrivilegedRunner::Result& r, const SecretMask& secrets);
// The same with `fallback` (what failed, in the interface's words) where no known report names the reason.
UiText errorOr(const PrivilegedRunner::Result& r, const UiText& fallback, const SecretMask& secrets);

} // namespace OpenDirectoryService::Frame
