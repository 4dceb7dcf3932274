/*
 * Turns a text style into a font in three stages: the style gives a pixel size and a default
 * weight, the application or fixed-width font supplies the base, and heavy weights get a Chinese
 * family appended. That family is looked up in the font database once and shared by later calls.
 * Only the monospaced design changes the result; rounded gives the same font as standard.
 */
#include "Theme/TextStyles.h"

#include <QApplication>
#include <QFontDatabase>

#include <algorithm>

namespace TextStyles {

QString boldChineseFamily() {
    // Runs on the first call only, so the application object must exist by then, and fonts
    // installed later are not noticed.
    static const QString chosen = [] {
        QString fallback;
        for (const QString& family : QFontDatabase::families(QFontDatabase::SimplifiedChinese)) {
            if (family.contains(QLatin1String("Serif")) || family.contains(QLatin1String("Mono")))
                continue;
            const QStringList styles = QFontDatabase::styles(family);
            const bool bold = std::any_of(styles.begin(), styles.end(), [&](const QString& style) {
                return QFontDatabase::weight(family, style) >= QFont::DemiBold;
            });
            if (!bold)
                continue;
            // The Simplified Chinese cut of a family that comes in several.
            if (family.endsWith(QLatin1String(" SC")))
                return family;
            // Remembers the first bold family but keeps looking, since a later one ending in " SC"
            // wins.
            if (fallback.isEmpty())
                fallback = family;
        }
        return fallback;
    }();
    return chosen;
}

QFont withWeight(QFont font, QFont::Weight weight) {
    font.setWeight(weight);
    // The contains check stops the family from being added twice when a font passes through here
    // again.
    if (weight >= QFont::DemiBold && !boldChineseFamily().isEmpty() && !font.families().contains(boldChineseFamily())) {
        QStringList families = font.families();
        // The font's own family has to stay first, or the Chinese family would draw the Latin text
        // as well.
        if (families.isEmpty())
            families << font.family();
        families << boldChineseFamily();
        font.setFamilies(families);
    }
    return font;
}

QFont systemFont(double pixelSize, QFont::Weight weight, Design design) {
    QFont f = design == Design::monospaced ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QApplication::font();
    // setPixelSize rejects sizes of zero or less, so the rounded size is held at 1 or above.
    f.setPixelSize(qMax(1, qRound(pixelSize)));
    if (design == Design::monospaced)
        f.setStyleHint(QFont::Monospace);
    return withWeight(f, weight);
}

QFont font(Style style, std::optional<QFont::Weight> weight, Design design) {
    double size = 13;
    QFont::Weight w = QFont::Normal;
    switch (style) {
    case Style::title:
        size = 22;
        break;
    case Style::title2:
        size = 17;
        break;
    case Style::title3:
        size = 15;
        break;
    case Style::headline:
        size = 13;
        w = QFont::Bold;
        break;
    case Style::body:
        size = 13;
        break;
    case Style::callout:
        size = 12;
        break;
    case Style::subheadline:
        size = 11;
        break;
    case Style::footnote:
    case Style::caption:
        size = 10;
        break;
    case Style::caption2:
        size = 10;
        break;
    }
    // A weight from the caller wins even over headline's bold; without one, headline gives 13
    // pixels bold and title 22 pixels normal.
    return systemFont(size, weight.value_or(w), design);
}

} // namespace TextStyles
