// The rows of the group members sheet: one checkable row per eligible user, checked while its short name is chosen.
#pragma once

#include "Models/DirectoryModel.h"

#include <QAbstractListModel>
#include <QSet>

class GroupMemberChoiceModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { FullNameRole = Qt::UserRole + 1 };

    explicit GroupMemberChoiceModel(QObject* parent = nullptr);

    void setUsers(const QList<DirectoryUser>& users);
    const QList<DirectoryUser>& users() const { return m_users; }
    // The chosen short names; names without a row stay chosen.
    QSet<QString> selected() const { return m_selected; }
    void setSelected(const QSet<QString>& names);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    void selectedChanged();

private:
    QList<DirectoryUser> m_users;
    QSet<QString> m_selected;
};
