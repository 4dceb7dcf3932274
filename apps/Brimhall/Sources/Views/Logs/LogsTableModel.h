// The rows of the Logs table: the store's log entries newest first (equal times keep the store's order), kept or
// dropped by the severity filter. Every entry's texts are made once per change of the entries; a filter only
// chooses which of them are shown.
#pragma once

#include "Models/NavigationModel.h"
#include "Views/Components/ColumnSpec.h"

#include <QAbstractTableModel>
#include <QList>

#include <optional>

class LanguageManager;

class LogsTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { level, time, source, summary, numberOfColumns };
    // The summary is what the table is read for: it has its minimum before the source grows past its title, and all
    // the room left once the source is whole; its titles wrap where that is less than one line.
    static constexpr auto kColumns = describeColumns<numberOfColumns>({
        {level, "logs.col.level", ColumnFit::wholeContent(0)},
        {time, "logs.col.time", ColumnFit::wholeContent(0)},
        {source, "logs.col.source", ColumnFit::fixed(0)},
        {summary, "logs.col.summary", ColumnFit::readWrapping(220, 320)},
    });
    enum Role {
        IdRole = Qt::UserRole + 1,
        SeverityRole, // SANLogSeverity as int
        DetailRole,   // the detail in the current language
    };

    explicit LogsTableModel(LanguageManager* lang, QObject* parent = nullptr);

    // The entries shown for `logs` under a filter (none: every entry).
    static QList<SANLogEntry> filteredLogs(const QList<SANLogEntry>& logs, std::optional<SANLogSeverity> filter);
    // "yyyy-MM-dd HH:mm:ss" in this computer's time zone.
    static QString timeText(const QDateTime& timestamp);

    // The entries of a refresh, shown under the current filter.
    void setLogs(const QList<SANLogEntry>& logs);
    void setFilter(std::optional<SANLogSeverity> filter);
    std::optional<SANLogSeverity> filter() const { return m_filter; }
    // The shown entry at `row`.
    const SANLogEntry& entry(int row) const { return m_all.at(m_shown.at(row)); }
    void retranslate();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    // A row's texts in the current language, made once per change rather than at every paint and size query.
    struct RowTexts {
        QString level;
        QString time;
        QString source;
        QString title;
        QString detail;
    };
    void prepareTexts();
    void chooseShown();

    LanguageManager* m_lang;
    QList<SANLogEntry> m_all; // newest first
    QList<RowTexts> m_texts;  // m_all's
    QList<int> m_shown;       // rows of m_all under the filter
    std::optional<SANLogSeverity> m_filter;
};
