/*
 * Sorts a copy of the selected row indexes by row number and reads an id from each, so rows picked
 * as 5, 2, 9 give the ids of 2, 5, 9.
 */
#include "Views/Components/TableSelection.h"

#include <QItemSelectionModel>

#include <algorithm>

namespace TableSelection {

QList<QUuid> selectedIDs(const QItemSelectionModel* selection, int idRole) {
    QModelIndexList rows = selection->selectedRows();
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QList<QUuid> ids;
    ids.reserve(rows.size());
    for (const QModelIndex& index : rows)
        ids.append(index.data(idRole).toUuid());
    return ids;
}

} // namespace TableSelection
