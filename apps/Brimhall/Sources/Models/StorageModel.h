// The SAN's storage as plain values: volumes with their storage pools, LUNs, and their state enumerations.
#pragma once

#include "Localization/UiText.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <array>
#include <cstdint>
#include <limits>
#include <optional>

// Raw values are the Chinese display words; what the user sees comes from the string tables.
enum class VolumeState { online, started, stopped, mounting };
enum class AllocationStrategy { roundRobin, balance, fill };
enum class LUNStatus { online, warning, offline };

inline constexpr std::array<AllocationStrategy, 3> allocationStrategyAllCases{
    AllocationStrategy::roundRobin, AllocationStrategy::balance, AllocationStrategy::fill};

QString rawValue(VolumeState state);
QString rawValue(AllocationStrategy strategy);
QString rawValue(LUNStatus status);
// Exact raw value only ("已停止" gives stopped; "stopped" gives nothing).

// "volume.online" ..., and the text a view renders in its language.
QString titleKey(VolumeState state);
UiText title(VolumeState state);
// "alloc.roundRobin" ..., "lun.status.online" ...: the keys the screens show these with.
QString titleKey(AllocationStrategy strategy);
QString titleKey(LUNStatus status);

size_t qHash(VolumeState state, size_t seed = 0) noexcept;
size_t qHash(AllocationStrategy strategy, size_t seed = 0) noexcept;
size_t qHash(LUNStatus status, size_t seed = 0) noexcept;

// One storage pool (stripe group) of a volume; refers to its LUNs by identifier.
struct StoragePool {
    QUuid id; // stableID("pool:" + volume name + ":" + pool name)
    QString name;
    QString affinityTag;
    qint64 stripeBreadth = 0;
    QString useFor; // "metadata", "journal", "data" or "storage"
    QList<QUuid> lunIDs;
    quint64 capacity = 0;
    quint64 used = 0;

    bool operator==(const StoragePool&) const = default;
};

// Pools whose name, affinity tag or use mention metadata or the journal (in English or Chinese, any case).
bool isMetadataPool(const StoragePool& pool);

// One Xsan volume; owns its pools by value.
struct XsanVolume {
    QUuid id; // stableID("volume:" + name)
    QString name;
    VolumeState state = VolumeState::stopped;
    QString volumeType;
    QString ownerMDC;
    quint64 capacity = 0;
    quint64 used = 0;
    quint64 free = 0;
    qint64 blockSize = 0;
    AllocationStrategy allocationStrategy = AllocationStrategy::roundRobin;
    bool spotlightEnabled = false;
    bool aclsEnabled = false;
    bool caseInsensitive = false;
    QList<StoragePool> pools;
    std::optional<UiText> failureReason;

    bool operator==(const XsanVolume&) const = default;
};

// One block device that Xsan can label and use; names its volume and pool by name.
struct XsanLUN {
    QUuid id; // stableID("lun:" + devicePath)
    QString label;
    quint64 size = 0;
    QString vendor;
    QString product;
    QString wwn;
    QString devicePath;
    bool isLabeled = false;
    std::optional<QString> volumeName;
    std::optional<QString> poolName;
    LUNStatus status = LUNStatus::online;
    std::optional<UiText> note;

    // A volume name that is present and not blank.
    bool isAssignedToVolume() const;
    bool canRelabel() const { return !isAssignedToVolume(); }
    // Not online, or carrying a note (even an empty one).
    bool hasWarning() const;
    // The label a volume configuration expects on this disk, as the scan's note names it.
    std::optional<QString> expectedLabel() const;
    // Some volume's configuration counts this disk as its own: it is on a volume, or the scan matched it to a
    // configuration that expects another label on it. Such a disk never goes into a new volume.
    bool isExpectedByVolume() const;

    bool operator==(const XsanLUN&) const = default;
};

// Byte counts add up to at most the largest count instead of wrapping round to a small one.
inline quint64 saturatingAdd(quint64 a, quint64 b) {
    return a > std::numeric_limits<quint64>::max() - b ? std::numeric_limits<quint64>::max() : a + b;
}

// The label a scan note says a configuration expects, or none.
std::optional<QString> expectedLabelInNote(const UiText& note);

size_t qHash(const StoragePool& pool, size_t seed = 0);
size_t qHash(const XsanVolume& volume, size_t seed = 0);
size_t qHash(const XsanLUN& lun, size_t seed = 0);
