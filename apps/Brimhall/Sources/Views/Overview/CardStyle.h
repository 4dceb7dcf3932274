// The look the Overview's cards share: the control-background fill and the hairline outline of the appearance.
#pragma once

#include <QColor>

namespace CardStyle {

// White at 0.1 in the dark appearance, the separator colour at 0.45 in the light one.
QColor standardOutline();

} // namespace CardStyle
