/*
 * Supplies group rows to the shared account model. A table row is a position in m_rows, whose
 * value is in turn a position in m_all: with rows {4, 7}, table row 1 shows the group at 7.
 */
#include "Views/OpenDirectory/DirectoryGroupTableModel.h"

DirectoryGroupTableModel::DirectoryGroupTableModel(LanguageManager* lang, QObject* parent)
    : DirectoryAccountTableModel(lang, QStringLiteral("person.3.fill"), kColumns, parent) {}

// Each value in `rows` must be a valid position in `all`. Both lists change inside one model
// reset, so views drop their old indexes and do not read a mixed state.
void DirectoryGroupTableModel::setGroups(const QList<DirectoryGroup>& all, const QList<int>& rows) {
    beginResetModel();
    m_all = all;
    m_rows = rows;
    endResetModel();
}

int DirectoryGroupTableModel::accountCount() const {
    return int(m_rows.size());
}

DirectoryAccountTableModel::Account DirectoryGroupTableModel::account(int row) const {
    const DirectoryGroup& g = at(row);
    return {g.id, g.shortName, g.fullName, g.gid, g.state};
}

QVariant DirectoryGroupTableModel::ownCell(int row, int column, int role) const {
    const DirectoryGroup& g = at(row);
    // The base model answers the shared columns itself, so a column other than Members is Nested
    // here.
    if (role == Qt::DisplayRole)
        return QString::number(column == Members ? g.memberUserIDs.size() : g.nestedGroupIDs.size());
    if (role == Qt::FontRole)
        return m_digitsFont;
    return {};
}
