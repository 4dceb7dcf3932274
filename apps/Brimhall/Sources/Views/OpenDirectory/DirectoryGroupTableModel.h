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

    void setGroups(const QList<DirectoryGroup>& groups);
    const QList<DirectoryGroup>& groups() const { return m_groups; }

protected:
    int accountCount() const override;
    Account account(int row) const override;
    QVariant ownCell(int row, int column, int role) const override;

private:
    QList<DirectoryGroup> m_groups;
};
