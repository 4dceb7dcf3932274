/*
 * Answers a view's questions about cells and headers for the columns both account kinds share.
 * data() fetches one row through the subclass's account(), serves the id and the alignment
 * whatever the column, then chooses by column and hands the kind's own columns to ownCell().
 * Header texts and alignment come from the column list given at construction, which the model
 * reads again at each request. Fonts and the icon are made once in the constructor, because
 * painting asks for them again and again.
 */
#include "Views/OpenDirectory/DirectoryAccountTableModel.h"

#include "Localization/LanguageManager.h"
#include "Theme/SymbolIcons.h"
#include "Theme/SystemColors.h"
#include "Theme/TextStyles.h"
#include "Theme/XsanTheme.h"

using TextStyles::Style;

DirectoryAccountTableModel::DirectoryAccountTableModel(LanguageManager* lang, const QString& iconName,
                                                       ColumnSpecs::List columns, QObject* parent)
    : QAbstractTableModel(parent),
      m_digitsFont(TextStyles::font(Style::body, std::nullopt, TextStyles::Design::monospaced)), m_lang(lang),
      m_columns(columns), m_icon(SymbolIcons::icon(iconName)),
      m_stateFont(TextStyles::font(Style::caption, QFont::DemiBold)) {}

// A linear search from the top through account(), so looking up many ids costs ids times rows.
int DirectoryAccountTableModel::rowOf(const QUuid& id) const {
    const int count = accountCount();
    for (int i = 0; i < count; ++i)
        if (account(i).id == id)
            return i;
    return -1;
}

void DirectoryAccountTableModel::retranslate() {
    emit headerDataChanged(Qt::Horizontal, 0, ColumnTotal - 1);
    // With no rows the last index would be asked for at row -1, hence the guard. Three rows
    // announce rows 0 to 2, and just the text, since the state's font and colour do not depend on
    // the language.
    if (const int count = accountCount(); count > 0)
        emit dataChanged(index(0, StateColumn), index(count - 1, StateColumn), {Qt::DisplayRole});
}

int DirectoryAccountTableModel::rowCount(const QModelIndex& parent) const {
    // A flat table: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : accountCount();
}

int DirectoryAccountTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnTotal;
}

QVariant DirectoryAccountTableModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // Account refers to the id and names instead of copying them, so it must not outlive the
    // subclass's row data.
    const Account a = account(index.row());
    if (role == IdRole)
        return a.id;
    if (role == Qt::TextAlignmentRole)
        return ColumnSpecs::alignment(m_columns, index.column());
    switch (index.column()) {
    case NameColumn:
        if (role == Qt::DisplayRole)
            return a.shortName;
        if (role == Qt::DecorationRole)
            return m_icon;
        return {};
    case FullNameColumn:
        if (role == Qt::DisplayRole)
            return a.fullName;
        return {};
    case NumberColumn:
        if (role == Qt::DisplayRole)
            return QString::number(a.number);
        if (role == Qt::FontRole)
            return m_digitsFont;
        return {};
    case StateColumn: {
        const bool disabled = a.state == DirectoryAccountState::disabled;
        if (role == Qt::DisplayRole)
            return m_lang->t(disabled ? QStringLiteral("od.state.disabled") : QStringLiteral("od.state.active"));
        if (role == Qt::FontRole)
            return m_stateFont;
        if (role == Qt::ForegroundRole)
            return disabled ? SystemColors::secondaryLabel() : SystemColors::readable(XsanTheme::statusOnline());
        return {};
    }
    default:
        // Columns 3 and 4 end up here: NumberColumn is 2 and StateColumn is set to 5.
        return ownCell(index.row(), index.column(), role);
    }
}

QVariant DirectoryAccountTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    return ColumnSpecs::headerData(m_columns, *m_lang, section, role);
}
