/*
 * Gives volume, allocation and LUN enumerations their raw texts, translation keys and hashes, and
 * answers questions about LUNs and pools from their fields. Each enumeration has two parallel
 * tables, one for raw values and one for keys, and a new case needs a row in both: a missing row
 * yields a null string, not an error. The LUN questions build on each other, from the note up to
 * whether a volume expects the LUN.
 */
#include "Models/StorageModel.h"

#include "Models/EnumTable.h"
#include "Models/ModelHash.h"

#include <QRegularExpression>

namespace {

constexpr EnumTable::Case<VolumeState> kVolumeStates[] = {
    {VolumeState::online, "在线"},
    {VolumeState::started, "已启动"},
    {VolumeState::stopped, "已停止"},
    {VolumeState::mounting, "挂载中"},
};

constexpr EnumTable::Case<VolumeState> kVolumeStateKeys[] = {
    {VolumeState::online, "volume.online"},
    {VolumeState::started, "volume.started"},
    {VolumeState::stopped, "volume.stopped"},
    {VolumeState::mounting, "volume.mounting"},
};

constexpr EnumTable::Case<AllocationStrategy> kAllocationStrategies[] = {
    {AllocationStrategy::roundRobin, "轮询"},
    {AllocationStrategy::balance, "均衡"},
    {AllocationStrategy::fill, "填满"},
};

constexpr EnumTable::Case<AllocationStrategy> kAllocationStrategyKeys[] = {
    {AllocationStrategy::roundRobin, "alloc.roundRobin"},
    {AllocationStrategy::balance, "alloc.balance"},
    {AllocationStrategy::fill, "alloc.fill"},
};

constexpr EnumTable::Case<LUNStatus> kLUNStatuses[] = {
    {LUNStatus::online, "在线"},
    {LUNStatus::warning, "警告"},
    {LUNStatus::offline, "离线"},
};

constexpr EnumTable::Case<LUNStatus> kLUNStatusKeys[] = {
    {LUNStatus::online, "lun.status.online"},
    {LUNStatus::warning, "lun.status.warning"},
    {LUNStatus::offline, "lun.status.offline"},
};

} // namespace

QString rawValue(VolumeState state) {
    return EnumTable::rawOf(kVolumeStates, state);
}
QString rawValue(AllocationStrategy strategy) {
    return EnumTable::rawOf(kAllocationStrategies, strategy);
}
QString rawValue(LUNStatus status) {
    return EnumTable::rawOf(kLUNStatuses, status);
}

QString titleKey(VolumeState state) {
    return EnumTable::rawOf(kVolumeStateKeys, state);
}
UiText title(VolumeState state) {
    return UiText::fromKey(titleKey(state));
}
QString titleKey(AllocationStrategy strategy) {
    return EnumTable::rawOf(kAllocationStrategyKeys, strategy);
}
QString titleKey(LUNStatus status) {
    return EnumTable::rawOf(kLUNStatusKeys, status);
}

// Hashes the raw text and not the enumerator's number, so reordering the cases leaves the hash
// alone while changing a raw text alters it.
size_t qHash(VolumeState state, size_t seed) noexcept {
    return qHash(rawValue(state), seed);
}
size_t qHash(AllocationStrategy strategy, size_t seed) noexcept {
    return qHash(rawValue(strategy), seed);
}
size_t qHash(LUNStatus status, size_t seed) noexcept {
    return qHash(rawValue(status), seed);
}

bool XsanLUN::isAssignedToVolume() const {
    // A missing name and one of nothing but white space both mean unassigned.
    return volumeName && !volumeName->trimmed().isEmpty();
}

bool XsanLUN::hasWarning() const {
    if (status == LUNStatus::warning || status == LUNStatus::offline)
        return true;
    // Whatever its content, a note makes even an online LUN count as having a warning.
    return note.has_value();
}

std::optional<QString> XsanLUN::expectedLabel() const {
    return note ? expectedLabelInNote(*note) : std::nullopt;
}

// A LUN without a volume name still counts when its note carries an expected label, that is, when
// the note reports a label mismatch.
bool XsanLUN::isExpectedByVolume() const {
    return isAssignedToVolume() || expectedLabel().has_value();
}

// The note is recognised by its translation key, not its rendered text, so the result does not
// depend on the language. Argument 0 is taken as the expected label, so code that builds such a
// note must put that label first.
std::optional<QString> expectedLabelInNote(const UiText& note) {
    if (note.key() != QLatin1String("lun.note.labelMismatch"))
        return std::nullopt;
    return note.rawArgument(0);
}

// Field order is part of the result, because every field is folded into the seed left by the one
// before. A field not listed has no influence on the hash.
size_t qHash(const StoragePool& p, size_t seed) {
    return ModelHash::hashFields(seed, p.id, p.name, p.affinityTag, p.stripeBreadth, p.useFor, p.lunIDs, p.capacity,
                                 p.used);
}

size_t qHash(const XsanVolume& v, size_t seed) {
    return ModelHash::hashFields(seed, v.id, v.name, v.state, v.volumeType, v.ownerMDC, v.capacity, v.used, v.free,
                                 v.blockSize, v.allocationStrategy, v.spotlightEnabled, v.aclsEnabled,
                                 v.caseInsensitive, v.pools, v.failureReason);
}

size_t qHash(const XsanLUN& l, size_t seed) {
    return ModelHash::hashFields(seed, l.id, l.label, l.size, l.vendor, l.product, l.wwn, l.devicePath, l.isLabeled,
                                 l.volumeName, l.poolName, l.status, l.note);
}

bool isMetadataPool(const StoragePool& pool) {
    // The spaces keep a word from forming across the end of one field and the start of the next.
    // Lower-casing the text once is enough, as the words searched for are already lower case.
    const QString haystack =
        (pool.name + QLatin1Char(' ') + pool.affinityTag + QLatin1Char(' ') + pool.useFor).toLower();
    for (const QString& needle :
         {QStringLiteral("metadata"), QStringLiteral("journal"), QStringLiteral("元数据"), QStringLiteral("日志")})
        if (haystack.contains(needle))
            return true;
    return false;
}
