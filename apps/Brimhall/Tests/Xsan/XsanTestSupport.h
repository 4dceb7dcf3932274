// A signed-in simulated host with a live backend, and readers of what cvlabel did on it.
#pragma once

#include "LanguageScope.h"
#include "QtText.h"
#include "Services/LiveXsanBackend.h"
#include "SignedInHost.h"

#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class XsanHost : public SignedInHost {
public:
    explicit XsanHost(const QString& profile = QStringLiteral("demo"), Privileges privileges = Privileges::ready);

    std::unique_ptr<LiveXsanBackend> backend;

    // The argument vectors of the cvlabel runs since the last clear, in order.
    QList<QStringList> cvlabelRuns() const { return runsOf(QStringLiteral("/cvlabel")); }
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

inline QStringList args(std::initializer_list<const char*> list) {
    return strings(list);
}
inline QList<QStringList> argLists(std::initializer_list<std::initializer_list<const char*>> lists) {
    return stringLists(lists);
}
