// The computers of the SAN as this Mac sees them, its storage link and its Xsan version.
#pragma once

#include "Models/ComputerModel.h"
#include "Services/SystemDiscoveryRunner.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace SystemDiscovery {

struct StorageFabricProbe {
    bool linkOK = false; // Fibre Channel online or at least one iSCSI target
    UiText detail;

    bool operator==(const StorageFabricProbe&) const = default;
};

// This Mac first, then every other computer Xsan's configuration files name.
QList<XsanComputer> discoverComputers(const ToolRunner& run = hostToolRunner());
// A computer list file: property list (any encoding) or, when it is none, UTF-8 lines.
std::optional<QList<XsanComputer>> parseComputers(const QString& configFilePath);
std::optional<QList<XsanComputer>> parseComputersFromPlist(const QVariant& plist);
std::optional<QList<XsanComputer>> parseComputersFromText(const QString& text, const QString& fileName);

StorageFabricProbe probeLocalStorageFabric(const ToolRunner& run = hostToolRunner());
// The two runs read by the shape of their lines (system_profiler's report, ioreg's SCSI targets); a run that failed
// or printed a line of no known shape adds nothing to the decision.
StorageFabricProbe readStorageFabric(const ProcessTimeout::Result& systemProfilerRun,
                                     const ProcessTimeout::Result& ioregRun);
// The decision over what the two tools said.
StorageFabricProbe storageFabricFromOutputs(const QString& systemProfilerOutput, bool systemProfilerTimedOut,
                                            const QString& ioregOutput);
// `xsanctl version`, cut to 80 characters, or "Installed" / "Not installed" in the current language.
UiText detectXsanVersion(const ToolRunner& run = hostToolRunner());
// The version line of a clean `xsanctl version` run; none when the run failed or said more or less than one line.
std::optional<QString> readXsanVersion(const ProcessTimeout::Result& versionRun);

} // namespace SystemDiscovery
