// The selected rows of a table in the order the table shows them; the selection model lists them in the order
// they were picked, so the same rows picked another way would otherwise lead with another row.
#pragma once

#include <QList>
#include <QUuid>

class QItemSelectionModel;

namespace TableSelection {

// The ids under `idRole` of the selected rows, first row first.
QList<QUuid> selectedIDs(const QItemSelectionModel* selection, int idRole);

} // namespace TableSelection
