// The one-point rule between the parts of a screen, a pane or a sheet, in the separator colour.
#pragma once

class QWidget;

namespace Divider {

QWidget* horizontal(QWidget* parent);
QWidget* vertical(QWidget* parent);

} // namespace Divider
