// Colours of what a table cell paints over its row's selection: tinted icons and coloured words take the selection's
// text colour there, as the plain text does, so none of them sinks into the selection colour.
#pragma once

#include <QColor>
#include <QStyleOptionViewItem>

namespace SelectedRow {

bool isSelected(const QStyleOptionViewItem& option);
// `color`, made readable as text, on an unselected row; the selection's text colour on a selected one.
QColor tone(const QStyleOptionViewItem& option, const QColor& color);

} // namespace SelectedRow
