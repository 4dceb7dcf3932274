// The fixed texts that the command layer, the store and the services produce (status lines, notes, errors, log
// entries) shown in the interface language. They keep their producers' wording, which callers and tests rely
// on; one table pairs each with its other language, and a text it does not know is shown as it is.
#pragma once

#include "Localization/LanguageManager.h"

#include <QString>

#include <span>

// One pair of the table. Placeholders, matched in order and carried over in order:
//   "%@" a value shown as it is (a name, a path, a tool's words);
//   "%d" a whole number;
//   "%m" a message that is itself one of the table's texts;
//   "%l" a list of such messages, joined with "、" in Chinese and ", " in English.
// A row with a `key` takes both texts from the string tables. `zhPattern`, when set, recognises the Chinese
// text instead of its wording: unanchored, with any white space where the wording has one space.
struct GeneratedTextRow {
    const char* zh;
    const char* en;
    const char* key = nullptr;
    const char* zhPattern = nullptr;
};

namespace GeneratedText {

// `text` in the shared language manager's current language.
QString localized(const QString& text);
QString localized(const QString& text, AppLanguage language);

// The table, tried in order; the first row whose other-language text matches the whole text wins.
std::span<const GeneratedTextRow> rows();

} // namespace GeneratedText
