// The rows of the network users table, in the order given; the id of each row is under IdRole.
#pragma once

#include "Models/DirectoryModel.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QIcon>

class LanguageManager;

class DirectoryUserTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ShortName, FullName, UID, PrimaryGroup, Home, State, ColumnCount };
    enum Role { IdRole = Qt::UserRole + 1 };

    explicit DirectoryUserTableModel(LanguageManager* lang, QObject* parent = nullptr);

    void setUsers(const QList<DirectoryUser>& users);
    const QList<DirectoryUser>& users() const { return m_users; }
    // The row of a user, or -1.
    int rowOf(const QUuid& id) const;
    // Header and state texts in the current language.
    void retranslate();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    LanguageManager* m_lang;
    QList<DirectoryUser> m_users;
    // Made once: every visible cell asks for them at each paint.
    QIcon m_icon;
    QFont m_digitsFont;
    QFont m_homeFont;
    QFont m_stateFont;
};
