#include "Theme/SystemColors.h"

#include "Theme/Appearance.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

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

} // namespace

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

QColor secondaryLabel() {
    return labelAt(Appearance::isDark() ? 0.55 : 0.50);
}

QColor tertiaryLabel() {
    return labelAt(0.26);
}

void setTextColor(QWidget* widget, const QColor& color) {
    QPalette pal = widget->palette();
    pal.setColor(QPalette::WindowText, color);
    pal.setColor(QPalette::Text, color);
    widget->setPalette(pal);
}

QColor withOpacity(QColor color, double opacity) {
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

} // namespace SystemColors
