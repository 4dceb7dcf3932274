/*
 * Checks names, labels and whole volume requests before they go to the Xsan tools. Each check
 * returns the reason for a refusal, or nothing when the value passes, so checks chain by returning
 * the first reason found. volumeCreateRefusal combines the name rule, the pool counts from
 * groupPools and the leading-dash rule.
 */
#include "Services/XsanRules.h"

#include <QRegularExpression>

namespace XsanRules {

// Length is tested last, on the trimmed name, when the pattern has already limited it to ASCII: 70
// characters pass and 71 are refused. The anchored pattern must match the whole name, so a blank
// inside it is refused.
std::optional<UiText> volumeNameRefusal(const QString& name) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return UiText("volume.error.nameEmpty");
    static const QRegularExpression nameRule(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z][A-Za-z0-9._-]*")));
    if (!nameRule.match(trimmed).hasMatch())
        return UiText("volume.error.nameInvalid");
    if (trimmed.size() > kVolumeNameMaxLength)
        return UiText("volume.error.nameTooLong", kVolumeNameMaxLength);
    return std::nullopt;
}

std::optional<UiText> optionLikeRefusal(const UiText& what, const QString& value) {
    // xsanctl would read such a value as one of its options.
    if (value.startsWith(QLatin1Char('-')))
        return UiText("volume.error.optionLike", what, value);
    return std::nullopt;
}

// A pool without LUNs is dropped here, so it doesn't count towards the numbers volumeCreateRefusal
// requires.
PoolGroups groupPools(const VolumeCreateSpec& spec) {
    PoolGroups groups;
    for (const VolumePoolSpec& pool : spec.pools) {
        if (pool.lunLabels.isEmpty())
            continue;
        switch (pool.role) {
        case VolumePoolRole::metadata:
            groups.metadata << pool;
            break;
        case VolumePoolRole::journal:
            groups.journal << pool;
            break;
        case VolumePoolRole::data:
            groups.data << pool;
            break;
        }
    }
    return groups;
}

std::optional<UiText> volumeCreateRefusal(const VolumeCreateSpec& spec) {
    if (const std::optional<UiText> refusal = volumeNameRefusal(spec.name))
        return refusal;
    const PoolGroups groups = groupPools(spec);
    if (groups.metadata.isEmpty())
        return UiText("volume.error.noMetadataPool");
    // Exactly one journal pool with LUNs is required, whereas metadata and data need at least one
    // each. A second journal pool whose LUN list is empty does no harm.
    if (groups.journal.size() != 1)
        return UiText("volume.error.journalPoolCount");
    if (groups.data.isEmpty())
        return UiText("volume.error.noDataPool");
    // Runs over the request's own pools, not the groups, so even a pool without LUNs is refused
    // for a name like "-x". Trimming first also catches " -x".
    for (const VolumePoolSpec& pool : spec.pools) {
        if (const auto refusal = optionLikeRefusal(UiText("volume.field.poolName"), pool.name.trimmed()))
            return refusal;
        for (const QString& label : pool.lunLabels)
            if (const auto refusal = optionLikeRefusal(UiText("volume.field.lunLabel"), label.trimmed()))
                return refusal;
    }
    return std::nullopt;
}

// The label isn't trimmed, so " lun1" is refused where a volume name would pass. Dots are refused
// too, and there is no length limit.
std::optional<UiText> lunLabelRefusal(const QString& label) {
    static const QRegularExpression labelRule(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z][A-Za-z0-9_-]*")));
    if (!labelRule.match(label).hasMatch())
        return UiText("lun.error.badLabel", label);
    return std::nullopt;
}

} // namespace XsanRules
