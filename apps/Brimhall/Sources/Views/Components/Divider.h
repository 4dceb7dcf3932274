// The one-point rule between the parts of a screen, a pane or a sheet, in the separator colour.
#pragma once

class QWidget;

namespace Divider {

QWidget* horizontal(QWidget* parent);
QWidget* vertical(QWidget* parent);
// A framed horizontal line in the separator colour, with the frame's own margins above and below, as the table
// screens draw under their header.
QWidget* framedHorizontal(QWidget* parent);

} // namespace Divider
