// What a table cell paints under and over its row's selection: the style's background, then tinted icons and coloured
// words in the selection's text colour there, as the plain text does, so none of them sinks into the selection colour.
#pragma once

#include <QColor>
#include <QStyleOptionViewItem>

class QPainter;
class QStyle;

namespace SelectedRow {

bool isSelected(const QStyleOptionViewItem& option);
// Clears the text of `styled` (what the delegate's initStyleOption filled) and draws the cell as the style does:
// background, selection, hover; the delegate paints the content. Returns the style that drew it.
QStyle* paintBackground(QPainter* p, QStyleOptionViewItem& styled);
// `color`, made readable as text, on an unselected row; the selection's text colour on a selected one.
QColor tone(const QStyleOptionViewItem& option, const QColor& color);

} // namespace SelectedRow
