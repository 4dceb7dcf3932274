// Sets the shared language for one test and puts the previous one back afterwards.
#pragma once

#include "Localization/LanguageManager.h"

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
