// The desktop's named colours (control and window backgrounds, separator, label shades) for the current
// appearance, taken from the application palette.
#pragma once

#include <QColor>

class QWidget;

namespace SystemColors {

QColor controlBackground();
QColor windowBackground();
QColor textBackground();
QColor separator();
// The edge of a text field, check box or segment: 3:1 or more against the window and the form cards.
QColor controlBorder();
QColor label();
QColor secondaryLabel();
QColor tertiaryLabel();

// Sets the text colour of a label or other text-showing widget.
void setTextColor(QWidget* widget, const QColor& color);

// `color` with its alpha multiplied by `opacity`.
QColor withOpacity(QColor color, double opacity);

} // namespace SystemColors
