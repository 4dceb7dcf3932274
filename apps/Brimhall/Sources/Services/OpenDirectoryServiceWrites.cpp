// The directory client's writes: creating users and groups, enabling and disabling accounts, group members.
#include "Auth/AuthSession.h"
#include "Services/BackendError.h"
#include "Services/DsclScript.h"
#include "Services/OpenDirectoryService.h"
#include "Services/OpenDirectoryServiceFrame.h"

namespace OpenDirectoryService {

using namespace Frame;

namespace {

// Writes never go to a search node or the local node.
QString writeNode(const QString& nodePath) {
    return nodePath.startsWith(QLatin1String("/LDAPv3/")) ? nodePath : QStringLiteral("/LDAPv3/127.0.0.1");
}

void requireValidName(const QString& name) {
    if (!isValidRecordName(name))
        throw ServiceError::createFailed(UiText("directory.error.badName", name));
}

// A step of a create: one root run of 8 seconds; the runner's refusals and time-out are thrown as they are.
QCoro::Task<PrivilegedRunner::Result> rootStep(QPointer<AuthSession> auth, QString node, DirAdminCredentials dirAdmin,
                                               QStringList command) {
    if (!auth)
        throw PrivilegedRunner::RunnerError::notAuthenticated();
    const std::optional<QByteArray> script = dsclInput(dirAdmin, command);
    if (!script)
        co_return toRunnerResult(unformedScript());
    PrivilegedRunner::Result run =
        co_await PrivilegedRunner::run(dsclTool(), dsclArgs(node), auth.data(), true, 8, script);
    DsclScript::failOnReportedError(run);
    co_return run;
}

bool mentionsNoSuchKey(const PrivilegedRunner::Result& r) {
    return r.stdoutText.contains(QLatin1String("No such key"), Qt::CaseInsensitive) ||
           r.stderrText.contains(QLatin1String("No such key"), Qt::CaseInsensitive);
}

// A read of the current state that neither worked nor found the attribute absent must not be acted on.
void requireReadable(const PrivilegedRunner::Result& read, const SecretMask& secrets) {
    if (runFailed(read) && (read.timedOut || !mentionsNoSuchKey(read)))
        throw ServiceError::createFailed(failedRunMessage(read, secrets));
}

bool saysDisabled(const PrivilegedRunner::Result& r) {
    return r.stdoutText.contains(QLatin1String("DisabledUser"), Qt::CaseInsensitive);
}

} // namespace

QCoro::Task<CreateUserOutcome> createUserViaDscl(QString nodePath, QString shortName, QString fullName,
                                                 QString password, QString home, QString primaryGroup, qint64 uid,
                                                 AuthSession* localAuth, DirAdminCredentials dirAdmin) {
    QPointer<AuthSession> auth(localAuth);
    requireValidName(shortName);
    requireValidHomePath(home);
    const QString path = QStringLiteral("/Users/") + shortName;
    const QString create = QStringLiteral("-create");
    const QList<QStringList> steps{
        {create, path},
        {create, path, QStringLiteral("RealName"), fullName},
        {create, path, QStringLiteral("UniqueID"), QString::number(uid)},
        {create, path, QStringLiteral("PrimaryGroupID"), primaryGroup},
        {create, path, QStringLiteral("UserShell"), QStringLiteral("/bin/zsh")},
        {create, path, QStringLiteral("NFSHomeDirectory"), home},
        {QStringLiteral("-passwd"), path, password},
    };
    const SecretMask secrets = secretsOf(dirAdmin, auth.data(), {password});
    const UiText fallback("directory.error.createUserFailed");
    CreateUserOutcome outcome;
    for (const QStringList& step : steps) {
        const PrivilegedRunner::Result result = co_await rootStep(auth, nodePath, dirAdmin, step);
        if (!runFailed(result))
            continue;
        if (step.contains(QStringLiteral("PrimaryGroupID"))) {
            const QStringList retry{create, path, QStringLiteral("PrimaryGroupID"), QStringLiteral("20")};
            const PrivilegedRunner::Result retried = co_await rootStep(auth, nodePath, dirAdmin, retry);
            if (!runFailed(retried)) {
                outcome.primaryGroupFellBack = true;
                continue;
            }
        }
        throw ServiceError::createFailed(errorOr(result, fallback, secrets));
    }
    co_return outcome;
}

QCoro::Task<void> createGroupViaDscl(QString nodePath, QString shortName, QString fullName, qint64 gid,
                                     AuthSession* localAuth, DirAdminCredentials dirAdmin) {
    QPointer<AuthSession> auth(localAuth);
    requireValidName(shortName);
    const QString path = QStringLiteral("/Groups/") + shortName;
    const QString create = QStringLiteral("-create");
    const QList<QStringList> steps{
        {create, path},
        {create, path, QStringLiteral("RealName"), fullName},
        {create, path, QStringLiteral("PrimaryGroupID"), QString::number(gid)},
    };
    const SecretMask secrets = secretsOf(dirAdmin, auth.data());
    for (const QStringList& step : steps) {
        const PrivilegedRunner::Result result = co_await rootStep(auth, nodePath, dirAdmin, step);
        if (runFailed(result))
            throw ServiceError::createFailed(errorOr(result, UiText("directory.error.createGroupFailed"), secrets));
    }
}

QCoro::Task<void> setUserEnabled(DirectoryUser user, bool enabled, AuthSession* localAuth, DirAdminCredentials dirAdmin,
                                 QString nodePath) {
    QPointer<AuthSession> auth(localAuth);
    if (!auth || !auth->sudoReady())
        throw BackendError::sudoRequired();
    const QString node = writeNode(nodePath);
    const QString path = QStringLiteral("/Users/") + user.shortName;
    const QString attribute = QStringLiteral("AuthenticationAuthority");
    const QString marker = QStringLiteral(";DisabledUser;");
    const SecretMask secrets = secretsOf(dirAdmin, auth.data());
    // Command lists are built before each co_await: GCC 12 cannot keep a braced list across a suspension.
    const QStringList readCommand{QStringLiteral("-read"), path, attribute};
    const QStringList appendCommand{QStringLiteral("-append"), path, attribute, marker};
    const QStringList deleteCommand{QStringLiteral("-delete"), path, attribute, marker};

    const PrivilegedRunner::Result read = co_await runDscl(node, dirAdmin, auth.data(), readCommand);
    requireReadable(read, secrets);
    const bool disabled = saysDisabled(read);

    if (!enabled) {
        if (disabled)
            co_return;
        const PrivilegedRunner::Result append = co_await runDscl(node, dirAdmin, auth.data(), appendCommand);
        if (runFailed(append))
            throw ServiceError::createFailed(errorOr(append, UiText("directory.error.disableFailed"), secrets));
        co_return;
    }

    if (!disabled)
        co_return;
    const PrivilegedRunner::Result remove = co_await runDscl(node, dirAdmin, auth.data(), deleteCommand);
    const PrivilegedRunner::Result again = co_await runDscl(node, dirAdmin, auth.data(), readCommand);
    requireReadable(again, secrets);
    if (saysDisabled(again))
        throw ServiceError::createFailed(errorOr(remove, UiText("directory.error.enableFailed"), secrets));
    if (again.stdoutText.contains(QLatin1String("No such key"), Qt::CaseInsensitive) ||
        again.stdoutText.trimmed().isEmpty())
        throw ServiceError::createFailed(UiText("directory.error.authDataLost"));
}

QCoro::Task<void> setGroupMembers(QString groupShortName, QStringList memberShortNames, QStringList managedShortNames,
                                  AuthSession* localAuth, DirAdminCredentials dirAdmin, QString nodePath) {
    QPointer<AuthSession> auth(localAuth);
    if (!auth || !auth->sudoReady())
        throw BackendError::sudoRequired();
    const QString node = writeNode(nodePath);
    const QString path = QStringLiteral("/Groups/") + groupShortName;
    const QString attribute = QStringLiteral("GroupMembership");
    const SecretMask secrets = secretsOf(dirAdmin, auth.data());

    const QStringList readCommand{QStringLiteral("-read"), path, attribute};
    const PrivilegedRunner::Result read = co_await runDscl(node, dirAdmin, auth.data(), readCommand);
    requireReadable(read, secrets);
    const QStringList currentList = parseMultiValueAttribute(read.stdoutText, attribute);
    const QSet<QString> current(currentList.begin(), currentList.end());

    // Ordered so that the commands run in the order the caller gave the names.
    QStringList wanted;
    for (const QString& name : memberShortNames)
        if (const QString n = name.trimmed(); !n.isEmpty() && !wanted.contains(n))
            wanted << n;
    QSet<QString> managed;
    for (const QString& name : managedShortNames)
        managed.insert(name.trimmed());

    QStringList additions;
    for (const QString& name : wanted)
        if (!current.contains(name))
            additions << name;
    for (const QString& name : additions)
        requireValidName(name);
    QStringList removals;
    for (const QString& name : currentList)
        if (!wanted.contains(name) && managed.contains(name) && !removals.contains(name))
            removals << name;

    for (const QString& name : additions) {
        const QStringList command{QStringLiteral("-append"), path, attribute, name};
        const PrivilegedRunner::Result r = co_await runDscl(node, dirAdmin, auth.data(), command);
        if (runFailed(r))
            throw ServiceError::createFailed(errorOr(r, UiText("directory.error.addMemberFailed", name), secrets));
    }
    for (const QString& name : removals) {
        const QStringList command{QStringLiteral("-delete"), path, attribute, name};
        const PrivilegedRunner::Result r = co_await runDscl(node, dirAdmin, auth.data(), command);
        if (runFailed(r))
            throw ServiceError::createFailed(errorOr(r, UiText("directory.error.removeMemberFailed", name), secrets));
    }
}

} // namespace OpenDirectoryService
