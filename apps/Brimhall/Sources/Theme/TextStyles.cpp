#include "Theme/TextStyles.h"

#include <QApplication>
#include <QFontDatabase>

namespace TextStyles {

QFont systemFont(double pixelSize, QFont::Weight weight, Design design) {
    QFont f = design == Design::monospaced ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QApplication::font();
    f.setPixelSize(qMax(1, qRound(pixelSize)));
    f.setWeight(weight);
    if (design == Design::monospaced)
        f.setStyleHint(QFont::Monospace);
    return f;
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
    return systemFont(size, weight.value_or(w), design);
}

} // namespace TextStyles
