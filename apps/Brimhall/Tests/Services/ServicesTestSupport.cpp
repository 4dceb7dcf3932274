/*
 * Waits for a service's task and turns its value or its error into a plain outcome that a test can
 * inspect. A task without a value is first given a Done, so both kinds pass through the same
 * catching coroutine.
 */
#include "ServicesTestSupport.h"

#include <gtest/gtest.h>

using PrivilegedRunner::RunnerError;

namespace {

// Exceptions of other types are not caught here and reach the test.
template <typename T> QCoro::Task<TaskOutcome<T>> catching(QCoro::Task<T> task) {
    TaskOutcome<T> outcome;
    try {
        outcome.value = co_await std::move(task);
    } catch (const QuotaServiceError& e) {
        outcome.error = e.message().render();
        outcome.quotaError = e.kind;
    } catch (const RunnerError& e) {
        outcome.error = e.message().render();
        outcome.runnerError = e.kind;
    } catch (const LocalizedError& e) {
        outcome.error = e.message().render();
    }
    co_return outcome;
}

QCoro::Task<Done> finishing(QCoro::Task<void> task) {
    co_await std::move(task);
    co_return Done{};
}

} // namespace

TaskOutcome<QList<QuotaEntry>> outcomeOf(QCoro::Task<QList<QuotaEntry>> task) {
    return QCoro::waitFor(catching(std::move(task)));
}

TaskOutcome<Done> outcomeOf(QCoro::Task<void> task) {
    return QCoro::waitFor(catching(finishing(std::move(task))));
}
