// The services tests' host (a laid-out simulated host with a session) and the outcome of a service's task.
#pragma once

#include "LanguageScope.h"
#include "Models/QuotaModel.h"
#include "QtText.h"
#include "Runner/PrivilegedRunner.h"
#include "SignedInHost.h"

#include <QList>
#include <QString>

#include <optional>
#include <qcoro/qcorotask.h>

using ServicesHost = SignedInHost;

// The outcome of a task: its value, or the description and kind of the error it raised.
template <typename T> struct TaskOutcome {
    std::optional<T> value;
    std::optional<QString> error;
    std::optional<QuotaServiceError::Kind> quotaError;
    std::optional<PrivilegedRunner::RunnerError::Kind> runnerError;
};
struct Done {};

TaskOutcome<QList<QuotaEntry>> outcomeOf(QCoro::Task<QList<QuotaEntry>> task);
TaskOutcome<Done> outcomeOf(QCoro::Task<void> task);
