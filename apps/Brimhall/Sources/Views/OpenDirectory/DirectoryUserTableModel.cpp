/*
 * Shows the listing's users through two lists, the users themselves and the positions to show, so
 * a new search only needs other positions. account() supplies the fields a row shares with other
 * account tables, and ownCell() answers for the primary group and the home.
 */
#include "Views/OpenDirectory/DirectoryUserTableModel.h"

#include "Theme/SystemColors.h"
#include "Theme/TextStyles.h"

DirectoryUserTableModel::DirectoryUserTableModel(LanguageManager* lang, QObject* parent)
    : DirectoryAccountTableModel(lang, QStringLiteral("person.fill"), kColumns, parent),
      m_homeFont(TextStyles::font(TextStyles::Style::caption, std::nullopt, TextStyles::Design::monospaced)) {}

// Both lists change within one reset, because a position only fits the listing it was made from.
// With rows {4, 0}, table row 0 shows all[4].
void DirectoryUserTableModel::setUsers(const QList<DirectoryUser>& all, const QList<int>& rows) {
    beginResetModel();
    m_all = all;
    m_rows = rows;
    endResetModel();
}

int DirectoryUserTableModel::accountCount() const {
    return int(m_rows.size());
}

DirectoryAccountTableModel::Account DirectoryUserTableModel::account(int row) const {
    const DirectoryUser& u = at(row);
    return {u.id, u.shortName, u.fullName, u.uid, u.state};
}

QVariant DirectoryUserTableModel::ownCell(int row, int column, int role) const {
    const DirectoryUser& u = at(row);
    if (role == Qt::ForegroundRole)
        return SystemColors::secondaryLabel();
    if (column == PrimaryGroup && role == Qt::DisplayRole)
        return u.primaryGroup;
    if (column == Home && role == Qt::DisplayRole)
        return u.home;
    if (column == Home && role == Qt::FontRole)
        return m_homeFont;
    return {};
}
