// Stand-ins of the quota tool (snquota) and the socket lister (lsof) that the quota service and the DNS service
// manager drive; launchctl's job verbs are in LaunchdTools.cpp.
//
// State files (ROOT/.simhost/state/):
//   quotas.json   {"<volume>": [{"type": "user"|"group"|"directory", "name", "hard", "soft", "grace",
//                 "current"}]}, in the order the tool lists them; sizes as given to `snquota -S`
#include "Layout.h"
#include "SimHost.h"
#include "Tools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <arpa/inet.h>
#include <cmath>
#include <cstring>
#include <grp.h>
#include <netinet/in.h>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace SimHost {

namespace {

// ---- snquota

constexpr const char* kQuotaState = "quotas.json";

// Reads a size such as "500G" or "1.5T" into bytes. A sign, a space or a longer unit such as "TB"
// gives nullopt, which is distinct from a valid "0".
std::optional<double> sizeBytes(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^([0-9]+(?:\\.[0-9]+)?)([KMGTPkmgtp]?)$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    static const QString units = QStringLiteral("KMGTP");
    // The index plus one is the power of 1024, and -1 for no unit makes it 1024^0. "1.5T" has
    // index 3, so it is 1.5 * 1024^4 = 1649267441664 bytes.
    const qsizetype unit = m.captured(2).isEmpty() ? -1 : units.indexOf(m.captured(2).toUpper());
    return m.captured(1).toDouble() * std::pow(1024.0, double(unit + 1));
}

// Takes whole numbers with at most one unit letter, such as "1w", "24h" or "30"; fractions are
// refused.
bool validGrace(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^[0-9]+[smhdwSMHDW]?$"));
    return form.match(text).hasMatch();
}

// Works out the status at listing time from the stored sizes, so it is never stored itself. A size
// that can't be read counts as 0, and a limit of 0 means no limit.
QString quotaStatus(const QJsonObject& q) {
    const double hard = sizeBytes(q.value(QStringLiteral("hard")).toString()).value_or(0);
    const double soft = sizeBytes(q.value(QStringLiteral("soft")).toString()).value_or(0);
    const double current = sizeBytes(q.value(QStringLiteral("current")).toString()).value_or(0);
    if (hard == 0 && soft == 0)
        return QStringLiteral("NoLimit");
    // The hard limit is checked first, so a usage above both limits reports OverHard. Reaching the
    // hard limit is enough, while the soft one must be exceeded: with 400G soft and 500G hard,
    // 400G is Under, 450G OverSoft and 500G OverHard.
    if (hard > 0 && current >= hard)
        return QStringLiteral("OverHard");
    if (soft > 0 && current > soft)
        return QStringLiteral("OverSoft");
    return QStringLiteral("Under");
}

// The mount point of an Xsan volume by its name, from the mount table.
std::optional<QString> mountPointOf(const Call& call, const QString& volume) {
    for (const QJsonValue& v : loadState(call, QStringLiteral("mounts.json")).array()) {
        // Only a mount of type acfs at exactly /Volumes/NAME counts; the same volume mounted
        // elsewhere is not found.
        const QJsonObject m = v.toObject();
        if (m.value(QStringLiteral("type")).toString() == QLatin1String("acfs") &&
            m.value(QStringLiteral("mountPoint")).toString() == QStringLiteral("/Volumes/") + volume)
            return m.value(QStringLiteral("mountPoint")).toString();
    }
    return std::nullopt;
}

// Looks a name up from the nearest source to the farthest: the host's own accounts, the simulated
// local users, then every directory node. One hit is enough.
bool knownPrincipal(const Call& call, const QString& kind, const QString& name) {
    // A name of digits alone is taken as an ID and accepted without a lookup, even if no account
    // has it.
    static const QRegularExpression numeric(QStringLiteral("^[0-9]+$"));
    if (numeric.match(name).hasMatch())
        return true;
    const QByteArray local = name.toLocal8Bit();
    if (kind == QLatin1String("user")) {
        if (::getpwnam(local.constData()) || loadState(call, QStringLiteral("users.json"))
                                                 .object()
                                                 .value(QStringLiteral("users"))
                                                 .toObject()
                                                 .contains(name))
            return true;
    } else if (::getgrnam(local.constData()) || name == QLatin1String("staff") || name == QLatin1String("admin")) {
        // staff and admin pass as groups even on a host that lacks them.
        return true;
    }
    const QString list = kind == QLatin1String("user") ? QStringLiteral("users") : QStringLiteral("groups");
    for (const QJsonValue& node :
         loadState(call, QStringLiteral("directory.json")).object().value(QStringLiteral("nodes")).toArray())
        for (const QJsonValue& record : node.toObject().value(list).toArray())
            if (record.toObject().value(QStringLiteral("name")).toString() == name)
                return true;
    return false;
}

// The three limits are optional so that one left out can be told from one given as an empty
// string.
struct QuotaCommand {
    QString volume;
    bool list = false;
    bool set = false;
    bool zero = false;
    QString kind;
    QString name;
    std::optional<QString> soft, hard, grace;
    QString format = QStringLiteral("text");
};

// Gives nullopt for every kind of wrong usage, and snquota then prints its usage text. A returned
// command has a volume, exactly one of -L and -S, and for -S all that the action needs.
std::optional<QuotaCommand> parseQuotaCommand(const QStringList& args) {
    QuotaCommand c;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // Checking here that a value follows lets every args[++i] below stay within the list.
        const bool takesValue = a == QLatin1String("-F") || a == QLatin1String("-u") || a == QLatin1String("-g") ||
                                a == QLatin1String("-d") || a == QLatin1String("-s") || a == QLatin1String("-h") ||
                                a == QLatin1String("-t") || a == QLatin1String("-o");
        if (takesValue && i + 1 >= args.size())
            return std::nullopt;
        if (a == QLatin1String("-F"))
            c.volume = args[++i];
        else if (a == QLatin1String("-L"))
            c.list = true;
        else if (a == QLatin1String("-S"))
            c.set = true;
        else if (a == QLatin1String("-z"))
            c.zero = true;
        else if (a == QLatin1String("-u") || a == QLatin1String("-g") || a == QLatin1String("-d")) {
            // A later -u, -g or -d replaces an earlier one, kind and name together.
            c.kind = a == QLatin1String("-u")   ? QStringLiteral("user")
                     : a == QLatin1String("-g") ? QStringLiteral("group")
                                                : QStringLiteral("directory");
            c.name = args[++i];
        } else if (a == QLatin1String("-s"))
            c.soft = args[++i];
        else if (a == QLatin1String("-h"))
            c.hard = args[++i];
        else if (a == QLatin1String("-t"))
            c.grace = args[++i];
        else if (a == QLatin1String("-o"))
            c.format = args[++i];
        else
            return std::nullopt;
    }
    // The flags are equal when both or neither were given, so this one test refuses both cases.
    if (c.volume.isEmpty() || c.list == c.set)
        return std::nullopt;
    // Setting needs a user, group or directory, and all three limits unless -z clears the quota.
    // snquota relies on this when it reads the optionals without a check.
    if (c.set && (c.kind.isEmpty() || (!c.zero && (!c.soft || !c.hard || !c.grace))))
        return std::nullopt;
    if (c.format != QLatin1String("text") && c.format != QLatin1String("json"))
        return std::nullopt;
    return c;
}

// Both forms show the sizes as stored text, such as "1.5T", and compute the status afresh for each
// row.
QString quotaListing(const QJsonArray& quotas, bool json) {
    if (json) {
        QJsonArray out;
        for (const QJsonValue& v : quotas) {
            const QJsonObject q = v.toObject();
            out << QJsonObject{{QStringLiteral("Type"), q.value(QStringLiteral("type"))},
                               {QStringLiteral("Name"), q.value(QStringLiteral("name"))},
                               {QStringLiteral("HardLimit"), q.value(QStringLiteral("hard"))},
                               {QStringLiteral("SoftLimit"), q.value(QStringLiteral("soft"))},
                               {QStringLiteral("GracePer"), q.value(QStringLiteral("grace"))},
                               {QStringLiteral("CurSize"), q.value(QStringLiteral("current"))},
                               {QStringLiteral("Status"), quotaStatus(q)}};
        }
        return QString::fromUtf8(
            QJsonDocument(QJsonObject{{QStringLiteral("returnCode"), 0}, {QStringLiteral("quotas"), out}}).toJson());
    }
    // Expects exactly seven cells: five right-aligned in 12 columns, the type in 10, and the name
    // last, where its length can't shift another column. A longer cell is not cut and pushes the
    // rest to the right.
    const auto row = [](const QStringList& cells) {
        QString line;
        for (int i = 0; i < 5; ++i)
            line += cells[i].rightJustified(12);
        return line + QStringLiteral("  ") + cells[5].leftJustified(10) + cells[6] + QLatin1Char('\n');
    };
    QString out =
        row({QStringLiteral("HardLimit"), QStringLiteral("SoftLimit"), QStringLiteral("GracePer."),
             QStringLiteral("CurSize"), QStringLiteral("Status"), QStringLiteral("Type"), QStringLiteral("Name")});
    for (const QJsonValue& v : quotas) {
        const QJsonObject q = v.toObject();
        out += row({q.value(QStringLiteral("hard")).toString(), q.value(QStringLiteral("soft")).toString(),
                    q.value(QStringLiteral("grace")).toString(), q.value(QStringLiteral("current")).toString(),
                    quotaStatus(q), q.value(QStringLiteral("type")).toString(),
                    q.value(QStringLiteral("name")).toString()});
    }
    return out;
}

// Checks run from the outside in: privilege, usage, names, mount, then the principal and the
// limits. Each failure returns 1 before saveState, so a refused command leaves the quotas as they
// were.
int snquota(Call& call) {
    if (!call.privileged) {
        call.err(QStringLiteral("snquota: permission denied: must be run as root\n"));
        return 1;
    }
    const std::optional<QuotaCommand> c = parseQuotaCommand(call.args);
    if (!c) {
        call.err(QStringLiteral("usage: snquota -F fsname [-o text|json] -L\n"
                                "       snquota -F fsname -S {-u user | -g group | -d dir} -s soft -h hard -t grace\n"
                                "       snquota -F fsname -S -z {-u user | -g group | -d dir}\n"));
        return 1;
    }
    // A file system or principal that looks like an option is refused, as the tool's own option parser would.
    for (const QString& value : {c->volume, c->name})
        if (value.startsWith(QLatin1Char('-'))) {
            call.err(QStringLiteral("snquota: invalid argument '%1'\n").arg(value));
            return 1;
        }
    const std::optional<QString> mountPoint = mountPointOf(call, c->volume);
    if (!mountPoint) {
        call.err(QStringLiteral("snquota: unable to determine mount point for file system '%1'\n").arg(c->volume));
        return 1;
    }
    // The state covers all volumes. Only this volume's list is taken out and later put back, so
    // the others survive the save.
    QJsonObject state = loadState(call, QString::fromLatin1(kQuotaState)).object();
    QJsonArray quotas = state.value(c->volume).toArray();
    // Listing ends here, before the checks of kind and name, which -L does not need.
    if (c->list) {
        call.out(quotaListing(quotas, c->format == QLatin1String("json")));
        return 0;
    }

    QString name = c->name;
    // Directory quotas are stored relative to the volume, with a leading slash. On Media,
    // "Projects/A", "/Projects/A" and "/Volumes/Media/Projects/A" all become "/Projects/A", so
    // they find the same entry below.
    if (c->kind == QLatin1String("directory")) {
        if (!name.startsWith(QLatin1Char('/')))
            name.prepend(QLatin1Char('/'));
        // The slash added to the mount point keeps /Volumes/Media from matching the start of
        // /Volumes/Media2/A.
        if (name.startsWith(*mountPoint + QLatin1Char('/')))
            name = name.mid(mountPoint->size());
        // The folder is looked for under the simulated root, not on the host.
        if (!QFileInfo(call.rootPath(*mountPoint + name)).isDir()) {
            call.err(QStringLiteral("snquota: directory '%1' does not exist on %2\n").arg(c->name, c->volume));
            return 1;
        }
    } else if (!knownPrincipal(call, c->kind, name)) {
        call.err(QStringLiteral("snquota: unknown %1 '%2'\n").arg(c->kind, name));
        return 1;
    }
    // Stays -1 when this type and name have no quota yet. Both must match, as a user and a group
    // may share a name.
    qsizetype at = -1;
    for (qsizetype i = 0; i < quotas.size(); ++i) {
        const QJsonObject q = quotas[i].toObject();
        if (q.value(QStringLiteral("type")).toString() == c->kind && q.value(QStringLiteral("name")).toString() == name)
            at = i;
    }
    if (c->zero) {
        // Clearing a quota that does not exist changes nothing and still succeeds.
        if (at >= 0)
            quotas.removeAt(at);
    } else {
        // The sizes must pass this test before the two conversions below, which dereference their
        // results without a check.
        for (const QString& size : {*c->soft, *c->hard})
            if (!sizeBytes(size)) {
                call.err(QStringLiteral("snquota: invalid size '%1'\n").arg(size));
                return 1;
            }
        if (!validGrace(*c->grace)) {
            call.err(QStringLiteral("snquota: invalid grace period '%1'\n").arg(*c->grace));
            return 1;
        }
        const double soft = *sizeBytes(*c->soft);
        const double hard = *sizeBytes(*c->hard);
        // A hard limit of 0 means none, so it allows a soft limit of any size.
        if (hard > 0 && soft > hard) {
            call.err(QStringLiteral("snquota: soft limit may not exceed hard limit\n"));
            return 1;
        }
        // An existing entry is taken over with its current usage, and only its limits change; a
        // new one starts with a usage of "0".
        QJsonObject q = at >= 0 ? quotas[at].toObject()
                                : QJsonObject{{QStringLiteral("type"), c->kind},
                                              {QStringLiteral("name"), name},
                                              {QStringLiteral("current"), QStringLiteral("0")}};
        // Kept as typed, not in bytes, because the listing shows the same text again.
        q.insert(QStringLiteral("soft"), *c->soft);
        q.insert(QStringLiteral("hard"), *c->hard);
        q.insert(QStringLiteral("grace"), *c->grace);
        // Writing to the old position keeps the listing order; new quotas go to the end.
        if (at >= 0)
            quotas[at] = q;
        else
            quotas << q;
    }
    state.insert(c->volume, quotas);
    saveState(call, QString::fromLatin1(kQuotaState), QJsonDocument(state));
    return 0;
}

// ---- lsof: the UDP sockets the kernel lists in /proc/net/udp and udp6, matched by inode to the descriptors of
// the processes whose /proc entries the caller may read (its own, as the real tool without root).

struct UdpSocket {
    // udpTable fills the address family, address, port and inode; the process fields stay at their
    // defaults until udpSocketsOfProcesses finds a descriptor with the same inode.
    QString command;
    qint64 pid = 0;
    QString user;
    int fd = 0;
    bool ipv6 = false;
    QString address;
    int port = 0;
    quint64 inode = 0;
};

// The kernel prints each 32-bit word of an address as the hex of its value in memory read as a host integer.
QString hexAddress(const QByteArray& hex, bool ipv6) {
    // An IPv4 address has 8 hex digits and an IPv6 address 32; for another length the address
    // stays empty.
    if (hex.size() != (ipv6 ? 32 : 8))
        return {};
    quint32 words[4] = {};
    for (int i = 0; i < hex.size() / 8; ++i)
        words[i] = hex.mid(i * 8, 8).toUInt(nullptr, 16);
    char text[INET6_ADDRSTRLEN] = {};
    if (!ipv6) {
        if (words[0] == 0)
            return QStringLiteral("*");
        in_addr address{};
        address.s_addr = words[0];
        inet_ntop(AF_INET, &address, text, sizeof text);
        return QString::fromLatin1(text);
    }
    in6_addr address{};
    // The four words fill the 16 bytes of the address exactly.
    std::memcpy(&address, words, sizeof address);
    if (IN6_IS_ADDR_UNSPECIFIED(&address))
        return QStringLiteral("*");
    inet_ntop(AF_INET6, &address, text, sizeof text);
    return QLatin1Char('[') + QString::fromLatin1(text) + QLatin1Char(']');
}

QList<UdpSocket> udpTable() {
    QList<UdpSocket> sockets;
    // A table that can't be opened, as on a host without IPv6 or without /proc, is passed over and
    // adds no sockets.
    for (const bool ipv6 : {false, true}) {
        QFile table(ipv6 ? QStringLiteral("/proc/net/udp6") : QStringLiteral("/proc/net/udp"));
        if (!table.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> lines = table.readAll().split('\n');
        // Starts at 1 because the first line holds the column headings. The empty piece after the
        // last newline has too few fields and is dropped below.
        for (qsizetype i = 1; i < lines.size(); ++i) {
            // The kernel pads its columns, so runs of spaces are collapsed before the split. Field
            // 1 is then the local address with its port, and field 9 the inode.
            const QList<QByteArray> fields = lines[i].simplified().split(' ');
            if (fields.size() < 10)
                continue;
            const QList<QByteArray> local = fields[1].split(':');
            if (local.size() != 2)
                continue;
            UdpSocket s;
            s.ipv6 = ipv6;
            s.address = hexAddress(local[0], ipv6);
            // The port is in hex but already in host order: "0035" is 53.
            s.port = int(local[1].toUInt(nullptr, 16));
            s.inode = fields[9].toULongLong();
            // Inode 0 can't be matched to a descriptor.
            if (s.inode != 0)
                sockets << s;
        }
    }
    return sockets;
}

// Joins two views of the system: the kernel's table knows addresses by inode, and the links in
// /proc/PID/fd tell which process holds which inode. Without a port all UDP sockets are taken.
QList<UdpSocket> udpSocketsOfProcesses(std::optional<int> port) {
    QHash<quint64, UdpSocket> byInode;
    for (const UdpSocket& s : udpTable())
        if (!port || s.port == *port)
            byInode.insert(s.inode, s);
    QList<UdpSocket> found;
    // With no candidate the walk through every process is spared.
    if (byInode.isEmpty())
        return found;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : pids) {
        bool numeric = false;
        // Only the folders named by a number are processes; others, such as /proc/net, are
        // skipped.
        const qint64 pid = name.toLongLong(&numeric);
        if (!numeric)
            continue;
        const QString base = QStringLiteral("/proc/") + name;
        QDir fds(base + QStringLiteral("/fd"));
        // The descriptor links lead to sockets, which are neither files nor folders to Qt, so the
        // System filter is what lists them.
        const QStringList entries = fds.entryList(QDir::System | QDir::NoDotAndDotDot); // unreadable: none
        for (const QString& fd : entries) {
            char buf[64] = {};
            // readlink adds no terminator, so the length n sets where the text ends. A descriptor
            // closed since the listing gives -1 and is skipped.
            const ssize_t n = ::readlink(QFile::encodeName(fds.filePath(fd)).constData(), buf, sizeof buf - 1);
            if (n <= 0)
                continue;
            const QByteArray text(buf, n);
            if (!text.startsWith("socket:["))
                continue;
            // Cuts off the 8 characters of "socket:[" and the closing bracket: "socket:[12345]"
            // has 14 characters, so 5 are taken from position 8.
            const quint64 inode = text.mid(8, text.size() - 9).toULongLong();
            if (!byInode.contains(inode))
                continue;
            // A copy, because several descriptors or processes can share one socket and each of
            // them gets its own row.
            UdpSocket s = byInode.value(inode);
            s.pid = pid;
            s.fd = fd.toInt();
            QFile comm(base + QStringLiteral("/comm"));
            if (comm.open(QIODevice::ReadOnly))
                s.command = QString::fromLocal8Bit(comm.readAll().trimmed());
            // The owner of the /proc/PID folder stands for the process's user; an ID without an
            // account is shown as a number.
            struct stat st {};
            if (::stat(QFile::encodeName(base).constData(), &st) == 0) {
                const passwd* pw = ::getpwuid(st.st_uid);
                s.user = pw ? QString::fromLocal8Bit(pw->pw_name) : QString::number(st.st_uid);
            }
            found << s;
        }
    }
    // Folder entries come sorted as text, where "10" precedes "9"; this orders the rows by number,
    // first by process and then by descriptor.
    std::sort(found.begin(), found.end(),
              [](const UdpSocket& a, const UdpSocket& b) { return std::tie(a.pid, a.fd) < std::tie(b.pid, b.fd); });
    return found;
}

// Returns 0 only when at least one socket was printed, so a caller can use the exit code to ask
// whether a port is in use.
int lsof(Call& call) {
    std::optional<int> port;
    for (const QString& a : call.args) {
        // Accepted without effect, since addresses and ports are printed as numbers in any case.
        if (a == QLatin1String("-nP") || a == QLatin1String("-n") || a == QLatin1String("-P") ||
            a == QLatin1String("-Pn"))
            continue;
        // Matches "-i", "-iUDP", "-i:53" and "-iUDP:53". The protocol and port are optional
        // captures, and an absent one comes back empty. Other arguments, a host part included, are
        // refused.
        static const QRegularExpression inet(QStringLiteral("^-i(UDP|udp|TCP|tcp)?(?::([0-9]+))?$"));
        const QRegularExpressionMatch m = inet.match(a);
        if (!m.hasMatch()) {
            call.err(QStringLiteral("lsof: unsupported option: %1\n").arg(a));
            return 1;
        }
        if (m.captured(1).compare(QLatin1String("tcp"), Qt::CaseInsensitive) == 0)
            return 1; // the simulated host has no TCP listeners of interest
        // When several -i options name a port, the last one counts.
        if (!m.captured(2).isEmpty())
            port = m.captured(2).toInt();
    }
    QString out;
    for (const UdpSocket& s : udpSocketsOfProcesses(port)) {
        // lsof shows the first nine characters of a command name.
        out += QStringLiteral("%1 %2 %3 %4u  %5 %6      0t0  UDP %7:%8\n")
                   .arg(s.command.left(9).leftJustified(9), QString::number(s.pid).rightJustified(7),
                        s.user.leftJustified(8), QString::number(s.fd).rightJustified(4),
                        s.ipv6 ? QStringLiteral("IPv6") : QStringLiteral("IPv4"),
                        QString::number(s.inode).rightJustified(8), s.address, QString::number(s.port));
    }
    // Nothing found means no output at all, not even the heading, and exit code 1.
    if (out.isEmpty())
        return 1;
    call.out(QStringLiteral("COMMAND       PID USER       FD  TYPE   DEVICE SIZE/OFF NODE NAME\n") + out);
    return 0;
}

// The xsan mark decides whether layoutMain links the tool in the "no-xsan" profile.
ToolSpec tool(const char* name, QStringList paths, std::function<int(Call&)> run, bool xsan = false) {
    ToolSpec spec;
    spec.name = QString::fromLatin1(name);
    spec.paths = std::move(paths);
    spec.run = std::move(run);
    spec.xsanTool = xsan;
    return spec;
}

} // namespace

// snquota belongs to Xsan and is missing from a "no-xsan" root; lsof is linked in every profile.
void appendServicesTools(QList<ToolSpec>& list) {
    list << tool("snquota", {QStringLiteral("/System/Library/Filesystems/acfs.fs/Contents/bin/snquota")}, snquota, true)
         << tool("lsof", {QStringLiteral("/usr/sbin/lsof")}, lsof);
}

void layoutServices(const LayoutContext& ctx) {
    ctx.mkdir(QStringLiteral("/Library/LaunchDaemons"));
    ctx.mkdir(QStringLiteral("/Library/Logs"));
    ctx.mkdir(QStringLiteral("/Library/Application Support"));
    // Stays empty outside the demo and large profiles, but the file is written all the same, so a
    // new layout also drops quotas set in an earlier one.
    QJsonObject quotas;
    if (ctx.demo()) {
        const auto quota = [](const char* type, const char* name, const char* hard, const char* soft, const char* grace,
                              const char* current) {
            return QJsonObject{{QStringLiteral("type"), QString::fromLatin1(type)},
                               {QStringLiteral("name"), QString::fromLatin1(name)},
                               {QStringLiteral("hard"), QString::fromLatin1(hard)},
                               {QStringLiteral("soft"), QString::fromLatin1(soft)},
                               {QStringLiteral("grace"), QString::fromLatin1(grace)},
                               {QStringLiteral("current"), QString::fromLatin1(current)}};
        };
        // The samples cover three statuses: alice and editors are Under, bob with 450G is
        // OverSoft, and Feature_Film with 5.1T of 5T is OverHard. The directory is given relative
        // to the volume, the form snquota looks up.
        quotas.insert(QStringLiteral("Media"),
                      QJsonArray{quota("user", "alice", "2T", "1.5T", "1w", "1.2T"),
                                 quota("user", "bob", "500G", "400G", "24h", "450G"),
                                 quota("group", "editors", "10T", "8T", "1w", "6.4T"),
                                 quota("directory", "/Projects/Feature_Film", "5T", "4T", "2d", "5.1T")});
    }
    ctx.write(QStringLiteral("/.simhost/state/") + QString::fromLatin1(kQuotaState), QJsonDocument(quotas).toJson());
}

} // namespace SimHost
