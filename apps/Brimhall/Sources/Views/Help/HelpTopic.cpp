/*
 * Looks up a topic's name and symbol in one table and builds its localisation keys from the name.
 * The name thus serves both as identifier and as part of the keys, so changing it also changes
 * which texts are found.
 */
#include "Views/Help/HelpTopic.h"

namespace {

struct TopicInfo {
    HelpTopic topic;
    const char* raw;
    const char* symbol;
};

// info() uses the enum value as the position, so the entries must stand in the order of HelpTopic:
// files has the value 9 and must be the tenth entry.
constexpr std::array<TopicInfo, 14> kTopics{{
    {HelpTopic::welcome, "welcome", "sparkles"},
    {HelpTopic::login, "login", "person.badge.key.fill"},
    {HelpTopic::overview, "overview", "square.grid.2x2"},
    {HelpTopic::configureSAN, "configureSAN", "slider.horizontal.3"},
    {HelpTopic::volumes, "volumes", "externaldrive.fill"},
    {HelpTopic::luns, "luns", "internaldrive"},
    {HelpTopic::quotas, "quotas", "gauge.with.dots.needle.33percent"},
    {HelpTopic::computers, "computers", "desktopcomputer"},
    {HelpTopic::directory, "directory", "person.2.crop.square.stack"},
    {HelpTopic::files, "files", "folder.badge.gearshape"},
    {HelpTopic::dns, "dns", "network"},
    {HelpTopic::logs, "logs", "list.bullet.rectangle"},
    {HelpTopic::language, "language", "globe"},
    {HelpTopic::troubleshooting, "troubleshooting", "wrench.and.screwdriver"},
}};

const TopicInfo& info(HelpTopic topic) {
    return kTopics[size_t(topic)];
}

} // namespace

QString rawValue(HelpTopic topic) {
    return QString::fromLatin1(info(topic).raw);
}

// The comparison is case-sensitive; unknown or empty text gives nullopt.
std::optional<HelpTopic> helpTopicFromRawValue(const QString& raw) {
    for (const TopicInfo& t : kTopics)
        if (raw == QLatin1String(t.raw))
            return t.topic;
    return std::nullopt;
}

QString systemImage(HelpTopic topic) {
    return QString::fromLatin1(info(topic).symbol);
}

QString titleKey(HelpTopic topic) {
    return QStringLiteral("help.topic.") + rawValue(topic) + QStringLiteral(".title");
}

QString bodyKey(HelpTopic topic) {
    return QStringLiteral("help.topic.") + rawValue(topic) + QStringLiteral(".body");
}
