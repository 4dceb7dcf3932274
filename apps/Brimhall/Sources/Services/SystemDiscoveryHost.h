// This Mac's host facts and the SAN identity it starts from: host name, addresses, Xsan's config.plist,
// the Open Directory master and the seven "san." user defaults.
#pragma once

#include "Models/ComputerModel.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace SystemDiscovery {

// Xsan's "/Library/Preferences/Xsan/config.plist", the four keys discovery reads.
struct LocalXsanConfig {
    QString sanName;        // "sanName"
    QString role;           // "role"
    QStringList configURLs; // "sanConfigURLs"
    QString state;          // "sanState"

    bool operator==(const LocalXsanConfig&) const = default;
};

// scutil's HostName when it is set: a clean exit with a name, never its complaint.
std::optional<QString> hostNameSetting();
// scutil's HostName, else LocalHostName (neither "not set"), else ComputerName, else the platform's name.
QString scutilHostName();
// Absent when the file is unreadable, not a dictionary, or names neither SAN, role nor configuration URL.
std::optional<LocalXsanConfig> readLocalXsanConfig();
std::optional<LocalXsanConfig> localXsanConfigFromPlist(const QVariant& plist);
// The first IPv4 address of en0 that is not the loopback address.
std::optional<QString> primaryIPv4Address();
// The first non-loopback IPv4 address of any interface as a.b.c.0/24, or none.
std::optional<QString> detectMetadataNetwork();
// A configuration URL's host, else the first server entry of the LDAPv3 folder, else the host name.
QString detectODMaster();
// The stored SAN identity completed from Xsan's configuration and this Mac's probes.
SANInfo defaultSANInfo();
// Writes the seven "san." keys.
void persistSANInfo(const SANInfo& info);

// Parsers of the probes above.
bool isUsableHostNameAnswer(const QString& trimmedOutput);
std::optional<QString> parsePrimaryIPv4(const QString& ifconfigOutput);
std::optional<QString> parseMetadataNetwork(const QString& ifconfigOutput);
// The host of a text that parses as a URL, when it has a non-empty one.
std::optional<QString> urlHost(const QString& url);

} // namespace SystemDiscovery
