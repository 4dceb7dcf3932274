/*
 * Turns a discovery snapshot into stable text and compares that text with a stored expectation,
 * reporting the first differing line. dump() walks volumes, computers, logs, file trees and
 * deployment state in the order the snapshot holds them, so a change of order also shows up as a
 * difference. The small helpers replace values that vary between hosts or runs with markers such
 * as <host>, <fs> or <time>. UiText is rendered in the language LanguageManager holds at the time
 * of the call, so a caller must set the language before dump() and keep it until dump() returns.
 */
#include "ChineseText.h"
#include "SnapshotDump.h"

#include "Localization/LanguageManager.h"
#include "Services/SystemDiscovery.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTextStream>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace SnapshotDump {

namespace {

QString flag(bool b) {
    return b ? QStringLiteral("yes") : QStringLiteral("no");
}

// Quotes a present value and shows an absent one as a bare dash. A present but empty string thus
// prints as "" and stays distinct from nullopt.
QString opt(const std::optional<QString>& s) {
    return s ? QLatin1Char('"') + *s + QLatin1Char('"') : QStringLiteral("-");
}

QString uuid(const QUuid& id) {
    return id.toString(QUuid::WithoutBraces);
}

// Looks up the effective user, not the login user. getpwuid() returns null when the id has no
// entry, which gives an empty name here. The name is copied into a QString because the returned
// record is static storage that later calls may overwrite.
QString currentUser() {
    const passwd* pw = getpwuid(geteuid());
    return pw ? QString::fromLocal8Bit(pw->pw_name) : QString();
}

QString currentGroup() {
    const group* gr = getgrgid(getegid());
    return gr ? QString::fromLocal8Bit(gr->gr_name) : QString();
}

QString machineMasked(const QString& name) {
    return name == QSysInfo::machineHostName() ? QStringLiteral("<host>") : name;
}

// Takes the text by value because replace() edits it in place. Only stamps with milliseconds
// match: "2024-01-02 03:04:05.678 up" becomes "<time> up", while "2024-01-02 03:04:05" is left as
// it is. dump() relies on this difference to recognise unified log entries.
QString maskClock(QString text) {
    static const QRegularExpression stamp(QStringLiteral("\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\\.\\d{3}"));
    return text.replace(stamp, QStringLiteral("<time>"));
}

// The switch has no default, so a compiler can warn when an enumerator is added without a name. A
// value outside the enumeration gives an empty string.
QString mdsName(HostDeploymentStatus::MDSStatus s) {
    using S = HostDeploymentStatus::MDSStatus;
    switch (s) {
    case S::toolsMissing:
        return QStringLiteral("toolsMissing");
    case S::notDeployed:
        return QStringLiteral("notDeployed");
    case S::controller:
        return QStringLiteral("controller");
    case S::unknown:
        return QStringLiteral("unknown");
    }
    return {};
}

QString odName(HostDeploymentStatus::ODStatus s) {
    using S = HostDeploymentStatus::ODStatus;
    switch (s) {
    case S::notDeployed:
        return QStringLiteral("notDeployed");
    case S::master:
        return QStringLiteral("master");
    case S::replica:
        return QStringLiteral("replica");
    case S::unknown:
        return QStringLiteral("unknown");
    }
    return {};
}

// Prints a node before its children and recurses one level deeper for each generation. Indentation
// is depth * 2 + 2 spaces, so a root gets 2, its children 4 and their children 6. Owner and group
// are masked only when they equal the account running the test; other names remain visible.
void dumpNode(QTextStream& out, const FileNode& node, int depth) {
    const QString user = currentUser(), grp = currentGroup();
    QStringList acl;
    // Each entry becomes kind:principal, in list order, so reordered entries count as a
    // difference.
    for (const ACLEntry& e : node.aclEntries)
        acl << rawValue(e.principalKind) + QLatin1Char(':') + e.principal;
    out << QString(depth * 2 + 2, QLatin1Char(' ')) << "file " << node.absolutePath << " name=" << node.name
        << " dir=" << flag(node.isDirectory) << " mode=" << node.posixMode
        << " owner=" << (node.owner == user ? QStringLiteral("<user>") : node.owner)
        << " group=" << (node.group == grp ? QStringLiteral("<group>") : node.group)
        << " affinity=" << opt(node.affinity) << " acl=[" << acl.join(QLatin1Char(',')) << "]"
        << " id=" << uuid(node.id) << '\n';
    for (const FileNode& child : node.children)
        dumpNode(out, child, depth + 1);
}

// A text of the interface as the current language shows it.
QString shown(const UiText& text) {
    return text.render(LanguageManager::shared().language());
}

// Keeps nullopt as nullopt instead of rendering an empty text, so that opt() can still print a
// dash for it.
std::optional<QString> shown(const std::optional<UiText>& text) {
    return text ? std::optional<QString>(shown(*text)) : std::nullopt;
}

} // namespace

QString dump(const SnapshotData& s, const QDateTime& takenFrom) {
    QString text;
    QTextStream out(&text);
    out << "language " << rawValue(LanguageManager::shared().language()) << '\n';
    out << "volumes\n";
    for (const XsanVolume& v : s.volumes) {
        // Sizes of an online volume depend on the disk behind the mount point and are masked. For
        // the other states the numbers are printed, so an unexpected size there is caught.
        const bool mounted = v.state == VolumeState::online;
        out << "  volume " << v.name << " state=" << rawValue(v.state) << " type=" << v.volumeType
            << " owner=" << machineMasked(v.ownerMDC)
            << " capacity=" << (mounted ? QStringLiteral("<fs>") : QString::number(v.capacity))
            << " used=" << (mounted ? QStringLiteral("<fs>") : QString::number(v.used))
            << " free=" << (mounted ? QStringLiteral("<fs>") : QString::number(v.free)) << " blockSize=" << v.blockSize
            << " allocation=" << rawValue(v.allocationStrategy) << " spotlight=" << flag(v.spotlightEnabled)
            << " acls=" << flag(v.aclsEnabled) << " caseInsensitive=" << flag(v.caseInsensitive)
            << " failure=" << opt(shown(v.failureReason)) << " id=" << uuid(v.id) << '\n';
        // The <fs> marker would hide a zero capacity, so this case gets a line of its own.
        if (mounted && v.capacity == 0)
            out << "    (mounted volume without capacity)\n";
        for (const StoragePool& p : v.pools) {
            QStringList luns;
            for (const QUuid& id : p.lunIDs)
                luns << uuid(id);
            out << "    pool " << p.name << " affinity=" << p.affinityTag << " stripeBreadth=" << p.stripeBreadth
                << " useFor=" << p.useFor << " luns=[" << luns.join(QLatin1Char(',')) << "] capacity=" << p.capacity
                << " used=" << p.used << " id=" << uuid(p.id) << '\n';
        }
    }
    // Only the number of LUNs is written; their fields do not take part in the comparison.
    out << "luns " << s.luns.size() << '\n';
    out << "computers\n";
    for (const XsanComputer& c : s.computers) {
        out << "  computer " << machineMasked(c.name) << " address=" << c.address << " metadata=" << c.metadataAddress
            << " role=" << rawValue(c.role) << " status=" << rawValue(c.status)
            << " os=" << (shown(c.osVersion) == QSysInfo::prettyProductName() ? QStringLiteral("<os>") : shown(c.osVersion))
            << " xsan=\"" << shown(c.xsanVersion) << "\" authenticated=" << flag(c.authenticated)
            << " fibreChannel=" << flag(c.fibreChannelOK) << " fabric=" << opt(shown(c.storageFabricDetail))
            << " note=" << opt(shown(c.note)) << " id=" << uuid(c.id) << '\n';
    }
    out << "logs\n";
    for (const SANLogEntry& e : s.logs) {
        // takenFrom must be read before the snapshot is collected. Entries stamped during
        // collection are then at or after it and print as <now> instead of a changing time.
        const bool now = e.timestamp >= takenFrom;
        // An entry counts as unified when masking changes its detail, meaning that the detail
        // contains a millisecond stamp. Its identifier is masked below too, since it is derived
        // from that detail and would change with the stamp.
        const bool unified = maskClock(shown(e.detail)) != shown(e.detail);
        // The unified log's lines carry their own times, minutes before the snapshot.
        out << "  "
            << (now       ? QStringLiteral("<now>")
                : unified ? QStringLiteral("<recent>")
                          : e.timestamp.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
            << " " << rawValue(e.severity) << " [" << shown(e.source) << "] " << maskClock(shown(e.title))
            << "\n      detail: " << maskClock(shown(e.detail))
            << "\n      related=" << (e.relatedAsset ? rawValue(*e.relatedAsset) : QStringLiteral("-"))
            << " id=" << (unified ? QStringLiteral("<id>") : uuid(e.id)) << '\n';
    }
    out << "fileRoots\n";
    for (const FileNode& root : s.fileRoots)
        dumpNode(out, root, 0);
    out << "lunQueryStatus " << (s.lunQueryStatus == LUNQueryStatus::idle() ? "idle" : "not idle") << '\n';
    out << "deployment mds=" << mdsName(s.deployment.mds) << " od=" << odName(s.deployment.od)
        << " listedSanName=" << opt(s.deployment.listedSanName) << "\n  mdsDetail: " << shown(s.deployment.mdsDetail)
        << "\n  odDetail: " << shown(s.deployment.odDetail) << '\n';
    out.flush();
    return text;
}

QString compareWithExpected(const QString& actual, const QString& name) {
    const QString path = QStringLiteral(DISCOVERY_EXPECTED_DIR) + QLatin1Char('/') + name;
    // In update mode the function returns before any comparison, so a successful write counts as a
    // match. Values other than exactly "1" leave the files untouched.
    if (qgetenv("DISCOVERY_UPDATE_EXPECTED") == "1") {
        QDir().mkpath(QStringLiteral(DISCOVERY_EXPECTED_DIR));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QStringLiteral("cannot write ") + path;
        f.write(actual.toUtf8());
        return {};
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("missing expected file ") + path;
    // Splitting keeps empty parts, so text ending in a newline yields one last empty element on
    // both sides.
    const QStringList want = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    const QStringList got = actual.split(QLatin1Char('\n'));
    // Runs to the longer list, since value() returns an empty string past the end instead of
    // failing. The index is zero-based and the message adds 1. The last two texts go through one
    // arg() call, so a sequence such as %4 inside the expected line is not taken for a place
    // marker.
    for (qsizetype i = 0; i < std::max(want.size(), got.size()); ++i) {
        if (want.value(i) != got.value(i))
            return QStringLiteral("%1 line %2\n  expected: %3\n  actual:   %4")
                .arg(name)
                .arg(i + 1)
                .arg(want.value(i), got.value(i));
    }
    return {};
}

} // namespace SnapshotDump
