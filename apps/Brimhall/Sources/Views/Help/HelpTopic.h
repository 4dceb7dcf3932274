// The fourteen help topics in list order, with their symbols and localisation keys.
#pragma once

#include <QString>

#include <array>
#include <optional>

enum class HelpTopic {
    welcome,
    login,
    overview,
    configureSAN,
    volumes,
    luns,
    quotas,
    computers,
    directory,
    files,
    dns,
    logs,
    language,
    troubleshooting
};

inline constexpr std::array<HelpTopic, 14> helpTopicAllCases{
    HelpTopic::welcome, HelpTopic::login,  HelpTopic::overview,  HelpTopic::configureSAN,    HelpTopic::volumes,
    HelpTopic::luns,    HelpTopic::quotas, HelpTopic::computers, HelpTopic::directory,       HelpTopic::files,
    HelpTopic::dns,     HelpTopic::logs,   HelpTopic::language,  HelpTopic::troubleshooting,
};

// The case name; also the topic's identifier.
QString rawValue(HelpTopic topic);
std::optional<HelpTopic> helpTopicFromRawValue(const QString& raw);
QString systemImage(HelpTopic topic);
// "help.topic.<raw>.title" and "help.topic.<raw>.body".
QString titleKey(HelpTopic topic);
QString bodyKey(HelpTopic topic);
