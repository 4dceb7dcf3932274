/*
 * Serves a ready-made list of rows to the view as a flat table. The expanded state and indent are
 * plain data in each VolumeRow, so a change in what is expanded arrives as a new list through
 * setRows(). Column titles and alignments come from kColumns, and VolumeTreeDelegate reads whole
 * rows through rowAt() instead of through roles.
 */
#include "Views/Volumes/VolumeTreeModel.h"

#include "Localization/LanguageManager.h"
#include "Theme/SystemColors.h"
#include "Theme/TextStyles.h"
#include "Views/Components/ByteCountText.h"
#include "Views/Components/Dash.h"

#include <QFont>

VolumeTreeModel::VolumeTreeModel(LanguageManager* lang, QObject* parent) : QAbstractTableModel(parent), m_lang(lang) {}

void VolumeTreeModel::setRows(const QList<VolumeRow>& rows) {
    // A reset makes views drop their selection and current index, so an unchanged list must not
    // cause one.
    if (rows == m_rows)
        return;
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

// A linear scan that returns the first match.
int VolumeTreeModel::rowOf(const VolumeTreeSelection& id) const {
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).id == id)
            return i;
    return -1;
}

void VolumeTreeModel::retranslate() {
    // The last section is inclusive, so the range is 0 to 4.
    emit headerDataChanged(Qt::Horizontal, 0, numberOfColumns - 1);
}

int VolumeTreeModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells of a table have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int VolumeTreeModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : numberOfColumns;
}

QVariant VolumeTreeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const VolumeRow& row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case name:
            return row.name;
        case type:
            return row.detail;
        case size:
            return row.size ? ByteCountText::format(*row.size) : kDash;
        // The amount needs a size too, the same condition under which the delegate paints its bar.
        case used:
            return row.used && row.size ? ByteCountText::format(*row.used) : kDash;
        case controller:
            return row.extra;
        }
        break;
    case Qt::ForegroundRole:
        if (index.column() == type || index.column() == controller)
            return SystemColors::secondaryLabel();
        break;
    case Qt::FontRole:
        if (index.column() == name && row.level == VolumeRow::Level::volume) {
            return TextStyles::withWeight(QFont(), QFont::DemiBold);
        }
        break;
    case Qt::TextAlignmentRole:
        return ColumnSpecs::alignment(kColumns, index.column());
    }
    return {};
}

QVariant VolumeTreeModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    return ColumnSpecs::headerData(kColumns, *m_lang, section, role);
}
