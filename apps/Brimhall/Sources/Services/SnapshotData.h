// The result of one refresh: everything the screens show of the SAN, as plain values.
#pragma once

#include "Models/ComputerModel.h"
#include "Models/DirectoryModel.h"
#include "Models/NavigationModel.h"
#include "Models/StorageModel.h"
#include "Services/LUNQueryStatus.h"

#include <QList>
#include <QString>

#include <optional>

struct SnapshotData {
    QList<XsanVolume> volumes;
    QList<XsanLUN> luns;
    QList<XsanComputer> computers;
    QList<SANLogEntry> logs; // the refresh's own entries at the front
    QList<FileNode> fileRoots;
    LUNQueryStatus lunQueryStatus;
    HostDeploymentStatus deployment;
    // Why `xsanctl list` could not be read: the volumes' states are then not known.
    std::optional<QString> volumeListingFailure;

    bool operator==(const SnapshotData&) const = default;
};
