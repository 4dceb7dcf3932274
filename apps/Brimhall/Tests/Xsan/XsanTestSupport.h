// A laid-out simulated host with a signed-in session and a live backend, and helpers to read what ran.
#pragma once

#include "Auth/AuthSession.h"
#include "Localization/LanguageManager.h"
#include "Services/LiveXsanBackend.h"
#include "SimRoot.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class XsanHost {
public:
    enum class Privileges { ready, notReady, signedOut };

    explicit XsanHost(const QString& profile = QStringLiteral("demo"), Privileges privileges = Privileges::ready);

    SimRoot root;
    std::unique_ptr<AuthSession> session;
    std::unique_ptr<LiveXsanBackend> backend;

    // The argument vectors of the cvlabel runs since the last clear, in order.
    QList<QStringList> cvlabelRuns() const;
    // Each disk's label in the cvlabel stand-in's state, by device node ("/dev/rdisk2" -> "Media_MD").
    QMap<QString, QString> diskLabels() const;
    // The last label list file cvlabel was given, as it read it.
    QString lastLabelList() const;
    // A fault rule for the cvlabel stand-in with these exact arguments, as root.
    void cvlabelFault(const QStringList& args, const QJsonObject& effect) const;
    // Removes a stand-in's link so the tool counts as not installed.
    void removeTool(const QString& platformPath) const;
    QString cvlabelPath() const;

    SnapshotData refresh() const;
};

// The description of the error the task raised, or none when it succeeded.
std::optional<QString> failureOf(QCoro::Task<void> task);

QStringList args(std::initializer_list<const char*> list);
QList<QStringList> argLists(std::initializer_list<std::initializer_list<const char*>> lists);

// Sets the shared language for one test and puts it back afterwards.
class LanguageScope {
public:
    explicit LanguageScope(AppLanguage language);
    ~LanguageScope();

private:
    AppLanguage m_previous;
};
