#include "Services/SystemDiscoveryHost.h"

#include "Platform/SystemRoot.h"
#include "Platform/UserAccount.h"
#include "Services/SystemDiscovery.h"
#include "Services/SystemDiscoverySupport.h"

#include <QDateTime>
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

const QString kNameKey = QStringLiteral("san.name");
const QString kAdminNameKey = QStringLiteral("san.adminName");
const QString kAdminEmailKey = QStringLiteral("san.adminEmail");
const QString kMetadataNetworkKey = QStringLiteral("san.metadataNetwork");
const QString kCreatedAtKey = QStringLiteral("san.createdAt");
const QString kODMasterKey = QStringLiteral("san.odMaster");
const QString kODSearchPathKey = QStringLiteral("san.odSearchPath");

QString scutilGet(const QString& key) {
    return trimmedText(runTool(kScutil, {QStringLiteral("--get"), key}, 2).stdoutText);
}

QString platformHostName() {
    // Linux has no separate localised computer name; both fallbacks are the host name.
    return QSysInfo::machineHostName();
}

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
        if (name.endsWith(QLatin1String(".plist"), Qt::CaseInsensitive))
            name.chop(6);
        if (!name.isEmpty())
            return name;
    }
    return std::nullopt;
}

} // namespace

bool isUsableHostNameAnswer(const QString& trimmedOutput) {
    return !trimmedOutput.isEmpty() && !trimmedOutput.toLower().contains(QLatin1String("not set"));
}

std::optional<QString> hostNameSetting() {
    const ProcessTimeout::Result result = runTool(kScutil, {QStringLiteral("--get"), QStringLiteral("HostName")}, 2);
    const QString name = trimmedText(result.stdoutText);
    if (result.timedOut || result.exitCode != 0 || !isUsableHostNameAnswer(name) || name.contains(QLatin1Char('\n')))
        return std::nullopt;
    return name;
}

QString scutilHostName() {
    const QString hostName = scutilGet(QStringLiteral("HostName"));
    if (isUsableHostNameAnswer(hostName))
        return hostName;
    const QString localHostName = scutilGet(QStringLiteral("LocalHostName"));
    if (isUsableHostNameAnswer(localHostName))
        return localHostName;
    const QString computerName = scutilGet(QStringLiteral("ComputerName"));
    if (!computerName.isEmpty())
        return computerName;
    return platformHostName();
}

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

std::optional<QString> parsePrimaryIPv4(const QString& ifconfigOutput) {
    for (const QString& raw : splitLines(ifconfigOutput)) {
        const QString line = trimSpacesTabs(raw);
        if (!line.startsWith(QLatin1String("inet ")) || line.contains(QLatin1String("127.0.0.1")))
            continue;
        const QStringList pieces = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (pieces.size() >= 2)
            return pieces[1];
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<QString> primaryIPv4Address() {
    return parsePrimaryIPv4(runTool(kIfconfig, {QStringLiteral("en0")}, 2).stdoutText);
}

std::optional<QString> parseMetadataNetwork(const QString& ifconfigOutput) {
    for (const QString& raw : splitLines(ifconfigOutput)) {
        const QString line = trimSpacesTabs(raw);
        if (!line.startsWith(QLatin1String("inet ")) || line.contains(QLatin1String("127.0.0.1")))
            continue;
        const QStringList pieces = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (pieces.size() < 2)
            continue;
        const QString address = pieces[1];
        const qsizetype dot = address.lastIndexOf(QLatin1Char('.'));
        return dot < 0 ? address : address.left(dot) + QStringLiteral(".0/24");
    }
    return std::nullopt;
}

std::optional<QString> detectMetadataNetwork() {
    return parseMetadataNetwork(runTool(kIfconfig, {QStringLiteral("-a")}, 2).stdoutText);
}

std::optional<QString> urlHost(const QString& url) {
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return std::nullopt;
    return parsed.host();
}

QString detectODMaster() {
    if (const auto config = readLocalXsanConfig()) {
        for (const QString& url : config->configURLs)
            if (const auto host = urlHost(url))
                return *host;
    }
    // Only the LDAPv3 folder names servers; its parent's entries ("Search.plist", ...) are node settings.
    if (const auto server = firstLDAPServerEntry())
        return *server;
    const QString host = scutilHostName();
    return host.isEmpty() ? QStringLiteral("localhost") : host;
}

SANInfo defaultSANInfo() {
    const QString hostName = scutilHostName();
    const std::optional<LocalXsanConfig> config = readLocalXsanConfig();
    const QSettings settings;

    SANInfo info;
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
        info.metadataNetwork = detectMetadataNetwork().value_or(QString());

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
        info.odMaster = detectODMaster();

    if (const auto stored = storedText(settings, kODSearchPathKey)) {
        info.odSearchPath = *stored;
    } else if (configHost) {
        info.odSearchPath = QStringLiteral("/LDAPv3/") + *configHost;
    } else {
        const QString detected = detectODMaster();
        info.odSearchPath = detected.startsWith(QLatin1Char('/')) ? detected : QStringLiteral("/LDAPv3/") + detected;
    }
    return info;
}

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
