// Symbol names of the design drawn in one colour: the single-colour drawings of the desktop icon theme (breeze as
// fallback), and a few filled badges drawn here.
#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringList>

namespace SymbolIcons {

// Installs breeze as the fallback theme (and as the theme when the desktop names none).
void installThemeFallback();

// The theme icon's name for a symbol name, or empty when the table has none.
QString themeName(const QString& symbol);
// True when the symbol has a drawing.
bool hasGlyph(const QString& symbol);
// Every symbol asked for so far that had no drawing (those draw nothing).
QStringList missingSymbols();
// The symbol in the label colour of the current appearance; a null icon when nothing matches.
QIcon icon(const QString& symbol);
// The symbol as a square pixmap of `pixelSize`, every opaque pixel painted in `color`; null when missing.
QPixmap tinted(const QString& symbol, int pixelSize, const QColor& color, qreal devicePixelRatio = 1.0);
// The same, as an icon with normal and disabled modes; disabled in `disabledColor`, or without one in `color` faded.
QIcon tintedIcon(const QString& symbol, int pixelSize, const QColor& color, const QColor& disabledColor = QColor());

} // namespace SymbolIcons
