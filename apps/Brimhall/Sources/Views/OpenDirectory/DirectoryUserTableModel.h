// The rows of the network users table, in the order given; the id of each row is under IdRole.
#pragma once

#include "Views/OpenDirectory/DirectoryAccountTableModel.h"

class DirectoryUserTableModel : public DirectoryAccountTableModel {
    Q_OBJECT
public:
    enum Column {
        ShortName = NameColumn,
        FullName = FullNameColumn,
        UID = NumberColumn,
        PrimaryGroup,
        Home,
        State = StateColumn,
        ColumnCount = ColumnTotal
    };
    // Short and full names are what the list is read by: they have their width first.
    static constexpr auto kColumns = describeColumns<ColumnCount>({
        {ShortName, "od.shortName", ColumnFit::read(100, 130)},
        {FullName, "od.col.fullName", ColumnFit::read(120, 160)},
        {UID, "od.col.uid", ColumnFit::fixed(60)},
        {PrimaryGroup, "od.col.group", ColumnFit::flexible(100, 120)},
        {Home, "od.home", ColumnFit::flexible(160, 220)},
        {State, "od.col.state", ColumnFit::fixed(60)},
    });

    explicit DirectoryUserTableModel(LanguageManager* lang, QObject* parent = nullptr);

    // The listing's elements at `rows`, in that order: a search's rows without copying what they show.
    void setUsers(const QList<DirectoryUser>& all, const QList<int>& rows);

protected:
    int accountCount() const override;
    Account account(int row) const override;
    QVariant ownCell(int row, int column, int role) const override;

private:
    const DirectoryUser& at(int row) const { return m_all.at(m_rows.at(row)); }

    QList<DirectoryUser> m_all;
    QList<int> m_rows;
    QFont m_homeFont;
};
