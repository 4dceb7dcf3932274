/*
 * Draws a usage bar from a record's ratio and status. `paint` first settles whether there is a
 * ratio at all, then takes the colour from `barColor` and the length from `fillWidth`, and puts
 * the percentage in a fixed strip on the right so that the bars of all rows end at the same place.
 */
#include "Views/Quotas/QuotaUsageMeter.h"

#include "Localization/LanguageManager.h"
#include "Theme/SystemColors.h"
#include "Theme/TextStyles.h"
#include "Theme/XsanTheme.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

constexpr qreal kBarHeight = 8;
constexpr qreal kTextWidth = 40;
constexpr qreal kSpacing = 8;
constexpr qreal kVerticalPadding = 2;

void fillCapsule(QPainter* p, const QRectF& rect, const QBrush& brush) {
    QPainterPath path;
    path.addRoundedRect(rect, rect.height() / 2, rect.height() / 2);
    p->fillPath(path, brush);
}

} // namespace

namespace QuotaUsageMeter {

// Tested from the worst case down, so the first match wins: a ratio of 0.5 with a status over the
// hard limit gives the offline colour, 0.9 the warning colour, and 0.75 the soft capacity colour.
// A missing ratio counts as 0.
QColor barColor(const QuotaEntry& entry) {
    const double ratio = entry.usageRatio().value_or(0);
    if (ratio >= 1.0 || entry.status == QuotaLimitStatus::overHard)
        return XsanTheme::statusOffline();
    if (ratio >= 0.85 || entry.status == QuotaLimitStatus::overSoft)
        return XsanTheme::statusWarning();
    if (ratio >= 0.70)
        return XsanTheme::capacitySoft();
    return XsanTheme::statusOnline();
}

// In a bar 100 wide, a ratio of 0.5 gives 50, 0.01 gives 4 and 1.3 gives 100.
qreal fillWidth(double ratio, qreal barWidth) {
    return std::max<qreal>(4.0, barWidth * std::clamp(ratio, 0.0, 1.0));
}

void paint(QPainter* p, const QRectF& rect, const QuotaEntry& entry, const LanguageManager& lang,
           const QColor& selectedText) {
    const QRectF inner = rect.adjusted(0, kVerticalPadding, 0, -kVerticalPadding);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const std::optional<double> ratio = entry.usageRatio();
    // This branch leaves early, so it needs its own `restore` to match the `save` above.
    if (!ratio) {
        p->setFont(TextStyles::font(TextStyles::Style::caption));
        p->setPen(selectedText.isValid() ? selectedText : SystemColors::tertiaryLabel());
        p->drawText(inner, Qt::AlignLeft | Qt::AlignVCenter, lang.t(QStringLiteral("quotas.unlimited")));
        p->restore();
        return;
    }
    const QColor color = barColor(entry);
    // A cell 168 wide leaves 168 - 8 - 40 = 120 for the bar; a very narrow one leaves 0, not a
    // negative width.
    const qreal barWidth = std::max<qreal>(0, inner.width() - kSpacing - kTextWidth);
    const QRectF bar(inner.left(), inner.center().y() - kBarHeight / 2, barWidth, kBarHeight);
    fillCapsule(p, bar, SystemColors::withOpacity(SystemColors::label(), 0.08));
    const QRectF fill(bar.left(), bar.top(), fillWidth(*ratio, barWidth), kBarHeight);
    QLinearGradient gradient(fill.topLeft(), fill.bottomLeft());
    gradient.setColorAt(0, color.lighter(115));
    gradient.setColorAt(1, color);
    fillCapsule(p, fill, gradient);
    // The fill stops at the full bar, so usage past the limit shows as a second tint over it; at
    // exactly 1.0 there is none.
    if (*ratio > 1.0)
        fillCapsule(p, bar, SystemColors::withOpacity(XsanTheme::statusOffline(), 0.35));

    QFont font = TextStyles::font(TextStyles::Style::caption, QFont::DemiBold);
    p->setFont(font);
    // A valid selection colour replaces the usage colour, which might not be legible on the
    // highlight.
    p->setPen(selectedText.isValid() ? selectedText : SystemColors::readable(color));
    const QRectF text(bar.right() + kSpacing, inner.top(), kTextWidth, inner.height());
    p->drawText(text, Qt::AlignRight | Qt::AlignVCenter, entry.usagePercentText());
    p->restore();
}

} // namespace QuotaUsageMeter
