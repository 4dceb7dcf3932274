// The result of one refresh: everything the screens show of the SAN, as plain values.
#pragma once

#include "Models/ComputerModel.h"
#include "Models/DirectoryModel.h"
#include "Models/NavigationModel.h"
#include "Models/StorageModel.h"
#include "Services/LUNQueryStatus.h"

#include <QList>

struct SnapshotData {
    QList<XsanVolume> volumes;
    QList<XsanLUN> luns;
    QList<XsanComputer> computers;
    QList<SANLogEntry> logs; // the refresh's own entries at the front
    QList<FileNode> fileRoots;
    LUNQueryStatus lunQueryStatus;
    HostDeploymentStatus deployment;

    bool operator==(const SnapshotData&) const = default;
};
