/*
 * Implements a button that paints itself whole, with one number, the hover progress, steering its
 * look. Entering or leaving starts the animation, each animation step stores the progress and asks
 * for a repaint, and painting blends scale, shadows and outline from it. Size and paint code share
 * the same margins, paddings and fonts, so a change to one has to be made in the other or texts
 * are cut although the layout made room for them.
 */
#include "Views/Overview/OverviewQuickAction.h"

#include "Theme/Appearance.h"
#include "Theme/Drawing.h"
#include "Theme/SymbolIcons.h"
#include "Theme/SystemColors.h"
#include "Theme/TextStyles.h"
#include "Views/Overview/CardStyle.h"

#include <QEasingCurve>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>

#include <cmath>

namespace {

// Room around the card for its shadow and for growing while hovered.
constexpr int kMargin = 6;
constexpr int kPadding = 13;
constexpr int kTile = 40;

// Blends all four channels, alpha included: t = 0 gives a, t = 1 gives b. The shadows rely on the
// alpha part, as both of their ends are black.
QColor mix(const QColor& a, const QColor& b, qreal t) {
    return QColor::fromRgbF(
        float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
        float(a.blueF() + (b.blueF() - a.blueF()) * t), float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

qreal lerp(qreal a, qreal b, qreal t) {
    return a + (b - a) * t;
}

} // namespace

OverviewQuickAction::OverviewQuickAction(const QString& title, const QString& subtitle, const QString& symbol,
                                         QColor tint, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), m_title(title), m_subtitle(subtitle), m_symbol(symbol), m_tint(tint) {
    setObjectName(QStringLiteral("overviewQuickAction"));
    setText(title);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_animation.setDuration(160);
    m_animation.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_progress = v.toReal();
        update();
    });
    // The action is moved into the connection and lives as long as it does; an empty function
    // makes the click do nothing.
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
}

QSize OverviewQuickAction::sizeHint() const {
    const QFontMetrics title(TextStyles::font(TextStyles::Style::callout, QFont::DemiBold));
    const QFontMetrics subtitle(TextStyles::font(TextStyles::Style::caption2));
    const int textHeight = title.height() + 2 + subtitle.height();
    // The width wished for is capped at 220 + 2 * 19 = 258 however long the texts are; the height
    // is never below 40 + 38 = 78, the tile with its surroundings.
    return {qMin(wholeTextWidth(), 220 + 2 * (kPadding + kMargin)), qMax(kTile, textHeight) + 2 * (kPadding + kMargin)};
}

int OverviewQuickAction::wholeTextWidth() const {
    const QFontMetricsF title(TextStyles::font(TextStyles::Style::callout, QFont::DemiBold));
    const QFontMetricsF subtitle(TextStyles::font(TextStyles::Style::caption2));
    const qreal text = qMax(title.horizontalAdvance(m_title), subtitle.horizontalAdvance(m_subtitle));
    // Mirrors the horizontal steps of paintEvent(). A text 100.2 wide gives 40 + 12 + 101 + 1 + 38
    // = 192, and painting then has 192 - 90 = 102 for it; rounding up and the extra 1 keep
    // fractions from eliding a text that should fit.
    return kTile + 12 + int(std::ceil(text)) + 1 + 2 * (kPadding + kMargin);
}

QSize OverviewQuickAction::minimumSizeHint() const {
    // 118 in all, which after the tile, the gap of 12 and the surroundings leaves 28 for the
    // texts; they are elided there.
    return {kTile + 2 * (kPadding + kMargin) + 40, sizeHint().height()};
}

void OverviewQuickAction::enterEvent(QEnterEvent* event) {
    setHovering(true);
    QAbstractButton::enterEvent(event);
}

void OverviewQuickAction::leaveEvent(QEvent* event) {
    setHovering(false);
    QAbstractButton::leaveEvent(event);
}

void OverviewQuickAction::setHovering(bool hovering) {
    if (hovering == m_hovering)
        return;
    m_hovering = hovering;
    m_animation.stop();
    // Starts from the progress reached so far, so a pointer that leaves halfway makes the card
    // shrink from that point instead of jumping to full size first.
    m_animation.setStartValue(m_progress);
    m_animation.setEndValue(hovering ? 1.0 : 0.0);
    m_animation.start();
}

void OverviewQuickAction::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const bool dark = Appearance::isDark();
    const qreal t = m_progress;
    const QRectF card = QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin);

    // The card grows about its centre while hovered.
    const qreal scale = lerp(1.0, 1.018, t);
    // Scaling works about the origin, so the centre is moved there and back. A card 240 wide grows
    // by 240 * 0.018 / 2 = 2.16 on each side, which stays within the margin of 6.
    p.translate(card.center());
    p.scale(scale, scale);
    p.translate(-card.center());

    const QColor shadow = dark ? mix(QColor::fromRgbF(0, 0, 0, 0.22f), QColor::fromRgbF(0, 0, 0, 0.35f), t)
                               : mix(QColor::fromRgbF(0, 0, 0, 0.08f), QColor::fromRgbF(0, 0, 0, 0.14f), t);
    Drawing::drawShadow(p, card, 14, lerp(8, 14, t), QPointF(0, lerp(4, 6, t)), shadow);
    const QColor outline = mix(CardStyle::standardOutline(), SystemColors::withOpacity(m_tint, 0.45), t);
    p.fillPath(Drawing::roundedRect(card, 14), SystemColors::controlBackground());
    Drawing::strokeInside(p, card, 14, outline, 1.0);

    // Icon tile with its glow.
    const QRectF tile(card.left() + kPadding, card.center().y() - kTile / 2.0, kTile, kTile);
    const QColor glow = dark ? mix(SystemColors::withOpacity(m_tint, 0.22), SystemColors::withOpacity(m_tint, 0.35), t)
                             : mix(SystemColors::withOpacity(m_tint, 0.32), SystemColors::withOpacity(m_tint, 0.45), t);
    Drawing::drawShadow(p, tile, 12, lerp(6, 10, t), QPointF(0, 3), glow);
    QLinearGradient gradient(tile.topLeft(), tile.bottomRight());
    gradient.setColorAt(0, SystemColors::withOpacity(m_tint, 0.98));
    gradient.setColorAt(1, SystemColors::withOpacity(m_tint, 0.70));
    p.fillPath(Drawing::roundedRect(tile, 12), gradient);
    Drawing::strokeInside(p, tile, 12, SystemColors::withOpacity(QColor(Qt::white), dark ? 0.16 : 0.28), 0.8);
    const qreal dpr = devicePixelRatioF();
    const QPixmap shade = SymbolIcons::tinted(m_symbol, 16, QColor::fromRgbF(0, 0, 0, 0.18f), dpr);
    const QPixmap glyph = SymbolIcons::tinted(m_symbol, 16, Qt::white, dpr);
    if (!glyph.isNull()) {
        const QPointF at(tile.center().x() - 8, tile.center().y() - 8);
        // The dark copy goes first and one lower, so it shows as a thin shadow under the white
        // glyph.
        p.drawPixmap(at + QPointF(0, 1), shade);
        p.drawPixmap(at, glyph);
    }

    // Title and subtitle.
    const QFont titleFont = TextStyles::font(TextStyles::Style::callout, QFont::DemiBold);
    const QFont subtitleFont = TextStyles::font(TextStyles::Style::caption2);
    const QFontMetricsF titleMetrics(titleFont);
    const QFontMetricsF subtitleMetrics(subtitleFont);
    const qreal textLeft = tile.right() + 12;
    // Held at zero for a card narrower than its tile and paddings, where the difference would be
    // negative.
    const qreal textWidth = qMax<qreal>(0, card.right() - kPadding - textLeft);
    const qreal textHeight = titleMetrics.height() + 2 + subtitleMetrics.height();
    qreal y = card.center().y() - textHeight / 2;
    p.setFont(titleFont);
    p.setPen(SystemColors::label());
    const QString title = titleMetrics.elidedText(m_title, Qt::ElideRight, textWidth);
    const QString subtitle = subtitleMetrics.elidedText(m_subtitle, Qt::ElideRight, textWidth);
    // Told to whoever looks over the layout: a card too narrow for its texts.
    setProperty("textElided", title != m_title || subtitle != m_subtitle);
    p.drawText(QRectF(textLeft, y, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, title);
    y += titleMetrics.height() + 2;
    p.setFont(subtitleFont);
    p.setPen(SystemColors::secondaryLabel());
    p.drawText(QRectF(textLeft, y, textWidth, subtitleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, subtitle);
}
