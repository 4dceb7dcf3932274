#include "Views/Components/LogEntryText.h"

namespace LogEntryText {

QString summary(const SANLogEntry& entry) {
    const QString title = entry.localizedTitle();
    const QString detail = entry.localizedDetail();
    // A title cut from its detail mid-word gets an ellipsis; one that ends where a word ends reads whole.
    const qsizetype cut = title.size();
    if (cut > 0 && detail.size() > cut && detail.startsWith(title) && title.back().isLetterOrNumber() &&
        detail.at(cut).isLetterOrNumber())
        return title.trimmed() + QStringLiteral("…");
    return title;
}

} // namespace LogEntryText
