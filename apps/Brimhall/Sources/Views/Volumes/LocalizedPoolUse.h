// A storage pool's use word ("metadata", "journal", "data", "storage" or their Chinese words) as a title in the
// current language; any other word is shown as it came.
#pragma once

#include <QString>

namespace LocalizedPoolUse {

QString title(const QString& useFor);

} // namespace LocalizedPoolUse
