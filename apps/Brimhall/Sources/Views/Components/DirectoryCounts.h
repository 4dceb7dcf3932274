// The directory's user and group counts as the screens show them: before the directory was read (or while it cannot
// be), they are not known, and show as not known rather than as zero.
#pragma once

#include "Store/RadaVuvod.h"
#include "Views/Components/Dash.h"

#include <QString>

namespace DirectoryCounts {

// A read that fails after one that worked keeps that one's lists, marked as the last read: they still count.
inline bool known(const RadaVuvod& store) {
    return store.directoryListed() || !store.directoryUsers().isEmpty() || !store.directoryGroups().isEmpty();
}

// The count written out, or the dash while it is not known.
inline QString shown(const RadaVuvod& store, qsizetype count) {
    return known(store) ? QString::number(count) : kDash;
}

} // namespace DirectoryCounts
