// How the DNS service manager tells that its launch daemon runs: launchd has a live process for the job, that
// process is the DNS service program, nothing else holds its port, and it answers its zone's SOA there.
#pragma once

#include "Localization/UiText.h"

#include <QList>
#include <QString>

#include <optional>

namespace DNSServiceProbe {

// launchd's view of the job, from `launchctl print system/LABEL` or a line of `launchctl list`.
struct JobState {
    bool loaded = false;
    std::optional<qint64> pid;         // the job's process, while it runs
    QString program;                   // the program launchd runs (print only)
    std::optional<int> lastExitStatus; // the last exit of the program; none while it never exited
    bool operator==(const JobState&) const = default;
};

// One line of `lsof -nP -iUDP:PORT`: the process holding a socket on the port.
struct SocketHolder {
    QString command; // as lsof shows it: the first nine characters of the name
    qint64 pid = 0;
    QString address; // the local address: "*" for any, IPv6 ones in brackets
    bool operator==(const SocketHolder&) const = default;
};

// Where the service should answer: the installed configuration's listen address, port and zone.
struct Target {
    QString listenAddress;
    quint16 port = 0;
    QString zone;
};

struct Findings {
    bool running = false;
    JobState job;
    bool programIsService = false;       // launchd's program, or the socket's command, is TolvaneDNS
    std::optional<qint64> otherHolder;   // a process other than the job's holds the port
    bool answered = false;               // the zone's SOA came back from the address and port
    std::optional<QString> startFailure; // the program's last start-failure line in its log, since the given offset
};

JobState parsePrint(const QString& output);
JobState parseList(const QString& output, const QString& label);
QList<SocketHolder> parseLsof(const QString& output, quint16 port);
// Whether a socket on the holder's address keeps the service from binding `listenAddress` on the same port.
bool blocksListenAddress(const QString& holderAddress, const QString& listenAddress);
// The description after the last start- or run-failure line the program wrote to its log.
std::optional<QString> lastFailureLine(const QString& logText);
// The application's own words for such a description, in the interface language, told by the reason the program
// names in it (the error's symbolic name, or its fixed start): the program's line itself is in its own language.
UiText failureReason(const QString& description, const QString& listenAddress, quint16 port);

// Asks `address` (empty or 0.0.0.0: this host) at `port` for the SOA of `zone` over UDP; true when a reply with
// the query's id, no error and at least one answer comes back within the limit.
bool answersSOA(const QString& address, quint16 port, const QString& zone, int timeoutMs);

// Runs the probes, one after another, each with its own limit (blocking: call it off the user-interface thread).
// With a log file and an offset, the findings also carry the start-failure line written after that offset.
Findings probe(const QString& launchctl, const QString& lsof, const QString& label, const Target& target,
               const QString& logFile = {}, std::optional<qint64> logOffset = std::nullopt);

} // namespace DNSServiceProbe
