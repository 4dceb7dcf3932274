// The Xsan command layer as the application store sees it; a fake stands in for it in the store's tests. The store's
// parts get the writes only from an operation.
#pragma once

#include "Models/ComputerModel.h"
#include "Services/CreateSanMasterSpec.h"
#include "Services/JoinSanReplicaSpec.h"
#include "Services/SnapshotData.h"
#include "Services/VolumeCreateSpec.h"

#include <QList>
#include <QString>

#include <optional>
#include <qcoro/qcorotask.h>

// One LUN to label: its device node and the label to write there.
struct LUNLabelAssignment {
    QString devicePath;
    QString label;

    bool operator==(const LUNLabelAssignment&) const = default;
};

// Every operation may raise BackendError or PrivilegedRunner::RunnerError; refreshSnapshot records its
// failures in the snapshot instead.
class XsanReads {
public:
    virtual ~XsanReads() = default;

    virtual QCoro::Task<SnapshotData> refreshSnapshot() = 0;
};

class XsanWrites {
public:
    virtual ~XsanWrites() = default;

    // Overwrites existing labels; a configuration mismatch reported by cvlabel fails the operation.
    virtual QCoro::Task<void> labelLUNs(QList<LUNLabelAssignment> labels) = 0;
    // Clears each device's label first, writes the new ones, then checks that no device is left unusable.
    virtual QCoro::Task<void> thoroughlyRelabelLUNs(QList<LUNLabelAssignment> labels) = 0;

    virtual QCoro::Task<void> startVolume(QString name) = 0;
    virtual QCoro::Task<void> stopVolume(QString name) = 0;
    virtual QCoro::Task<void> createVolume(VolumeCreateSpec spec) = 0;

    virtual QCoro::Task<void> createSan(CreateSanMasterSpec spec) = 0;
    virtual QCoro::Task<void> applySANInfo(SANInfo info) = 0;
    virtual QCoro::Task<void> joinSan(JoinSanReplicaSpec spec) = 0;

    // Each returns the path it wrote (the client profile: that path, or the tool's output).
    virtual QCoro::Task<QString> exportClientProfile(std::optional<QString> outputDirectory) = 0;
    virtual QCoro::Task<QString> backupSANConfig(QString zipPath) = 0;
    virtual QCoro::Task<QString> backupODConfig(QString sparseImagePath, QString imagePassword) = 0;
    virtual QCoro::Task<void> setHostName(QString hostName) = 0;
};

class XsanBackend : public XsanReads, public XsanWrites {};
