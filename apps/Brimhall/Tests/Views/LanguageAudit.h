// Looks over a shown window for texts in the other language: Chinese characters in the English interface, and in
// the Chinese interface English wording of the string tables, whole, with its parameters filled in, or inside a
// Chinese sentence, and upper-case English words of state (RUNNING) inside a Chinese sentence.
#pragma once

#include "Localization/LanguageManager.h"

#include <QSet>
#include <QStringList>

class QWidget;

namespace LanguageAudit {

// One line per text that is not in `language`, naming the widget; empty when everything is. `data` holds the
// names of the shown objects (people, volumes), which keep the language they were given in.
QStringList problems(QWidget* window, AppLanguage language, const QSet<QString>& data = {});

// Whether `text` reads as shown in `language`, by the rules above.
bool isInLanguage(const QString& text, AppLanguage language);

} // namespace LanguageAudit
