// This Mac's host facts and the SAN identity it starts from: host name, addresses, Xsan's config.plist,
// the Open Directory master and the seven "san." user defaults.
#pragma once

#include "Models/ComputerModel.h"
#include "Services/SystemDiscoveryRunner.h"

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
std::optional<QString> hostNameSetting(const ToolRunner& run = hostToolRunner());
// scutil's HostName, else LocalHostName (neither "not set"), else ComputerName, else the platform's name.
QString scutilHostName(const ToolRunner& run = hostToolRunner());
// Absent when the file is unreadable, not a dictionary, or names neither SAN, role nor configuration URL.
std::optional<LocalXsanConfig> readLocalXsanConfig();
std::optional<LocalXsanConfig> localXsanConfigFromPlist(const QVariant& plist);
// The first IPv4 address of en0 that is not the loopback address.
std::optional<QString> primaryIPv4Address(const ToolRunner& run = hostToolRunner());
// The first non-loopback IPv4 address of any interface as a.b.c.0/24, or none.
std::optional<QString> detectMetadataNetwork(const ToolRunner& run = hostToolRunner());
// A configuration URL's host, else the first server entry of the LDAPv3 folder, else the host name.
QString detectODMaster(const ToolRunner& run = hostToolRunner());
// The stored SAN identity completed from Xsan's configuration and this Mac's probes.
SANInfo defaultSANInfo(const ToolRunner& run = hostToolRunner());
// Writes the seven "san." keys.
void persistSANInfo(const SANInfo& info);

// Readers of the probes above. Each reads standard output of a clean run by the shape of its lines; a failed run,
// output on standard error alone or a line of no known shape reads as nothing.
// scutil's answer for one key: its one line.
std::optional<QString> readScutilAnswer(const ProcessTimeout::Result& scutilRun);
bool isUsableHostNameAnswer(const QString& trimmedOutput);
// ifconfig's first inet line that does not carry 127.0.0.1: its address, and that address as a.b.c.0/24.
std::optional<QString> readPrimaryIPv4(const ProcessTimeout::Result& ifconfigRun);
std::optional<QString> readMetadataNetwork(const ProcessTimeout::Result& ifconfigRun);
// The host of a text that parses as a URL, when it has a non-empty one.
std::optional<QString> urlHost(const QString& url);

} // namespace SystemDiscovery
