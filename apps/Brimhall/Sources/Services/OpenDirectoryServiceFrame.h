// Internals shared by the directory client's sources: the dscl argument form and the unprivileged/root runs.
#pragma once

#include "Services/OpenDirectoryService.h"
#include "Services/ProcessTimeout.h"

#include <QPointer>

namespace OpenDirectoryService::Frame {

QString dsclTool(); // "/usr/bin/dscl" under the system root

// "-u", account, "-P", password, node, command...: each one argument, so blanks and quotes pass unchanged.
QStringList dsclArgs(const QString& node, const DirAdminCredentials& dirAdmin, const QStringList& command);

// One unprivileged run in a background task.
QCoro::Task<ProcessTimeout::Result> runUnprivileged(QString executable, QStringList arguments, double timeout);

// A root run when the session is signed in with privileges ready and a kept password; a refused or timed-out
// run counts as no result.
QCoro::Task<std::optional<PrivilegedRunner::Result>> runAsRootIfAllowed(QString executable, QStringList arguments,
                                                                        QPointer<AuthSession> auth, double timeout);

PrivilegedRunner::Result toRunnerResult(const ProcessTimeout::Result& r);

// A failed run's message: trimmed error output and standard output, joined by a line feed, cut to 800
// characters; or the time-out or exit status when both are empty.
QString failedRunMessage(const PrivilegedRunner::Result& r);

// The text with every occurrence of each non-empty secret masked: tool output never carries a password to the
// user.
QString withoutSecrets(QString text, const QStringList& secrets);
// A failed run's error output with the secrets masked, or the fallback when it printed none.
QString errorOr(const PrivilegedRunner::Result& r, const QString& fallback, const QStringList& secrets);

} // namespace OpenDirectoryService::Frame
