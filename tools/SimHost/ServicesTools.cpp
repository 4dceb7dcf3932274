// Stand-ins of the quota tool (snquota), the socket lister (lsof) and launchctl's job verbs (bootstrap, bootout,
// load, unload, list) that the quota service and the DNS service manager drive.
//
// State files (ROOT/.simhost/state/):
//   quotas.json   {"<volume>": [{"type": "user"|"group"|"directory", "name", "hard", "soft", "grace",
//                 "current"}]}, in the order the tool lists them; sizes as given to `snquota -S`
//   launchd.json  shared with DiscoveryTools.cpp: {"jobs": {"<label>": {"program", "pid", ...}}}; jobs loaded from a
//                 property list also keep "plist" and "arguments" (platform paths), and "disabled": {"<label>": true}
//                 holds what `unload -w` disabled. A loaded job whose program is an executable file counts as
//                 running (a pid); the program itself is not started.
#include "Layout.h"
#include "SimHost.h"
#include "Tools.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <cmath>
#include <grp.h>
#include <optional>
#include <pwd.h>
#include <unistd.h>

namespace SimHost {

namespace {

// A path a tool was given, on disk: paths under the root stay, platform paths are taken under the root.
QString onDisk(const Call& call, const QString& path) {
    if (call.root.isEmpty() || path == call.root || path.startsWith(call.root + QLatin1Char('/')))
        return path;
    return call.root + path;
}

// The platform's name of a path under the root.
QString platformPath(const Call& call, const QString& path) {
    if (!call.root.isEmpty() && path.startsWith(call.root + QLatin1Char('/')))
        return path.mid(call.root.size());
    return path;
}

// ---- snquota

constexpr const char* kQuotaState = "quotas.json";

std::optional<double> sizeBytes(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^([0-9]+(?:\\.[0-9]+)?)([KMGTPkmgtp]?)$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    static const QString units = QStringLiteral("KMGTP");
    const qsizetype unit = m.captured(2).isEmpty() ? -1 : units.indexOf(m.captured(2).toUpper());
    return m.captured(1).toDouble() * std::pow(1024.0, double(unit + 1));
}

bool validGrace(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^[0-9]+[smhdwSMHDW]?$"));
    return form.match(text).hasMatch();
}

QString quotaStatus(const QJsonObject& q) {
    const double hard = sizeBytes(q.value(QStringLiteral("hard")).toString()).value_or(0);
    const double soft = sizeBytes(q.value(QStringLiteral("soft")).toString()).value_or(0);
    const double current = sizeBytes(q.value(QStringLiteral("current")).toString()).value_or(0);
    if (hard == 0 && soft == 0)
        return QStringLiteral("NoLimit");
    if (hard > 0 && current >= hard)
        return QStringLiteral("OverHard");
    if (soft > 0 && current > soft)
        return QStringLiteral("OverSoft");
    return QStringLiteral("Under");
}

// The mount point of an Xsan volume by its name, from the mount table.
std::optional<QString> mountPointOf(const Call& call, const QString& volume) {
    for (const QJsonValue& v : loadState(call, QStringLiteral("mounts.json")).array()) {
        const QJsonObject m = v.toObject();
        if (m.value(QStringLiteral("type")).toString() == QLatin1String("acfs") &&
            m.value(QStringLiteral("mountPoint")).toString() == QStringLiteral("/Volumes/") + volume)
            return m.value(QStringLiteral("mountPoint")).toString();
    }
    return std::nullopt;
}

bool knownPrincipal(const Call& call, const QString& kind, const QString& name) {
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

std::optional<QuotaCommand> parseQuotaCommand(const QStringList& args) {
    QuotaCommand c;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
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
    if (c.volume.isEmpty() || c.list == c.set)
        return std::nullopt;
    if (c.set && (c.kind.isEmpty() || (!c.zero && (!c.soft || !c.hard || !c.grace))))
        return std::nullopt;
    if (c.format != QLatin1String("text") && c.format != QLatin1String("json"))
        return std::nullopt;
    return c;
}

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
    QJsonObject state = loadState(call, QString::fromLatin1(kQuotaState)).object();
    QJsonArray quotas = state.value(c->volume).toArray();
    if (c->list) {
        call.out(quotaListing(quotas, c->format == QLatin1String("json")));
        return 0;
    }

    QString name = c->name;
    if (c->kind == QLatin1String("directory")) {
        if (!name.startsWith(QLatin1Char('/')))
            name.prepend(QLatin1Char('/'));
        if (name.startsWith(*mountPoint + QLatin1Char('/')))
            name = name.mid(mountPoint->size());
        if (!QFileInfo(call.rootPath(*mountPoint + name)).isDir()) {
            call.err(QStringLiteral("snquota: directory '%1' does not exist on %2\n").arg(c->name, c->volume));
            return 1;
        }
    } else if (!knownPrincipal(call, c->kind, name)) {
        call.err(QStringLiteral("snquota: unknown %1 '%2'\n").arg(c->kind, name));
        return 1;
    }
    qsizetype at = -1;
    for (qsizetype i = 0; i < quotas.size(); ++i) {
        const QJsonObject q = quotas[i].toObject();
        if (q.value(QStringLiteral("type")).toString() == c->kind && q.value(QStringLiteral("name")).toString() == name)
            at = i;
    }
    if (c->zero) {
        if (at >= 0)
            quotas.removeAt(at);
    } else {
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
        if (hard > 0 && soft > hard) {
            call.err(QStringLiteral("snquota: soft limit may not exceed hard limit\n"));
            return 1;
        }
        QJsonObject q = at >= 0 ? quotas[at].toObject()
                                : QJsonObject{{QStringLiteral("type"), c->kind},
                                              {QStringLiteral("name"), name},
                                              {QStringLiteral("current"), QStringLiteral("0")}};
        q.insert(QStringLiteral("soft"), *c->soft);
        q.insert(QStringLiteral("hard"), *c->hard);
        q.insert(QStringLiteral("grace"), *c->grace);
        if (at >= 0)
            quotas[at] = q;
        else
            quotas << q;
    }
    state.insert(c->volume, quotas);
    saveState(call, QString::fromLatin1(kQuotaState), QJsonDocument(state));
    return 0;
}

// ---- launchctl jobs

struct PlistJob {
    QString label;
    QStringList arguments;
};

// Label and ProgramArguments of a launch-daemon property list; none when it is unreadable or has no label.
std::optional<PlistJob> readPlistJob(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    QXmlStreamReader xml(&f);
    PlistJob job;
    QString key;
    int depth = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            ++depth;
            const auto element = xml.name();
            if (element == QLatin1String("key") && depth == 3) {
                key = xml.readElementText();
                --depth;
            } else if (element == QLatin1String("string") && depth == 3 && key == QLatin1String("Label")) {
                job.label = xml.readElementText();
                --depth;
            } else if (element == QLatin1String("string") && depth == 4 && key == QLatin1String("ProgramArguments")) {
                job.arguments << xml.readElementText();
                --depth;
            }
        } else if (xml.isEndElement()) {
            --depth;
        }
    }
    if (xml.hasError() || job.label.isEmpty())
        return std::nullopt;
    return job;
}

QJsonObject loadLaunchd(const Call& call) {
    return loadState(call, QStringLiteral("launchd.json")).object();
}

void saveLaunchd(const Call& call, const QJsonObject& launchd) {
    saveState(call, QStringLiteral("launchd.json"), QJsonDocument(launchd));
}

// Loads the job; it runs when its program is an executable file.
void loadJob(const Call& call, QJsonObject& launchd, const PlistJob& job, const QString& plist) {
    QJsonObject jobs = launchd.value(QStringLiteral("jobs")).toObject();
    int pid = 4100;
    for (const QJsonValue& j : jobs)
        pid = std::max(pid, j.toObject().value(QStringLiteral("pid")).toInt() + 1);
    const QString program = onDisk(call, job.arguments.value(0));
    const bool runs = !job.arguments.isEmpty() && QFileInfo(program).isFile() &&
                      ::access(QFile::encodeName(program).constData(), X_OK) == 0;
    QStringList arguments;
    for (const QString& a : job.arguments)
        arguments << platformPath(call, a);
    jobs.insert(job.label, QJsonObject{{QStringLiteral("program"), arguments.value(0)},
                                       {QStringLiteral("arguments"), QJsonArray::fromStringList(arguments)},
                                       {QStringLiteral("plist"), platformPath(call, plist)},
                                       {QStringLiteral("pid"), runs ? pid : 0}});
    launchd.insert(QStringLiteral("jobs"), jobs);
}

bool isLoaded(const QJsonObject& launchd, const QString& label) {
    return launchd.value(QStringLiteral("jobs")).toObject().contains(label);
}

bool isDisabled(const QJsonObject& launchd, const QString& label) {
    return launchd.value(QStringLiteral("disabled")).toObject().value(label).toBool();
}

void setDisabled(QJsonObject& launchd, const QString& label, bool disabled) {
    QJsonObject set = launchd.value(QStringLiteral("disabled")).toObject();
    if (disabled)
        set.insert(label, true);
    else
        set.remove(label);
    launchd.insert(QStringLiteral("disabled"), set);
}

void unloadJob(QJsonObject& launchd, const QString& label) {
    QJsonObject jobs = launchd.value(QStringLiteral("jobs")).toObject();
    jobs.remove(label);
    launchd.insert(QStringLiteral("jobs"), jobs);
}

int bootstrap(Call& call) {
    if (call.args.size() != 3 || call.args[1] != QLatin1String("system")) {
        call.err(QStringLiteral("Usage: launchctl bootstrap <domain-target> [service-path, service-path2, ...]\n"));
        return 64;
    }
    if (!call.privileged) {
        call.err(QStringLiteral("Bootstrap failed: 1: Operation not permitted\n"));
        return 1;
    }
    const QString plist = onDisk(call, call.args[2]);
    if (!QFileInfo::exists(plist)) {
        call.err(QStringLiteral("Bootstrap failed: 2: No such file or directory\n"));
        return 2;
    }
    const std::optional<PlistJob> job = readPlistJob(plist);
    QJsonObject launchd = loadLaunchd(call);
    if (!job || isLoaded(launchd, job->label)) {
        call.err(QStringLiteral("Bootstrap failed: 5: Input/output error\n"));
        return 5;
    }
    if (isDisabled(launchd, job->label)) {
        call.err(QStringLiteral("Bootstrap failed: 119: Service is disabled\n"));
        return 119;
    }
    loadJob(call, launchd, *job, plist);
    saveLaunchd(call, launchd);
    return 0;
}

int bootout(Call& call) {
    if (call.args.size() != 2 || !call.args[1].startsWith(QLatin1String("system/"))) {
        call.err(QStringLiteral("Usage: launchctl bootout <domain-target> [service-path1, service-path2, ...] | "
                                "<service-target>\n"));
        return 64;
    }
    if (!call.privileged) {
        call.err(QStringLiteral("Boot-out failed: 1: Operation not permitted\n"));
        return 1;
    }
    const QString label = call.args[1].mid(7);
    QJsonObject launchd = loadLaunchd(call);
    if (!isLoaded(launchd, label)) {
        call.err(QStringLiteral("Boot-out failed: 3: No such process\n"));
        return 3;
    }
    unloadJob(launchd, label);
    saveLaunchd(call, launchd);
    return 0;
}

// The legacy verbs: "load [-w] PLIST" and "unload [-w] PLIST"; -w also enables or disables the job.
int loadOrUnload(Call& call, bool load) {
    const bool persist = call.args.value(1) == QLatin1String("-w");
    if (call.args.size() != (persist ? 3 : 2)) {
        call.err(load ? QStringLiteral("Usage: launchctl load [-wF] [-S <session>] [-D <domain>] <paths>\n")
                      : QStringLiteral("Usage: launchctl unload [-wF] [-S <session>] [-D <domain>] <paths>\n"));
        return 64;
    }
    const QString verb = load ? QStringLiteral("Load") : QStringLiteral("Unload");
    if (!call.privileged) {
        call.err(verb + QStringLiteral(" failed: 1: Operation not permitted\n"));
        return 1;
    }
    const QString plist = onDisk(call, call.args.last());
    const std::optional<PlistJob> job = readPlistJob(plist);
    if (!job) {
        call.err(QStringLiteral("%1: No such file or directory\n%2 failed: 2: No such file or directory\n")
                     .arg(call.args.last(), verb));
        return 2;
    }
    QJsonObject launchd = loadLaunchd(call);
    if (persist)
        setDisabled(launchd, job->label, !load);
    int status = 0;
    if (load) {
        if (isDisabled(launchd, job->label)) {
            call.err(QStringLiteral("Load failed: 119: Service is disabled\n"));
            status = 119;
        } else if (isLoaded(launchd, job->label)) {
            call.err(QStringLiteral("Load failed: 5: Input/output error\n"));
            status = 5;
        } else {
            loadJob(call, launchd, *job, plist);
        }
    } else if (isLoaded(launchd, job->label)) {
        unloadJob(launchd, job->label);
    } else {
        call.err(QStringLiteral("Unload failed: 113: Could not find specified service\n"));
        status = 113;
    }
    saveLaunchd(call, launchd);
    return status;
}

// "launchctl list": the system domain's jobs as root; a user sees only the jobs of their own domain (none here).
int listJobs(Call& call) {
    QString out = QStringLiteral("PID\tStatus\tLabel\n");
    if (call.privileged) {
        const QJsonObject jobs = loadLaunchd(call).value(QStringLiteral("jobs")).toObject();
        for (auto it = jobs.begin(); it != jobs.end(); ++it) {
            const int pid = it.value().toObject().value(QStringLiteral("pid")).toInt();
            out += (pid > 0 ? QString::number(pid) : QStringLiteral("-")) + QStringLiteral("\t0\t") + it.key() +
                   QLatin1Char('\n');
        }
    }
    call.out(out);
    return 0;
}

// ---- lsof: the UDP sockets of running jobs whose program is the DNS service program, bound as its configuration
// says. Without root only the caller's own processes are listed, and the jobs run as root.

struct UdpSocket {
    QString command;
    int pid = 0;
    QString address;
    int port = 0;
};

QList<UdpSocket> dnsSockets(const Call& call) {
    QList<UdpSocket> sockets;
    const QJsonObject jobs = loadLaunchd(call).value(QStringLiteral("jobs")).toObject();
    for (const QJsonValue& value : jobs) {
        const QJsonObject job = value.toObject();
        const int pid = job.value(QStringLiteral("pid")).toInt();
        const QJsonArray arguments = job.value(QStringLiteral("arguments")).toArray();
        if (pid <= 0 ||
            QFileInfo(job.value(QStringLiteral("program")).toString()).fileName() != QLatin1String("TolvaneDNS"))
            continue;
        QFile config(onDisk(call, arguments.size() > 1
                                      ? arguments[1].toString()
                                      : QStringLiteral("/Library/Application Support/Tolvane/dns/config.json")));
        if (!config.open(QIODevice::ReadOnly))
            continue;
        const QJsonObject c = QJsonDocument::fromJson(config.readAll()).object();
        const QString address = c.value(QStringLiteral("listenAddress")).toString();
        sockets << UdpSocket{QStringLiteral("TolvaneDN"), pid,
                             address == QLatin1String("0.0.0.0") || address.isEmpty() ? QStringLiteral("*") : address,
                             c.value(QStringLiteral("listenPort")).toInt()};
    }
    return sockets;
}

int lsof(Call& call) {
    std::optional<int> port;
    for (const QString& a : call.args) {
        if (a == QLatin1String("-nP") || a == QLatin1String("-n") || a == QLatin1String("-P") ||
            a == QLatin1String("-Pn"))
            continue;
        static const QRegularExpression inet(QStringLiteral("^-i(UDP|udp|TCP|tcp)?(?::([0-9]+))?$"));
        const QRegularExpressionMatch m = inet.match(a);
        if (!m.hasMatch()) {
            call.err(QStringLiteral("lsof: unsupported option: %1\n").arg(a));
            return 1;
        }
        if (m.captured(1).compare(QLatin1String("tcp"), Qt::CaseInsensitive) == 0)
            return 1; // the simulated host has no TCP listeners of interest
        if (!m.captured(2).isEmpty())
            port = m.captured(2).toInt();
    }
    QString out;
    if (call.privileged) {
        for (const UdpSocket& s : dnsSockets(call)) {
            if (port && *port != s.port)
                continue;
            out += QStringLiteral("%1 %2 root    3u  IPv4 0x5e1f00d2c3b4a596      0t0  UDP %3:%4\n")
                       .arg(s.command.leftJustified(9), QString::number(s.pid).rightJustified(6), s.address,
                            QString::number(s.port));
        }
    }
    if (out.isEmpty())
        return 1;
    call.out(QStringLiteral("COMMAND      PID USER   FD   TYPE             DEVICE SIZE/OFF NODE NAME\n") + out);
    return 0;
}

ToolSpec tool(const char* name, QStringList paths, std::function<int(Call&)> run, bool xsan = false) {
    ToolSpec spec;
    spec.name = QString::fromLatin1(name);
    spec.paths = std::move(paths);
    spec.run = std::move(run);
    spec.xsanTool = xsan;
    return spec;
}

} // namespace

int launchctlJobVerb(Call& call) {
    const QString verb = call.args.value(0);
    if (verb == QLatin1String("bootstrap"))
        return bootstrap(call);
    if (verb == QLatin1String("bootout"))
        return bootout(call);
    if (verb == QLatin1String("load"))
        return loadOrUnload(call, true);
    if (verb == QLatin1String("unload"))
        return loadOrUnload(call, false);
    if (verb == QLatin1String("list") && call.args.size() == 1)
        return listJobs(call);
    return -1;
}

void appendServicesTools(QList<ToolSpec>& list) {
    list << tool("snquota", {QStringLiteral("/System/Library/Filesystems/acfs.fs/Contents/bin/snquota")}, snquota, true)
         << tool("lsof", {QStringLiteral("/usr/sbin/lsof")}, lsof);
}

void layoutServices(const LayoutContext& ctx) {
    ctx.mkdir(QStringLiteral("/Library/LaunchDaemons"));
    ctx.mkdir(QStringLiteral("/Library/Logs"));
    ctx.mkdir(QStringLiteral("/Library/Application Support"));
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
        quotas.insert(QStringLiteral("Media"),
                      QJsonArray{quota("user", "alice", "2T", "1.5T", "1w", "1.2T"),
                                 quota("user", "bob", "500G", "400G", "24h", "450G"),
                                 quota("group", "editors", "10T", "8T", "1w", "6.4T"),
                                 quota("directory", "/Projects/Feature_Film", "5T", "4T", "2d", "5.1T")});
    }
    ctx.write(QStringLiteral("/.simhost/state/") + QString::fromLatin1(kQuotaState), QJsonDocument(quotas).toJson());
}

} // namespace SimHost
