// Symbol names of the design mapped onto the desktop icon theme (breeze as fallback), drawn in one colour.
#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace SymbolIcons {

// Installs breeze as the fallback theme (and as the theme when the desktop names none).
void installThemeFallback();

// The theme icon's name for a symbol name, or empty when the table has none.
QString themeName(const QString& symbol);
// The theme icon for a symbol name; a null icon when nothing matches (callers then draw nothing).
QIcon icon(const QString& symbol);
// The symbol as a square pixmap of `pixelSize`, every opaque pixel painted in `color`; null when missing.
QPixmap tinted(const QString& symbol, int pixelSize, const QColor& color, qreal devicePixelRatio = 1.0);
// The same, as an icon with normal and disabled modes.
QIcon tintedIcon(const QString& symbol, int pixelSize, const QColor& color);

} // namespace SymbolIcons
