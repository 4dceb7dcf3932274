/*
 * Supplies the colours as functions, so a caller gets the value that fits at the moment of the
 * call. Fixed colours are built once, on first use; the idle status and the accent mark are chosen
 * on every call, so a caller that stores either keeps the old appearance's colour.
 */
#include "Theme/XsanTheme.h"

#include "Theme/Appearance.h"
#include "Theme/SystemColors.h"

namespace XsanTheme {

QColor statusOnline() {
    static const QColor c = QColor::fromRgbF(0.20f, 0.78f, 0.35f);
    return c;
}

QColor statusWarning() {
    static const QColor c = QColor::fromRgbF(0.95f, 0.75f, 0.15f);
    return c;
}

QColor statusOffline() {
    static const QColor c = QColor::fromRgbF(0.90f, 0.30f, 0.28f);
    return c;
}

QColor statusIdle() {
    return SystemColors::tertiaryLabel();
}

QColor capacityUsed() {
    static const QColor c = QColor::fromRgbF(0.20f, 0.55f, 0.95f);
    return c;
}

QColor capacitySoft() {
    static const QColor c = QColor::fromRgbF(0.95f, 0.70f, 0.20f);
    return c;
}

QColor accent() {
    static const QColor c = QColor::fromRgbF(0.18f, 0.48f, 0.90f);
    return c;
}

QColor accentFill() {
    static const QColor c = QColor::fromRgbF(0.165f, 0.435f, 0.82f);
    return c;
}

QColor accentMark() {
    static const QColor light = accentFill();
    static const QColor dark = QColor::fromRgbF(0.40f, 0.66f, 1.0f);
    // Both statics stay built; only this choice follows the appearance.
    return Appearance::isDark() ? dark : light;
}

} // namespace XsanTheme
