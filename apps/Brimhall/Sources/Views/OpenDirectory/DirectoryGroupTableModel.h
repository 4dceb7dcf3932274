// The rows of the network groups table, in the order given; the id of each row is under IdRole.
#pragma once

#include "Views/OpenDirectory/DirectoryAccountTableModel.h"

class DirectoryGroupTableModel : public DirectoryAccountTableModel {
    Q_OBJECT
public:
    enum Column {
        ShortName = NameColumn,
        FullName = FullNameColumn,
        GID = NumberColumn,
        Members,
        Nested,
        State = StateColumn,
        ColumnCount = ColumnTotal
    };
    // Short and full names are what the list is read by: they have their width first.
    static constexpr auto kColumns = describeColumns<ColumnCount>({
        {ShortName, "od.shortName", ColumnFit::read(100, 140)},
        {FullName, "od.col.fullName", ColumnFit::read(120, 180)},
        {GID, "od.col.gid", ColumnFit::fixed(60)},
        {Members, "od.col.members", ColumnFit::fixed(80)},
        {Nested, "od.col.nested", ColumnFit::fixed(70)},
        {State, "od.col.state", ColumnFit::fixed(60)},
    });

    explicit DirectoryGroupTableModel(LanguageManager* lang, QObject* parent = nullptr);

    // The listing's elements at `rows`, in that order: a search's rows without copying what they show.
    void setGroups(const QList<DirectoryGroup>& all, const QList<int>& rows);

protected:
    int accountCount() const override;
    Account account(int row) const override;
    QVariant ownCell(int row, int column, int role) const override;

private:
    const DirectoryGroup& at(int row) const { return m_all.at(m_rows.at(row)); }

    QList<DirectoryGroup> m_all;
    QList<int> m_rows;
};
