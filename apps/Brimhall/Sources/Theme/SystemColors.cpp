/*
 * Derives the named colours from the application palette and from black or white at a chosen
 * alpha, depending on the appearance. Nothing is cached, so a caller gets the current colours only
 * by asking again after a change. For text, a colour is laid over each likely background, its
 * contrast measured, and the colour shifted towards the label base until it reads on all of them.
 */
#include "Theme/SystemColors.h"

#include "Theme/Appearance.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace SystemColors {
namespace {

QColor labelBase() {
    return Appearance::isDark() ? QColor(255, 255, 255) : QColor(0, 0, 0);
}

QColor labelAt(double alpha) {
    QColor c = labelBase();
    c.setAlphaF(float(alpha));
    return c;
}

// Relative luminance from linearised channels, 0 for black to 1 for white. Alpha is ignored, so a
// translucent colour has to go through over() first.
double luminance(const QColor& c) {
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// The order of the arguments doesn't matter. The ratio runs from 1 for equal colours to 21 for
// black on white (1.05 / 0.05).
double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Blends by the alpha of `fg` and returns an opaque colour, treating `bg` as opaque: black at
// alpha 0.5 over white gives mid-grey.
QColor over(const QColor& fg, const QColor& bg) {
    const double a = fg.alphaF();
    return QColor::fromRgbF(float(fg.redF() * a + bg.redF() * (1 - a)), float(fg.greenF() * a + bg.greenF() * (1 - a)),
                            float(fg.blueF() * a + bg.blueF() * (1 - a)));
}

} // namespace

QColor readable(const QColor& color, const QColor& tint) {
    // The backgrounds texts stand on that come closest to the text colour.
    const QColor backgrounds[] = {windowBackground(), controlBackground(),
                                  QApplication::palette().color(QPalette::AlternateBase),
                                  tint.isValid() ? over(tint, controlBackground()) : controlBackground()};
    const QColor towards = labelBase();
    QColor c = color;
    for (int step = 0; step < 20; ++step) {
        bool reads = true;
        for (const QColor& bg : backgrounds)
            reads = reads && contrast(over(c, bg), bg) >= 4.6;
        if (reads)
            return c;
        // Each step keeps 90% of the colour and adds 0.05 alpha, as a faint colour can't reach the
        // contrast by hue alone. After 20 steps about 12% of the original is left (0.9^20) and
        // even a fully transparent start is opaque.
        const float a = c.alphaF();
        c = QColor::fromRgbF(c.redF() * 0.9f + towards.redF() * 0.1f, c.greenF() * 0.9f + towards.greenF() * 0.1f,
                             c.blueF() * 0.9f + towards.blueF() * 0.1f, qMin(1.0f, a + 0.05f));
    }
    return c;
}

QColor controlBackground() {
    return QApplication::palette().color(QPalette::Base);
}

QColor windowBackground() {
    return QApplication::palette().color(QPalette::Window);
}

QColor textBackground() {
    return controlBackground();
}

QColor separator() {
    return labelAt(Appearance::isDark() ? 0.18 : 0.16);
}

QColor controlBorder() {
    return Appearance::isDark() ? QColor(0x8C, 0x8C, 0x8C) : QColor(0x76, 0x76, 0x76);
}

QColor label() {
    return labelAt(0.85);
}

// Both shades stay readable as text (4.5:1) on the window and on fields; tertiary is the fainter of the two.
QColor secondaryLabel() {
    return labelAt(0.64);
}

QColor tertiaryLabel() {
    return labelAt(Appearance::isDark() ? 0.56 : 0.57);
}

void setTextColor(QWidget* widget, const QColor& color) {
    QPalette pal = widget->palette();
    // The palette stores the finished colour, so this has to be called again when the appearance
    // changes. Both roles are set because widgets differ in which one they draw text with.
    pal.setColor(QPalette::WindowText, readable(color));
    pal.setColor(QPalette::Text, readable(color));
    widget->setPalette(pal);
}

// Scales the existing alpha instead of replacing it: 0.5 at opacity 0.5 becomes 0.25.
QColor withOpacity(QColor color, double opacity) {
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

} // namespace SystemColors
