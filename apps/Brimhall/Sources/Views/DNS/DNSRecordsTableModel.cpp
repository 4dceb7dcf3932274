/*
 * Serves DNS records to a table view as rows that cannot be edited in place, with columns for
 * type, name, value and note. setRecords swaps in a whole new list, and the counts, the cell data
 * and rowOf read from that list. Headers and the sample note depend on the interface language, so
 * a language change announces those parts again and leaves the rest alone.
 */
#include "Views/DNS/DNSRecordsTableModel.h"

#include "Localization/LanguageManager.h"
#include "Localization/UiText.h"
#include "Theme/SystemColors.h"
#include "Theme/TextStyles.h"

DNSRecordsTableModel::DNSRecordsTableModel(LanguageManager* lang, QObject* parent)
    : QAbstractTableModel(parent), m_lang(lang) {
    connect(lang, &LanguageManager::languageChanged, this, [this] {
        emit headerDataChanged(Qt::Horizontal, 0, int(Column::count) - 1);
        // An empty list has no last row to name, so nothing is announced for it; three records
        // announce rows 0 to 2 of the note column.
        if (!m_records.empty())
            emit dataChanged(index(0, int(Column::note)), index(int(m_records.size()) - 1, int(Column::note)));
    });
}

void DNSRecordsTableModel::setRecords(std::vector<dns::DNSRecord> records) {
    // A full reset makes attached views drop their selection and persistent indexes, so a caller
    // that wants to keep a selection must look its row up again with rowOf.
    beginResetModel();
    m_records = std::move(records);
    endResetModel();
}

int DNSRecordsTableModel::rowOf(const dns::Uuid& id) const {
    for (size_t i = 0; i < m_records.size(); ++i)
        if (m_records[i].id == id)
            return int(i);
    return -1;
}

int DNSRecordsTableModel::rowCount(const QModelIndex& parent) const {
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : int(m_records.size());
}

int DNSRecordsTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(Column::count);
}

QVariant DNSRecordsTableModel::data(const QModelIndex& index, int role) const {
    // This also rejects indexes of another model and rows past the end, which keeps the lookup in
    // m_records within range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const dns::DNSRecord& record = m_records[size_t(index.row())];
    const auto column = Column(index.column());
    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case Column::type: {
            const std::string_view raw = dns::rawValue(record.type);
            return QString::fromUtf8(raw.data(), qsizetype(raw.size()));
        }
        case Column::name:
            return QString::fromStdString(record.name);
        case Column::value:
            return QString::fromStdString(record.value);
        case Column::note: {
            // The suggested records' notes are written in the language of their day; the built-in sample record's
            // note, which may show before the zone is filled, reads in the interface language.
            const QString note = QString::fromStdString(record.note);
            return note == QStringLiteral("本机示例") ? m_lang->t(QStringLiteral("dns.note.sample")) : note;
        }
        case Column::count:
            break;
        }
        return {};
    case Qt::FontRole:
        if (column == Column::type)
            return TextStyles::font(TextStyles::Style::caption, QFont::DemiBold);
        if (column == Column::name || column == Column::value)
            return TextStyles::font(TextStyles::Style::body, std::nullopt, TextStyles::Design::monospaced);
        return {};
    case Qt::ForegroundRole:
        if (column == Column::note)
            return SystemColors::secondaryLabel();
        return {};
    case Qt::TextAlignmentRole:
        return ColumnSpecs::alignment(kColumns, index.column());
    default:
        return {};
    }
}

QVariant DNSRecordsTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return {};
    return ColumnSpecs::headerData(kColumns, *m_lang, section, role);
}
