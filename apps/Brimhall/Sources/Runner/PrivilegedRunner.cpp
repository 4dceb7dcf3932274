#include "Runner/PrivilegedRunner.h"

#include "Platform/SecureMemory.h"
#include "Platform/SystemRoot.h"
#include "Runner/SecretMask.h"
#include "Runner/SudoCredentials.h"
#include "Runner/TextRules.h"
#include "Runner/ToolFailure.h"

#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <cstring>
#include <qcoro/qcorofuture.h>

namespace PrivilegedRunner {

RunnerError::RunnerError(Kind kind, QString path, int32_t exitCode, QString stderrText)
    : kind(kind), path(std::move(path)), exitCode(exitCode), stderrText(std::move(stderrText)) {}

RunnerError RunnerError::timedOut(const QString& path) {
    return RunnerError(Kind::timedOut, path);
}

RunnerError RunnerError::failed(int32_t exitCode, const QString& stderrText) {
    return RunnerError(Kind::failed, {}, exitCode, stderrText);
}

RunnerError RunnerError::notAuthenticated() {
    return RunnerError(Kind::notAuthenticated);
}

RunnerError RunnerError::sudoNotReady() {
    return RunnerError(Kind::sudoNotReady);
}

UiText RunnerError::message() const {
    switch (kind) {
    case Kind::timedOut:
        return UiText("error.commandTimedOut", path);
    case Kind::failed:
        if (!stderrText.isEmpty())
            return UiText::raw(stderrText);
        return UiText("error.commandFailed", exitCode);
    case Kind::notAuthenticated:
        return UiText("error.notSignedInAdmin");
    case Kind::sudoNotReady:
        return UiText("error.sudoNotReady");
    }
    return {};
}

namespace {

// Runs wait in their own pool so that long runs (backups, hanging tools) never hold up one another or the
// application's other background work.
QThreadPool& runnerPool() {
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(64);
        p->setExpiryTimeout(30'000);
        return p;
    }();
    return *pool;
}

Result fromProcessResult(const ProcessTimeout::Result& r) {
    return Result{r.exitCode, r.stdoutText, r.stderrText, false, r.outputUndecodable};
}

} // namespace

namespace {

// The session's password as the first line of sudo's input, or nothing when it has none that sudo could take.
struct SudoInput {
    QByteArray bytes;
    qsizetype passwordLength = 0;
};

std::optional<SudoInput> sudoInput(const SudoCredentials& auth, const std::optional<QByteArray>& extraInput) {
    std::optional<QByteArray> password = auth.sudoPasswordCopy();
    if (!password)
        return std::nullopt;
    if (!TextRules::isValidUtf8(*password)) {
        Platform::wipe(*password);
        return std::nullopt;
    }
    // One buffer of the exact size, so no reallocation leaves a copy of the password behind.
    const qsizetype extraSize = extraInput ? extraInput->size() : 0;
    QByteArray input(password->size() + 1 + extraSize, Qt::Uninitialized);
    std::memcpy(input.data(), password->constData(), size_t(password->size()));
    input[password->size()] = '\n';
    if (extraSize > 0)
        std::memcpy(input.data() + password->size() + 1, extraInput->constData(), size_t(extraSize));
    const qsizetype length = password->size();
    Platform::wipe(*password);
    return SudoInput{input, length};
}

// One root run through sudo, blocking. Whatever sudo or the tool repeats of the input, on either output, never
// carries the password on: both outputs are masked here, for every root run. The input is wiped.
ProcessTimeout::Result runAsRootBlocking(const QString& executable, const QStringList& arguments, SudoInput input,
                                         double timeout, int workingFolder = -1) {
    SecretMask mask;
    mask.addUtf8(QByteArray::fromRawData(input.bytes.constData(), input.passwordLength));
    // "-k": sudo reads the password line every time, whatever credential cache the sign-in left behind,
    // so the tool's standard input carries nothing but the extra input.
    QStringList sudoArguments{QStringLiteral("-S"), QStringLiteral("-k"), QStringLiteral("-p"), QString(), executable};
    sudoArguments += arguments;
    const QString sudo = Platform::systemPath(QStringLiteral("/usr/bin/sudo"));
    ProcessTimeout::Result outcome = ProcessTimeout::run(sudo, sudoArguments, timeout, input.bytes, workingFolder);
    Platform::wipe(input.bytes);
    outcome.stdoutText = mask.apply(outcome.stdoutText);
    outcome.stderrText = mask.apply(outcome.stderrText);
    return outcome;
}

} // namespace

QCoro::Task<Result> run(QString executable, QStringList arguments, SudoCredentials* auth, bool asRoot, double timeout,
                        std::optional<QByteArray> extraInput, int workingFolder) {
    if (!auth || !auth->isAuthenticated())
        throw RunnerError::notAuthenticated();

    ProcessTimeout::Result outcome;
    if (asRoot) {
        if (!auth->sudoReady())
            throw RunnerError::sudoNotReady();
        std::optional<SudoInput> input = sudoInput(*auth, extraInput);
        if (!input)
            throw RunnerError::sudoNotReady();
        // Held in a variable: g++ 12 destroys a capturing lambda inside a co_await expression twice.
        QFuture<ProcessTimeout::Result> running = QtConcurrent::run(
            &runnerPool(), [executable, arguments, timeout, workingFolder, input = *std::move(input)]() mutable {
                return runAsRootBlocking(executable, arguments, std::move(input), timeout, workingFolder);
            });
        outcome = co_await running;
    } else {
        QFuture<ProcessTimeout::Result> running =
            QtConcurrent::run(&runnerPool(), [executable, arguments, timeout, workingFolder] {
                return ProcessTimeout::run(executable, arguments, timeout, std::nullopt, workingFolder);
            });
        outcome = co_await running;
    }
    if (outcome.timedOut)
        throw RunnerError::timedOut(executable);
    co_return fromProcessResult(outcome);
}

std::optional<ProcessTimeout::Result> runAsRootNow(const QString& executable, const QStringList& arguments,
                                                   const SudoCredentials* auth, double timeout) {
    if (!auth || !auth->isAuthenticated() || !auth->sudoReady())
        return std::nullopt;
    std::optional<SudoInput> input = sudoInput(*auth, std::nullopt);
    if (!input)
        return std::nullopt;
    return runAsRootBlocking(executable, arguments, *std::move(input), timeout);
}

QCoro::Task<ProcessTimeout::Result> runTryThenEscalate(QString executable, QStringList arguments, SudoCredentials* auth,
                                                       double timeout, std::function<void()> beforeEachRun,
                                                       std::optional<QByteArray> input, int workingFolder) {
    QPointer<SudoCredentials> session(auth);
    if (beforeEachRun)
        beforeEachRun();
    QFuture<ProcessTimeout::Result> running =
        QtConcurrent::run(&runnerPool(), [executable, arguments, timeout, input, workingFolder] {
            return ProcessTimeout::run(executable, arguments, timeout, input, workingFolder);
        });
    ProcessTimeout::Result first = co_await running;
    if (first.exitCode == 0 && !first.timedOut)
        co_return first;
    // Only a run that finished refused for want of rights is answered as root: one that timed out or was ended may
    // still be working on the item, and any other failure would fail the same way as root.
    if (first.timedOut || !ToolFailure::isPermissionRefusal(first.stderrText))
        co_return first;
    if (!session || !session->sudoReady())
        co_return first;
    if (beforeEachRun)
        beforeEachRun();
    std::optional<RunnerError> refused;
    std::optional<Result> escalated;
    try {
        escalated = co_await run(executable, arguments, session.data(), true, timeout, input, workingFolder);
    } catch (const RunnerError& error) {
        refused = error;
    }
    if (escalated)
        co_return ProcessTimeout::Result{escalated->exitCode, escalated->stdoutText, escalated->stderrText, false,
                                         escalated->outputUndecodable};
    // The root run timed out: that is the answer, never the user's refusal before it.
    if (refused->kind == RunnerError::Kind::timedOut)
        co_return ProcessTimeout::Result{-1, QString(), QString(), true, false};
    // The session went between the runs (signed out, no longer ready): the root run never started, so the refusal
    // is what the command came to.
    co_return first;
}

} // namespace PrivilegedRunner
