/*
 * Decides whether the DNS daemon really runs by chaining evidence: launchd's view of the job, the
 * sockets on its port, then a SOA query over UDP. probe drives the chain and each stage gates the
 * next: without a pid lsof is not run, and with an unconfirmed program or a foreign holder no
 * query is sent. The parsers work on text alone and keep no state between calls. The log is
 * consulted only after the verdict is "not running", to find a reason that failureReason can put
 * into words.
 */
#include "Services/DNSServiceProbe.h"

#include "Runner/ProcessTimeout.h"

#include <DNSPacketCodec.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace DNSServiceProbe {

namespace {

const QString kProgramName = QStringLiteral("TolvaneDNS");
// Both prefixes are matched at the very start of a log line and cut off by their own length, so
// they must stay identical to what the program writes, trailing space included.
const QString kStartFailure = QStringLiteral("TolvaneDNS 启动失败: ");
const QString kRunFailure = QStringLiteral("TolvaneDNS 运行失败: ");

// The log's tail is enough: the program writes two lines per failed start.
constexpr qint64 kLogTailBytes = 64 * 1024;

// Reads from the offset or from the last 64 KiB, whichever is later: with offset 1000 and a size
// of 200000 it starts at 134464. A line cut in half there no longer begins with a failure prefix,
// so lastFailureLine passes over it.
std::optional<QString> logFailureSince(const QString& file, qint64 offset) {
    QFile log(file);
    if (!log.open(QIODevice::ReadOnly))
        return std::nullopt;
    const qint64 size = log.size();
    // A log that shrank was rotated or cleared: everything in it is new.
    qint64 from = offset <= size ? offset : 0;
    from = std::max(from, size - kLogTailBytes);
    log.seek(from);
    return lastFailureLine(QString::fromUtf8(log.readAll()));
}

} // namespace

// Expects the output of a print that succeeded, which is why loaded is set without looking at the
// text. Fields that do not match keep their defaults.
JobState parsePrint(const QString& output) {
    JobState job;
    job.loaded = true;
    static const QRegularExpression pid(QStringLiteral("^\\s*pid = ([0-9]+)\\s*$"),
                                        QRegularExpression::MultilineOption);
    static const QRegularExpression program(QStringLiteral("^\\s*program = (.+?)\\s*$"),
                                            QRegularExpression::MultilineOption);
    // Not anchored at the line's end, so words after the number are tolerated; a value that is not
    // a number leaves the status unset.
    static const QRegularExpression lastExit(QStringLiteral("^\\s*last exit code = (-?[0-9]+)"),
                                             QRegularExpression::MultilineOption);
    if (const QRegularExpressionMatch m = pid.match(output); m.hasMatch() && m.captured(1).toLongLong() > 0)
        job.pid = m.captured(1).toLongLong();
    if (const QRegularExpressionMatch m = program.match(output); m.hasMatch())
        job.program = m.captured(1);
    if (const QRegularExpressionMatch m = lastExit.match(output); m.hasMatch())
        job.lastExitStatus = m.captured(1).toInt();
    return job;
}

// Takes tab-separated lines of pid, status and label: "412", "0", label gives pid 412 and no exit
// status. A "-" for the pid fails the conversion and leaves it unset. A status of 0 is dropped
// here, whereas parsePrint keeps it.
JobState parseList(const QString& output, const QString& label) {
    JobState job;
    for (const QString& line : output.split(QLatin1Char('\n'))) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() != 3 || fields[2].trimmed() != label)
            continue;
        job.loaded = true;
        bool ok = false;
        const qint64 pid = fields[0].trimmed().toLongLong(&ok);
        if (ok && pid > 0)
            job.pid = pid;
        const int status = fields[1].trimmed().toInt(&ok);
        if (ok && status != 0)
            job.lastExitStatus = status;
    }
    return job;
}

QList<SocketHolder> parseLsof(const QString& output, quint16 port) {
    QList<SocketHolder> holders;
    // The colon belongs to the suffix, so port 53 does not match a socket on port 153.
    const QString suffix = QLatin1Char(':') + QString::number(port);
    for (const QString& line : output.split(QLatin1Char('\n'))) {
        const QStringList fields = line.simplified().split(QLatin1Char(' '));
        if (fields.size() < 3 || fields.first() == QLatin1String("COMMAND"))
            continue;
        bool ok = false;
        const qint64 pid = fields[1].toLongLong(&ok);
        // The name column: an address and the port, optionally followed by a connected peer.
        const QString name = fields.last().section(QStringLiteral("->"), 0, 0);
        if (ok && name.endsWith(suffix))
            holders << SocketHolder{fields[0], pid, name.chopped(suffix.size())};
    }
    return holders;
}

bool blocksListenAddress(const QString& holderAddress, const QString& listenAddress) {
    const bool anyIPv4 = listenAddress.isEmpty() || listenAddress == QLatin1String("0.0.0.0");
    // "*" also stands for an IPv6 socket on every address, which takes IPv4 too unless it is IPv6-only.
    if (holderAddress == QLatin1String("*"))
        return true;
    if (holderAddress.startsWith(QLatin1Char('[')))
        return false; // one IPv6 address: the service binds IPv4 only
    return anyIPv4 || holderAddress == listenAddress;
}

// Scans to the end without stopping, so a later failure replaces an earlier one. A prefix with
// nothing after it gives an empty text, not none.
std::optional<QString> lastFailureLine(const QString& logText) {
    std::optional<QString> found;
    for (const QString& line : logText.split(QLatin1Char('\n'))) {
        if (line.startsWith(kStartFailure))
            found = line.mid(kStartFailure.size()).trimmed();
        else if (line.startsWith(kRunFailure))
            found = line.mid(kRunFailure.size()).trimmed();
    }
    return found;
}

UiText failureReason(const QString& description, const QString& listenAddress, quint16 port) {
    const QString address = listenAddress.isEmpty() ? QStringLiteral("0.0.0.0") : listenAddress;
    // The symbolic name must close the description, in full-width parentheses; with anything after
    // it the description falls through to the later tests and at last to the general message.
    const auto names = [&](const char* errorName) {
        return description.endsWith(QStringLiteral("（") + QLatin1String(errorName) + QStringLiteral("）"));
    };
    if (names("EADDRINUSE"))
        return UiText("dns.failure.portInUse", qint64(port));
    if (names("EACCES") || names("EPERM"))
        return UiText("dns.failure.permission", qint64(port));
    if (names("EADDRNOTAVAIL"))
        return UiText("dns.failure.addressUnavailable", address);
    if (description.startsWith(QStringLiteral("无效监听地址：")))
        return UiText("dns.failure.invalidAddress", address);
    if (description.startsWith(QStringLiteral("DNS configuration: ")) ||
        description.contains(QStringLiteral("config.json: ")))
        return UiText("dns.failure.configUnreadable");
    if (description == QStringLiteral("内存不足"))
        return UiText("dns.failure.outOfMemory");
    return UiText("dns.failure.other");
}

bool answersSOA(const QString& address, quint16 port, const QString& zone, int timeoutMs) {
    if (port == 0)
        return false;
    const QByteArray zoneText = zone.toUtf8();
    const std::optional<std::string> name =
        dns::DNSPacketCodec::wireName(std::string_view(zoneText.constData(), size_t(zoneText.size())));
    // The root name is a single zero byte on the wire, so a zone that encodes to no more than that
    // is refused along with one that cannot be encoded.
    if (!name || name->size() <= 1)
        return false;
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(port);
    // The wildcard is an address to bind, not one to ask; a service bound to it also receives on
    // loopback.
    const QString host =
        address.isEmpty() || address == QLatin1String("0.0.0.0") ? QStringLiteral("127.0.0.1") : address;
    if (::inet_pton(AF_INET, host.toLatin1().constData(), &peer.sin_addr) != 1)
        return false;

    // The upper bound is exclusive, so the id lies between 1 and 65535 and fits 16 bits.
    const auto id = quint16(QRandomGenerator::global()->bounded(1, 0x10000));
    std::string query;
    dns::DNSPacketCodec::appendU16(query, id);
    dns::DNSPacketCodec::appendU16(query, 0); // a plain query, no recursion wanted
    // One question, then no answer, authority or additional records; this completes the 12-byte
    // header.
    dns::DNSPacketCodec::appendU16(query, 1);
    dns::DNSPacketCodec::appendU16(query, 0);
    dns::DNSPacketCodec::appendU16(query, 0);
    dns::DNSPacketCodec::appendU16(query, 0);
    query += *name;
    dns::DNSPacketCodec::appendU16(query, dns::DNSWireType::soa);
    dns::DNSPacketCodec::appendU16(query, 1); // IN

    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // Connected, so only the asked address and port can answer.
    bool answered = false;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) == 0 &&
        ::send(fd, query.data(), query.size(), 0) == ssize_t(query.size())) {
        // Fixed once for the whole wait, so stray packets cannot prolong it: if one arrives after
        // 400 of 1000 ms, the next poll gets 600.
        const qint64 deadline = QDateTime::currentMSecsSinceEpoch() + timeoutMs;
        for (;;) {
            const qint64 left = deadline - QDateTime::currentMSecsSinceEpoch();
            if (left <= 0)
                break;
            pollfd waiting{fd, POLLIN, 0};
            const int ready = ::poll(&waiting, 1, int(left));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0)
                break;
            std::uint8_t reply[1500];
            const ssize_t n = ::recv(fd, reply, sizeof reply, 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                break; // nobody listens there (refused)
            // The length test must come first, as the reads below reach into the 12-byte header. A
            // short packet or a foreign id is skipped and the wait goes on.
            if (n < 12 || dns::DNSPacketCodec::readU16(reply) != id)
                continue;
            // The first reply with the right id settles the result: flags 0x8400 with one answer
            // count as answered, 0x8183 (no such name) does not.
            const std::uint16_t flags = dns::DNSPacketCodec::readU16(reply + 2);
            const bool isReply = flags & 0x8000;
            const bool noError = (flags & 0x000F) == dns::DNSRcode::noError;
            answered = isReply && noError && dns::DNSPacketCodec::readU16(reply + 6) > 0;
            break;
        }
    }
    ::close(fd);
    return answered;
}

Findings probe(const QString& launchctl, const QString& lsof, const QString& label, const Target& target,
               const QString& logFile, std::optional<qint64> logOffset) {
    Findings found;
    const ProcessTimeout::Result print =
        ProcessTimeout::run(launchctl, {QStringLiteral("print"), QStringLiteral("system/") + label}, 3.0);
    if (print.exitCode == 0 && !print.timedOut) {
        found.job = parsePrint(print.stdoutText);
    } else {
        // Where print is refused, the listing still names the job's pid and last status.
        const ProcessTimeout::Result list = ProcessTimeout::run(launchctl, {QStringLiteral("list")}, 3.0);
        found.job = parseList(list.stdoutText, label);
    }
    // The listing carries no program, so after that fallback this is false and only the socket's
    // command below can still confirm the service.
    found.programIsService = QFileInfo(found.job.program).fileName() == kProgramName;

    if (found.job.pid) {
        // Numeric output (-nP) is required: parseLsof looks for the port's digits, which a service
        // name in their place would hide.
        const ProcessTimeout::Result sockets = ProcessTimeout::run(
            lsof, {QStringLiteral("-nP"), QStringLiteral("-iUDP:") + QString::number(target.port)}, 3.0);
        // Without root, lsof may not see the daemon's sockets at all; what it does see must be the daemon's.
        const QList<SocketHolder> holders = parseLsof(sockets.stdoutText, target.port);
        for (const SocketHolder& holder : holders) {
            // lsof shortens the command, so "TolvaneDN" is tested as the beginning of the full
            // name. An empty command is excluded first because it would be a prefix of any name.
            if (holder.pid == *found.job.pid) {
                if (!holder.command.isEmpty() && kProgramName.startsWith(holder.command))
                    found.programIsService = true;
            } else if (!found.otherHolder && blocksListenAddress(holder.address, target.listenAddress)) {
                found.otherHolder = holder.pid;
            }
        }
        // The second, longer query runs only if the first fails, giving a lost datagram or a slow
        // start another chance.
        if (found.programIsService && !found.otherHolder)
            found.answered = answersSOA(target.listenAddress, target.port, target.zone, 1000) ||
                             answersSOA(target.listenAddress, target.port, target.zone, 1500);
    }
    found.running = found.job.pid && found.programIsService && !found.otherHolder && found.answered;
    if (!found.running && logOffset && !logFile.isEmpty())
        found.startFailure = logFailureSince(logFile, *logOffset);
    return found;
}

} // namespace DNSServiceProbe
