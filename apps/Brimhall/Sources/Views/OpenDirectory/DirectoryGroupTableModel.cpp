#include "Views/OpenDirectory/DirectoryGroupTableModel.h"

#include "Localization/LanguageManager.h"
#include "Theme/SymbolIcons.h"
#include "Theme/SystemColors.h"
#include "Theme/TextStyles.h"
#include "Theme/XsanTheme.h"

using TextStyles::Style;

DirectoryGroupTableModel::DirectoryGroupTableModel(LanguageManager* lang, QObject* parent)
    : QAbstractTableModel(parent), m_lang(lang), m_icon(SymbolIcons::icon(QStringLiteral("person.3.fill"))),
      m_digitsFont(TextStyles::font(Style::body, std::nullopt, TextStyles::Design::monospaced)),
      m_stateFont(TextStyles::font(Style::caption, QFont::DemiBold)) {}

void DirectoryGroupTableModel::setGroups(const QList<DirectoryGroup>& groups) {
    beginResetModel();
    m_groups = groups;
    endResetModel();
}

int DirectoryGroupTableModel::rowOf(const QUuid& id) const {
    for (int i = 0; i < m_groups.size(); ++i)
        if (m_groups.at(i).id == id)
            return i;
    return -1;
}

void DirectoryGroupTableModel::retranslate() {
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
    if (!m_groups.isEmpty())
        emit dataChanged(index(0, State), index(int(m_groups.size()) - 1, State), {Qt::DisplayRole});
}

int DirectoryGroupTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_groups.size());
}

int DirectoryGroupTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant DirectoryGroupTableModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const DirectoryGroup& g = m_groups.at(index.row());
    const bool disabled = g.state == DirectoryAccountState::disabled;
    if (role == IdRole)
        return g.id;
    const QFont& digits = m_digitsFont;
    switch (index.column()) {
    case ShortName:
        if (role == Qt::DisplayRole)
            return g.shortName;
        if (role == Qt::DecorationRole)
            return m_icon;
        break;
    case FullName:
        if (role == Qt::DisplayRole)
            return g.fullName;
        break;
    case GID:
        if (role == Qt::DisplayRole)
            return QString::number(g.gid);
        if (role == Qt::FontRole)
            return digits;
        break;
    case Members:
        if (role == Qt::DisplayRole)
            return QString::number(g.memberUserIDs.size());
        if (role == Qt::FontRole)
            return digits;
        break;
    case Nested:
        if (role == Qt::DisplayRole)
            return QString::number(g.nestedGroupIDs.size());
        if (role == Qt::FontRole)
            return digits;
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

QVariant DirectoryGroupTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case ShortName:
        return m_lang->t(QStringLiteral("od.shortName"));
    case FullName:
        return m_lang->t(QStringLiteral("od.col.fullName"));
    case GID:
        return m_lang->t(QStringLiteral("od.col.gid"));
    case Members:
        return m_lang->t(QStringLiteral("od.col.members"));
    case Nested:
        return m_lang->t(QStringLiteral("od.col.nested"));
    case State:
        return m_lang->t(QStringLiteral("od.col.state"));
    default:
        return {};
    }
}
