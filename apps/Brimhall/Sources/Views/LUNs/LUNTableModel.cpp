/*
 * Holds a copy of the LUNs to show and answers the table's questions about them by column and
 * role. The view replaces the list through setLUNs and finds a LUN's row again by its identifier,
 * as row numbers do not outlast a new list. The status column has no display text here; its dot
 * and word come from the delegate, which reads the whole LUN through lunAt.
 */
#include "Views/LUNs/LUNTableModel.h"

#include "Localization/LanguageManager.h"
#include "Theme/SystemColors.h"
#include "Theme/TextStyles.h"
#include "Views/Components/ByteCountText.h"
#include "Views/Components/Dash.h"

LUNTableModel::LUNTableModel(LanguageManager* lang, QObject* parent)
    : QAbstractTableModel(parent), m_lang(lang),
      m_codeFont(TextStyles::font(TextStyles::Style::caption, std::nullopt, TextStyles::Design::monospaced)) {}

void LUNTableModel::setLUNs(const QList<XsanLUN>& luns) {
    // An equal list causes no reset, so the table keeps its selection and whoever listens to
    // modelReset is not called.
    if (luns == m_luns)
        return;
    beginResetModel();
    m_luns = luns;
    endResetModel();
}

// Searches from the top and gives -1 for an identifier that is not in the list, such as one the
// filter hides.
int LUNTableModel::rowOf(const QUuid& id) const {
    for (int i = 0; i < m_luns.size(); ++i)
        if (m_luns.at(i).id == id)
            return i;
    return -1;
}

void LUNTableModel::retranslate() {
    emit headerDataChanged(Qt::Horizontal, 0, numberOfColumns - 1);
    // The cells are announced too because the unlabelled placeholder is translated; an empty table
    // has no last row to name.
    if (!m_luns.isEmpty())
        emit dataChanged(index(0, 0), index(int(m_luns.size()) - 1, numberOfColumns - 1));
}

int LUNTableModel::rowCount(const QModelIndex& parent) const {
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : int(m_luns.size());
}

int LUNTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : numberOfColumns;
}

QVariant LUNTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_luns.size())
        return {};
    const XsanLUN& lun = m_luns.at(index.row());
    switch (role) {
    case IDRole:
        return lun.id;
    case Qt::DisplayRole:
        switch (index.column()) {
        case label:
            return lun.label.isEmpty() ? m_lang->t(QStringLiteral("luns.unlabeledDash")) : lun.label;
        case size:
            return ByteCountText::format(lun.size);
        case volume:
            return lun.volumeName.value_or(kDash);
        case pool:
            return lun.poolName.value_or(kDash);
        case vendor:
            return lun.vendor + QLatin1Char(' ') + lun.product;
        case device:
            return lun.devicePath;
        case wwn:
            return lun.wwn;
        }
        break;
    case Qt::ForegroundRole:
        // A dash standing in for a missing volume or pool is quieter than a real name; the vendor
        // column is quiet in each row.
        if ((index.column() == volume && !lun.volumeName) || (index.column() == pool && !lun.poolName) ||
            index.column() == vendor)
            return SystemColors::secondaryLabel();
        break;
    case Qt::FontRole:
        if (index.column() == device || index.column() == wwn)
            return m_codeFont;
        break;
    case Qt::TextAlignmentRole:
        return ColumnSpecs::alignment(kColumns, index.column());
    }
    return {};
}

QVariant LUNTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    return ColumnSpecs::headerData(kColumns, *m_lang, section, role);
}
