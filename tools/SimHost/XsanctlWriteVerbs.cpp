// The xsanctl verbs that change the SAN: volume start, stop, mount and creation, SAN creation and joining, and
// the client profile export. Each writes the files discovery reads (volume configurations and config.plist in
// Xsan's folder, the mount table, the directory folder) or the state files named in XsanTools.cpp.
#include "SimHost.h"
#include "Tools.h"
#include "XsanFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QUuid>
#include <QXmlStreamReader>

#include <optional>

namespace SimHost {

// Implements the xsanctl verbs that change state, reached through one table that runXsanctl
// searches after its own. Handlers share a pattern: check privilege, then arguments, then current
// state, and write only once all of that has passed, returning 0 on success, 1 for a refused
// operation and 64 for a bad command line. They keep nothing in memory between calls: state is
// loaded from JSON files or Xsan's folder, changed and saved again. The order between verbs
// follows from this: a SAN must exist before addVolume, a volume must be added before it can
// start, and started before it can mount.
QString resolveHostPath(const Call& call, const QString& path); // XsanWriteTools.cpp

namespace {

// A path as the simulated Mac would see it. Pass it through call.rootPath before touching the
// disk, as the uses below do, or the real system folder would be addressed.
const QString kXsanFolder = QStringLiteral("/Library/Preferences/Xsan");

// Returns the exit status as well as printing, so a handler can refuse with a single return
// statement. The status is 1, the same as other refused operations.
int needsRoot(Call& call) {
    call.err(QStringLiteral("xsanctl: this command requires authorization; run it as root\n"));
    return 1;
}

// Status 64 marks a malformed command line, the same value runXsanctl gives for an unknown verb;
// operations that were understood but refused return 1.
int usage(Call& call, const QString& text) {
    call.err(QStringLiteral("xsanctl: %1\n").arg(text));
    return 64;
}

// sanName of Xsan's config.plist, empty when this Mac is in no SAN.
QString configuredSanName(const Call& call) {
    // A missing or unreadable file gives the same empty result as a file without the name, so
    // callers test only for an empty string.
    QFile f(call.rootPath(kXsanFolder + QStringLiteral("/config.plist")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QXmlStreamReader xml(&f);
    // True only from the sanName key until the next element starts, which ties the key to the
    // value directly after it.
    bool nameNext = false;
    int depth = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            ++depth;
            // Depth 3 is where the keys and values of the outermost dictionary sit (plist is 1,
            // dict is 2), so a sanName key inside a nested dictionary is not matched.
            if (depth == 3 && xml.name() == QLatin1String("key")) {
                nameNext = xml.readElementText() == QLatin1String("sanName");
                // readElementText has already consumed the closing tag, so the end-element branch
                // will not see it. Without this decrement the next key would count as depth 4 and
                // be missed.
                --depth;
            } else if (depth == 3 && xml.name() == QLatin1String("string") && nameNext) {
                // Stops at the first match, so the rest of the file is not parsed. Callers get the
                // name without surrounding blanks, and a blank-only name counts as no SAN.
                return xml.readElementText().trimmed();
            } else {
                // Any other element clears the flag, so a sanName key followed by a value that is
                // not a string does not pick up a later, unrelated string.
                nameNext = false;
            }
        } else if (xml.isEndElement()) {
            --depth;
        }
    }
    return {};
}

// The explicit HostName wins and is used as it stands. Otherwise ".local" is added to
// LocalHostName: "mdc1" becomes "mdc1.local", and with neither name set the result is
// "localhost.local". It is therefore never empty, which the ldaps URLs and the directory node name
// rely on.
QString hostName(const Call& call) {
    const QJsonObject names = loadState(call, QStringLiteral("hostnames.json")).object();
    const QString host = names.value(QStringLiteral("HostName")).toString();
    if (!host.isEmpty())
        return host;
    const QString local = names.value(QStringLiteral("LocalHostName")).toString();
    return (local.isEmpty() ? QStringLiteral("localhost") : local) + QStringLiteral(".local");
}

// ---- volumes

QString configPath(const Call& call, const QString& volume) {
    // The volume name becomes a file name here, so it must have been checked first: isConfigured
    // rejects a slash, and addVolume applies its own name rule before it gets this far.
    return call.rootPath(kXsanFolder + QLatin1Char('/') + volume + QStringLiteral(".cfgp"));
}

// The existence of the ".cfgp" file is what makes a volume configured; the state files are not
// consulted. Empty names and names with a slash are turned away before the path is built, so an
// argument cannot point to a file in another folder.
bool isConfigured(const Call& call, const QString& volume) {
    return !volume.isEmpty() && !volume.contains(QLatin1Char('/')) && QFileInfo::exists(configPath(call, volume));
}

int volumeNotFound(Call& call, const QString& volume) {
    call.err(QStringLiteral("xsanctl: Volume '%1' not found in SAN configuration\n").arg(volume));
    return 1;
}

// Keyed by volume name. A volume without an entry reads as an empty object, so isStarted reports
// false for it.
QJsonObject volumeStates(const Call& call) {
    return loadState(call, QStringLiteral("xsanvolumes.json")).object();
}

// Loads the whole file, changes one flag and saves everything again, so the entries of other
// volumes and any other keys of this volume survive. An entry is created if the volume had none.
void setStarted(const Call& call, const QString& volume, bool started) {
    QJsonObject all = volumeStates(call);
    QJsonObject one = all.value(volume).toObject();
    one.insert(QStringLiteral("started"), started);
    all.insert(volume, one);
    saveState(call, QStringLiteral("xsanvolumes.json"), QJsonDocument(all));
}

bool isStarted(const Call& call, const QString& volume) {
    return volumeStates(call).value(volume).toObject().value(QStringLiteral("started")).toBool();
}

QString mountPoint(const QString& volume) {
    return QStringLiteral("/Volumes/") + volume;
}

// Entries are matched by mount point, not by device, because the mount point is the only field
// derived from the volume name. Returns -1 when the volume is not mounted.
qsizetype mountIndex(const QJsonArray& mounts, const QString& volume) {
    for (qsizetype i = 0; i < mounts.size(); ++i)
        if (mounts[i].toObject().value(QStringLiteral("mountPoint")).toString() == mountPoint(volume))
            return i;
    return -1;
}

// Returns false, and leaves the file unwritten, when the volume has no entry. unmountVolume
// reports that as an error, while stopVolume ignores it because a started volume need not be
// mounted. The folder under /Volumes stays in place.
bool removeMount(const Call& call, const QString& volume) {
    QJsonArray mounts = loadState(call, QStringLiteral("mounts.json")).array();
    const qsizetype i = mountIndex(mounts, volume);
    if (i < 0)
        return false;
    mounts.removeAt(i);
    saveState(call, QStringLiteral("mounts.json"), QJsonDocument(mounts));
    return true;
}

// The volume a verb acts on, once the privilege, the argument count and the volume's configuration are
// checked; nothing, with the exit status in `status`, when a check fails.
std::optional<QString> volumeArgument(Call& call, const QString& usageText, int& status) {
    // Privilege comes first, so an ordinary user gets the authorization message even when the
    // arguments are wrong too or the volume does not exist.
    if (!call.privileged) {
        status = needsRoot(call);
        return std::nullopt;
    }
    // The verb itself is args[0], so exactly one volume name makes two entries.
    if (call.args.size() != 2) {
        status = usage(call, usageText);
        return std::nullopt;
    }
    // Callers build mount points and state keys from the returned name without further checks, so
    // this test has to stay ahead of the return.
    if (!isConfigured(call, call.args[1])) {
        status = volumeNotFound(call, call.args[1]);
        return std::nullopt;
    }
    return call.args[1];
}

// Registered under two verb names, so the usage text takes the name from args.first() to echo what
// was typed. Starting a volume twice is a success with status 0, whereas stopping a stopped volume
// is an error.
int startVolume(Call& call) {
    int status = 0;
    const std::optional<QString> checked =
        volumeArgument(call, QStringLiteral("usage: xsanctl %1 <volume>").arg(call.args.first()), status);
    if (!checked)
        return status;
    const QString volume = *checked;
    if (isStarted(call, volume)) {
        call.out(QStringLiteral("Volume %1 is already started.\n").arg(volume));
        return 0;
    }
    setStarted(call, volume, true);
    call.out(QStringLiteral("Starting volume %1... done.\n").arg(volume));
    return 0;
}

// Only a started volume can be stopped. The result of removeMount is ignored on purpose, since a
// volume may be started without being mounted. Dropping the mount entry along with the flag keeps
// the mount table from listing a volume that is stopped.
int stopVolume(Call& call) {
    int status = 0;
    const std::optional<QString> checked =
        volumeArgument(call, QStringLiteral("usage: xsanctl stopVolume <volume>"), status);
    if (!checked)
        return status;
    const QString volume = *checked;
    if (!isStarted(call, volume)) {
        call.err(QStringLiteral("xsanctl: Volume %1 is not started\n").arg(volume));
        return 1;
    }
    // A stopped volume cannot stay mounted anywhere.
    removeMount(call, volume);
    setStarted(call, volume, false);
    call.out(QStringLiteral("Stopping volume %1... done.\n").arg(volume));
    return 0;
}

// Requires the started flag and no existing mount entry, so a volume appears at most once in the
// mount table through this verb. Mounting means creating the folder and adding a table entry.
int mountVolume(Call& call) {
    int status = 0;
    const std::optional<QString> checked =
        volumeArgument(call, QStringLiteral("usage: xsanctl mount <volume>"), status);
    if (!checked)
        return status;
    const QString volume = *checked;
    if (!isStarted(call, volume)) {
        call.err(QStringLiteral("xsanctl: Volume %1 is not started; start it before mounting\n").arg(volume));
        return 1;
    }
    // This one loaded copy serves the duplicate check, the search for a device and the final save,
    // so nothing in between may save mounts.json or that change would be overwritten.
    QJsonArray mounts = loadState(call, QStringLiteral("mounts.json")).array();
    if (mountIndex(mounts, volume) >= 0) {
        call.err(QStringLiteral("xsanctl: Volume %1 is already mounted at %2\n").arg(volume, mountPoint(volume)));
        return 1;
    }
    QSet<QString> devices;
    for (const QJsonValue& v : mounts)
        devices.insert(v.toObject().value(QStringLiteral("device")).toString());
    // Takes the lowest number from 10 up whose first slice is not in the table. With /dev/disk10s1
    // and /dev/disk12s1 listed, 10 is refused and the new mount gets /dev/disk11s1, so gaps left
    // by unmounted volumes are filled again.
    int disk = 10;
    while (devices.contains(QStringLiteral("/dev/disk%1s1").arg(disk)))
        ++disk;
    QDir().mkpath(call.rootPath(mountPoint(volume)));
    // The mountPoint value must have the exact form mountPoint() gives, because mountIndex and the
    // "list" verb find the volume by comparing that text.
    mounts.append(QJsonObject{{QStringLiteral("device"), QStringLiteral("/dev/disk%1s1").arg(disk)},
                              {QStringLiteral("mountPoint"), mountPoint(volume)},
                              {QStringLiteral("type"), QStringLiteral("acfs")},
                              {QStringLiteral("options"), QStringLiteral("local, journaled")}});
    saveState(call, QStringLiteral("mounts.json"), QJsonDocument(mounts));
    call.out(QStringLiteral("Volume %1 mounted at %2\n").arg(volume, mountPoint(volume)));
    return 0;
}

// Leaves the started flag alone, so the volume can be mounted again without another start.
int unmountVolume(Call& call) {
    int status = 0;
    const std::optional<QString> checked =
        volumeArgument(call, QStringLiteral("usage: xsanctl unmount <volume>"), status);
    if (!checked)
        return status;
    const QString volume = *checked;
    if (!removeMount(call, volume)) {
        call.err(QStringLiteral("xsanctl: Volume %1 is not mounted\n").arg(volume));
        return 1;
    }
    call.out(QStringLiteral("Volume %1 unmounted\n").arg(volume));
    return 0;
}

// One storage pool as requested. The three roles are independent flags, so a single pool may hold
// metadata, journal and data at once; luns holds LUN labels in the order given.
struct Pool {
    QString name;
    bool metadata = false;
    bool journal = false;
    bool data = false;
    QStringList luns;
};

// A volume configuration in the shape Xsan writes (and discovery and cvlabel read): globals, one disk type
// per LUN size, one stripe group per storage pool.
QByteArray volumeConfig(const QString& name, bool acls, bool caseInsensitive, const QList<Pool>& pools,
                        const QMap<QString, QJsonObject>& disks) {
    using P = PlistXml;
    // Maps a size key to the name of its disk type, so LUNs of equal size share one type instead
    // of each adding its own.
    QMap<QString, QString> typeBySize;
    QList<P::Entries> types;
    QList<ConfigStripeGroup> groups;
    for (const Pool& pool : pools) {
        // Any pool that carries data gets the breadth of 64, even if it also holds metadata or the
        // journal; 16 is left for pools without data.
        ConfigStripeGroup group{{{"name", P::text(pool.name)},
                                 {"metadata", P::flag(pool.metadata)},
                                 {"journal", P::flag(pool.journal)},
                                 {"userdata", P::flag(pool.data)},
                                 {"stripeBreadth", P::integer(pool.data ? 64 : 16)}},
                                {}};
        for (const QString& label : pool.luns) {
            // A label missing from disks yields an empty object and would be written as 0 sectors
            // of 512 bytes, so callers must pass a map that covers every LUN. addVolume checks
            // this before it calls.
            const QJsonObject d = disks.value(label);
            const qint64 sectors = qint64(d.value(QStringLiteral("sectors")).toDouble());
            const int sectorSize = d.value(QStringLiteral("sectorSize")).toInt(512);
            // Both numbers are part of the key: LUNs with the same sector count but different
            // sector sizes need separate types.
            const QString size = QStringLiteral("%1x%2").arg(sectors).arg(sectorSize);
            if (!typeBySize.contains(size)) {
                // The size is read before the insert, so numbering starts at 1. LUNs keyed
                // "1000x512", "1000x512" and "2000x512" give DiskType1, DiskType1 again, then
                // DiskType2.
                const QString typeName = QStringLiteral("DiskType%1").arg(typeBySize.size() + 1);
                typeBySize.insert(size, typeName);
                types << P::Entries{{"typeName", P::text(typeName)},
                                    {"sectors", P::integer(sectors)},
                                    {"sectorSize", P::integer(sectorSize)}};
            }
            group.disks << ConfigDisk{label, typeBySize.value(size)};
        }
        groups << group;
    }
    return volumeConfigDocument({{"name", P::text(name)}, {"fsBlockSize", P::integer(16384)}},
                                {{"enforceAcls", P::flag(acls)},
                                 {"caseInsensitive", P::flag(caseInsensitive)},
                                 {"enableSpotlight", P::flag(true)}},
                                types, groups);
}

// addVolume NAME [--enableACLs] (--caseInsensitive | --caseSensitive)
//           (--storagePool POOL (--metadata | --journal | --data)... (--addLUN LABEL)...)...
int addVolume(Call& call) {
    if (!call.privileged)
        return needsRoot(call);
    if (call.args.size() < 2)
        return usage(call, QStringLiteral("usage: xsanctl addVolume <volume> [options]"));
    // A volume can only be added where a SAN is configured; the name is also needed for the
    // messages further down.
    const QString san = configuredSanName(call);
    if (san.isEmpty()) {
        call.err(QStringLiteral("xsanctl: This computer is not a metadata controller of any SAN\n"));
        return 1;
    }
    const QString name = call.args[1];
    // The name becomes a file name and a mount folder, and this pattern leaves no room for a
    // slash. It must begin with a letter, so an option typed in place of the name, such as
    // "--enableACLs", is refused here.
    static const QRegularExpression nameRule(QStringLiteral("^[A-Za-z][A-Za-z0-9._-]*$"));
    if (!nameRule.match(name).hasMatch() || name.size() > 70) {
        call.err(QStringLiteral("xsanctl: Invalid volume name '%1'\n").arg(name));
        return 1;
    }
    bool acls = false;
    // Left unset until one of the two case options is seen, so that giving neither can be told
    // apart from asking for case-sensitive. If both are given, the last one wins.
    std::optional<bool> caseInsensitive;
    QList<Pool> pools;
    for (qsizetype i = 2; i < call.args.size(); ++i) {
        const QString& a = call.args[i];
        if (a == QLatin1String("--enableACLs")) {
            acls = true;
        } else if (a == QLatin1String("--caseInsensitive") || a == QLatin1String("--caseSensitive")) {
            caseInsensitive = a == QLatin1String("--caseInsensitive");
        } else if (a == QLatin1String("--storagePool") && i + 1 < call.args.size()) {
            // Opens a new pool; the role and LUN options that follow apply to it until the next
            // --storagePool. For example, "--storagePool A --metadata --journal --addLUN L1
            // --storagePool B --data --addLUN L2" gives pool A with two roles and L1, and pool B
            // with data and L2.
            pools.append(Pool{call.args[++i], false, false, false, {}});
        } else if ((a == QLatin1String("--metadata") || a == QLatin1String("--journal") ||
                    a == QLatin1String("--data")) &&
                   !pools.isEmpty()) {
            // Sets one role and leaves the others as they are, so repeated role options add up on
            // the same pool.
            Pool& pool = pools.last();
            (a == QLatin1String("--metadata")  ? pool.metadata
             : a == QLatin1String("--journal") ? pool.journal
                                               : pool.data) = true;
        } else if (a == QLatin1String("--addLUN") && i + 1 < call.args.size() && !pools.isEmpty()) {
            pools.last().luns << call.args[++i];
        } else {
            // Also reached by a role or --addLUN before the first pool, and by --storagePool or
            // --addLUN as the last word with no value after it.
            return usage(call, QStringLiteral("unexpected argument '%1' for addVolume").arg(a));
        }
    }
    if (!caseInsensitive)
        return usage(call, QStringLiteral("addVolume needs --caseInsensitive or --caseSensitive"));
    if (isConfigured(call, name)) {
        call.err(QStringLiteral("xsanctl: A volume named '%1' already exists in SAN %2\n").arg(name, san));
        return 1;
    }

    // Kept whole because the same document is written back at the end with its LUN entries marked,
    // and its other keys must survive.
    QJsonObject cvlabel = loadState(call, QStringLiteral("cvlabel.json")).object();
    QJsonArray luns = cvlabel.value(QStringLiteral("luns")).toArray();
    // Index of LUNs by label for the checks and for the sizes in the configuration. Unlabelled
    // LUNs are left out and so cannot be chosen.
    QMap<QString, QJsonObject> disks;
    for (const QJsonValue& v : luns) {
        const QString label = v.toObject().value(QStringLiteral("label")).toString();
        if (!label.isEmpty())
            disks.insert(label, v.toObject());
    }
    const QMap<QString, QString> used = configuredDiskLabels(call.root);
    // Labels taken by this request. It catches a LUN named twice, in one pool or across two, and
    // later selects the entries to mark in cvlabel.json.
    QSet<QString> seen;
    bool metadata = false, journal = false, data = false;
    for (const Pool& pool : pools) {
        if (pool.name.trimmed().isEmpty() || (!pool.metadata && !pool.journal && !pool.data)) {
            call.err(QStringLiteral("xsanctl: Storage pool '%1' needs a name and a role\n").arg(pool.name));
            return 1;
        }
        if (pool.luns.isEmpty()) {
            call.err(QStringLiteral("xsanctl: Storage pool '%1' has no LUNs\n").arg(pool.name));
            return 1;
        }
        metadata |= pool.metadata;
        journal |= pool.journal;
        data |= pool.data;
        for (const QString& label : pool.luns) {
            if (!disks.contains(label)) {
                call.err(QStringLiteral("xsanctl: No LUN labelled '%1' was found\n").arg(label));
                return 1;
            }
            // A label can clash with an existing volume or with an earlier one in this same
            // request. In the second case used has no entry, so the message falls back to the name
            // of the volume being added.
            if (used.contains(label) || seen.contains(label)) {
                call.err(QStringLiteral("xsanctl: LUN '%1' is already in use by volume '%2'\n")
                             .arg(label, used.value(label, name)));
                return 1;
            }
            seen.insert(label);
        }
    }
    // The roles are collected over all pools, so they may be spread out or combined in one. A
    // request with no pools at all also ends here, because the loop above never ran.
    if (!metadata || !journal || !data) {
        call.err(QStringLiteral("xsanctl: A volume needs metadata, journal and data storage pools\n"));
        return 1;
    }

    // The first write of this verb, placed after every check. If it fails, the function returns
    // before cvlabel.json and the volume state are touched.
    if (!writeTextFile(configPath(call, name), volumeConfig(name, acls, *caseInsensitive, pools, disks))) {
        call.err(QStringLiteral("xsanctl: Could not write the volume configuration\n"));
        return 1;
    }
    // Marks the chosen LUNs by copying their label into configLabel. toObject returns a copy, so
    // the changed object has to be stored back into the array, and the array back into the
    // document below.
    for (qsizetype i = 0; i < luns.size(); ++i) {
        QJsonObject d = luns[i].toObject();
        if (seen.contains(d.value(QStringLiteral("label")).toString())) {
            d.insert(QStringLiteral("configLabel"), d.value(QStringLiteral("label")));
            luns[i] = d;
        }
    }
    cvlabel.insert(QStringLiteral("luns"), luns);
    saveState(call, QStringLiteral("cvlabel.json"), QJsonDocument(cvlabel));
    // A new volume begins stopped, and this also resets a leftover entry of the same name.
    // startVolume has to run before mount will accept it.
    setStarted(call, name, false);
    call.out(QStringLiteral("Volume %1 added to SAN %2.\n").arg(name, san));
    return 0;
}

// ---- SAN creation and joining

// "--option value" pairs from `from` up to the end or the sub-command `stop`; none on a malformed list.
std::optional<QMap<QString, QString>> options(const QStringList& args, qsizetype from, const QStringList& allowed,
                                              qsizetype* end, const QString& stop = {}) {
    QMap<QString, QString> values;
    qsizetype i = from;
    // Steps over an option and its value together, so the stop word is recognised only where an
    // option is expected; a value that happens to equal it is taken as a value. A repeated option
    // keeps its last value.
    for (; i < args.size(); i += 2) {
        if (!stop.isEmpty() && args[i] == stop)
            break;
        // An unknown option or one without a value fails the whole list, and end is then left
        // unwritten.
        if (!allowed.contains(args[i]) || i + 1 >= args.size())
            return std::nullopt;
        values.insert(args[i], args[i + 1]);
    }
    // Index of the stop word, or args.size() when it did not occur, which lets the caller tell the
    // two apart.
    if (end)
        *end = i;
    return values;
}

// Treats an absent option and an empty value alike. Returns the first offender in the order of
// required, so that list also decides which one the message names; an empty result means nothing
// is missing.
QString missingValue(const QMap<QString, QString>& values, const QStringList& required) {
    for (const QString& option : required)
        if (values.value(option).isEmpty())
            return option;
    return {};
}

// Shared by createSan and joinSan. It writes the config.plist that configuredSanName reads, and
// adds the Xsan job to the launchd state while keeping the other jobs there.
void writeControllerConfig(const Call& call, const QString& san, const QString& configURL) {
    writeTextFile(call.rootPath(kXsanFolder + QStringLiteral("/config.plist")),
                  controllerConfigDocument(san, configURL));
    QJsonObject launchd = loadState(call, QStringLiteral("launchd.json")).object();
    QJsonObject jobs = launchd.value(QStringLiteral("jobs")).toObject();
    jobs.insert(QStringLiteral("com.apple.xsan"),
                QJsonObject{{QStringLiteral("program"),
                             QStringLiteral("/System/Library/Filesystems/acfs.fs/Contents/bin/xsand")},
                            {QStringLiteral("pid"), 412}});
    launchd.insert(QStringLiteral("jobs"), jobs);
    saveState(call, QStringLiteral("launchd.json"), QJsonDocument(launchd));
}

// Replaces the whole of slapconfig.json rather than merging into it, so style is the only key left
// afterwards.
void setDirectoryStyle(const Call& call, const QString& style) {
    saveState(call, QStringLiteral("slapconfig.json"), QJsonDocument(QJsonObject{{QStringLiteral("style"), style}}));
}

// Each attribute is stored as an array, even when it has one value, so readers can treat them
// alike. A new GeneratedUID is made on every call, so building the same record twice gives two
// different identities.
QJsonObject directoryRecord(const QString& type, const QString& name, const QString& node,
                            const QMap<QString, QStringList>& attributes) {
    QJsonObject values{
        {QStringLiteral("RecordName"), QJsonArray{name}},
        {QStringLiteral("RecordType"), QJsonArray{QStringLiteral("dsRecTypeStandard:") + type}},
        {QStringLiteral("GeneratedUID"), QJsonArray{QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()}},
        {QStringLiteral("AppleMetaNodeLocation"), QJsonArray{QStringLiteral("/LDAPv3/") + node}},
    };
    // Runs after the standard attributes are set, so a caller's attribute of the same name
    // replaces the standard one.
    for (auto it = attributes.begin(); it != attributes.end(); ++it)
        values.insert(it.key(), QJsonArray::fromStringList(it.value()));
    return QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("attributes"), values}};
}

// A new Open Directory master: its LDAPv3 configuration and a directory node holding the administrator.
void createDirectoryMaster(const Call& call, const QString& host, const QString& fullName, const QString& account,
                           const QString& password) {
    writeTextFile(call.rootPath(QStringLiteral("/Library/Preferences/OpenDirectory/Configurations/LDAPv3/") + host +
                                QStringLiteral(".plist")),
                  ldapNodeConfigDocument(host));

    QJsonObject directory = loadState(call, QStringLiteral("directory.json")).object();
    QJsonArray nodes = directory.value(QStringLiteral("nodes")).toArray();
    // Drops an earlier node for this host so that the new one does not become a duplicate.
    // Counting down matters: removing an entry shifts only those behind it, which have already
    // been looked at.
    for (qsizetype i = nodes.size() - 1; i >= 0; --i)
        if (nodes[i].toObject().value(QStringLiteral("name")).toString() == host)
            nodes.removeAt(i);
    QJsonObject admin = directoryRecord(QStringLiteral("Users"), account, host,
                                        {{QStringLiteral("RealName"), {fullName}},
                                         {QStringLiteral("UniqueID"), {QStringLiteral("1000")}},
                                         {QStringLiteral("PrimaryGroupID"), {QStringLiteral("20")}},
                                         {QStringLiteral("UserShell"), {QStringLiteral("/bin/zsh")}},
                                         {QStringLiteral("NFSHomeDirectory"), {QStringLiteral("/Users/") + account}}});
    QByteArray saltBytes(8, '\0');
    for (char& c : saltBytes)
        c = char(QRandomGenerator::system()->bounded(256));
    // The 8 random bytes become 16 hex characters, and it is this text, not the raw bytes, that is
    // stored and hashed.
    const QString salt = QString::fromLatin1(saltBytes.toHex());
    admin.insert(QStringLiteral("passwordSalt"), salt);
    // SHA-256 over the UTF-8 text of the salt followed directly by the password, written as hex.
    // Code that checks a password must join them in the same order; the password itself is not put
    // into the record.
    admin.insert(
        QStringLiteral("passwordHash"),
        QString::fromLatin1(QCryptographicHash::hash((salt + password).toUtf8(), QCryptographicHash::Sha256).toHex()));
    const QJsonObject adminGroup = directoryRecord(QStringLiteral("Groups"), QStringLiteral("admin"), host,
                                                   {{QStringLiteral("RealName"), {QStringLiteral("Administrators")}},
                                                    {QStringLiteral("PrimaryGroupID"), {QStringLiteral("80")}},
                                                    {QStringLiteral("GroupMembership"), {account}}});
    // The part before the first dot, so "mdc1.local" also answers to "mdc1".
    const QString localName = host.section(QLatin1Char('.'), 0, 0);
    nodes.append(QJsonObject{
        {QStringLiteral("name"), host},
        {QStringLiteral("aliases"), QJsonArray{QStringLiteral("127.0.0.1"), QStringLiteral("localhost"), localName}},
        {QStringLiteral("admins"), QJsonArray{account}},
        {QStringLiteral("users"), QJsonArray{admin}},
        {QStringLiteral("groups"), QJsonArray{adminGroup}},
    });
    // The list of nodes is kept apart from the node records. Names already present are not added
    // again, so repeating the setup does not make the list grow.
    QJsonArray listed = directory.value(QStringLiteral("ldapNodes")).toArray();
    for (const QString& name : {QStringLiteral("127.0.0.1"), host})
        if (!listed.contains(name))
            listed.append(name);
    directory.insert(QStringLiteral("ldapNodes"), listed);
    directory.insert(QStringLiteral("nodes"), nodes);
    saveState(call, QStringLiteral("directory.json"), QJsonDocument(directory));
}

int alreadyInSan(Call& call, const QString& san) {
    call.err(QStringLiteral("xsanctl: This computer is already a member of SAN '%1'\n").arg(san));
    return 1;
}

// createSan NAME createMaster --cert-auth-name X --cert-admin-email Y --user FULL --account ACC --pass PW
int createSan(Call& call) {
    if (!call.privileged)
        return needsRoot(call);
    static const QStringList allowed{QStringLiteral("--cert-auth-name"), QStringLiteral("--cert-admin-email"),
                                     QStringLiteral("--user"), QStringLiteral("--account"), QStringLiteral("--pass")};
    qsizetype end = 0;
    // The size test must come first, since args[2] is read right after it. A missing sub-command
    // and a malformed option list both end as no values and share the usage message.
    const auto values = call.args.size() >= 3 && call.args[2] == QLatin1String("createMaster")
                            ? options(call.args, 3, allowed, &end)
                            : std::nullopt;
    if (!values)
        return usage(call, QStringLiteral("usage: xsanctl createSan <name> createMaster --cert-auth-name <name> "
                                          "--cert-admin-email <email> --user <full name> --account <short name> "
                                          "--pass <password>"));
    const QString san = call.args[1].trimmed();
    if (san.isEmpty() || san.startsWith(QLatin1Char('-')))
        return usage(call, QStringLiteral("invalid SAN name"));
    const QString missing = missingValue(*values, allowed);
    if (!missing.isEmpty()) {
        call.err(QStringLiteral("xsanctl: createMaster: %1 must not be empty\n").arg(missing));
        return 1;
    }
    // Checked before anything is written, so a Mac that already belongs to a SAN keeps its
    // directory and configuration unchanged.
    const QString existing = configuredSanName(call);
    if (!existing.isEmpty())
        return alreadyInSan(call, existing);

    const QString host = hostName(call);
    createDirectoryMaster(call, host, values->value(QStringLiteral("--user")),
                          values->value(QStringLiteral("--account")), values->value(QStringLiteral("--pass")));
    setDirectoryStyle(call, QStringLiteral("Open Directory master"));
    // Comes last because it writes the file that the membership check above reads: from here on,
    // further createSan and joinSan calls are refused.
    writeControllerConfig(call, san, QStringLiteral("ldaps://") + host);
    call.out(QStringLiteral("Creating Open Directory master on %1... done.\nCreating certificate authority \"%2\"... "
                            "done.\nSAN %3 created; this computer is its metadata controller.\n")
                 .arg(host, values->value(QStringLiteral("--cert-auth-name")), san));
    return 0;
}

// joinSan NAME --controller-name C --controller-user U --controller-pass P
//         createReplica --master M --account A --pass PW
int joinSan(Call& call) {
    if (!call.privileged)
        return needsRoot(call);
    static const QStringList joinOptions{QStringLiteral("--controller-name"), QStringLiteral("--controller-user"),
                                         QStringLiteral("--controller-pass")};
    static const QStringList replicaOptions{QStringLiteral("--master"), QStringLiteral("--account"),
                                            QStringLiteral("--pass")};
    qsizetype end = 0;
    std::optional<QMap<QString, QString>> join =
        call.args.size() >= 2 ? options(call.args, 2, joinOptions, &end, QStringLiteral("createReplica"))
                              : std::nullopt;
    std::optional<QMap<QString, QString>> replica;
    // With all three join options given, createReplica is args[8] and the replica options begin at
    // args[9]. If the word is absent, end equals args.size(), replica stays unset and the usage
    // text follows. If it is the last word, replica is an empty map and the missing --master is
    // reported instead.
    if (join && end < call.args.size())
        replica = options(call.args, end + 1, replicaOptions, nullptr);
    if (!join || !replica)
        return usage(call, QStringLiteral("usage: xsanctl joinSan <name> --controller-name <host> --controller-user "
                                          "<user> --controller-pass <password> createReplica --master <host> "
                                          "--account <user> --pass <password>"));
    const QString san = call.args[1].trimmed();
    if (san.isEmpty() || san.startsWith(QLatin1Char('-')))
        return usage(call, QStringLiteral("invalid SAN name"));
    // Join options are checked before replica options, so when both lists have gaps the message
    // names one from the join list.
    QString missing = missingValue(*join, joinOptions);
    if (missing.isEmpty())
        missing = missingValue(*replica, replicaOptions);
    if (!missing.isEmpty()) {
        call.err(QStringLiteral("xsanctl: joinSan: %1 must not be empty\n").arg(missing));
        return 1;
    }
    const QString existing = configuredSanName(call);
    if (!existing.isEmpty())
        return alreadyInSan(call, existing);

    const QString master = replica->value(QStringLiteral("--master"));
    setDirectoryStyle(call, QStringLiteral("Open Directory replica"));
    writeControllerConfig(call, san, QStringLiteral("ldaps://") + master);
    call.out(QStringLiteral("Joined SAN %1 through %2 as a standby metadata controller.\nCreated a replica of %3.\n")
                 .arg(san, join->value(QStringLiteral("--controller-name")), master));
    return 0;
}

// ---- client profile

int exportClientProfile(Call& call) {
    if (!call.privileged)
        return needsRoot(call);
    QString given;
    if (call.args.size() == 3 && call.args[1] == QLatin1String("--path"))
        given = call.args[2];
    else if (call.args.size() != 1)
        return usage(call, QStringLiteral("usage: xsanctl exportClientProfile [--path <folder>]"));
    const QString san = configuredSanName(call);
    if (san.isEmpty()) {
        call.err(QStringLiteral("xsanctl: No SAN is configured on this computer\n"));
        return 1;
    }
    // An empty --path value counts as not given. The default folder lies under the simulated root,
    // while a given path is translated by resolveHostPath.
    const QString folder =
        given.isEmpty() ? call.rootPath(QStringLiteral("/Users/Shared")) : resolveHostPath(call, given);
    // Only the default folder is created on demand. A folder the user named must already exist, so
    // a mistyped path is reported rather than created.
    if (given.isEmpty())
        QDir().mkpath(folder);
    if (!QFileInfo(folder).isDir()) {
        call.err(QStringLiteral("xsanctl: %1: No such directory\n").arg(given));
        return 1;
    }
    const QString fileName = san + QStringLiteral(".mobileconfig");
    // Used for the profile's own UUID and as the ending of both identifiers, while the inner
    // payload gets a separate UUID of its own. Each export makes new values, so two exports of one
    // SAN differ.
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const QString host = hostName(call);
    using P = PlistXml;
    const P payload = P::dict({{"PayloadType", P::text(QStringLiteral("com.apple.xsan"))},
                               {"PayloadIdentifier", P::text(QStringLiteral("com.apple.xsan.") + uuid)},
                               {"PayloadUUID", P::text(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper())},
                               {"PayloadVersion", P::integer(1)},
                               {"sanName", P::text(san)},
                               {"sanConfigURLs", P::array({P::text(QStringLiteral("ldaps://") + host)})}});
    const QByteArray profile =
        P::dict({{"PayloadContent", P::array({payload})},
                 {"PayloadDisplayName", P::text(QStringLiteral("Xsan Configuration (%1)").arg(san))},
                 {"PayloadIdentifier", P::text(QStringLiteral("com.apple.xsan.profile.") + uuid)},
                 {"PayloadType", P::text(QStringLiteral("Configuration"))},
                 {"PayloadUUID", P::text(uuid)},
                 {"PayloadVersion", P::integer(1)}})
            .document();
    if (!writeUserFile(call, folder + QLatin1Char('/') + fileName, profile)) {
        call.err(QStringLiteral("xsanctl: Could not write %1\n").arg(fileName));
        return 1;
    }
    const QString shown = given.isEmpty() ? folder : given;
    call.out(QStringLiteral("Exporting client profile for SAN %1...\nProfile saved at %2/%3\n")
                 .arg(san, shown.endsWith(QLatin1Char('/')) ? shown.chopped(1) : shown, fileName));
    return 0;
}

} // namespace

// The table is a static local, so every call returns the same map. runXsanctl depends on this,
// because it compares an iterator from one call with end() from another. It looks in its own table
// first, so a name used in both would never reach the handler here.
const QMap<QString, std::function<int(Call&)>>& xsanctlWriteVerbs() {
    static const QMap<QString, std::function<int(Call&)>> table{
        {QStringLiteral("startVolume"), startVolume},
        {QStringLiteral("start"), startVolume},
        {QStringLiteral("stopVolume"), stopVolume},
        {QStringLiteral("mount"), mountVolume},
        {QStringLiteral("unmount"), unmountVolume},
        {QStringLiteral("addVolume"), addVolume},
        {QStringLiteral("createSan"), createSan},
        {QStringLiteral("joinSan"), joinSan},
        {QStringLiteral("exportClientProfile"), exportClientProfile},
    };
    return table;
}

// Replaces, in place, the word after each password option. A trailing option with no value is left
// alone, which also keeps i + 1 in range. A verb that gains a new password option needs it listed
// here as well, or its value stays readable in the masked view.
void maskPasswordOptions(QStringList& argv) {
    for (qsizetype i = 0; i + 1 < argv.size(); ++i)
        if (argv[i] == QLatin1String("--pass") || argv[i] == QLatin1String("--controller-pass"))
            argv[i + 1] = mask();
}

// Builds a configuration from an already planned layout instead of command-line options, with ACLs
// enforced and case-insensitive names. The labels are not checked here, so disks must hold every
// LUN of the pools.
QByteArray volumeConfigFile(const QString& name, const QList<LaidOutPool>& pools,
                            const QMap<QString, QJsonObject>& disks) {
    QList<Pool> shaped;
    // A metadata pool also takes the journal, and any other pool holds data only. A layout needs
    // at least one of each kind to cover the three roles addVolume insists on.
    for (const LaidOutPool& p : pools)
        shaped << Pool{p.name, p.metadata, p.metadata, !p.metadata, p.luns};
    return volumeConfig(name, true, true, shaped, disks);
}

} // namespace SimHost
