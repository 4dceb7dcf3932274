/*
 * Joins two independent members, the rows and the set of chosen names, by short name whenever a
 * check state is asked for. New users reset the rows but leave the choice as it is. A tick or
 * setSelected() changes the choice, has the check marks redrawn and then emits selectedChanged().
 */
#include "Views/OpenDirectory/GroupMemberChoiceModel.h"

GroupMemberChoiceModel::GroupMemberChoiceModel(QObject* parent) : QAbstractListModel(parent) {}

void GroupMemberChoiceModel::setUsers(const QList<DirectoryUser>& users) {
    beginResetModel();
    m_users = users;
    endResetModel();
}

void GroupMemberChoiceModel::setSelected(const QSet<QString>& names) {
    m_selected = names;
    // Without rows there is no valid index to report, yet the choice has changed and is still
    // announced.
    if (!m_users.isEmpty())
        emit dataChanged(index(0), index(int(m_users.size()) - 1), {Qt::CheckStateRole});
    emit selectedChanged();
}

int GroupMemberChoiceModel::rowCount(const QModelIndex& parent) const {
    // The list is flat, so a valid parent, which is itself a row, has no children.
    return parent.isValid() ? 0 : int(m_users.size());
}

QVariant GroupMemberChoiceModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const DirectoryUser& user = m_users.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return user.shortName;
    case FullNameRole:
        return user.fullName;
    case Qt::CheckStateRole:
        return m_selected.contains(user.shortName) ? Qt::Checked : Qt::Unchecked;
    default:
        return {};
    }
}

bool GroupMemberChoiceModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::CheckStateRole ||
        !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return false;
    const QString name = m_users.at(index.row()).shortName;
    // Only a full check adds the name; a partial check removes it just as an unchecked state does.
    if (value.toInt() == Qt::Checked)
        m_selected.insert(name);
    else
        m_selected.remove(name);
    // Rows of the same name share one choice.
    emit dataChanged(this->index(0), this->index(int(m_users.size()) - 1), {Qt::CheckStateRole});
    emit selectedChanged();
    return true;
}

Qt::ItemFlags GroupMemberChoiceModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsUserCheckable;
}
