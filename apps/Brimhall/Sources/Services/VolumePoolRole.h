// What a storage pool of a new volume holds: metadata, journal or data.
#pragma once

#include <QString>

#include <optional>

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

// Exact raw value only.
inline std::optional<VolumePoolRole> volumePoolRoleFromRawValue(const QString& raw) {
    for (VolumePoolRole role : {VolumePoolRole::metadata, VolumePoolRole::journal, VolumePoolRole::data})
        if (rawValue(role) == raw)
            return role;
    return std::nullopt;
}
