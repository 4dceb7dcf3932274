// What this Mac is in the SAN: metadata controller or not, Open Directory master or replica, registered SAN.
#pragma once

#include "Models/ComputerModel.h"
#include "Services/SystemDiscoveryRunner.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace SystemDiscovery {

// Unprivileged unless the caller hands in the directory style query's output and the SAN listing's run.
HostDeploymentStatus probeDeployment(const std::optional<QString>& privilegedODStyle = std::nullopt,
                                     const std::optional<ProcessTimeout::Result>& listSanRun = std::nullopt,
                                     const ToolRunner& run = hostToolRunner());
// launchd runs the job "system/com.apple.xsan".
bool isXsandRunning(const ToolRunner& run = hostToolRunner());
// What `xsanctl listSan` said: the SAN names, in line order, and every line of no shape the tool prints. A line of
// no shape fails the listing, as does a run that timed out or exited non-zero, whatever it printed, and a run that
// printed no line at all: even a Mac in no SAN gets a line saying so.
struct SanListing {
    QStringList names;
    QStringList diagnostics;
    bool unanswered = false;
    // The tool's line saying this Mac is in no SAN.
    bool saysNoSAN = false;

    bool failed() const { return unanswered || !diagnostics.isEmpty(); }
};
// The run's standard output read by shape; of a failed run, what it said on either stream is its diagnostics.
SanListing readListSan(const ProcessTimeout::Result& listSanRun);
SanListing parseListSanNames(const QString& listing);
// Open Directory from the directory style text when given, else from the LDAPv3 folder and the URLs. A style text
// that is not one of slapconfig's styles is a failure: the status is unknown, its detail the reason the lines name
// (or that the status is unknown) with the lines as details.
std::pair<HostDeploymentStatus::ODStatus, UiText> probeODStatus(const std::optional<QString>& privilegedStyle,
                                                                const QStringList& xsanConfigURLs);
// primaryMDC or undeployed.
RoleKind detectLocalRole(const ToolRunner& run = hostToolRunner());

// launchctl's standard output holds the running job's state or process line.
bool launchctlSaysRunning(const QString& output);

} // namespace SystemDiscovery
