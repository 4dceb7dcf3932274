// The volume tree's rows as a flat table model: one row per visible volume, pool or LUN, five columns.
#pragma once

#include "Views/Components/ColumnSpec.h"
#include "Views/Volumes/VolumeRow.h"

#include <QAbstractTableModel>
#include <QList>

class LanguageManager;

class VolumeTreeModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { name, type, size, used, controller, numberOfColumns };
    // The names are what the tree is read by: they have their width first.
    static constexpr auto kColumns = describeColumns<numberOfColumns>({
        {name, "vol.col.name", ColumnFit::read(240, 320)},
        {type, "vol.col.type", ColumnFit::flexible(120, 160)},
        {size, "vol.col.size", ColumnFit::flexible(80, 100)},
        {used, "vol.col.used", ColumnFit::flexible(110, 140)},
        {controller, "vol.col.controller", ColumnFit::flexible(100, 140)},
    });

    explicit VolumeTreeModel(LanguageManager* lang, QObject* parent = nullptr);

    void setRows(const QList<VolumeRow>& rows);
    const QList<VolumeRow>& rows() const { return m_rows; }
    const VolumeRow& rowAt(int row) const { return m_rows.at(row); }
    // The row showing that identity, or -1.
    int rowOf(const VolumeTreeSelection& id) const;
    // The column titles follow the language.
    void retranslate();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    LanguageManager* m_lang;
    QList<VolumeRow> m_rows;
};
