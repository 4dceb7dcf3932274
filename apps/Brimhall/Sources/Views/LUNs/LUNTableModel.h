// The LUN table's rows: the LUNs that pass the pane's filter, in store order, eight columns.
#pragma once

#include "Models/StorageModel.h"
#include "Views/Components/ColumnSpec.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QList>

class LanguageManager;

class LUNTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { status, label, size, volume, pool, vendor, device, wwn, numberOfColumns };
    // The short columns keep their whole text; the label with its note is what the table is read for, so it has its
    // width before the vendor grows past its title, and takes the spare.
    static constexpr auto kColumns = describeColumns<numberOfColumns>({
        {status, "luns.col.status", ColumnFit::wholeContent(0)},
        {label, "luns.col.label", ColumnFit::read(140, 220)},
        {size, "luns.col.size", ColumnFit::wholeContent(0)},
        {volume, "luns.col.volume", ColumnFit::wholeContent(0)},
        {pool, "luns.col.pool", ColumnFit::wholeContent(0)},
        {vendor, "luns.col.vendor", ColumnFit::flexible(100, 180)},
        {device, "luns.col.device", ColumnFit::wholeContent(0)},
        {wwn, "luns.col.wwn", ColumnFit::wholeContent(0)},
    });
    // The LUN's identifier, on every cell.
    static constexpr int IDRole = Qt::UserRole + 1;

    explicit LUNTableModel(LanguageManager* lang, QObject* parent = nullptr);

    void setLUNs(const QList<XsanLUN>& luns);
    const QList<XsanLUN>& luns() const { return m_luns; }
    const XsanLUN& lunAt(int row) const { return m_luns.at(row); }
    int rowOf(const QUuid& id) const;
    void retranslate();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    LanguageManager* m_lang;
    QList<XsanLUN> m_luns;
    QFont m_codeFont; // made once: every visible cell asks for it at each paint
};
