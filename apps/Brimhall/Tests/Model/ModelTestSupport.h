// Helpers of the model tests: a scoped language and readable failure output for texts.
#pragma once

#include "Localization/LanguageManager.h"

#include <QString>

#include <optional>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

// Sets the shared language for one test and puts the previous one back afterwards.
class LanguageScope {
public:
    explicit LanguageScope(AppLanguage language) : m_previous(LanguageManager::shared().language()) {
        LanguageManager::shared().setLanguage(language);
    }
    ~LanguageScope() { LanguageManager::shared().setLanguage(m_previous); }
    LanguageScope(const LanguageScope&) = delete;
    LanguageScope& operator=(const LanguageScope&) = delete;

private:
    AppLanguage m_previous;
};
