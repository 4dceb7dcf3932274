/*
 * Counts the running work and signals its changes. Busy and write holds raise a counter when built
 * and lower it when destroyed, through a QPointer, so one that outlives the runner does nothing.
 * An Operation combines them by its kind's rules and keeps the services bound at its start.
 */
#include "Store/OperationRunner.h"

#include <exception>

OperationRunner::OperationRunner(ReadBack readBack, QObject* parent)
    : QObject(parent), m_readBack(std::move(readBack)) {}

void OperationRunner::bind(SudoCredentials* session, std::shared_ptr<XsanBackend> backend, HostServices services) {
    m_session = session;
    m_backend = std::move(backend);
    m_services = std::move(services);
    emit sessionBound(session);
}

void OperationRunner::setBusyCount(int count) {
    const bool wasBusy = isBusy();
    m_busyCount = std::max(0, count);
    // Only a step between zero and one holder emits; going from 1 to 2 is silent.
    if (wasBusy != isBusy())
        emit isBusyChanged();
}

OperationRunner::BusyHold::BusyHold(OperationRunner* runner) : m_runner(runner) {
    runner->setBusyCount(runner->m_busyCount + 1);
}

OperationRunner::BusyHold::~BusyHold() {
    if (m_runner)
        m_runner->setBusyCount(m_runner->m_busyCount - 1);
}

OperationRunner::WriteHold::WriteHold(OperationRunner* runner) : m_runner(runner) {
    ++runner->m_writesRunning;
}

OperationRunner::WriteHold::~WriteHold() {
    if (m_runner && --m_runner->m_writesRunning == 0)
        emit m_runner->writesEnded();
}

OperationRunner::Operation::Operation(OperationRunner* runner, OperationKind kind, const QString& subject)
    : m_kind(kind), m_exceptionsAtStart(std::uncaught_exceptions()), m_runner(runner),
      m_quit(operationTitle(kind, subject)) {
    if (!runner)
        return;
    m_xsan = runner->m_backend;
    m_writes = runner->m_services.writes();
    ++runner->m_operationsRunning;
    emit runner->operationStarted();
    const OperationRules rules = operationRules(kind);
    if (rules.busy)
        m_busy.emplace(runner);
    if (rules.fence == ReadFence::snapshot)
        m_fence.reset(new WriteHold(runner));
}

// This body runs before the members are destroyed, so operationSucceeded is emitted with the fence
// and busy flag still held; m_fence then ends before m_busy, in reverse order of declaration.
OperationRunner::Operation::~Operation() {
    if (!m_runner)
        return;
    --m_runner->m_operationsRunning;
    // A count above the one at the start means an exception is unwinding through this operation.
    if (!m_failed && std::uncaught_exceptions() <= m_exceptionsAtStart)
        emit m_runner->operationSucceeded(m_kind);
}

QCoro::Task<> OperationRunner::readBack(const Operation& operation) {
    Q_ASSERT(operation.m_fence);
    // The copy lives in the coroutine frame, so the callable outlasts the await even if the runner
    // is destroyed meanwhile.
    const ReadBack readBack = m_readBack;
    co_await readBack();
}
