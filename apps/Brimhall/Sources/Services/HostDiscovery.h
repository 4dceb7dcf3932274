// What the store reads of this host besides Xsan: the deployment, its names, the mounted volumes' file trees. The
// live one runs the host's tools off the main thread; a fake stands in for it in the store's tests. None raises.
#pragma once

#include "Models/ComputerModel.h"
#include "Models/DirectoryModel.h"

#include <QList>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

class HostDiscovery {
public:
    virtual ~HostDiscovery() = default;

    virtual QCoro::Task<HostDeploymentStatus> probeDeployment() = 0;
    // The host name scutil reports.
    virtual QCoro::Task<QString> hostName() = 0;
    // The SAN identity as the host's files and tools give it.
    virtual QCoro::Task<SANInfo> sanIdentity() = 0;
    // The HostName setting alone; none when it is unset or its answer is not a host name.
    virtual QCoro::Task<std::optional<QString>> hostNameSetting() = 0;
    // The user-visible computer name, empty when it has none or it holds a control character.
    virtual QCoro::Task<QString> computerName() = 0;
    // Each mounted volume's tree, two levels deep.
    virtual QCoro::Task<QList<FileNode>> mountedVolumeRoots() = 0;
};
