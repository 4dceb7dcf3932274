// A laid-out simulated host with the local administrator's session, and readers of the commands that ran on it.
#pragma once

#include "Auth/AuthSession.h"
#include "SimRoot.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class SignedInHost {
public:
    // ready: signed in with root privileges; notReady: signed in, but sudo refused its check; signedOut: no sign-in.
    enum class Privileges { ready, notReady, signedOut };

    explicit SignedInHost(const QString& profile = QStringLiteral("demo"), Privileges privileges = Privileges::ready);

    SimRoot root;
    std::unique_ptr<AuthSession> session;

    // What each sudo run was asked to run since the last clear: the tool and its arguments, with paths under the
    // root given their platform names.
    QList<QStringList> rootCommands() const;
    // The runs of a tool that did not go through sudo, same form.
    QList<QStringList> userCommands(const QString& toolPath) const;
    // The argument vectors of a stand-in's runs since the last clear, as it was given them, in order.
    QList<QStringList> runsOf(const QString& toolSuffix) const;
    // Adds a fault rule for a stand-in; `match` holds "args", "argsPrefix" or "contains".
    void fault(const QString& tool, const QJsonObject& match, const QJsonObject& effect) const;
    // A path under the root by its platform name; other paths as they are.
    QString unmapped(const QString& path) const;
};
