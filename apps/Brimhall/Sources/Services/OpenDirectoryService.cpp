// The directory client's command frame and reads: listing, record reads, used ids and single commands.
#include "Services/OpenDirectoryService.h"
#include "Auth/AuthSession.h"
#include "Platform/SystemRoot.h"
#include "Runner/DsclScript.h"
#include "Runner/ToolFailure.h"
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
    } catch (const PrivilegedRunner::RunnerError& e) {
        // A run that ran out of time is a failed answer; a password that is no text gives none.
        if (e.kind == PrivilegedRunner::RunnerError::Kind::timedOut)
            co_return PrivilegedRunner::Result{-1, QString(), QString(), true};
    } catch (const LocalizedError&) {
    }
    co_return std::nullopt;
}

namespace {

// Values in the output are the parser's to judge: only a report on a line of its own fails the run, and a failed
// run keeps no more of its output than those reports, so no record's data stands in its error message.
template <class Result> void failOnReported(Result& run, ReportedErrors reported) {
    if (reported == ReportedErrors::anywhere) {
        DsclScript::failOnReportedError(run);
        return;
    }
    const QString reports = dsclErrorLines(run.stdoutText);
    if (run.exitCode == 0 && (!reports.isEmpty() || run.stderrText.contains(QLatin1String("DS Error"))))
        run.exitCode = 1;
    if (run.exitCode != 0 || run.timedOut)
        run.stdoutText = reports;
}

} // namespace

QCoro::Task<ProcessTimeout::Result> runDsclUnprivileged(QString node, std::optional<QByteArray> script, double timeout,
                                                        ReportedErrors reported) {
    if (!script)
        co_return unformedScript();
    ProcessTimeout::Result run = co_await runUnprivileged(dsclTool(), dsclArgs(node), timeout, script);
    failOnReported(run, reported);
    co_return run;
}

QCoro::Task<std::optional<PrivilegedRunner::Result>> runDsclAsRootIfAllowed(QString node,
                                                                            std::optional<QByteArray> script,
                                                                            QPointer<AuthSession> auth, double timeout,
                                                                            ReportedErrors reported) {
    if (!script)
        co_return toRunnerResult(unformedScript());
    std::optional<PrivilegedRunner::Result> run =
        co_await runAsRootIfAllowed(dsclTool(), dsclArgs(node), auth, timeout, script);
    if (run)
        failOnReported(*run, reported);
    co_return run;
}

PrivilegedRunner::Result toRunnerResult(const ProcessTimeout::Result& r) {
    return PrivilegedRunner::Result{r.exitCode, r.stdoutText, r.stderrText, r.timedOut, r.outputUndecodable};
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
        return ToolFailure::describe(secrets.apply(parts.join(QLatin1Char('\n'))).left(800));
    if (r.timedOut)
        return UiText("error.commandTimedOut", QStringLiteral("/usr/bin/dscl"));
    return UiText("error.operationExit", r.exitCode);
}

UiText errorOr(const PrivilegedRunner::Result& r, const UiText& fallback, const SecretMask& secrets) {
    if (r.exitCode == kUnformedScriptStatus)
        return UiText("directory.error.lineBreak");
    return r.stderrText.isEmpty() ? fallback : ToolFailure::describe(secrets.apply(r.stderrText).left(800));
}

} // namespace Frame

using namespace Frame;

namespace {

constexpr double kListLimit = 12;
constexpr double kReadLimit = 8;

// A run's own limit, shortened to what the deadline leaves; none left ends the read.
double within(double limit, const QDeadlineTimer& deadline, const QString& what) {
    if (deadline.isForever())
        return limit;
    const qint64 left = deadline.remainingTime();
    if (left <= 0)
        throw ServiceError::readFailed(UiText("directory.error.readDeadline", what, directoryReadSeconds));
    return std::min(limit, double(left) / 1000.0);
}

// A run's output read by `answer` on a worker thread: a whole record type's output is large.
template <class T, class Answer> QCoro::Task<std::optional<T>> answerOf(Answer answer, QString output) {
    // Held in a variable: g++ 12 destroys a capturing lambda inside a co_await expression twice.
    QFuture<std::optional<T>> reading =
        QtConcurrent::run([answer, output = std::move(output)]() -> std::optional<T> { return answer(output); });
    co_return co_await reading;
}

// One read by the read rule: unprivileged, then as root when that gave no answer. `answer` takes a run's output
// and says whether it is one; the last failure is what the error reports.
template <class T, class Answer>
QCoro::Task<T> readWithRule(QString nodePath, QStringList command, QPointer<AuthSession> auth,
                            DirAdminCredentials dirAdmin, QDeadlineTimer deadline, double limit, QString what,
                            Answer answer, ReportedErrors reported = ReportedErrors::anywhere) {
    const std::optional<QByteArray> script = dsclInput(dirAdmin, command);
    const SecretMask secrets = secretsOf(dirAdmin, auth.data());
    const PrivilegedRunner::Result first =
        toRunnerResult(co_await runDsclUnprivileged(nodePath, script, within(limit, deadline, what), reported));
    std::optional<T> value;
    if (!runFailed(first))
        value = co_await answerOf<T>(answer, first.stdoutText);
    if (value)
        co_return *value;
    UiText failure = runFailed(first) ? failedRunMessage(first, secrets) : UiText();
    const double rootLimit = within(limit, deadline, what);
    const std::optional<PrivilegedRunner::Result> root =
        co_await runDsclAsRootIfAllowed(nodePath, script, auth, rootLimit, reported);
    if (root && !runFailed(*root))
        value = co_await answerOf<T>(answer, root->stdoutText);
    if (value)
        co_return *value;
    if (root && runFailed(*root))
        failure = failedRunMessage(*root, secrets);
    if (failure.isEmpty())
        failure = UiText("directory.error.outputUnrecognized");
    throw ServiceError::readFailed(UiText("directory.error.readFailed", what, failure));
}

std::optional<DsclRecord> firstRecord(const QString& output) {
    const QList<DsclRecord> records = parseDsclRecords(output);
    return records.isEmpty() ? std::nullopt : std::optional<DsclRecord>(records.first());
}

bool hasNumber(const DsclRecord& record, const QString& attribute) {
    return parseSignedDecimal(record.value(attribute)).has_value();
}

} // namespace

QCoro::Task<QStringList> dsclListNames(QString nodePath, QString path, AuthSession* localAuth,
                                       DirAdminCredentials dirAdmin, QDeadlineTimer deadline) {
    const QStringList command{QStringLiteral("-list"), path};
    const QPointer<AuthSession> auth(localAuth);
    co_return co_await readWithRule<QStringList>(nodePath, command, auth, dirAdmin, deadline, kListLimit, path,
                                                 [](const QString& out) { return parseDsclNameList(out); });
}

// The record a read printed, only when it carries every number it must: a user needs both IDs, a group its own.
std::optional<DsclRecord> recordWithNumbers(const QString& out, std::initializer_list<QLatin1String> numbers) {
    const std::optional<DsclRecord> record = firstRecord(out);
    if (!record)
        return std::nullopt;
    for (const QLatin1String& key : numbers)
        if (!hasNumber(*record, QString(key)))
            return std::nullopt;
    return record;
}

std::optional<DsclRecord> userRecordIn(const QString& out) {
    return recordWithNumbers(out, {QLatin1String("UniqueID"), QLatin1String("PrimaryGroupID")});
}

std::optional<DsclRecord> groupRecordIn(const QString& out) {
    return recordWithNumbers(out, {QLatin1String("PrimaryGroupID")});
}

QCoro::Task<DirectoryUser> dsclReadUser(QString nodePath, QString shortName, AuthSession* localAuth,
                                        DirAdminCredentials dirAdmin, QDeadlineTimer deadline) {
    const QString recordPath = QStringLiteral("/Users/") + shortName;
    const QStringList command{QStringLiteral("-read"), recordPath};
    const QPointer<AuthSession> auth(localAuth);
    const DsclRecord record = co_await readWithRule<DsclRecord>(nodePath, command, auth, dirAdmin, deadline, kReadLimit,
                                                                recordPath, userRecordIn);
    co_return userFromRecord(shortName, record);
}

QCoro::Task<DirectoryGroup> dsclReadGroup(QString nodePath, QString shortName, AuthSession* localAuth,
                                          DirAdminCredentials dirAdmin, QDeadlineTimer deadline) {
    const QString recordPath = QStringLiteral("/Groups/") + shortName;
    const QStringList command{QStringLiteral("-read"), recordPath};
    const QPointer<AuthSession> auth(localAuth);
    const DsclRecord record = co_await readWithRule<DsclRecord>(nodePath, command, auth, dirAdmin, deadline, kReadLimit,
                                                                recordPath, groupRecordIn);
    co_return groupFromRecord(shortName, record);
}

// One record type's readable records as model values, and the count of the skipped ones; nothing when the output
// reports that the run failed.
std::optional<ListedDirectory> listingIn(const QString& out, DsclRecordType type) {
    const std::optional<DsclReadAll> read = parseDsclReadAll(out, type);
    if (!read)
        return std::nullopt;
    ListedDirectory listed;
    listed.skippedRecords = read->skipped;
    if (type == DsclRecordType::users) {
        listed.users.reserve(read->records.size());
        for (const DsclRecord& record : read->records)
            listed.users << userFromRecord(recordShortName(record), record);
    } else {
        listed.groups.reserve(read->records.size());
        for (const DsclRecord& record : read->records)
            listed.groups << groupFromRecord(recordShortName(record), record);
    }
    return listed;
}

// Every record of one type by one "-readall" run, under the listing's limit.
QCoro::Task<ListedDirectory> dsclReadAll(QString nodePath, DsclRecordType type, QPointer<AuthSession> auth,
                                         DirAdminCredentials dirAdmin, QDeadlineTimer deadline) {
    const QString path = type == DsclRecordType::users ? QStringLiteral("/Users") : QStringLiteral("/Groups");
    const QStringList command = QStringList{QStringLiteral("-readall"), path} + readAllAttributes(type);
    co_return co_await readWithRule<ListedDirectory>(
        nodePath, command, auth, dirAdmin, deadline, kListLimit, path,
        [type](const QString& out) { return listingIn(out, type); }, ReportedErrors::errorOutputOnly);
}

QCoro::Task<ListedDirectory> fetchViaDscl(QString nodePath, AuthSession* localAuth, DirAdminCredentials dirAdmin,
                                          QDeadlineTimer deadline) {
    QPointer<AuthSession> auth(localAuth);
    ListedDirectory listed = co_await dsclReadAll(nodePath, DsclRecordType::users, auth, dirAdmin, deadline);
    const ListedDirectory groups = co_await dsclReadAll(nodePath, DsclRecordType::groups, auth, dirAdmin, deadline);
    listed.groups = groups.groups;
    listed.skippedRecords += groups.skippedRecords;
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
