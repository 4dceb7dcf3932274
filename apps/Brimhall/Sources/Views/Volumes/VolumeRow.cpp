#include "Views/Volumes/VolumeRow.h"

#include <QHashFunctions>

size_t qHash(const VolumeTreeSelection& selection, size_t seed) noexcept {
    return qHashMulti(seed, int(selection.kind), selection.id);
}

bool isMetadataPool(const StoragePool& pool) {
    const QString haystack =
        (pool.name + QLatin1Char(' ') + pool.affinityTag + QLatin1Char(' ') + pool.useFor).toLower();
    for (const QString& needle :
         {QStringLiteral("metadata"), QStringLiteral("journal"), QStringLiteral("元数据"), QStringLiteral("日志")})
        if (haystack.contains(needle))
            return true;
    return false;
}
