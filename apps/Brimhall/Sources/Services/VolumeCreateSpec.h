// A request to add a volume to the SAN, as the create-volume wizard builds it.
#pragma once

#include "Services/VolumePoolSpec.h"

#include <QList>
#include <QString>

struct VolumeCreateSpec {
    QString name;
    bool aclsEnabled = true;
    bool caseInsensitive = true;
    QList<VolumePoolSpec> pools;

    bool operator==(const VolumeCreateSpec&) const = default;
};
