// Looks over a shown window for texts that do not read cleanly: labels and buttons whose text is cut off by their
// own size or by an enclosing widget, table headers too narrow for their titles, tables that scroll sideways or do
// not fill their pane, table cells cut off while another column has room it does not need or while the table has
// room for every column's content, cut cells whose tooltip does not give their whole text, column titles not flush
// left, rows shorter than their content, cells whose wrapped text (a note) needs more lines at their column's width
// than their row holds, painted texts the widget reports as elided, widgets that their layout lets
// run into each other, and texts on buttons, menu items and tabs that hold a shortcut marker.
#pragma once

#include <QStringList>

class QWidget;

namespace LayoutAudit {

// One line per problem, naming the widget and what is wrong; empty when everything reads.
QStringList problems(QWidget* window);

// The widget's class and object name (or its parent's), as the problem lines name it.
QString describe(const QWidget* w);

} // namespace LayoutAudit
