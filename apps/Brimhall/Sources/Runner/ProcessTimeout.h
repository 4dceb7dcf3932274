// Runs one external tool under a time limit and hands back its exit status and output as text.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace ProcessTimeout {

struct Result {
    int32_t exitCode = 0; // exit status, or the signal that ended the child; -1 when it failed to start
    QString stdoutText;   // as printed, untrimmed; empty when not valid UTF-8
    QString stderrText;   // trimmed; the launch error's description when the child failed to start
    bool timedOut = false;
    // The standard output was not valid UTF-8: nothing of it was read, so the run read nothing.
    bool outputUndecodable = false;

    bool operator==(const Result&) const = default;
};

// Blocking; safe on any thread. The executable is used as a file path as given (callers pass the mapped
// path). With stdinData the bytes are written to the child's standard input, which is then closed;
// without, the child reads the null device. With a working folder (an open folder's descriptor, -1 for none) the
// child starts inside that very folder, whatever its path names by then. Never throws.
Result run(const QString& executable, const QStringList& arguments, double timeout,
           const std::optional<QByteArray>& stdinData = std::nullopt, int workingFolder = -1);

// Ends the process group of every run still going (SIGTERM, then SIGKILL for what outlives a short grace), so
// nothing the application started keeps running after it ends. The runs return as killed. Safe on any thread.
void endAllRuns();

} // namespace ProcessTimeout
