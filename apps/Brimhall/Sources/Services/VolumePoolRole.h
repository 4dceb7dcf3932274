// What a storage pool of a new volume holds: metadata, journal or data.
#pragma once

#include <QString>

enum class VolumePoolRole { metadata, journal, data };

inline QString rawValue(VolumePoolRole role) {
    switch (role) {
    case VolumePoolRole::metadata:
        return QStringLiteral("metadata");
    case VolumePoolRole::journal:
        return QStringLiteral("journal");
    case VolumePoolRole::data:
        return QStringLiteral("data");
    }
    return {};
}
