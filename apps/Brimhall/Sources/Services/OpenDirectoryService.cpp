// The directory client's command frame and reads: listing, record reads, used ids and single commands.
#include "Services/OpenDirectoryService.h"
#include "Auth/AuthSession.h"
#include "Platform/SystemRoot.h"
#include "Services/DsclScript.h"
#include "Services/OpenDirectoryServiceFrame.h"

#include <QtConcurrent/QtConcurrent>
#include <algorithm>
#include <qcoro/qcorofuture.h>

namespace OpenDirectoryService {

namespace Frame {

QString dsclTool() {
    return Platform::systemPath(QStringLiteral("/usr/bin/dscl"));
}

QStringList dsclArgs(const QString& node) {
    return QStringList{node};
}

std::optional<QByteArray> dsclInput(const DirAdminCredentials& dirAdmin, const QStringList& command) {
    return DsclScript::script({{QStringLiteral("auth"), dirAdmin.account, dirAdmin.password}, command});
}

QCoro::Task<ProcessTimeout::Result> runUnprivileged(QString executable, QStringList arguments, double timeout,
                                                    std::optional<QByteArray> input) {
    // Held in a variable: g++ 12 destroys a capturing lambda inside a co_await expression twice.
    QFuture<ProcessTimeout::Result> running = QtConcurrent::run(
        [executable, arguments, timeout, input] { return ProcessTimeout::run(executable, arguments, timeout, input); });
    co_return co_await running;
}

QCoro::Task<std::optional<PrivilegedRunner::Result>> runAsRootIfAllowed(QString executable, QStringList arguments,
                                                                        QPointer<AuthSession> auth, double timeout,
                                                                        std::optional<QByteArray> input) {
    // The session is read here, on the main thread, at the moment of escalation.
    if (!auth || !auth->isAuthenticated() || !auth->sudoReady() || !auth->hasKeptPassword())
        co_return std::nullopt;
    try {
        co_return co_await PrivilegedRunner::run(executable, arguments, auth.data(), true, timeout, input);
    } catch (const LocalizedError&) {
        // A password that is no text, or a time-out: no root result.
    }
    co_return std::nullopt;
}

QCoro::Task<ProcessTimeout::Result> runDsclUnprivileged(QString node, std::optional<QByteArray> script,
                                                        double timeout) {
    if (!script)
        co_return unformedScript();
    ProcessTimeout::Result run = co_await runUnprivileged(dsclTool(), dsclArgs(node), timeout, script);
    DsclScript::failOnReportedError(run);
    co_return run;
}

QCoro::Task<std::optional<PrivilegedRunner::Result>>
runDsclAsRootIfAllowed(QString node, std::optional<QByteArray> script, QPointer<AuthSession> auth, double timeout) {
    if (!script)
        co_return toRunnerResult(unformedScript());
    std::optional<PrivilegedRunner::Result> run =
        co_await runAsRootIfAllowed(dsclTool(), dsclArgs(node), auth, timeout, script);
    if (run)
        DsclScript::failOnReportedError(*run);
    co_return run;
}

PrivilegedRunner::Result toRunnerResult(const ProcessTimeout::Result& r) {
    return PrivilegedRunner::Result{r.exitCode, r.stdoutText, r.stderrText, r.timedOut};
}

ProcessTimeout::Result unformedScript() {
    return ProcessTimeout::Result{kUnformedScriptStatus, QString(), QString(), false};
}

SecretMask secretsOf(const DirAdminCredentials& dirAdmin, AuthSession* auth, const QStringList& more) {
    SecretMask mask(auth);
    for (const QString& secret : QStringList{dirAdmin.password} + more)
        for (const QString& form : DsclScript::secretForms(secret))
            mask.add(form);
    return mask;
}

UiText failedRunMessage(const PrivilegedRunner::Result& r, const SecretMask& secrets) {
    if (r.exitCode == kUnformedScriptStatus)
        return UiText("directory.error.lineBreak");
    QStringList parts;
    if (const QString e = r.stderrText.trimmed(); !e.isEmpty())
        parts << e;
    if (const QString o = r.stdoutText.trimmed(); !o.isEmpty())
        parts << o;
    if (!parts.isEmpty())
        return UiText::raw(secrets.apply(parts.join(QLatin1Char('\n'))).left(800));
    if (r.timedOut)
        return UiText("error.commandTimedOut", QStringLiteral("/usr/bin/dscl"));
    return UiText("error.operationExit", r.exitCode);
}

UiText errorOr(const PrivilegedRunner::Result& r, const UiText& fallback, const SecretMask& secrets) {
    if (r.exitCode == kUnformedScriptStatus)
        return UiText("directory.error.lineBreak");
    return r.stderrText.isEmpty() ? fallback : UiText::raw(secrets.apply(r.stderrText));
}

} // namespace Frame

using namespace Frame;

QCoro::Task<QStringList> dsclListNames(QString nodePath, QString path, AuthSession* localAuth,
                                       DirAdminCredentials dirAdmin) {
    QPointer<AuthSession> auth(localAuth);
    const std::optional<QByteArray> script = dsclInput(dirAdmin, {QStringLiteral("-list"), path});
    const ProcessTimeout::Result first = co_await runDsclUnprivileged(nodePath, script, 12);
    QStringList names = parseDsclNameList(first.stdoutText);
    if (!names.isEmpty())
        co_return names;
    const auto root = co_await runDsclAsRootIfAllowed(nodePath, script, auth, 12);
    co_return root ? parseDsclNameList(root->stdoutText) : QStringList{};
}

namespace {

// The record read of the read rule: the first run is enough when it printed anything but white space.
QCoro::Task<DsclRecord> readRecord(QString nodePath, QString recordPath, QPointer<AuthSession> auth,
                                   DirAdminCredentials dirAdmin) {
    const std::optional<QByteArray> script = dsclInput(dirAdmin, {QStringLiteral("-read"), recordPath});
    QString output = (co_await runDsclUnprivileged(nodePath, script, 8)).stdoutText;
    if (output.trimmed().isEmpty()) {
        const auto root = co_await runDsclAsRootIfAllowed(nodePath, script, auth, 8);
        output = root ? root->stdoutText : QString();
    }
    const QList<DsclRecord> records = parseDsclRecords(output);
    co_return records.isEmpty() ? DsclRecord{} : records.first();
}

} // namespace

QCoro::Task<DirectoryUser> dsclReadUser(QString nodePath, QString shortName, AuthSession* localAuth,
                                        DirAdminCredentials dirAdmin) {
    const DsclRecord record = co_await readRecord(nodePath, QStringLiteral("/Users/") + shortName,
                                                  QPointer<AuthSession>(localAuth), dirAdmin);
    co_return userFromRecord(shortName, record);
}

QCoro::Task<DirectoryGroup> dsclReadGroup(QString nodePath, QString shortName, AuthSession* localAuth,
                                          DirAdminCredentials dirAdmin) {
    const DsclRecord record = co_await readRecord(nodePath, QStringLiteral("/Groups/") + shortName,
                                                  QPointer<AuthSession>(localAuth), dirAdmin);
    co_return groupFromRecord(shortName, record);
}

QCoro::Task<std::optional<ListedDirectory>> fetchViaDscl(QString nodePath, AuthSession* localAuth,
                                                         DirAdminCredentials dirAdmin) {
    QPointer<AuthSession> auth(localAuth);
    const QStringList userNames = co_await dsclListNames(nodePath, QStringLiteral("/Users"), auth.data(), dirAdmin);
    const QStringList groupNames = co_await dsclListNames(nodePath, QStringLiteral("/Groups"), auth.data(), dirAdmin);
    if (userNames.isEmpty() && groupNames.isEmpty())
        co_return std::nullopt;
    ListedDirectory listed;
    for (const QString& name : userNames)
        listed.users << co_await dsclReadUser(nodePath, name, auth.data(), dirAdmin);
    for (const QString& name : groupNames)
        listed.groups << co_await dsclReadGroup(nodePath, name, auth.data(), dirAdmin);
    listed.source = nodePath + QStringLiteral(" · ") + dirAdmin.account;
    co_return listed;
}

QCoro::Task<PrivilegedRunner::Result> runDscl(QString nodePath, DirAdminCredentials dirAdmin, AuthSession* localAuth,
                                              QStringList command) {
    QPointer<AuthSession> auth(localAuth);
    const std::optional<QByteArray> script = dsclInput(dirAdmin, command);
    const PrivilegedRunner::Result first = toRunnerResult(co_await runDsclUnprivileged(nodePath, script, 12));
    if (!runFailed(first))
        co_return first;
    const auto root = co_await runDsclAsRootIfAllowed(nodePath, script, auth, 12);
    co_return root ? *root : first;
}

QCoro::Task<UsedIDs> listUsedIDs(QString nodePath, AuthSession* localAuth, DirAdminCredentials dirAdmin) {
    QPointer<AuthSession> auth(localAuth);
    UsedIDs used;
    // Lists are built before each co_await: GCC 12 cannot keep a braced list alive across a suspension.
    const QStringList listUsers{QStringLiteral("-list"), QStringLiteral("/Users"), QStringLiteral("UniqueID")};
    const QStringList listGroups{QStringLiteral("-list"), QStringLiteral("/Groups"), QStringLiteral("PrimaryGroupID")};
    const PrivilegedRunner::Result users = co_await runDscl(nodePath, dirAdmin, auth.data(), listUsers);
    if (runFailed(users))
        throw ServiceError::createFailed(failedRunMessage(users, secretsOf(dirAdmin, auth.data())));
    used.userIDs = parseDsclIDList(users.stdoutText);
    const PrivilegedRunner::Result groups = co_await runDscl(nodePath, dirAdmin, auth.data(), listGroups);
    if (runFailed(groups))
        throw ServiceError::createFailed(failedRunMessage(groups, secretsOf(dirAdmin, auth.data())));
    used.groupIDs = parseDsclIDList(groups.stdoutText);
    co_return used;
}

} // namespace OpenDirectoryService
