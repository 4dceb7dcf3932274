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
