/*
 * Serves the Logs table from three lists: the sorted entries, their texts at the same indexes, and
 * the indexes of the entries the filter lets through. New entries rebuild all three inside one
 * model reset, a new filter rebuilds only the index list, and a new language only the texts. A
 * table row is a position in the index list, so it has to be mapped through it before it reaches
 * an entry or its texts.
 */
#include "Views/Logs/LogsTableModel.h"

#include "Localization/LanguageManager.h"
#include "Views/Components/LogEntryText.h"

#include <algorithm>

LogsTableModel::LogsTableModel(LanguageManager* lang, QObject* parent) : QAbstractTableModel(parent), m_lang(lang) {}

QList<SANLogEntry> LogsTableModel::filteredLogs(const QList<SANLogEntry>& logs, std::optional<SANLogSeverity> filter) {
    QList<SANLogEntry> sorted = logs;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const SANLogEntry& a, const SANLogEntry& b) { return a.timestamp > b.timestamp; });
    if (!filter)
        return sorted;
    QList<SANLogEntry> kept;
    for (const SANLogEntry& e : sorted)
        if (e.severity == *filter)
            kept.append(e);
    return kept;
}

QString LogsTableModel::timeText(const QDateTime& timestamp) {
    return timestamp.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

void LogsTableModel::setLogs(const QList<SANLogEntry>& logs) {
    beginResetModel();
    // Sorted but not filtered: m_all has to hold every entry, or a later setFilter could not bring
    // back the rows hidden now.
    m_all = filteredLogs(logs, std::nullopt);
    prepareTexts();
    chooseShown();
    endResetModel();
}

void LogsTableModel::setFilter(std::optional<SANLogSeverity> filter) {
    // An unchanged filter makes no reset, which would clear the selection of an attached view.
    if (filter == m_filter)
        return;
    beginResetModel();
    m_filter = filter;
    chooseShown();
    endResetModel();
}

// Collects indexes into m_all in ascending order, so the shown rows stay newest first. With
// severities error, info, error and the filter at error, m_shown becomes 0, 2 and table row 1 is
// entry 2.
void LogsTableModel::chooseShown() {
    m_shown.clear();
    m_shown.reserve(m_all.size());
    for (int i = 0; i < m_all.size(); ++i)
        if (!m_filter || m_all.at(i).severity == *m_filter)
            m_shown.append(i);
}

void LogsTableModel::prepareTexts() {
    const LanguageManager& lang = *m_lang;
    m_texts.clear();
    m_texts.reserve(m_all.size());
    for (const SANLogEntry& e : std::as_const(m_all))
        m_texts.append({lang.t(titleKey(e.severity)), timeText(e.timestamp), e.localizedSource(),
                        LogEntryText::summary(e), e.localizedDetail()});
}

// The rows stay the same, so changed data is announced instead of a reset and the view keeps its
// selection.
void LogsTableModel::retranslate() {
    prepareTexts();
    emit headerDataChanged(Qt::Horizontal, 0, int(Column::numberOfColumns) - 1);
    // With no rows shown the last row would be -1, which gives no valid index.
    if (!m_shown.isEmpty())
        emit dataChanged(index(0, 0), index(int(m_shown.size()) - 1, int(Column::numberOfColumns) - 1));
}

int LogsTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_shown.size());
}

int LogsTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(Column::numberOfColumns);
}

QVariant LogsTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_shown.size())
        return {};
    const SANLogEntry& e = m_all.at(m_shown.at(index.row()));
    const RowTexts& texts = m_texts.at(m_shown.at(index.row()));
    switch (role) {
    case IdRole:
        return e.id;
    case SeverityRole:
        return int(e.severity);
    case DetailRole:
        return texts.detail;
    case Qt::TextAlignmentRole:
        return ColumnSpecs::alignment(kColumns, index.column());
    case Qt::DisplayRole:
        switch (Column(index.column())) {
        case level:
            return texts.level;
        case time:
            return texts.time;
        case source:
            return texts.source;
        case summary:
            return texts.title;
        default:
            return {};
        }
    default:
        return {};
    }
}

QVariant LogsTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return {};
    return ColumnSpecs::headerData(kColumns, *m_lang, section, role);
}
