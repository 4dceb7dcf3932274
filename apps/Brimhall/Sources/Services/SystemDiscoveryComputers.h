// The computers of the SAN as this Mac sees them, its storage link and its Xsan version.
#pragma once

#include "Models/ComputerModel.h"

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
QList<XsanComputer> discoverComputers();
// A computer list file: property list (any encoding) or, when it is none, UTF-8 lines.
std::optional<QList<XsanComputer>> parseComputers(const QString& configFilePath);
std::optional<QList<XsanComputer>> parseComputersFromPlist(const QVariant& plist);
std::optional<QList<XsanComputer>> parseComputersFromText(const QString& text, const QString& fileName);

StorageFabricProbe probeLocalStorageFabric();
// The decision over the two tools' outputs.
StorageFabricProbe storageFabricFromOutputs(const QString& systemProfilerOutput, bool systemProfilerTimedOut,
                                            const QString& ioregOutput);
// `xsanctl version`, cut to 80 characters, or "Installed" / "Not installed" in the current language.
UiText detectXsanVersion();

} // namespace SystemDiscovery
