// The rows of the quota table: one per quota record, in the order the quota tool listed them.
#pragma once

#include "Models/QuotaModel.h"
#include "Views/Components/ColumnSpec.h"

#include <QAbstractTableModel>
#include <QList>

class LanguageManager;

class QuotaTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { status, type, name, hard, soft, grace, used, usage, note, numberOfColumns };
    // The table keeps its own section widths (ColumnSpecs::setSectionWidths); the note takes what is left.
    static constexpr auto kColumns = describeColumns<numberOfColumns>({
        {status, "quotas.col.status", ColumnFit::fixed(44)},
        {type, "quotas.col.type", ColumnFit::fixed(70)},
        {name, "quotas.col.name", ColumnFit::flexible(160, 160)},
        {hard, "quotas.col.hard", ColumnFit::fixed(80)},
        {soft, "quotas.col.soft", ColumnFit::fixed(80)},
        {grace, "quotas.col.grace", ColumnFit::fixed(70)},
        {used, "quotas.col.used", ColumnFit::fixed(72)},
        {usage, "quotas.col.usage", ColumnFit::flexible(180, 180)},
        {note, "quotas.col.note", ColumnFit::flexible(0, 0)},
    });
    enum Role { IdRole = Qt::UserRole + 1, LightRole };

    explicit QuotaTableModel(LanguageManager* lang, QObject* parent = nullptr);

    void setEntries(const QList<QuotaEntry>& entries);
    const QList<QuotaEntry>& entries() const { return m_entries; }
    const QuotaEntry& entryAt(int row) const { return m_entries.at(row); }
    // Header texts follow the language.
    void retranslate();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    LanguageManager* m_lang;
    QList<QuotaEntry> m_entries;
};
