// The entry table of the ACL pane: one row per entry of the shown node, in list order, four columns.
#pragma once

#include "Models/Models.h"
#include "Views/Components/ColumnSpec.h"

#include <QAbstractTableModel>
#include <QList>

class LanguageManager;

class ACLEntryTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { type, principal, perms, inherit, numberOfColumns };
    // The permission summary has no width of its own: it takes what the others leave.
    static constexpr auto kColumns = describeColumns<numberOfColumns>({
        {type, "files.col.type", ColumnFit::Column{48, 56, false, true}},
        {principal, "files.col.principal", ColumnFit::Column{120, 160, false, true}},
        {perms, "files.col.perms", ColumnFit::flexible(0, 0)},
        {inherit, "files.col.inherit", ColumnFit::Column{40, 48, false, true}},
    });

    explicit ACLEntryTableModel(LanguageManager* lang, QObject* parent = nullptr);

    // Keeps the rows (and the view's selection) when the entries' ids are unchanged.
    void setEntries(const QList<ACLEntry>& entries);
    const QList<ACLEntry>& entries() const { return m_entries; }
    int rowOf(const QUuid& id) const;
    void retranslate();

    // "User: name" in the current language.
    QString principalText(const ACLEntry& entry) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    LanguageManager* m_lang;
    QList<ACLEntry> m_entries;
};
