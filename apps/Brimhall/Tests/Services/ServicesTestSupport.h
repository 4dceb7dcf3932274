// A laid-out simulated host with a session, and helpers to read the root commands that ran.
#pragma once

#include "Auth/AuthSession.h"
#include "Localization/LanguageManager.h"
#include "Models/QuotaModel.h"
#include "Runner/PrivilegedRunner.h"
#include "SimRoot.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class ServicesHost {
public:
    enum class Privileges { ready, notReady, signedOut };

    explicit ServicesHost(const QString& profile = QStringLiteral("demo"), Privileges privileges = Privileges::ready);

    SimRoot root;
    std::unique_ptr<AuthSession> session;

    // What each sudo run was asked to run since the last clear: the tool and its arguments, with paths under the
    // root given their platform names.
    QList<QStringList> rootCommands() const;
    // The runs of a tool that did not go through sudo, same form.
    QList<QStringList> userCommands(const QString& toolPath) const;
    // Adds a fault rule for a stand-in; `match` holds "args", "argsPrefix" or "contains".
    void fault(const QString& tool, const QJsonObject& match, const QJsonObject& effect) const;
    QString unmapped(const QString& path) const;
};

// The outcome of a task: its value, or the description and kind of the error it raised.
template <typename T> struct Outcome {
    std::optional<T> value;
    std::optional<QString> error;
    std::optional<QuotaServiceError::Kind> quotaError;
    std::optional<PrivilegedRunner::RunnerError::Kind> runnerError;
};
struct Done {};

Outcome<QList<QuotaEntry>> outcomeOf(QCoro::Task<QList<QuotaEntry>> task);
Outcome<Done> outcomeOf(QCoro::Task<void> task);

QStringList strings(std::initializer_list<const char*> list);

// Sets the shared language for one test and puts it back afterwards.
class LanguageScope {
public:
    explicit LanguageScope(AppLanguage language);
    ~LanguageScope();

private:
    AppLanguage m_previous;
};
