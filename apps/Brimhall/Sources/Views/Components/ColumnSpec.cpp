/*
 * Answers a table's header and cell alignment from its column list and sets up the view's widths
 * from the same list. A column's number is its index in the list, so the list must follow the
 * model's column order.
 */
#include "Views/Components/ColumnSpec.h"

#include "Localization/LanguageManager.h"

#include <QHeaderView>
#include <QTableView>

namespace ColumnSpecs {

QVariant headerData(List columns, const LanguageManager& lang, int section, int role) {
    if (section < 0 || section >= int(columns.size()))
        return {};
    const ColumnSpec& column = columns[size_t(section)];
    if (role == Qt::DisplayRole)
        return lang.t(QLatin1String(column.titleKey));
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(column.alignment);
    return {};
}

QVariant alignment(List columns, int column) {
    if (column < 0 || column >= int(columns.size()))
        return {};
    return QVariant::fromValue(columns[size_t(column)].alignment);
}

// Only the fit part of each entry is copied, so the returned ColumnFit does not refer to the list.
ColumnFit* attach(QTableView* view, List columns) {
    QList<ColumnFit::Column> fits;
    fits.reserve(qsizetype(columns.size()));
    for (const ColumnSpec& column : columns)
        fits.append(column.fit);
    return ColumnFit::attach(view, std::move(fits));
}

// The header must already have these sections, since QHeaderView sets a resize mode only on a
// section that exists; give the view its model first.
void setSectionWidths(QHeaderView* header, List columns) {
    for (int c = 0; c < int(columns.size()); ++c) {
        const ColumnFit::Column& fit = columns[size_t(c)].fit;
        if (!fit.stretches)
            header->setSectionResizeMode(c, QHeaderView::Fixed);
        if (fit.ideal > 0)
            header->resizeSection(c, fit.ideal);
    }
}

} // namespace ColumnSpecs
