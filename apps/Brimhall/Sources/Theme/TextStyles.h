// The desktop text styles the screens are drawn with (sizes in device-independent pixels).
#pragma once

#include <QFont>

#include <optional>

namespace TextStyles {

enum class Style { title, title2, title3, headline, body, callout, subheadline, footnote, caption, caption2 };
enum class Design { standard, rounded, monospaced };

// The style's font; `weight` overrides the style's own weight when given.
QFont font(Style style, std::optional<QFont::Weight> weight = std::nullopt, Design design = Design::standard);
// The system font at `pixelSize`.
QFont systemFont(double pixelSize, QFont::Weight weight = QFont::Normal, Design design = Design::standard);
// `font` at `weight`; from semibold up, Chinese comes from a face that has that weight of its own, since the
// desktop's fallback for Chinese may have a regular face alone and would draw the heading regular.
QFont withWeight(QFont font, QFont::Weight weight);
// The installed Simplified Chinese sans-serif family with a face of at least semibold weight; empty when none is.
QString boldChineseFamily();

} // namespace TextStyles
