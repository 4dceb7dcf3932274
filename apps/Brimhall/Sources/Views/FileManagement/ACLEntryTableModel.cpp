/*
 * Feeds the ACL table view from its own copy of the entry list and answers the view's requests for
 * text, colour, font, icon, tooltip and alignment cell by cell. setEntries() replaces the copy and
 * decides whether the view sees changed cells or a full reset, which settles whether its selection
 * survives. Texts are looked up in the current language at each request, so a language change
 * needs no new entries, just the signals from retranslate().
 */
#include "ACLEntryTableModel.h"

#include "Localization/L10nFormat.h"
#include "Localization/LanguageManager.h"
#include "Theme/SymbolIcons.h"
#include "Theme/SystemColors.h"
#include "Theme/TextStyles.h"
#include "Theme/XsanTheme.h"

ACLEntryTableModel::ACLEntryTableModel(LanguageManager* lang, QObject* parent)
    : QAbstractTableModel(parent), m_lang(lang) {}

// Ids are compared position by position, so the same entries in another order count as different
// rows. With A, B shown, a new A, B keeps the rows even if their contents differ, while B, A or A,
// B, C causes a reset.
void ACLEntryTableModel::setEntries(const QList<ACLEntry>& entries) {
    bool sameRows = entries.size() == m_entries.size();
    for (int i = 0; sameRows && i < entries.size(); ++i)
        sameRows = entries[i].id == m_entries[i].id;
    if (sameRows) {
        m_entries = entries;
        // An empty list has no last cell: the bottom row would be -1, so nothing is emitted.
        if (!m_entries.isEmpty())
            emit dataChanged(index(0, 0), index(m_entries.size() - 1, numberOfColumns - 1));
        return;
    }
    // A reset makes the view's selection model drop its selection, so the caller has to select
    // again afterwards.
    beginResetModel();
    m_entries = entries;
    endResetModel();
}

// Returns -1 when no entry has the id, which ACLPane::showEntries() reads as nothing to select.
int ACLEntryTableModel::rowOf(const QUuid& id) const {
    for (int i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].id == id)
            return i;
    return -1;
}

void ACLEntryTableModel::retranslate() {
    emit headerDataChanged(Qt::Horizontal, 0, numberOfColumns - 1);
    if (!m_entries.isEmpty())
        emit dataChanged(index(0, 0), index(m_entries.size() - 1, numberOfColumns - 1));
}

QString ACLEntryTableModel::principalText(const ACLEntry& entry) const {
    return L10nFormat::format(m_lang->t(QStringLiteral("files.principalFormat")),
                              m_lang->t(titleKey(entry.principalKind)), entry.principal);
}

// A valid parent is a cell, and the cells of a table have no children, hence 0.
int ACLEntryTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_entries.size();
}

int ACLEntryTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : numberOfColumns;
}

QVariant ACLEntryTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const ACLEntry& e = m_entries[index.row()];
    const auto column = Column(index.column());
    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case type:
            return m_lang->t(e.allow ? QStringLiteral("files.allow") : QStringLiteral("files.deny"));
        case principal:
            return principalText(e);
        case perms:
            return e.permissionSummary(m_lang->language());
        case inherit:
            return m_lang->t(e.inherited ? QStringLiteral("files.yes") : QStringLiteral("files.no"));
        default:
            return {};
        }
    case Qt::ForegroundRole:
        switch (column) {
        case type:
            return SystemColors::readable(e.allow ? XsanTheme::statusOnline() : XsanTheme::statusOffline());
        case perms:
            return SystemColors::secondaryLabel();
        case inherit:
            return e.inherited ? SystemColors::secondaryLabel() : SystemColors::label();
        default:
            return {};
        }
    case Qt::FontRole:
        if (column == type)
            return TextStyles::font(TextStyles::Style::caption, QFont::DemiBold);
        return {};
    case Qt::DecorationRole:
        // Any principal kind other than user gets the group symbol.
        if (column == principal)
            return SymbolIcons::tintedIcon(e.principalKind == ACLPrincipalKind::user ? QStringLiteral("person.fill")
                                                                                     : QStringLiteral("person.3.fill"),
                                           12, SystemColors::secondaryLabel());
        return {};
    // The permissions column gets what width the others leave and the table does not wrap, so a
    // long summary can be cut off; the tooltip gives it whole.
    case Qt::ToolTipRole:
        if (column == perms)
            return e.permissionSummary(m_lang->language());
        return {};
    case Qt::TextAlignmentRole:
        return ColumnSpecs::alignment(kColumns, index.column());
    default:
        return {};
    }
}

QVariant ACLEntryTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return {};
    return ColumnSpecs::headerData(kColumns, *m_lang, section, role);
}
