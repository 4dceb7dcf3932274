// Tests written against one language's wording compare a text of the interface with what it renders to in that
// language: a text equals a wording when it renders to it in Chinese or in English. Failures print the Chinese.
#pragma once

#include "Localization/LocalizedError.h"
#include "Localization/UiText.h"

#include <QString>

#include <optional>
#include <ostream>

inline QString zh(const UiText& text) {
    return text.render(AppLanguage::zhHans);
}

inline std::optional<QString> zh(const std::optional<UiText>& text) {
    return text ? std::optional<QString>(zh(*text)) : std::nullopt;
}

inline QString en(const UiText& text) {
    return text.render(AppLanguage::english);
}

inline bool operator==(const UiText& text, const QString& wording) {
    return zh(text) == wording || en(text) == wording;
}

inline void PrintTo(const UiText& text, std::ostream* out) {
    *out << '"' << zh(text).toStdString() << '"';
}
