// Shared fixture of the Overview, inspector, Computers and Logs tests: a laid-out root, a store without a backend
// filled by hand, and lookups of the widgets the screens build.
#pragma once

#include "ChineseText.h"
#include "ScreenFixture.h"
#include "Services/SystemDiscovery.h"
#include "TestLUN.h"
#include "Views/Inspector/InspectorRow.h"
#include "Views/Inspector/InspectorSection.h"

#include <QLabel>
#include <gtest/gtest.h>

#include <memory>

namespace ScreensTest {

inline QUuid idOf(const QString& key) {
    return SystemDiscovery::stableID(key);
}

inline XsanVolume volume(const QString& name, VolumeState state, quint64 capacity = 0, quint64 used = 0) {
    XsanVolume v;
    v.id = idOf(QStringLiteral("volume:") + name);
    v.name = name;
    v.state = state;
    v.capacity = capacity;
    v.used = used;
    v.free = capacity - used;
    return v;
}

inline XsanLUN lun(const QString& devicePath, const QString& label, LUNStatus status = LUNStatus::online) {
    XsanLUN l = testLUN(idOf(QStringLiteral("lun:") + devicePath), devicePath, label);
    l.status = status;
    return l;
}

inline XsanComputer computer(const QString& name, ComputerStatus status, RoleKind role = RoleKind::client) {
    XsanComputer c;
    c.id = idOf(QStringLiteral("computer:") + name);
    c.name = name;
    c.status = status;
    c.role = role;
    return c;
}

inline SANLogEntry logEntry(const QString& key, const QDateTime& at, SANLogSeverity severity, const UiText& title,
                            std::optional<SANAsset> related = std::nullopt) {
    SANLogEntry e;
    e.id = idOf(QStringLiteral("op:") + key);
    e.timestamp = at;
    e.severity = severity;
    e.source = UiText::raw(QStringLiteral("Tolvane"));
    e.title = title;
    e.detail = title;
    e.relatedAsset = related;
    return e;
}

// A log entry whose title is a line read from a log, shown as written.
inline SANLogEntry logEntry(const QString& key, const QDateTime& at, SANLogSeverity severity, const QString& title,
                            std::optional<SANAsset> related = std::nullopt) {
    SANLogEntry e = logEntry(key, at, severity, UiText::raw(title), related);
    e.detail = UiText::raw(title + QStringLiteral(" detail"));
    return e;
}

// The value beside `label` among the inspector rows under `root`; "<missing>" when no row has that label.
inline QString rowValue(const QWidget* root, const QString& label) {
    for (const InspectorRow* row : root->findChildren<InspectorRow*>())
        if (row->label() == label)
            return row->value();
    return QStringLiteral("<missing>");
}

inline QStringList sectionTitles(const QWidget* root) {
    QStringList titles;
    for (const InspectorSection* s : root->findChildren<InspectorSection*>())
        titles.append(s->title());
    return titles;
}

inline QString text(const QObject* root, const QString& name) {
    const auto* label = ViewTest::child<QLabel>(root, name);
    return label ? label->text() : QStringLiteral("<missing>");
}

// A store without a backend, filled by hand.
class Fixture : public ScreenFixture {
protected:
    static LanguageManager& lang() { return LanguageManager::shared(); }
};

} // namespace ScreensTest
