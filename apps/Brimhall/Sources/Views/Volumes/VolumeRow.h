// One row of the volume tree (a volume, one of its storage pools, or a LUN of a pool) and the row identity that
// is also the tree's selection value.
#pragma once

#include "Models/StorageModel.h"
#include "Theme/StatusLight.h"

#include <QString>
#include <QUuid>

#include <optional>

struct VolumeTreeSelection {
    enum class Kind { volume, pool, lun };

    Kind kind = Kind::volume;
    QUuid id;

    static VolumeTreeSelection volume(const QUuid& id) { return {Kind::volume, id}; }
    static VolumeTreeSelection pool(const QUuid& id) { return {Kind::pool, id}; }
    static VolumeTreeSelection lun(const QUuid& id) { return {Kind::lun, id}; }

    bool operator==(const VolumeTreeSelection&) const = default;
};

size_t qHash(const VolumeTreeSelection& selection, size_t seed = 0) noexcept;

struct VolumeRow {
    enum class Level { volume, pool, lun };
    enum class SymbolTone { volume, metadataPool, dataPool, lun, lunOffline };

    VolumeTreeSelection id;
    Level level = Level::volume;
    int indent = 0;
    QString name;
    QString detail;
    std::optional<quint64> size;
    std::optional<quint64> used;
    QString extra;
    QString symbol;
    SymbolTone symbolTone = SymbolTone::volume;
    StatusLight::Kind statusLight = StatusLight::Kind::idle;
    bool isExpandable = false;
    bool isExpanded = false;
    std::optional<QUuid> volumeID;
    int childCount = 0;
    bool showStatusLight = false;

    bool operator==(const VolumeRow&) const = default;
};
