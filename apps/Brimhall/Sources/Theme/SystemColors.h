// The desktop's named colours (control and window backgrounds, separator, label shades) for the current
// appearance, taken from the application palette.
#pragma once

#include <QColor>

namespace SystemColors {

QColor controlBackground();
QColor windowBackground();
QColor textBackground();
QColor separator();
QColor label();
QColor secondaryLabel();
QColor tertiaryLabel();

// `color` with its alpha multiplied by `opacity`.
QColor withOpacity(QColor color, double opacity);

} // namespace SystemColors
