/*
 * Answers whether the application looks dark, and can install a light or dark palette of its own.
 * The environment variable is read first in both cases, and the palette decides only when the
 * variable names neither appearance. An override swaps the style and the palette together.
 */
#include "Theme/Appearance.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

namespace Appearance {
namespace {

enum class Forced { none, light, dark };

Forced forced() {
    // Spaces and letter case do not matter, so " Dark " counts as dark. An unset variable reads as
    // an empty string and ends at none.
    const QString value = qEnvironmentVariable("TOLVANE_APPEARANCE").trimmed().toLower();
    if (value == QLatin1String("dark"))
        return Forced::dark;
    if (value == QLatin1String("light"))
        return Forced::light;
    return Forced::none;
}

bool paletteIsDark(const QPalette& palette) {
    // Lightness runs from 0 to 255. The window greys of makePalette fall on the right sides: 0x32
    // is 50, dark, and 0xEC is 236, light.
    return palette.color(QPalette::Window).lightness() < 128;
}

QPalette makePalette(bool dark) {
    QPalette p;
    const QColor window = dark ? QColor(0x32, 0x32, 0x32) : QColor(0xEC, 0xEC, 0xEC);
    const QColor base = dark ? QColor(0x1E, 0x1E, 0x1E) : QColor(0xFF, 0xFF, 0xFF);
    const QColor text = dark ? QColor(0xF2, 0xF2, 0xF2) : QColor(0x1D, 0x1D, 0x1F);
    const QColor button = dark ? QColor(0x45, 0x45, 0x45) : QColor(0xFA, 0xFA, 0xFA);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, dark ? QColor(0x26, 0x26, 0x26) : QColor(0xF4, 0xF5, 0xF5));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, dark ? QColor(255, 255, 255, 90) : QColor(0, 0, 0, 90));
    // Selected rows carry white text: the darker accent keeps it at 4.5:1.
    p.setColor(QPalette::Highlight, QColor::fromRgbF(0.165f, 0.435f, 0.82f));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor::fromRgbF(0.18f, 0.48f, 0.90f));
    p.setColor(QPalette::Light, dark ? QColor(0x5A, 0x5A, 0x5A) : Qt::white);
    p.setColor(QPalette::Midlight, dark ? QColor(0x48, 0x48, 0x48) : QColor(0xE3, 0xE3, 0xE3));
    p.setColor(QPalette::Mid, dark ? QColor(0x3A, 0x3A, 0x3A) : QColor(0xC8, 0xC8, 0xC8));
    p.setColor(QPalette::Dark, dark ? QColor(0x20, 0x20, 0x20) : QColor(0xA0, 0xA0, 0xA0));
    p.setColor(QPalette::Shadow, Qt::black);
    // Dimmed yet readable on a button's face: about 3:1 in either appearance (a dark button is darker than the
    // window, so the dark mark needs more).
    const QColor disabledText = dark ? QColor(255, 255, 255, 125) : QColor(0, 0, 0, 90);
    // The calls above name no colour group and so set all groups; this must come after them or the
    // dimmed text would be overwritten.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabledText);
    return p;
}

} // namespace

bool isDark() {
    // A forced value wins over the palette, so the answer is the same before and after
    // applyOverride has run.
    switch (forced()) {
    case Forced::dark:
        return true;
    case Forced::light:
        return false;
    case Forced::none:
        break;
    }
    return paletteIsDark(QApplication::palette());
}

void applyOverride() {
    const Forced f = forced();
    if (f == Forced::none)
        return;
    // Fusion paints from the palette on every platform, where a native style may ignore parts of
    // it.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(makePalette(f == Forced::dark));
}

} // namespace Appearance
