// Looks at processes a test run started: whether one still runs, and the pids a script wrote down.
#pragma once

#include <QFile>
#include <QList>
#include <csignal>
#include <sys/types.h>

namespace ProcessProbe {

// A zombie left for whoever inherited it to reap counts as ended.
inline bool isRunning(pid_t pid) {
    if (::kill(pid, 0) != 0)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close < 0 || close + 2 >= line.size() || (line[close + 2] != 'Z' && line[close + 2] != 'X');
}

// The pids in a file, one a line.
inline QList<pid_t> pidsIn(const QString& path) {
    QList<pid_t> pids;
    QFile f(path);
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray& word : f.readAll().split('\n'))
            if (const int pid = word.trimmed().toInt(); pid > 0)
                pids << pid;
    return pids;
}

} // namespace ProcessProbe
