// What the Xsan tools accept: the checks every caller makes before a request reaches them, and the quoting of a
// value for a root shell script.
#pragma once

#include "Localization/UiText.h"
#include "Services/VolumeCreateSpec.h"

#include <QList>
#include <QString>

#include <optional>

namespace XsanRules {

constexpr int kVolumeNameMaxLength = 70;

// Why `createVolume` would refuse this volume name (trimmed first), or nothing when it takes it. The Create
// Volume wizard checks the name with it before anything is written.
std::optional<UiText> volumeNameRefusal(const QString& name);
// Why `createVolume` would refuse the whole request (name, pools, labels), or nothing.
std::optional<UiText> volumeCreateRefusal(const VolumeCreateSpec& spec);
// Why the LUN labelling would refuse this label, or nothing.
std::optional<UiText> lunLabelRefusal(const QString& label);
// Why a value that stands alone in a root command line is refused (it begins with "-"), or nothing; `what`
// names the value in the message.
std::optional<UiText> optionLikeRefusal(const UiText& what, const QString& value);

// The pools that list LUNs (a blank label counts), by role, each group in the request's order.
struct PoolGroups {
    QList<VolumePoolSpec> metadata, journal, data;
};
PoolGroups groupPools(const VolumeCreateSpec& spec);

} // namespace XsanRules
