/*
 * Lists the SAN's computers, this Mac first and then the hosts named in Xsan configuration files,
 * and probes the local storage fabric and Xsan version. discoverComputers drives it: local probes
 * fill the first entry, then each matching file goes through parseComputers, which tries a
 * property list before plain text. The host name ties it together, as the source of a remote
 * entry's id and as the test for duplicates. Tool output is checked line by line for its expected
 * shape before it is searched, and the interpreting functions are separate from those that run the
 * tools.
 */
#include "Services/SystemDiscoveryComputers.h"

#include "Platform/SystemRoot.h"
#include "Runner/TextRules.h"
#include "Services/SystemDiscovery.h"
#include "Services/SystemDiscoverySupport.h"
#include "Services/XsanCLI.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSysInfo>

namespace SystemDiscovery {

using namespace detail;

namespace {

// The order matters: when both folders name a host, the entry from the first one is kept, with its
// role and note.
const QStringList kComputerFolders{QStringLiteral("/Library/Preferences/Xsan"),
                                   QStringLiteral("/Library/Filesystems/Xsan/config")};

// Describes a host known only from a configuration file. It is not contacted, so the status is a
// warning, the checks are false, and the name doubles as both addresses.
XsanComputer remoteComputer(const QString& name, RoleKind role, const UiText& note) {
    XsanComputer c;
    c.id = stableID(QStringLiteral("computer:") + name);
    c.name = name;
    c.address = name;
    c.metadataAddress = name;
    c.role = role;
    c.status = ComputerStatus::warning;
    c.osVersion = UiText("computer.version.unknown");
    c.xsanVersion = UiText("computer.version.unknown");
    c.authenticated = false;
    c.fibreChannelOK = false;
    c.storageFabricDetail = UiText("fabric.remoteNotProbed");
    c.note = note;
    return c;
}

// The ending, matched case-sensitively, only selects files to open; parseComputers judges the
// format by content, so a .cfg holding a property list is still read as one.
bool isComputerFileName(const QString& name) {
    return name.endsWith(QLatin1String(".plist")) || name.endsWith(QLatin1String(".cfg"));
}

// system_profiler's report: section and device names ending in a colon, and "Key: value" lines.
bool isSystemProfilerLine(const QString& line) {
    // A value needs one space after the colon: "Fibre Channel:" and "Speed: 16 Gb/s" pass,
    // "Speed:16" does not.
    static const QRegularExpression shape(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9 ._(),/-]*:(?: \\S.*)?$"));
    return shape.match(line).hasMatch();
}

// ioreg's matched objects: the object line, the braces around its properties and one quoted key = value a line.
bool isIoregLine(const QString& line) {
    static const QRegularExpression object(QStringLiteral("^\\+-o [A-Za-z0-9_]+ +<class [A-Za-z0-9_]+(?:, [^<>]*)?>$"));
    // Spaces are required around the outer equals sign only. A nested dictionary is part of the
    // value, which is where the iSCSI search in storageFabricFromOutputs finds its text.
    static const QRegularExpression property(QStringLiteral("^\"[^\"]+\" = \\S.*$"));
    return line == QLatin1String("{") || line == QLatin1String("}") || object.match(line).hasMatch() ||
           property.match(line).hasMatch();
}

// A run whose output is not accepted becomes empty text, so it counts as no evidence instead of
// being searched for keywords.
QString shapedText(const ProcessTimeout::Result& run, const std::function<bool(const QString&)>& valid) {
    return readOutputByShape(run, valid).value_or(QStringList()).join(QLatin1Char('\n'));
}

} // namespace

// A root that is no dictionary and one that names nobody both give nullopt, so a returned list has
// at least one computer.
std::optional<QList<XsanComputer>> parseComputersFromPlist(const QVariant& plist) {
    if (plist.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap root = plist.toMap();
    QStringList names;
    // Names from all six keys are added up in this order, not just those of the first key found.
    // Repeats stay in; discoverComputers drops them.
    for (const char* key : {"Computers", "computers", "Clients", "clients", "Hosts", "hosts"}) {
        const QVariant value = root.value(QLatin1String(key));
        if (value.typeId() != QMetaType::QVariantList)
            continue;
        const QVariantList list = value.toList();
        // A list mixing texts and dictionaries passes neither test and is skipped whole. An empty
        // list passes both and adds nothing.
        const bool allTexts =
            std::all_of(list.begin(), list.end(), [](const QVariant& v) { return v.typeId() == QMetaType::QString; });
        const bool allDictionaries = std::all_of(
            list.begin(), list.end(), [](const QVariant& v) { return v.typeId() == QMetaType::QVariantMap; });
        if (allTexts) {
            for (const QVariant& v : list)
                names << v.toString();
        } else if (allDictionaries) {
            for (const QVariant& v : list) {
                const QVariantMap entry = v.toMap();
                const QVariant upper = entry.value(QStringLiteral("Name"));
                const QVariant lower = entry.value(QStringLiteral("name"));
                // The type is tested, not mere presence: a numeric "Name" falls through to "name",
                // and an entry with neither as text is left out.
                if (upper.typeId() == QMetaType::QString)
                    names << upper.toString();
                else if (lower.typeId() == QMetaType::QString)
                    names << lower.toString();
            }
        }
    }
    if (names.isEmpty())
        return std::nullopt;
    QList<XsanComputer> computers;
    // The key a name came from is not kept, so hosts from a property list are all entered as
    // clients.
    for (const QString& name : names)
        computers << remoteComputer(name, RoleKind::client, UiText("computer.note.fromXsanConfig"));
    return computers;
}

std::optional<QList<XsanComputer>> parseComputersFromText(const QString& text, const QString& fileName) {
    static const QRegularExpression separators(QStringLiteral("[\\s=:]+"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    QList<XsanComputer> computers;
    for (const QString& raw : splitLines(text)) {
        const QString line = trimSpacesTabs(raw);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QString lower = line.toLower();
        // The keyword may be part of the host name: a line holding just "mdc01" gives a controller
        // of that name. A line with both keywords counts as a controller.
        const bool mdc = lower.contains(QLatin1String("mdc"));
        if (!mdc && !lower.contains(QLatin1String("client")))
            continue;
        QString name;
        // Position decides: "edit01 = client" splits into edit01 and client, and edit01 is taken.
        // Paths and words under three characters are passed over.
        for (const QString& token : line.split(separators, Qt::SkipEmptyParts)) {
            if (token.size() >= 3 && !token.contains(QLatin1Char('/'))) {
                name = token;
                break;
            }
        }
        if (name.isEmpty())
            continue;
        // A controller found in text is entered as standby; in the combined list only the local
        // entry, whose role is probed, can be primary.
        computers << remoteComputer(name, mdc ? RoleKind::standbyMDC : RoleKind::client,
                                    UiText("computer.note.fromConfig", fileName));
    }
    if (computers.isEmpty())
        return std::nullopt;
    return computers;
}

std::optional<QList<XsanComputer>> parseComputers(const QString& configFilePath) {
    QFile f(configFilePath);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = f.readAll();
    // Once the bytes parse as a property list its answer is final, even when it names nobody. An
    // XML one is also readable text, and the line scan could take its markup for host names.
    if (const std::optional<QVariant> plist = readPropertyList(bytes))
        return parseComputersFromPlist(*plist);
    const std::optional<QString> text = TextRules::decodeUtf8(bytes);
    if (!text)
        return std::nullopt;
    return parseComputersFromText(*text, QFileInfo(configFilePath).fileName());
}

StorageFabricProbe storageFabricFromOutputs(const QString& systemProfilerOutput, bool systemProfilerTimedOut,
                                            const QString& ioregOutput) {
    const QString profile = trimmedText(systemProfilerOutput);
    const QString lower = profile.toLower();
    const bool hardware =
        !profile.isEmpty() && (lower.contains(QLatin1String("fibre channel")) || lower.contains(QLatin1String("wwn")) ||
                               lower.contains(QLatin1String("fabric")));
    static const QRegularExpression speed(QStringLiteral("\\bSpeed:\\s*\\S+"),
                                          QRegularExpression::UseUnicodePropertiesOption);
    // A link counts only along with a Fibre Channel keyword, so a stray "status: online" proves
    // nothing. The speed pattern is case-sensitive and therefore runs on the original text, not
    // the lowered one.
    const bool online =
        hardware && (lower.contains(QLatin1String("status: online")) ||
                     lower.contains(QLatin1String("link status: up")) || speed.match(profile).hasMatch());
    // Matches the nested form without spaces, "Physical Interconnect"="iSCSI"; each occurrence
    // counts as one target.
    static const QRegularExpression iscsi(QStringLiteral("Physical Interconnect\"=\"iSCSI"));
    int targets = 0;
    for (auto it = iscsi.globalMatch(ioregOutput); it.hasNext(); it.next())
        ++targets;

    // The order ranks the evidence. Idle Fibre Channel hardware with two iSCSI targets reports
    // iSCSI with a working link, and a timeout is mentioned only when neither kind was found.
    if (online)
        return {true, tr("fabric.fcOnline")};
    if (targets >= 1)
        return {true, UiText("fabric.iscsi", targets)};
    if (hardware)
        return {false, tr("fabric.fcHardware")};
    if (systemProfilerTimedOut)
        return {false, tr("fabric.fcTimeout")};
    return {false, tr("fabric.none")};
}

StorageFabricProbe readStorageFabric(const ProcessTimeout::Result& systemProfilerRun,
                                     const ProcessTimeout::Result& ioregRun) {
    // Only the profiler's timeout is passed on; an ioreg run without usable text simply counts as
    // zero targets.
    return storageFabricFromOutputs(shapedText(systemProfilerRun, isSystemProfilerLine), systemProfilerRun.timedOut,
                                    shapedText(ioregRun, isIoregLine));
}

StorageFabricProbe probeLocalStorageFabric(const ToolRunner& run) {
    const ProcessTimeout::Result profiler =
        run(QStringLiteral("/usr/sbin/system_profiler"),
            {QStringLiteral("SPFCDataType"), QStringLiteral("-detailLevel"), QStringLiteral("mini")}, 3);
    // Runs even when the profiler already showed a link. The options pick the class, root the
    // output at each match and keep its children out.
    const ProcessTimeout::Result ioreg =
        run(QStringLiteral("/usr/sbin/ioreg"),
            {QStringLiteral("-r"), QStringLiteral("-c"), QStringLiteral("IOSCSITargetDevice"), QStringLiteral("-d"),
             QStringLiteral("1")},
            2);
    return readStorageFabric(profiler, ioreg);
}

std::optional<QString> readXsanVersion(const ProcessTimeout::Result& versionRun) {
    // The one line xsanctl writes: "xsanctl version 6.0", perhaps with the release and build in brackets.
    static const QRegularExpression shape(QStringLiteral("^xsanctl version \\d+(?:\\.\\d+)*(?: \\([^()\\n]*\\))?$"));
    const std::optional<QStringList> lines =
        readOutputByShape(versionRun, [](const QString& line) { return shape.match(line).hasMatch(); });
    // Two lines of the right shape are refused as well, since nothing tells which one is the
    // version.
    if (!lines || lines->size() != 1)
        return std::nullopt;
    return lines->first();
}

UiText detectXsanVersion(const ToolRunner& run) {
    const std::optional<QString> xsanctl = XsanCLI::xsanctlPath();
    if (!xsanctl)
        return tr("software.notInstalled");
    // The tool was found at this point, so an unreadable version still reports Xsan as installed,
    // just without a number.
    const std::optional<QString> version = readXsanVersion(run(*xsanctl, {QStringLiteral("version")}, 2));
    if (!version)
        return tr("software.installed");
    // The bracketed part of the line has no length limit of its own, hence the cut at 80
    // characters.
    return UiText::raw(prefixCharacters(*version, 80));
}

QList<XsanComputer> discoverComputers(const ToolRunner& run) {
    XsanComputer local;
    // A fixed key instead of the host name, so this Mac keeps its id when it is renamed.
    local.id = stableID(QStringLiteral("computer:local"));
    local.name = scutilHostName(run);
    // Without a primary IPv4 address the loopback address stands in, so the entry always has one.
    const QString address = primaryIPv4Address(run).value_or(QStringLiteral("127.0.0.1"));
    local.address = address;
    local.metadataAddress = address;
    local.role = detectLocalRole(run);
    if (local.role == RoleKind::primaryMDC) {
        local.status = ComputerStatus::online;
    } else {
        local.status = ComputerStatus::warning;
        local.note = UiText("computer.note.noController");
    }
    const StorageFabricProbe fabric = probeLocalStorageFabric(run);
    local.xsanVersion = detectXsanVersion(run);
    local.osVersion = UiText::raw(QSysInfo::prettyProductName());
    local.authenticated = true;
    local.fibreChannelOK = fabric.linkOK;
    local.storageFabricDetail = fabric.detail;

    QList<XsanComputer> computers{local};
    // Starts with this Mac's name, so a configuration file that lists it adds no second entry.
    // Names are compared exactly: "Edit01" and "edit01" are two hosts.
    QSet<QString> names{local.name};
    for (const QString& folder : kComputerFolders) {
        // parseComputers opens its path as given and so needs the mapped folder, while listFolder
        // is handed the platform path.
        const QString onDisk = Platform::systemPath(folder);
        for (const QString& entry : listFolder(folder)) {
            if (!isComputerFileName(entry))
                continue;
            const auto found = parseComputers(onDisk + QLatin1Char('/') + entry);
            // A file that cannot be read or names nobody is passed over, and the remaining files
            // still count.
            if (!found)
                continue;
            for (const XsanComputer& c : *found) {
                if (names.contains(c.name))
                    continue;
                names.insert(c.name);
                computers << c;
            }
        }
    }
    return computers;
}

} // namespace SystemDiscovery
