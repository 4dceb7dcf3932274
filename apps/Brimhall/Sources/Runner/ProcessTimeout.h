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
    // Not started: the application had ended its tools (endAllRuns).
    bool refused = false;

    bool operator==(const Result&) const = default;
};

// Blocking; safe on any thread. The executable is used as a file path as given (callers pass the mapped
// path). With stdinData the bytes are written to the child's standard input, which is then closed;
// without, the child reads the null device. With a working folder (an open folder's descriptor, -1 for none) the
// child starts inside that very folder, whatever its path names by then. Never throws.
Result run(const QString& executable, const QStringList& arguments, double timeout,
           const std::optional<QByteArray>& stdinData = std::nullopt, int workingFolder = -1);

// Ends the process group of every run still going (SIGTERM, then SIGKILL for what outlives a short grace), so
// nothing the application started keeps running after it ends. The runs return as killed, and from then on no run
// starts (each returns at once as refused, exit code -1) until acceptRuns: a write whose tool was ended has ended,
// and nothing it would run next, a retry as root included, may land. Safe on any thread.
void endAllRuns();
// Runs start again (a new sign-in after the sign-out that ended them).
void acceptRuns();
bool refusingRuns();

// While one lives on a thread, runs started on that thread start even after endAllRuns: the few blocking acts that
// must still run as the application or the session goes (unloading what a DNS start loaded, sudo -k).
class FinalAct {
public:
    FinalAct();
    ~FinalAct();
    FinalAct(const FinalAct&) = delete;
    FinalAct& operator=(const FinalAct&) = delete;

private:
    bool m_outer;
};

} // namespace ProcessTimeout
