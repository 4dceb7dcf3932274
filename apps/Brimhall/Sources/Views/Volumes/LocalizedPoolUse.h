// A storage pool's use word ("metadata", "journal", "data", "storage" or their Chinese words) as a title in
// `lang`'s language; any other word is shown as it came.
#pragma once

#include <QString>

class LanguageManager;

namespace LocalizedPoolUse {

QString title(const LanguageManager& lang, const QString& useFor);

} // namespace LocalizedPoolUse
