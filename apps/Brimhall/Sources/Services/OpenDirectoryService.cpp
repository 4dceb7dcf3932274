// The directory client's command frame and reads: listing, record reads, used ids and single commands.
#include "Services/OpenDirectoryService.h"
#include "Auth/AuthSession.h"
#include "Platform/SystemRoot.h"
#include "Runner/DsclScript.h"
#include "Runner/TextRules.h"
#include "Services/LiveHostServices.h"
#include "Services/OpenDirectoryServiceFrame.h"

#include <QRegularExpression>
#include <QtConcurrent/QtConcurrent>
#include <algorithm>
#include <qcoro/qcorofuture.h>

namespace OpenDirectoryService {

namespace Frame {

QString dsclTool() {
    return Platform::systemPath(QStringLiteral("/usr/bin/dscl"));
}

QStringList dsclArgs(const QString& node, DsclOutput output) {
    if (output == DsclOutput::plist)
        return QStringList{QStringLiteral("-plist"), node};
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
        // The runner refused to start (the session signed out or lost its privileges since the test above, or its
        // password is no text): nothing ran as root, which is what no result says.
    }
    co_return std::nullopt;
}

namespace {

// dscl's reports, whole lines only. The first two carry a failure, the last one names the failing status only.
const QRegularExpression kDsError(QStringLiteral(R"(^<dscl_cmd> DS Error: (-?\d+) \((eDS\w+)\)$)"));
const QRegularExpression kAuthFailed(QStringLiteral(R"(^Authentication for node \S+ failed\. \((-?\d+), (eDS\w+)\)$)"));
const QRegularExpression kAttributeStatus(QStringLiteral(R"(^<main> attribute status: (eDS\w+)$)"));

struct KnownStatus {
    const char* name;
    const char* reason;
};

// The statuses whose meaning the user can act on; any other is shown as the tool's own lines.
const KnownStatus kKnownStatuses[] = {
    {"eDSAuthFailed", "error.reason.wrongPassword"},         {"eDSAuthBadPassword", "error.reason.wrongPassword"},
    {"eDSRecordNotFound", "error.reason.unknownAccount"},    {"eDSAuthUnknownUser", "error.reason.unknownAccount"},
    {"eDSPermissionError", "error.reason.permissionDenied"}, {"eDSServerTimeout", "error.reason.unreachable"},
    {"eDSCannotAccessSession", "error.reason.unreachable"},  {"eDSUnknownNodeName", "error.reason.unreachable"},
    {"eDSNodeNotFound", "error.reason.unreachable"},
};

// The status a report line names (eDS…), or nothing for a line of no report's shape.
std::optional<QString> statusOf(const QString& line) {
    for (const QRegularExpression* shape : {&kDsError, &kAuthFailed}) {
        const QRegularExpressionMatch m = shape->match(line);
        if (m.hasMatch())
            return m.captured(2);
    }
    const QRegularExpressionMatch m = kAttributeStatus.match(line);
    return m.hasMatch() ? std::optional<QString>(m.captured(1)) : std::nullopt;
}

// Whether a line reports that the command failed (the attribute status line comes with one of these).
bool reportsFailure(const QString& line) {
    return kDsError.match(line).hasMatch() || kAuthFailed.match(line).hasMatch();
}

// A run that exited 0 but reported a failure on a line of its own failed; a failed run keeps no more of its standard
// output than dscl's reports (a property list never: a value there is data).
template <class Result> void judgeRun(Result& run) {
    const QStringList reports = dsclDiagnostics(run.stdoutText) + dsclDiagnostics(run.stderrText);
    if (run.exitCode == 0 && std::any_of(reports.begin(), reports.end(), reportsFailure))
        run.exitCode = 1;
    if (run.exitCode != 0 || run.timedOut)
        run.stdoutText = dsclDiagnostics(run.stdoutText).join(QLatin1Char('\n'));
}

// A run judged on a worker thread: a listing's output is large.
template <class Result> QCoro::Task<Result> judged(Result run) {
    // Held in a variable: g++ 12 destroys a capturing lambda inside a co_await expression twice.
    QFuture<Result> judging = QtConcurrent::run([run = std::move(run)]() mutable {
        judgeRun(run);
        return std::move(run);
    });
    co_return co_await judging;
}

} // namespace

QStringList dsclDiagnostics(const QString& output) {
    // Every report names an "eDS" status, so only the lines holding one are looked at: a whole directory's listing
    // is millions of lines, and splitting it all would hold the caller for as long.
    static const QString kMark = QStringLiteral("eDS");
    QStringList lines;
    const QStringView text(output);
    qsizetype from = 0;
    for (qsizetype at = text.indexOf(kMark, from); at >= 0; at = text.indexOf(kMark, from)) {
        qsizetype start = at;
        while (start > 0 && !TextRules::isLineBreak(text[start - 1]))
            --start;
        qsizetype end = at + kMark.size();
        while (end < text.size() && !TextRules::isLineBreak(text[end]))
            ++end;
        if (const QString trimmed = text.sliced(start, end - start).trimmed().toString(); statusOf(trimmed))
            lines << trimmed;
        from = end;
    }
    return lines;
}

std::optional<UiText> dsclReason(const QStringList& diagnostics) {
    for (const QString& line : diagnostics) {
        const std::optional<QString> status = statusOf(line);
        for (const KnownStatus& known : kKnownStatuses)
            if (status == QLatin1String(known.name))
                return UiText::fromKey(QString::fromLatin1(known.reason));
    }
    return std::nullopt;
}

void judgeReports(PrivilegedRunner::Result& run) {
    judgeRun(run);
}

bool reportsStatus(const PrivilegedRunner::Result& r, QLatin1String status) {
    const QStringList reports = dsclDiagnostics(r.stderrText) + dsclDiagnostics(r.stdoutText);
    return std::any_of(reports.begin(), reports.end(),
                       [status](const QString& line) { return statusOf(line) == status; });
}

bool refusedForPermission(const PrivilegedRunner::Result& r) {
    return !r.timedOut && r.exitCode != 0 && r.exitCode != kUnformedScriptStatus &&
           reportsStatus(r, QLatin1String("eDSPermissionError"));
}

QCoro::Task<ProcessTimeout::Result> runDsclUnprivileged(QString node, std::optional<QByteArray> script, double timeout,
                                                        DsclOutput output) {
    if (!script)
        co_return unformedScript();
    ProcessTimeout::Result run = co_await runUnprivileged(dsclTool(), dsclArgs(node, output), timeout, script);
    co_return co_await judged(std::move(run));
}

QCoro::Task<std::optional<PrivilegedRunner::Result>> runDsclAsRootIfAllowed(QString node,
                                                                            std::optional<QByteArray> script,
                                                                            QPointer<AuthSession> auth, double timeout,
                                                                            DsclOutput output) {
    if (!script)
        co_return toRunnerResult(unformedScript());
    std::optional<PrivilegedRunner::Result> run =
        co_await runAsRootIfAllowed(dsclTool(), dsclArgs(node, output), auth, timeout, script);
    if (!run)
        co_return run;
    co_return co_await judged(*std::move(run));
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

namespace {

// The run's lines as the user may see them: error output, then what is left of the standard output.
QString shownLines(const PrivilegedRunner::Result& r, const SecretMask& secrets) {
    QStringList parts;
    if (const QString e = r.stderrText.trimmed(); !e.isEmpty())
        parts << e;
    if (const QString o = r.stdoutText.trimmed(); !o.isEmpty())
        parts << o;
    return secrets.apply(parts.join(QLatin1Char('\n'))).left(800);
}

UiText described(const PrivilegedRunner::Result& r, const SecretMask& secrets, const std::optional<UiText>& fallback) {
    if (r.exitCode == kUnformedScriptStatus)
        return UiText("directory.error.lineBreak");
    if (r.timedOut)
        return UiText("error.commandTimedOut", QStringLiteral("/usr/bin/dscl"));
    const QString lines = shownLines(r, secrets);
    if (lines.isEmpty())
        return fallback.value_or(UiText("error.operationExit", r.exitCode));
    const std::optional<UiText> reason = dsclReason(dsclDiagnostics(lines));
    if (!reason && !fallback)
        return UiText::toolOutput(lines);
    return UiText::list({reason.value_or(fallback.value_or(UiText())), UiText::toolOutput(lines)}, UiText::Join::lines);
}

} // namespace

UiText failedRunMessage(const PrivilegedRunner::Result& r, const SecretMask& secrets) {
    return described(r, secrets, std::nullopt);
}

UiText errorOr(const PrivilegedRunner::Result& r, const UiText& fallback, const SecretMask& secrets) {
    return described(r, secrets, fallback);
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
                            Answer answer, DsclOutput output = DsclOutput::text) {
    const std::optional<QByteArray> script = dsclInput(dirAdmin, command);
    const SecretMask secrets = secretsOf(dirAdmin, auth.data());
    const PrivilegedRunner::Result first =
        toRunnerResult(co_await runDsclUnprivileged(nodePath, script, within(limit, deadline, what), output));
    std::optional<T> value;
    if (!runFailed(first))
        value = co_await answerOf<T>(answer, first.stdoutText);
    if (value)
        co_return *value;
    UiText failure = runFailed(first) ? failedRunMessage(first, secrets) : UiText();
    const double rootLimit = within(limit, deadline, what);
    const std::optional<PrivilegedRunner::Result> root =
        co_await runDsclAsRootIfAllowed(nodePath, script, auth, rootLimit, output);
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

} // namespace

QCoro::Task<QStringList> dsclListNames(AuthSession* localAuth, DirectorySession directory, QString path,
                                       QDeadlineTimer deadline) {
    const QStringList command{QStringLiteral("-list"), path};
    const QPointer<AuthSession> auth(localAuth);
    co_return co_await readWithRule<QStringList>(directory.nodePath, command, auth, directory.credentials, deadline,
                                                 kListLimit, path,
                                                 [](const QString& out) { return parseDsclNameList(out); });
}

namespace {

// The record a "-read" printed as a property list, only when it carries every number it must: a user needs both
// IDs, a group its own.
std::optional<DsclRecord> recordWithNumbers(const QString& out, DsclRecordType type) {
    const std::optional<DsclRecord> record = parseDsclPlistRecord(out);
    if (!record || !isReadableRecord(*record, type))
        return std::nullopt;
    return record;
}

// One record read whole, as a property list.
QCoro::Task<DsclRecord> readRecord(QString nodePath, QString recordPath, DsclRecordType type,
                                   QPointer<AuthSession> auth, DirAdminCredentials dirAdmin, QDeadlineTimer deadline) {
    const QStringList command{QStringLiteral("-read"), recordPath};
    co_return co_await readWithRule<DsclRecord>(
        nodePath, command, auth, dirAdmin, deadline, kReadLimit, recordPath,
        [type](const QString& out) { return recordWithNumbers(out, type); }, DsclOutput::plist);
}

} // namespace

QCoro::Task<DirectoryUser> dsclReadUser(AuthSession* localAuth, DirectorySession directory, QString shortName,
                                        QDeadlineTimer deadline) {
    const DsclRecord record =
        co_await readRecord(directory.nodePath, QStringLiteral("/Users/") + shortName, DsclRecordType::users,
                            QPointer<AuthSession>(localAuth), directory.credentials, deadline);
    co_return userFromRecord(shortName, record);
}

QCoro::Task<DirectoryGroup> dsclReadGroup(AuthSession* localAuth, DirectorySession directory, QString shortName,
                                          QDeadlineTimer deadline) {
    const DsclRecord record =
        co_await readRecord(directory.nodePath, QStringLiteral("/Groups/") + shortName, DsclRecordType::groups,
                            QPointer<AuthSession>(localAuth), directory.credentials, deadline);
    co_return groupFromRecord(shortName, record);
}

QCoro::Task<DsclRecord> dsclReadRecord(AuthSession* localAuth, DirectorySession directory, QString recordPath) {
    const QStringList command{QStringLiteral("-read"), recordPath};
    co_return co_await readWithRule<DsclRecord>(
        directory.nodePath, command, QPointer<AuthSession>(localAuth), directory.credentials,
        QDeadlineTimer(QDeadlineTimer::Forever), kListLimit, recordPath,
        [](const QString& out) { return parseDsclPlistRecord(out); }, DsclOutput::plist);
}

// One record type's readable records as model values, with the count of the skipped ones and the records that
// repeat a listed name or id; nothing when the output is no property list of records.
std::optional<ListedDirectory> listingIn(const QString& out, DsclRecordType type) {
    ListedDirectory listed;
    // Each record becomes its model value as it is read: the records are never all held at once.
    const std::optional<DsclReadAll> read = parseDsclReadAll(out, type, [&listed, type](DsclRecord&& record) {
        if (type == DsclRecordType::users)
            listed.users << userFromRecord(recordShortName(record), record);
        else
            listed.groups << groupFromRecord(recordShortName(record), record);
    });
    if (!read)
        return std::nullopt;
    listed.skippedRecords = read->skipped;
    listed.duplicateRecords = read->duplicates;
    return listed;
}

// Every record of one type by one "-readall" run, under the listing's limit.
QCoro::Task<ListedDirectory> dsclReadAll(QString nodePath, DsclRecordType type, QPointer<AuthSession> auth,
                                         DirAdminCredentials dirAdmin, QDeadlineTimer deadline) {
    const QString path = type == DsclRecordType::users ? QStringLiteral("/Users") : QStringLiteral("/Groups");
    const QStringList command = QStringList{QStringLiteral("-readall"), path} + readAllAttributes(type);
    co_return co_await readWithRule<ListedDirectory>(
        nodePath, command, auth, dirAdmin, deadline, kListLimit, path,
        [type](const QString& out) { return listingIn(out, type); }, DsclOutput::plist);
}

QCoro::Task<PrivilegedRunner::Result> runDscl(AuthSession* localAuth, DirectorySession directory, QStringList command) {
    QPointer<AuthSession> auth(localAuth);
    const QString nodePath = directory.nodePath;
    const std::optional<QByteArray> script = dsclInput(directory.credentials, command);
    const PrivilegedRunner::Result first = toRunnerResult(co_await runDsclUnprivileged(nodePath, script, 12));
    // Root repeats only a command that ended by itself with the user's refusal: a run that was ended (time-out) may
    // have written, and one that failed otherwise would fail as root too.
    if (!refusedForPermission(first))
        co_return first;
    const auto root = co_await runDsclAsRootIfAllowed(nodePath, script, auth, 12);
    co_return root ? *root : first;
}

} // namespace OpenDirectoryService

// ---- The live service's reads ----------------------------------------------------------------------------------

using namespace OpenDirectoryService;
using namespace OpenDirectoryService::Frame;

QCoro::Task<ListedDirectory> LiveDirectoryService::fetchListing(DirectorySession directory, QDeadlineTimer deadline) {
    const QPointer<AuthSession> auth = m_auth;
    const QString nodePath = directory.nodePath;
    const DirAdminCredentials dirAdmin = directory.credentials;
    ListedDirectory listed = co_await dsclReadAll(nodePath, DsclRecordType::users, auth, dirAdmin, deadline);
    const ListedDirectory groups = co_await dsclReadAll(nodePath, DsclRecordType::groups, auth, dirAdmin, deadline);
    listed.groups = groups.groups;
    listed.skippedRecords += groups.skippedRecords;
    listed.duplicateRecords += groups.duplicateRecords;
    listed.source = nodePath + QStringLiteral(" · ") + dirAdmin.account;
    co_return listed;
}

QCoro::Task<UsedIDs> LiveDirectoryService::listUsedIDs(DirectorySession directory) {
    const QPointer<AuthSession> auth = m_auth;
    const DirAdminCredentials dirAdmin = directory.credentials;
    UsedIDs used;
    // Lists are built before each co_await: GCC 12 cannot keep a braced list alive across a suspension.
    const QStringList listUsers{QStringLiteral("-list"), QStringLiteral("/Users"), QStringLiteral("UniqueID")};
    const QStringList listGroups{QStringLiteral("-list"), QStringLiteral("/Groups"), QStringLiteral("PrimaryGroupID")};
    const PrivilegedRunner::Result users = co_await runDscl(auth.data(), directory, listUsers);
    if (runFailed(users))
        throw ServiceError::createFailed(failedRunMessage(users, secretsOf(dirAdmin, auth.data())));
    used.userIDs = parseDsclIDList(users.stdoutText);
    const PrivilegedRunner::Result groups = co_await runDscl(auth.data(), directory, listGroups);
    if (runFailed(groups))
        throw ServiceError::createFailed(failedRunMessage(groups, secretsOf(dirAdmin, auth.data())));
    used.groupIDs = parseDsclIDList(groups.stdoutText);
    co_return used;
}
