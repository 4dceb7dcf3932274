// The two interface languages.
#pragma once

#include <array>

enum class AppLanguage { zhHans, english };

inline constexpr std::array<AppLanguage, 2> appLanguageAllCases{AppLanguage::zhHans, AppLanguage::english};
