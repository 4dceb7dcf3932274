#include "Services/PrivilegedRunner.h"

#include "Auth/AuthSession.h"
#include "Platform/SecureMemory.h"
#include "Platform/SystemRoot.h"
#include "Services/SecretMask.h"
#include "Services/TextRules.h"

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
    return Result{r.exitCode, r.stdoutText, r.stderrText, false};
}

} // namespace

QCoro::Task<Result> run(QString executable, QStringList arguments, AuthSession* auth, bool asRoot, double timeout,
                        std::optional<QByteArray> extraInput) {
    if (!auth || !auth->isAuthenticated())
        throw RunnerError::notAuthenticated();

    ProcessTimeout::Result outcome;
    if (asRoot) {
        if (!auth->sudoReady())
            throw RunnerError::sudoNotReady();
        std::optional<QByteArray> password = auth->sudoPasswordCopy();
        if (!password)
            throw RunnerError::sudoNotReady();
        if (!TextRules::isValidUtf8(*password)) {
            Platform::wipe(*password);
            throw RunnerError::sudoNotReady();
        }
        // One buffer of the exact size, so no reallocation leaves a copy of the password behind.
        const qsizetype extraSize = extraInput ? extraInput->size() : 0;
        QByteArray input(password->size() + 1 + extraSize, Qt::Uninitialized);
        std::memcpy(input.data(), password->constData(), size_t(password->size()));
        input[password->size()] = '\n';
        if (extraSize > 0)
            std::memcpy(input.data() + password->size() + 1, extraInput->constData(), size_t(extraSize));
        // sudo's complaints go to its error output; whatever it repeats of its input never carries the password on.
        SecretMask mask;
        mask.addUtf8(*password);
        Platform::wipe(*password);

        // "-k": sudo reads the password line every time, whatever credential cache the sign-in left behind,
        // so the tool's standard input carries nothing but the extra input.
        QStringList sudoArguments{QStringLiteral("-S"), QStringLiteral("-k"), QStringLiteral("-p"), QString(),
                                  executable};
        sudoArguments += arguments;
        const QString sudo = Platform::systemPath(QStringLiteral("/usr/bin/sudo"));
        // Held in a variable: g++ 12 destroys a capturing lambda inside a co_await expression twice.
        QFuture<ProcessTimeout::Result> running =
            QtConcurrent::run(&runnerPool(), [sudo, sudoArguments, timeout, input] {
                return ProcessTimeout::run(sudo, sudoArguments, timeout, input);
            });
        outcome = co_await running;
        Platform::wipe(input);
        outcome.stderrText = mask.apply(outcome.stderrText);
    } else {
        QFuture<ProcessTimeout::Result> running = QtConcurrent::run(&runnerPool(), [executable, arguments, timeout] {
            return ProcessTimeout::run(executable, arguments, timeout);
        });
        outcome = co_await running;
    }
    if (outcome.timedOut)
        throw RunnerError::timedOut(executable);
    co_return fromProcessResult(outcome);
}

QCoro::Task<ProcessTimeout::Result> runTryThenEscalate(QString executable, QStringList arguments, AuthSession* auth,
                                                       double timeout) {
    QPointer<AuthSession> session(auth);
    QFuture<ProcessTimeout::Result> running = QtConcurrent::run(&runnerPool(), [executable, arguments, timeout] {
        return ProcessTimeout::run(executable, arguments, timeout);
    });
    ProcessTimeout::Result first = co_await running;
    if (first.exitCode == 0 && !first.timedOut)
        co_return first;
    if (!session || !session->sudoReady())
        co_return first;
    std::optional<Result> escalated;
    try {
        escalated = co_await run(executable, arguments, session.data(), true, timeout);
    } catch (const RunnerError&) {
    }
    if (!escalated)
        co_return first;
    co_return ProcessTimeout::Result{escalated->exitCode, escalated->stdoutText, escalated->stderrText, false};
}

} // namespace PrivilegedRunner
