/*
 * Works out the SAN's identity from Xsan's property list, the stored user settings and probes of
 * scutil and ifconfig. Each probe is split in two: one function runs the tool through the given
 * runner, and a reader judges the finished result, so a reader can be used on any captured output.
 * A source that gives nothing usable yields an empty optional, and the caller moves on to the next
 * one. defaultSANInfo joins all the sources into one SANInfo, and persistSANInfo writes that back
 * under the same keys, so the stored values take part in the next call.
 */
#include "Services/SystemDiscoveryHost.h"

#include "Platform/SystemRoot.h"
#include "Platform/UserAccount.h"
#include "Runner/TextRules.h"
#include "Services/SystemDiscovery.h"
#include "Services/SystemDiscoverySupport.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSettings>
#include <QSysInfo>
#include <QUrl>

namespace SystemDiscovery {

using namespace detail;

namespace {

const QString kScutil = QStringLiteral("/usr/sbin/scutil");
const QString kIfconfig = QStringLiteral("/sbin/ifconfig");
const QString kConfigPlist = QStringLiteral("/Library/Preferences/Xsan/config.plist");
const QString kLDAPv3Folder = QStringLiteral("/Library/Preferences/OpenDirectory/Configurations/LDAPv3");

// Shared by defaultSANInfo and persistSANInfo. Changing the text of a key makes values already
// stored under the old one unreachable.
const QString kNameKey = QStringLiteral("san.name");
const QString kAdminNameKey = QStringLiteral("san.adminName");
const QString kAdminEmailKey = QStringLiteral("san.adminEmail");
const QString kMetadataNetworkKey = QStringLiteral("san.metadataNetwork");
const QString kCreatedAtKey = QStringLiteral("san.createdAt");
const QString kODMasterKey = QStringLiteral("san.odMaster");
const QString kODSearchPathKey = QStringLiteral("san.odSearchPath");

std::optional<QString> scutilGet(const ToolRunner& run, const QString& key) {
    return readScutilAnswer(run(kScutil, {QStringLiteral("--get"), key}, 2));
}

// ifconfig prints each interface's header at the margin and its properties indented below it. Addresses are read
// whole; the other properties by their leading word. ifconfig's complaints have none of these shapes.
const QRegularExpression& inetLine() {
    static const QRegularExpression shape(QStringLiteral(
        "^inet ((?:\\d{1,3}\\.){3}\\d{1,3})(?: --> (?:\\d{1,3}\\.){3}\\d{1,3})? netmask 0x[0-9a-fA-F]{1,8}"
        "(?: broadcast (?:\\d{1,3}\\.){3}\\d{1,3})?$"));
    return shape;
}

// Decides for readOutputByShape whether a line belongs to ifconfig's normal output. One line of
// unknown shape makes the whole answer read as nothing, so a property word that a system prints
// and this list lacks costs the address too.
bool isIfconfigLine(const QString& line) {
    static const QRegularExpression header(
        QStringLiteral("^[A-Za-z][A-Za-z0-9]*: flags=[0-9a-fA-F]+<[A-Za-z0-9_,]*>(?: mtu \\d+)?$"));
    static const QRegularExpression inet6(
        QStringLiteral("^inet6 [0-9A-Fa-f:.]+(?:%[A-Za-z0-9]+)?(?: prefixlen \\d+(?: [A-Za-z0-9_ ]+)?)?$"));
    // The closing group demands "=", ":", a space or the end after the word, so "id" does not
    // accept a line that starts with "idle". Only the leading word is checked; what follows it is
    // free.
    static const QRegularExpression property(QStringLiteral(
        "^(?:options|ether|lladdr|nd6 options|media|status|supported media|type|link quality|state availability|"
        "uplink rate|downlink rate|scheduler|effective interface|agent|netif|flowswitch|Configuration|id|maxage|"
        "root id|ipfilter|member|ifmaxaddr|tunnel|vlan|bond interfaces|generation id|routermode[46]|low power mode|"
        "multi layer packet logging|mpath|qosmarking enabled|hwassist|desc|groups|eflags|xflags|cap|interface state|"
        "linkrate)(?:[=:]| |$)"));
    return header.match(line).hasMatch() || inetLine().match(line).hasMatch() || inet6.match(line).hasMatch() ||
           property.match(line).hasMatch();
}

QString platformHostName() {
    // Linux has no separate localised computer name; both fallbacks are the host name.
    return QSysInfo::machineHostName();
}

// A missing key gives an invalid variant, whose type is not a string, so it reads as none just
// like a value of another type. An empty stored string does count as stored and keeps the
// fallbacks from running.
std::optional<QString> storedText(const QSettings& settings, const QString& key) {
    const QVariant v = settings.value(key);
    if (v.typeId() != QMetaType::QString)
        return std::nullopt;
    return v.toString();
}

// Server entries of the LDAPv3 folder name a server, perhaps with ".plist" behind it.
std::optional<QString> firstLDAPServerEntry() {
    for (const QString& entry : listFolder(kLDAPv3Folder)) {
        if (entry.startsWith(QLatin1Char('.')) || entry == QLatin1String("Local"))
            continue;
        QString name = entry;
        // Six is the length of ".plist". Case is ignored, so "od1.PLIST" becomes "od1", while an
        // entry without the ending is used as it stands.
        if (name.endsWith(QLatin1String(".plist"), Qt::CaseInsensitive))
            name.chop(6);
        if (!name.isEmpty())
            return name;
    }
    return std::nullopt;
}

} // namespace

// The first character is required, so an empty answer fails, and a colon or space anywhere fails
// too. A label holds at most 63 characters, one plus up to 62, and a single closing dot is
// accepted.
bool isUsableHostNameAnswer(const QString& trimmedOutput) {
    // A host name has one shape: labels of letters, digits and hyphens, joined by dots. scutil's "not set" line
    // and its complaints have another.
    static const QRegularExpression shape(
        QStringLiteral("^[A-Za-z0-9](?:[A-Za-z0-9-]{0,62})(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]{0,62}))*\\.?$"));
    return shape.match(trimmedOutput).hasMatch();
}

// Accepts a line of any shape, because the keys differ in what they may hold; the callers judge
// the text. No line, or more than one, is not an answer.
std::optional<QString> readScutilAnswer(const ProcessTimeout::Result& scutilRun) {
    const std::optional<QStringList> lines = readOutputByShape(scutilRun, [](const QString&) { return true; });
    if (!lines || lines->size() != 1)
        return std::nullopt;
    return lines->first();
}

std::optional<QString> hostNameSetting(const ToolRunner& run) {
    const std::optional<QString> name = scutilGet(run, QStringLiteral("HostName"));
    if (!name || !isUsableHostNameAnswer(*name))
        return std::nullopt;
    return name;
}

// Each scutil query runs only when the one before gave nothing usable, so a host without names
// costs three runs before the platform is asked.
QString scutilHostName(const ToolRunner& run) {
    if (const std::optional<QString> hostName = hostNameSetting(run))
        return *hostName;
    const std::optional<QString> localHostName = scutilGet(run, QStringLiteral("LocalHostName"));
    if (localHostName && isUsableHostNameAnswer(*localHostName))
        return *localHostName;
    // The computer name is free text; its answer counts when it is one line of a clean run without control
    // characters.
    if (const std::optional<QString> computerName = scutilGet(run, QStringLiteral("ComputerName"));
        computerName && !TextRules::hasControlCharacter(*computerName))
        return *computerName;
    return platformHostName();
}

// A text key that is missing or holds another type reads as an empty string, so one odd value does
// not discard the rest of the dictionary.
std::optional<LocalXsanConfig> localXsanConfigFromPlist(const QVariant& plist) {
    if (plist.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap root = plist.toMap();
    auto text = [&](const char* key) {
        const QVariant v = root.value(QLatin1String(key));
        return v.typeId() == QMetaType::QString ? v.toString() : QString();
    };
    LocalXsanConfig config;
    config.sanName = text("sanName");
    config.role = text("role");
    config.state = text("sanState");
    const QVariant urls = root.value(QStringLiteral("sanConfigURLs"));
    if (urls.typeId() == QMetaType::QVariantList) {
        // The URL list is taken whole or not at all: one element that is not a string leaves
        // configURLs empty, so no caller works from a partial list.
        QStringList list;
        bool allTexts = true;
        for (const QVariant& u : urls.toList()) {
            if (u.typeId() != QMetaType::QString) {
                allTexts = false;
                break;
            }
            list << u.toString();
        }
        if (allTexts)
            config.configURLs = list;
    }
    // The state does not count here: a dictionary that holds only "sanState" reads as no
    // configuration.
    if (config.sanName.isEmpty() && config.role.isEmpty() && config.configURLs.isEmpty())
        return std::nullopt;
    return config;
}

std::optional<LocalXsanConfig> readLocalXsanConfig() {
    const std::optional<QVariant> plist = readPropertyListFile(Platform::systemPath(kConfigPlist));
    if (!plist)
        return std::nullopt;
    return localXsanConfigFromPlist(*plist);
}

std::optional<QString> readPrimaryIPv4(const ProcessTimeout::Result& ifconfigRun) {
    const std::optional<QStringList> lines = readOutputByShape(ifconfigRun, isIfconfigLine);
    if (!lines)
        return std::nullopt;
    // The lines are tried in the order ifconfig printed them, so with several interfaces the
    // earliest suitable one wins.
    for (const QString& line : *lines) {
        const QRegularExpressionMatch inet = inetLine().match(line);
        if (inet.hasMatch() && !line.contains(QLatin1String("127.0.0.1")))
            return inet.captured(1);
    }
    return std::nullopt;
}

std::optional<QString> primaryIPv4Address(const ToolRunner& run) {
    return readPrimaryIPv4(run(kIfconfig, {QStringLiteral("en0")}, 2));
}

std::optional<QString> readMetadataNetwork(const ProcessTimeout::Result& ifconfigRun) {
    const std::optional<QString> address = readPrimaryIPv4(ifconfigRun);
    if (!address)
        return std::nullopt;
    return address->left(address->lastIndexOf(QLatin1Char('.'))) + QStringLiteral(".0/24");
}

// Asks about all interfaces, so the network found may belong to another interface than the en0
// that primaryIPv4Address reads.
std::optional<QString> detectMetadataNetwork(const ToolRunner& run) {
    return readMetadataNetwork(run(kIfconfig, {QStringLiteral("-a")}, 2));
}

// A bare name such as "od1" parses as a relative path without a host, so it gives none.
std::optional<QString> urlHost(const QString& url) {
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return std::nullopt;
    return parsed.host();
}

// Goes through the configuration URLs until one has a host, whereas defaultSANInfo looks at the
// first URL alone. The result is never empty, because "localhost" closes the chain.
QString detectODMaster(const ToolRunner& run) {
    if (const auto config = readLocalXsanConfig()) {
        for (const QString& url : config->configURLs)
            if (const auto host = urlHost(url))
                return *host;
    }
    // Only the LDAPv3 folder names servers; its parent's entries ("Search.plist", ...) are node settings.
    if (const auto server = firstLDAPServerEntry())
        return *server;
    const QString host = scutilHostName(run);
    return host.isEmpty() ? QStringLiteral("localhost") : host;
}

// Precedence differs by field. For the name and the master, Xsan's configuration goes before the
// stored value; for the others the stored value goes first and a probe or default only fills the
// gap.
SANInfo defaultSANInfo(const ToolRunner& run) {
    const QString hostName = scutilHostName(run);
    const std::optional<LocalXsanConfig> config = readLocalXsanConfig();
    const QSettings settings;

    SANInfo info;
    // A name of blanks alone is trimmed to nothing and gives way to the stored name, then to the
    // host name.
    const QString configName = config ? trimmedText(config->sanName) : QString();
    if (!configName.isEmpty())
        info.name = configName;
    else
        info.name = storedText(settings, kNameKey).value_or(hostName);

    if (const auto stored = storedText(settings, kAdminNameKey))
        info.adminName = *stored;
    else
        info.adminName = Platform::currentUserFullName();
    info.adminEmail = storedText(settings, kAdminEmailKey).value_or(QString());
    if (const auto stored = storedText(settings, kMetadataNetworkKey))
        info.metadataNetwork = *stored;
    else
        info.metadataNetwork = detectMetadataNetwork(run).value_or(QString());

    // Without a stored date this is the time of the call, so it changes from call to call until
    // persistSANInfo has saved it.
    const QVariant created = settings.value(kCreatedAtKey);
    info.createdAt = created.typeId() == QMetaType::QDateTime ? created.toDateTime() : QDateTime::currentDateTime();

    std::optional<QString> configHost;
    if (config && !config->configURLs.isEmpty())
        configHost = urlHost(config->configURLs.first());

    if (configHost)
        info.odMaster = *configHost;
    else if (const auto stored = storedText(settings, kODMasterKey))
        info.odMaster = *stored;
    else
        info.odMaster = detectODMaster(run);

    // The stored path is kept even when the master above came from Xsan's configuration. Otherwise
    // the path is built from the host, "od1" giving "/LDAPv3/od1".
    if (const auto stored = storedText(settings, kODSearchPathKey)) {
        info.odSearchPath = *stored;
    } else if (configHost) {
        info.odSearchPath = QStringLiteral("/LDAPv3/") + *configHost;
    } else {
        const QString detected = detectODMaster(run);
        info.odSearchPath = detected.startsWith(QLatin1Char('/')) ? detected : QStringLiteral("/LDAPv3/") + detected;
    }
    return info;
}

// Empty fields are written as well. storedText then reports them as present, so an empty metadata
// network stays empty on the next call and is not probed for again.
void persistSANInfo(const SANInfo& info) {
    QSettings settings;
    settings.setValue(kNameKey, info.name);
    settings.setValue(kAdminNameKey, info.adminName);
    settings.setValue(kAdminEmailKey, info.adminEmail);
    settings.setValue(kMetadataNetworkKey, info.metadataNetwork);
    settings.setValue(kCreatedAtKey, info.createdAt);
    settings.setValue(kODMasterKey, info.odMaster);
    settings.setValue(kODSearchPathKey, info.odSearchPath);
}

} // namespace SystemDiscovery
