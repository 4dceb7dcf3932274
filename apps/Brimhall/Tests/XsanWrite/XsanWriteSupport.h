// Helpers of the write-operation tests: journal readers, fault shorthands and readers of what the tools wrote.
#pragma once

#include "../Xsan/XsanTestSupport.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// The argument vectors of one stand-in since the last journal clear (the tool's own lines, not sudo's).
QList<QStringList> runsOf(const SimRoot& root, const QString& toolSuffix);
// The scripts handed to "/bin/bash -c" through sudo, in order.
QStringList bashScripts(const SimRoot& root);
// A fault for a stand-in: `match` holds "args", "argsPrefix" or "contains"; `effect` the output and exit.
void fault(const SimRoot& root, const QString& tool, const QJsonObject& match, const QJsonObject& effect);
QJsonObject exits(int code, const QString& stderrText = {}, const QString& stdoutText = {});
// The error description a task raised, or none when it succeeded (a result then goes to `value`). The error is
// caught inside a coroutine: QCoro::waitFor never returns from a task that throws.
std::optional<QString> errorOf(QCoro::Task<void> task);
std::optional<QString> errorOf(QCoro::Task<QString> task, QString* value = nullptr);
// The names of the entries of a zip archive, from its central directory; empty when it is not one.
QStringList zipEntryNames(const QString& path);
// A state file of the simulated host.
QJsonObject stateObject(const SimRoot& root, const QString& name);
QByteArray readFile(const QString& path);
