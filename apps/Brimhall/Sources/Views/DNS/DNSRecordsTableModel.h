// The zone's records as table rows, in the configuration's order.
#pragma once

#include "Views/Components/ColumnSpec.h"

#include <DNSServiceConfig.h>

#include <QAbstractTableModel>

#include <vector>

class LanguageManager;

class DNSRecordsTableModel : public QAbstractTableModel {
public:
    enum class Column { type, name, value, note, count };
    // Names and notes are what the records are read by: they have their width first.
    static constexpr auto kColumns = describeColumns<Column::count>({
        {Column::type, "dns.col.type", ColumnFit::fixed(70)},
        {Column::name, "dns.col.name", ColumnFit::read(120, 160)},
        {Column::value, "dns.col.value", ColumnFit::flexible(140, 200)},
        {Column::note, "dns.col.note", ColumnFit::read(80, 140)},
    });

    explicit DNSRecordsTableModel(LanguageManager* lang, QObject* parent = nullptr);

    void setRecords(std::vector<dns::DNSRecord> records);
    const std::vector<dns::DNSRecord>& records() const { return m_records; }
    // The first row holding the id, or -1.
    int rowOf(const dns::Uuid& id) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    LanguageManager* m_lang;
    std::vector<dns::DNSRecord> m_records;
};
