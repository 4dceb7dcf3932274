// One storage pool of a volume-creation request: its name, role and the labels of its LUNs.
#pragma once

#include "Services/VolumePoolRole.h"

#include <QString>
#include <QStringList>

struct VolumePoolSpec {
    QString name;
    VolumePoolRole role = VolumePoolRole::data;
    QStringList lunLabels;

    bool operator==(const VolumePoolSpec&) const = default;
};
