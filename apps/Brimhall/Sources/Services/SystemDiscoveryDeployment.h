// What this Mac is in the SAN: metadata controller or not, Open Directory master or replica, registered SAN.
#pragma once

#include "Models/ComputerModel.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace SystemDiscovery {

// Unprivileged unless the caller hands in the directory style query's and the SAN listing's outputs.
HostDeploymentStatus probeDeployment(const std::optional<QString>& privilegedODStyle = std::nullopt,
                                     const std::optional<QString>& listSanOutput = std::nullopt);
// launchd runs the job "system/com.apple.xsan".
bool isXsandRunning();
// What `xsanctl listSan` said: the SAN names, in line order, and every line of no shape the tool prints, which makes
// the listing a failure.
struct SanListing {
    QStringList names;
    QStringList diagnostics;
};
SanListing parseListSanNames(const QString& listing);
// Open Directory from the directory style text when given, else from the LDAPv3 folder and the URLs. A style text
// that is not one of slapconfig's styles is a failure: the status is unknown and the text its detail.
std::pair<HostDeploymentStatus::ODStatus, QString> probeODStatus(const std::optional<QString>& privilegedStyle,
                                                                 const QStringList& xsanConfigURLs);
// primaryMDC or undeployed.
RoleKind detectLocalRole();

// launchctl's output (standard output and error joined) says the job runs.
bool launchctlSaysRunning(const QString& output);

} // namespace SystemDiscovery
