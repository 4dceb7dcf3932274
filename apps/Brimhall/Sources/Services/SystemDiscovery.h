// What this Mac can tell about the SAN without administrator rights: stable identifiers, mounted Xsan
// volumes and the local half of every snapshot. The probes of each concern live in the SystemDiscovery*
// headers included below; all of them are free functions that block, never throw and fall back in order.
#pragma once

#include "Models/StorageModel.h"
#include "Services/SnapshotData.h"
#include "Services/SystemDiscoveryComputers.h"
#include "Services/SystemDiscoveryDeployment.h"
#include "Services/SystemDiscoveryFiles.h"
#include "Services/SystemDiscoveryHost.h"
#include "Services/SystemDiscoveryLogs.h"
#include "Services/SystemDiscoveryRunner.h"
#include "Services/SystemDiscoveryVolumeConfig.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

namespace SystemDiscovery {

// The identifier of a model object from its key ("volume:Media", "file:/Volumes/Media", ...): the first
// 16 bytes of the key's SHA-256 with the version and variant bits of a random UUID. Keys are case-sensitive.
QUuid stableID(const QString& key);

// Names of the volumes macOS mounts itself; never Xsan volumes (exact, case-sensitive).
const QSet<QString>& systemVolumeNames();

struct VolumeCapacity {
    quint64 total = 0;
    quint64 used = 0;
    quint64 free = 0;

    bool operator==(const VolumeCapacity&) const = default;
};

// The mounted Xsan volumes, in mount-table order (runs `mount` and, per volume, the host-name probe).
QList<XsanVolume> discoverMountedXsanVolumes(const ToolRunner& run = hostToolRunner());
// Mount points of the Xsan volumes in the mount table, duplicates kept.
QStringList xsanMountPaths(const ToolRunner& run = hostToolRunner());
// The same over `mount` output: lines whose file-system type is acfs, xsan or cvfs.
QStringList parseXsanMountPaths(const QString& mountOutput);
// Total, used and free bytes of the file system holding `path` (a platform path); all 0 when unknown.
VolumeCapacity volumeCapacity(const QString& path);

// Everything above and in the other SystemDiscovery headers, gathered for one refresh.
SnapshotData collectLocalSnapshot(const ToolRunner& run = hostToolRunner());

} // namespace SystemDiscovery
