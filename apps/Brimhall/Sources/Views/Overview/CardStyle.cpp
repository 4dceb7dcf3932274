/*
 * Picks the translucent outline colour by the current appearance on each call, so a repaint after
 * a switch gets the right one.
 */
#include "Views/Overview/CardStyle.h"

#include "Theme/Appearance.h"
#include "Theme/SystemColors.h"

namespace CardStyle {

QColor standardOutline() {
    if (Appearance::isDark())
        return SystemColors::withOpacity(QColor(Qt::white), 0.1);
    return SystemColors::withOpacity(SystemColors::separator(), 0.45);
}

} // namespace CardStyle
