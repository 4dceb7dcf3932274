#include "Views/OpenDirectory/DirectoryUserTableModel.h"

#include "Localization/LanguageManager.h"
#include "Theme/SymbolIcons.h"
#include "Theme/SystemColors.h"
#include "Theme/TextStyles.h"
#include "Theme/XsanTheme.h"

using TextStyles::Style;

DirectoryUserTableModel::DirectoryUserTableModel(LanguageManager* lang, QObject* parent)
    : QAbstractTableModel(parent), m_lang(lang), m_icon(SymbolIcons::icon(QStringLiteral("person.fill"))),
      m_digitsFont(TextStyles::font(Style::body, std::nullopt, TextStyles::Design::monospaced)),
      m_homeFont(TextStyles::font(Style::caption, std::nullopt, TextStyles::Design::monospaced)),
      m_stateFont(TextStyles::font(Style::caption, QFont::DemiBold)) {}

void DirectoryUserTableModel::setUsers(const QList<DirectoryUser>& users) {
    beginResetModel();
    m_users = users;
    endResetModel();
}

int DirectoryUserTableModel::rowOf(const QUuid& id) const {
    for (int i = 0; i < m_users.size(); ++i)
        if (m_users.at(i).id == id)
            return i;
    return -1;
}

void DirectoryUserTableModel::retranslate() {
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
    if (!m_users.isEmpty())
        emit dataChanged(index(0, State), index(int(m_users.size()) - 1, State), {Qt::DisplayRole});
}

int DirectoryUserTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_users.size());
}

int DirectoryUserTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant DirectoryUserTableModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const DirectoryUser& u = m_users.at(index.row());
    const bool disabled = u.state == DirectoryAccountState::disabled;
    if (role == IdRole)
        return u.id;
    switch (index.column()) {
    case ShortName:
        if (role == Qt::DisplayRole)
            return u.shortName;
        if (role == Qt::DecorationRole)
            return m_icon;
        break;
    case FullName:
        if (role == Qt::DisplayRole)
            return u.fullName;
        break;
    case UID:
        if (role == Qt::DisplayRole)
            return QString::number(u.uid);
        if (role == Qt::FontRole)
            return m_digitsFont;
        break;
    case PrimaryGroup:
        if (role == Qt::DisplayRole)
            return u.primaryGroup;
        if (role == Qt::ForegroundRole)
            return SystemColors::secondaryLabel();
        break;
    case Home:
        if (role == Qt::DisplayRole)
            return u.home;
        if (role == Qt::FontRole)
            return m_homeFont;
        if (role == Qt::ForegroundRole)
            return SystemColors::secondaryLabel();
        break;
    case State:
        if (role == Qt::DisplayRole)
            return m_lang->t(disabled ? QStringLiteral("od.state.disabled") : QStringLiteral("od.state.active"));
        if (role == Qt::FontRole)
            return m_stateFont;
        if (role == Qt::ForegroundRole)
            return disabled ? SystemColors::secondaryLabel() : XsanTheme::statusOnline();
        break;
    default:
        break;
    }
    return {};
}

QVariant DirectoryUserTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case ShortName:
        return m_lang->t(QStringLiteral("od.shortName"));
    case FullName:
        return m_lang->t(QStringLiteral("od.col.fullName"));
    case UID:
        return m_lang->t(QStringLiteral("od.col.uid"));
    case PrimaryGroup:
        return m_lang->t(QStringLiteral("od.col.group"));
    case Home:
        return m_lang->t(QStringLiteral("od.home"));
    case State:
        return m_lang->t(QStringLiteral("od.col.state"));
    default:
        return {};
    }
}
