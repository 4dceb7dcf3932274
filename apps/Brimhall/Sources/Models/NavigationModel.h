// What ties the screens together and the SAN's log: sidebar sections, the inspector's selection, log entries.
#pragma once

#include "Localization/UiText.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <array>
#include <optional>

// The nine sidebar sections, in sidebar order; raw value and identifier are the case name.
enum class SANAsset { overview, logs, volumes, quotas, luns, computers, openDirectory, fileManagement, dns };
// Raw values are the Chinese words.
enum class SANLogSeverity { info, warning, error };

inline constexpr std::array<SANAsset, 9> sanAssetAllCases{
    SANAsset::overview,  SANAsset::logs,          SANAsset::volumes,        SANAsset::quotas, SANAsset::luns,
    SANAsset::computers, SANAsset::openDirectory, SANAsset::fileManagement, SANAsset::dns,
};

QString rawValue(SANAsset asset); // also its identifier
QString rawValue(SANLogSeverity severity);

// "asset." + raw value, and the text a view renders in its language.
QString titleKey(SANAsset asset);
UiText title(SANAsset asset);
// "log.severity.info" ...: the keys the screens show a severity with.
QString titleKey(SANLogSeverity severity);
// Whether the section's screen has the inspector column beside it; the toolbar's inspector button follows.
bool showsInspector(SANAsset asset);

size_t qHash(SANAsset asset, size_t seed = 0) noexcept;
size_t qHash(SANLogSeverity severity, size_t seed = 0) noexcept;

// What the inspector column shows: nothing, or one object named by its identifier.
class InspectorSelection {
public:
    enum class Kind { none, volume, lun, computer, file, directoryUser, directoryGroup, log };

    InspectorSelection() = default;
    static InspectorSelection none() { return {}; }
    static InspectorSelection volume(const QUuid& id) { return {Kind::volume, id}; }
    static InspectorSelection lun(const QUuid& id) { return {Kind::lun, id}; }
    static InspectorSelection computer(const QUuid& id) { return {Kind::computer, id}; }
    static InspectorSelection file(const QUuid& id) { return {Kind::file, id}; }
    static InspectorSelection directoryUser(const QUuid& id) { return {Kind::directoryUser, id}; }
    static InspectorSelection directoryGroup(const QUuid& id) { return {Kind::directoryGroup, id}; }
    static InspectorSelection log(const QUuid& id) { return {Kind::log, id}; }

    Kind kind() const { return m_kind; }
    bool isNone() const { return m_kind == Kind::none; }
    // The selected object's identifier; none for `none`.
    std::optional<QUuid> id() const;
    // The identifier when the selection is of the given kind.
    std::optional<QUuid> id(Kind kind) const;

    // The sections the selection may stay in: a LUN belongs to luns and volumes, none to every section.
    bool belongsTo(SANAsset asset) const;

    bool operator==(const InspectorSelection&) const = default;

private:
    InspectorSelection(Kind kind, const QUuid& id) : m_kind(kind), m_id(id) {}
    Kind m_kind = Kind::none;
    QUuid m_id; // null for none
};

// One line of the merged log.
struct SANLogEntry {
    QUuid id; // stableID of a "log:", "xsanfile:", "unified:" or "op:" key
    QDateTime timestamp;
    SANLogSeverity severity = SANLogSeverity::info;
    UiText source;
    UiText title;
    UiText detail;
    std::optional<SANAsset> relatedAsset;

    // Warnings and errors count as alerts.
    bool isAlert() const { return severity != SANLogSeverity::info; }

    // The texts in the current language; lines read from logs are shown as written.
    QString localizedTitle() const { return title.render(); }
    QString localizedDetail() const { return detail.render(); }
    QString localizedSource() const { return source.render(); }

    bool operator==(const SANLogEntry&) const = default;
};

size_t qHash(const InspectorSelection& selection, size_t seed = 0);
size_t qHash(const SANLogEntry& entry, size_t seed = 0);
