// The LUN table's rows: the LUNs that pass the pane's filter, in store order, eight columns.
#pragma once

#include "Models/StorageModel.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QList>

class LanguageManager;

class LUNTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { status, label, size, volume, pool, vendor, device, wwn, numberOfColumns };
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
