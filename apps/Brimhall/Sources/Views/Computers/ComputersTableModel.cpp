/*
 * Holds a copy of the computer list and answers the table's questions about it, a row being an
 * index into that list. Besides the texts, data hands out raw values under the model's own roles,
 * which the view's delegate uses to paint dots, badges, notes and symbols itself. setComputers
 * replaces the whole list by a model reset; retranslate keeps the rows and only announces that
 * their texts and the titles have changed.
 */
#include "Views/Computers/ComputersTableModel.h"

#include "Localization/LanguageManager.h"
#include "Localization/UiText.h"
#include "Theme/StatusLight.h"
#include "Theme/SymbolIcons.h"
#include "Theme/SystemColors.h"
#include "Theme/TextStyles.h"
#include "Theme/XsanTheme.h"
#include "Views/Components/StatusLights.h"

ComputersTableModel::ComputersTableModel(LanguageManager* lang, QObject* parent)
    : QAbstractTableModel(parent), m_lang(lang) {}

void ComputersTableModel::retranslate() {
    emit headerDataChanged(Qt::Horizontal, 0, int(Column::numberOfColumns) - 1);
    // With no rows the last row would be -1 and the range would have no valid index.
    if (!m_computers.isEmpty())
        emit dataChanged(index(0, 0), index(int(m_computers.size()) - 1, int(Column::numberOfColumns) - 1));
}

void ComputersTableModel::setComputers(const QList<XsanComputer>& computers) {
    // The reset makes attached views forget their selection, so whoever calls this has to restore
    // it by id.
    beginResetModel();
    m_computers = computers;
    endResetModel();
}

UiText ComputersTableModel::linkToolTip(const XsanComputer& computer) {
    if (computer.storageFabricDetail)
        return *computer.storageFabricDetail;
    return computer.fibreChannelOK ? UiText("computers.link.ok") : UiText("computers.link.faulty");
}

QString ComputersTableModel::systemText(const XsanComputer& computer) {
    return computer.osVersion.render() + QStringLiteral(" · ") + computer.xsanVersion.render();
}

int ComputersTableModel::rowCount(const QModelIndex& parent) const {
    // A table has no children: a valid parent is a cell, and a cell has no rows under it.
    return parent.isValid() ? 0 : int(m_computers.size());
}

int ComputersTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(Column::numberOfColumns);
}

QVariant ComputersTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_computers.size())
        return {};
    const XsanComputer& c = m_computers.at(index.row());
    const auto column = Column(index.column());
    switch (role) {
    case IdRole:
        return c.id;
    case StatusKindRole:
        return int(StatusLights::of(c.status));
    case RoleKindRole:
        return int(c.role);
    // An invalid variant means there is no note; the delegate tests isValid to choose between one
    // line and two.
    case NoteRole:
        return c.note ? QVariant(c.note->render()) : QVariant();
    case SymbolRole:
        if (column == auth)
            return c.authenticated ? QStringLiteral("lock.open.fill") : QStringLiteral("lock.fill");
        if (column == link)
            return c.fibreChannelOK ? QStringLiteral("checkmark.circle.fill")
                                    : QStringLiteral("exclamationmark.triangle.fill");
        return {};
    case Qt::DecorationRole:
        // The icon is built from the name given by SymbolRole, so the symbol is chosen in one
        // place. Its colour is fixed here, which is why the delegate tints the symbol anew on a
        // selected row.
        if (column == auth)
            return SymbolIcons::tintedIcon(data(index, SymbolRole).toString(), 14,
                                           c.authenticated ? XsanTheme::statusOnline() : XsanTheme::statusOffline());
        if (column == link)
            return SymbolIcons::tintedIcon(data(index, SymbolRole).toString(), 14,
                                           c.fibreChannelOK ? XsanTheme::statusOnline() : XsanTheme::statusWarning());
        return {};
    case Qt::ToolTipRole:
        return column == link ? QVariant(linkToolTip(c).render()) : QVariant();
    case Qt::FontRole:
        if (column == publicIP || column == metaIP)
            return TextStyles::font(TextStyles::Style::body, std::nullopt, TextStyles::Design::monospaced);
        return {};
    case Qt::ForegroundRole:
        return column == system ? QVariant(SystemColors::secondaryLabel()) : QVariant();
    case Qt::TextAlignmentRole:
        return ColumnSpecs::alignment(kColumns, index.column());
    case Qt::DisplayRole:
        switch (column) {
        case name:
            return c.name;
        // Needs its qualifier, because the parameter named role hides the enumerator.
        case Column::role:
            return title(c.role).render(m_lang->language());
        case publicIP:
            return c.address;
        case metaIP:
            return c.metadataAddress;
        case system:
            return systemText(c);
        // The status, auth and link columns have no text and are shown by a dot or a symbol.
        default:
            return {};
        }
    default:
        return {};
    }
}

QVariant ComputersTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return {};
    return ColumnSpecs::headerData(kColumns, *m_lang, section, role);
}
