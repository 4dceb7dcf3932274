/*
 * Finds the mounted Xsan volumes from the mount table and gathers the local part of a snapshot.
 * Mount output is filtered by file-system type, each remaining mount point is measured with
 * statvfs, and the result becomes a volume whose id is hashed from its name. The snapshot passes
 * that list through the configuration steps first, because the warning about having no volumes
 * depends on the final list. Commands go through the runner handed in, while capacity is asked of
 * the file system directly. Nothing but constant tables is kept between calls.
 */
#include "Services/SystemDiscovery.h"

#include "Platform/SystemRoot.h"
#include "Runner/TextRules.h"
#include "Services/SystemDiscoverySupport.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <sys/statvfs.h>

namespace SystemDiscovery {

using namespace detail;

QUuid stableID(const QString& key) {
    QByteArray digest = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).left(16);
    // Byte 6 keeps its low half and gets version 4 (0xAB becomes 0x4B); byte 8 keeps its low six
    // bits and gets the variant bits 10 (0xFF becomes 0xBF). The other 122 bits stay hash, so
    // equal keys give equal ids in every run.
    digest[6] = char((quint8(digest[6]) & 0x0F) | 0x40);
    digest[8] = char((quint8(digest[8]) & 0x3F) | 0x80);
    return QUuid::fromRfc4122(digest);
}

const QSet<QString>& systemVolumeNames() {
    static const QSet<QString> names{QStringLiteral("Macintosh HD"), QStringLiteral("Macintosh HD - Data"),
                                     QStringLiteral("Data"),         QStringLiteral("Preboot"),
                                     QStringLiteral("Recovery"),     QStringLiteral("VM"),
                                     QStringLiteral("Update")};
    return names;
}

namespace {

// The file-system type of a mount-table line: the first word inside its closing parentheses
// ("/dev/disk5s1 on /Volumes/SanVol (acfs, local)"), or the word after " type " when it has none.
// Only the type decides; a mount point that merely names Xsan is not an Xsan volume.
QString mountLineType(const QString& line) {
    const QString trimmed = trimSpacesTabs(line);
    // The last " (" is used because a mount point may hold parentheses itself: "/dev/disk5s1 on
    // /Volumes/Media (old) (acfs, local)" must give acfs, not old.
    const qsizetype open = trimmed.lastIndexOf(QLatin1String(" ("));
    if (open >= 0 && trimmed.endsWith(QLatin1Char(')'))) {
        // The 3 taken off is the two characters of " (" plus the closing parenthesis, which leaves
        // "acfs, local".
        const QString inside = trimmed.mid(open + 2, trimmed.size() - open - 3);
        qsizetype end = 0;
        while (end < inside.size() && inside[end] != QLatin1Char(',') && !inside[end].isSpace())
            ++end;
        return inside.left(end);
    }
    const qsizetype type = trimmed.lastIndexOf(QLatin1String(" type "));
    if (type < 0)
        return {};
    const QStringList words = trimmed.mid(type + 6).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // With no word after " type " this is an empty string, which isXsanFileSystemType turns down.
    return words.value(0);
}

bool isXsanFileSystemType(const QString& type) {
    const QString lower = type.toLower();
    return lower == QLatin1String("acfs") || lower == QLatin1String("xsan") || lower == QLatin1String("cvfs");
}

} // namespace

QStringList parseXsanMountPaths(const QString& mountOutput) {
    QStringList paths;
    for (const QString& line : splitLines(mountOutput)) {
        if (!isXsanFileSystemType(mountLineType(line)))
            continue;
        // The mount point runs up to the type part, spaces included ("/Volumes/Media Archive (acfs, ...)").
        const QString trimmed = trimSpacesTabs(line);
        // The first " on " ends the device name, so a later one stays in the path: "/dev/disk5s1
        // on /Volumes/Work on Film (acfs)" gives "/Volumes/Work on Film".
        const qsizetype on = trimmed.indexOf(QLatin1String(" on "));
        if (on < 0)
            continue;
        const bool parenthesised = trimmed.endsWith(QLatin1Char(')'));
        // Must pick the same separator as mountLineType, or the path would end somewhere other
        // than where the type begins.
        const qsizetype end = trimmed.lastIndexOf(parenthesised ? QLatin1String(" (") : QLatin1String(" type "));
        const qsizetype start = on + 4;
        const QString mountPoint = trimSpacesTabs(end > start ? trimmed.mid(start, end - start) : trimmed.mid(start));
        if (mountPoint.isEmpty())
            continue;
        paths << mountPoint;
    }
    return paths;
}

QStringList xsanMountPaths(const ToolRunner& run) {
    // Only standard output is looked at, so a run that printed nothing gives an empty list, not an
    // error.
    return parseXsanMountPaths(run(QStringLiteral("/sbin/mount"), {}, 2).stdoutText);
}

VolumeCapacity volumeCapacity(const QString& path) {
    struct statvfs fs;
    if (::statvfs(QFile::encodeName(Platform::systemPath(path)).constData(), &fs) != 0)
        return {};
    // Block counts are in units of f_frsize; f_bsize steps in only when that is 0. The 64-bit unit
    // keeps the products from wrapping at 4 GiB.
    const quint64 unit = fs.f_frsize ? fs.f_frsize : fs.f_bsize;
    VolumeCapacity c;
    c.total = quint64(fs.f_blocks) * unit;
    // f_bavail leaves out blocks reserved for the superuser, so these count as used below.
    c.free = quint64(fs.f_bavail) * unit;
    // The values are unsigned: without the check, free above total would wrap to a huge used
    // figure.
    c.used = c.free > c.total ? 0 : c.total - c.free;
    return c;
}

QList<XsanVolume> discoverMountedXsanVolumes(const ToolRunner& run) {
    QList<XsanVolume> volumes;
    for (const QString& mountPoint : xsanMountPaths(run)) {
        const QString name = TextRules::lastPathComponent(mountPoint);
        if (name.isEmpty() || systemVolumeNames().contains(name))
            continue;
        const VolumeCapacity capacity = volumeCapacity(mountPoint);
        XsanVolume v;
        // Hashing the name and not the mount path lets a volume keep its id when it is mounted
        // elsewhere.
        v.id = stableID(QStringLiteral("volume:") + name);
        v.name = name;
        v.state = VolumeState::online;
        v.volumeType = QStringLiteral("Xsan");
        v.ownerMDC = scutilHostName(run);
        v.capacity = capacity.total;
        v.used = capacity.used;
        v.free = capacity.free;
        // The settings from here down are not read from the volume; each one gets the same fixed
        // values.
        v.blockSize = 65536;
        v.allocationStrategy = AllocationStrategy::roundRobin;
        v.spotlightEnabled = true;
        v.aclsEnabled = true;
        v.caseInsensitive = true;
        volumes << v;
    }
    return volumes;
}

SnapshotData collectLocalSnapshot(const ToolRunner& run) {
    SnapshotData snapshot;
    snapshot.volumes = ensureVolumesFromConfigs(discoverMountedXsanVolumes(run), run);
    applyVolumeConfigMembership(snapshot.volumes, snapshot.luns);
    snapshot.computers = discoverComputers(run);
    snapshot.logs = discoverXsanLogs(80, run);
    snapshot.fileRoots = discoverMountedVolumeRoots(2, 30, run);
    // Has to follow the assignment of logs above, which would overwrite the entry. Its fixed key
    // gives the warning the same id at each refresh, though the timestamp moves on.
    if (snapshot.volumes.isEmpty()) {
        SANLogEntry warning;
        warning.id = stableID(QStringLiteral("log:no-volumes"));
        warning.timestamp = QDateTime::currentDateTime();
        warning.severity = SANLogSeverity::warning;
        warning.source = UiText::raw(QStringLiteral("Tolvane"));
        warning.title = tr("log.volumes.none");
        warning.detail = tr("log.volumes.noneDetail");
        warning.relatedAsset = SANAsset::volumes;
        snapshot.logs.prepend(warning);
    }
    // No LUN query is made by this function, so the status says idle rather than reporting a query
    // that found nothing.
    snapshot.lunQueryStatus = LUNQueryStatus::idle();
    snapshot.deployment = probeDeployment(std::nullopt, std::nullopt, run);
    return snapshot;
}

} // namespace SystemDiscovery
