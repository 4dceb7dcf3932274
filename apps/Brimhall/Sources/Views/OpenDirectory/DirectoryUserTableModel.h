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

    explicit DirectoryUserTableModel(LanguageManager* lang, QObject* parent = nullptr);

    void setUsers(const QList<DirectoryUser>& users);
    const QList<DirectoryUser>& users() const { return m_users; }

protected:
    int accountCount() const override;
    Account account(int row) const override;
    QVariant ownCell(int row, int column, int role) const override;

private:
    QList<DirectoryUser> m_users;
    QFont m_homeFont;
};
