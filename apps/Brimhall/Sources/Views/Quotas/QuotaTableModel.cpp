/*
 * Serves a list of quota records to a table view, read-only. `setEntries` replaces the whole list,
 * and `data` works out each cell when asked, with kind and status rendered in the current
 * language. That is why `retranslate` stores nothing and just announces that headers and cells
 * have changed.
 */
#include "Views/Quotas/QuotaTableModel.h"

#include "Localization/LanguageManager.h"
#include "Theme/StatusLight.h"

namespace {

// A record without a limit counts as healthy, and an unknown status gives the idle light. The
// switch has no default, so a compiler can point out a status added later.
StatusLight::Kind lightOf(QuotaLimitStatus status) {
    switch (status) {
    case QuotaLimitStatus::under:
    case QuotaLimitStatus::noLimit:
        return StatusLight::Kind::online;
    case QuotaLimitStatus::overSoft:
        return StatusLight::Kind::warning;
    case QuotaLimitStatus::overHard:
        return StatusLight::Kind::offline;
    case QuotaLimitStatus::unknown:
        break;
    }
    return StatusLight::Kind::idle;
}

} // namespace

QuotaTableModel::QuotaTableModel(LanguageManager* lang, QObject* parent) : QAbstractTableModel(parent), m_lang(lang) {}

void QuotaTableModel::setEntries(const QList<QuotaEntry>& entries) {
    // A reset makes attached views drop their selection and old indexes, which would point at rows
    // of the former list.
    beginResetModel();
    m_entries = entries;
    endResetModel();
}

void QuotaTableModel::retranslate() {
    emit headerDataChanged(Qt::Horizontal, 0, numberOfColumns - 1);
    // An empty list has no last row to name in the range.
    if (!m_entries.isEmpty())
        emit dataChanged(index(0, 0), index(int(m_entries.size()) - 1, numberOfColumns - 1));
}

int QuotaTableModel::rowCount(const QModelIndex& parent) const {
    // The rows have no children, so a valid parent has none to count.
    return parent.isValid() ? 0 : int(m_entries.size());
}

int QuotaTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : numberOfColumns;
}

QVariant QuotaTableModel::data(const QModelIndex& index, int role) const {
    // Turns away invalid and out-of-range indexes before `at` is reached.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const QuotaEntry& e = m_entries.at(index.row());
    if (role == IdRole)
        return e.id;
    // Sent as an integer; the delegate turns it back into a light kind.
    if (role == LightRole)
        return int(lightOf(e.status));
    if (role == Qt::TextAlignmentRole)
        return ColumnSpecs::alignment(kColumns, index.column());
    if (role != Qt::DisplayRole)
        return {};
    switch (Column(index.column())) {
    case type:
        return title(e.kind).render(m_lang->language());
    case name:
        return e.name;
    case hard:
        return e.hardLimit;
    case soft:
        return e.softLimit;
    case grace:
        return e.gracePeriod;
    case used:
        return e.currentSize;
    case usage:
        return e.usagePercentText();
    case note:
        return title(e.status).render(m_lang->language());
    // The status column ends here: it has no text, just the light from `LightRole`.
    default:
        return {};
    }
}

QVariant QuotaTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return {};
    return ColumnSpecs::headerData(kColumns, *m_lang, section, role);
}
