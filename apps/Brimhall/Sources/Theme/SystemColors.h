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

// `color` as a text colour: the same hue, darkened in the light appearance and lightened in the dark one until it
// stands 4.5:1 from the window and text backgrounds (a status or accent colour reads as text in either appearance).
// A valid `tint` is a translucent fill of the text's own colour under it (a pill or chip), laid over the field.
QColor readable(const QColor& color, const QColor& tint = {});

// Sets the text colour of a label or other text-showing widget, made readable as above.
void setTextColor(QWidget* widget, const QColor& color);

// `color` with its alpha multiplied by `opacity`.
QColor withOpacity(QColor color, double opacity);

} // namespace SystemColors
