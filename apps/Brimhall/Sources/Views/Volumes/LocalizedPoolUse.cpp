/*
 * Matches the lowercased word against English and Chinese spellings, so "Metadata" finds the key
 * pool.use.metadata, while an unmatched "Scratch" is returned from the untouched argument with its
 * capital intact.
 */
#include "Views/Volumes/LocalizedPoolUse.h"

#include "Localization/LanguageManager.h"

namespace LocalizedPoolUse {

QString title(const LanguageManager& lang, const QString& useFor) {
    const QString word = useFor.toLower();
    const char* key = nullptr;
    if (word == QStringLiteral("metadata") || word == QStringLiteral("元数据"))
        key = "pool.use.metadata";
    else if (word == QStringLiteral("journal") || word == QStringLiteral("日志"))
        key = "pool.use.journal";
    else if (word == QStringLiteral("data") || word == QStringLiteral("数据"))
        key = "pool.use.data";
    else if (word == QStringLiteral("storage") || word == QStringLiteral("存储"))
        key = "pool.use.storage";
    if (!key)
        return useFor;
    return lang.t(QLatin1String(key));
}

} // namespace LocalizedPoolUse
