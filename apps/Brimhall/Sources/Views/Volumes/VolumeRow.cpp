/*
 * Hashes kind and id together, the same fields equality compares.
 */
#include "Views/Volumes/VolumeRow.h"

#include <QHashFunctions>

size_t qHash(const VolumeTreeSelection& selection, size_t seed) noexcept {
    return qHashMulti(seed, int(selection.kind), selection.id);
}
