/*
 * Paints a whole button by hand, back to front: shadow, chip, icon tile, symbol, title. event
 * turns enter and leave events into one hover flag, and a change of that flag repaints; paintEvent
 * reads it for the shadow, fill, border and scale. sizeHint and paintEvent build on the same
 * constants and font, so a change to the layout in one has to be matched in the other.
 */
#include "Views/DNS/DNSControlButton.h"

#include "Theme/Appearance.h"
#include "Theme/SymbolIcons.h"
#include "Theme/SystemColors.h"
#include "Theme/TextStyles.h"
#include "Theme/XsanTheme.h"
#include "Views/Components/ControlText.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kTile = 26;
constexpr int kLeading = 6;
constexpr int kTrailing = 12;
constexpr int kVertical = 6;
constexpr int kGap = 8;

QFont titleFont() {
    return TextStyles::systemFont(12.5, QFont::DemiBold, TextStyles::Design::rounded);
}

QColor tileColor(DNSControlButton::Style style) {
    switch (style) {
    case DNSControlButton::Style::start:
        return XsanTheme::statusOnline();
    case DNSControlButton::Style::stop:
        return XsanTheme::statusOffline();
    case DNSControlButton::Style::accent:
        return XsanTheme::accent();
    case DNSControlButton::Style::neutral:
        return SystemColors::withOpacity(XsanTheme::accent(), 0.14);
    }
    // Each named style has returned by now; this serves only a value outside the enum.
    return XsanTheme::accent();
}

} // namespace

DNSControlButton::DNSControlButton(const QString& title, const QString& symbol, Style style, QWidget* parent)
    : QAbstractButton(parent), m_symbol(symbol), m_style(style) {
    ControlText::set(this, title);
    setCursor(Qt::PointingHandCursor);
    // Makes Qt send the hover events that event listens for.
    setAttribute(Qt::WA_Hover);
}

QSize DNSControlButton::sizeHint() const {
    // Measures the shown form of the title, the same one paintEvent draws. With text 60 wide the
    // hint is 6 + 26 + 8 + 60 + 12 + 4 = 116 by 26 + 12 + 8 = 46.
    const int textWidth = QFontMetrics(titleFont()).horizontalAdvance(ControlText::shown(text()));
    // Room for the shadow below and the hover growth around the chip.
    return {kLeading + kTile + kGap + textWidth + kTrailing + 4, kTile + 2 * kVertical + 8};
}

bool DNSControlButton::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::Enter:
    case QEvent::HoverEnter:
        setHovering(true);
        break;
    case QEvent::Leave:
    case QEvent::HoverLeave:
        setHovering(false);
        break;
    default:
        break;
    }
    return QAbstractButton::event(event);
}

void DNSControlButton::setHovering(bool value) {
    // Entering can arrive both as Enter and as HoverEnter; the second finds nothing changed and
    // causes no repaint.
    if (m_hovering == value)
        return;
    m_hovering = value;
    update();
}

void DNSControlButton::paintEvent(QPaintEvent*) {
    const bool dark = Appearance::isDark();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(drawOpacity());

    // The chip is 38 high and starts 2 down, so in a widget 46 high 6 pixels are left below it for
    // the shadow.
    const QSizeF chipSize(width() - 4, kTile + 2 * kVertical);
    QRectF chip(QPointF(2, 2), chipSize);
    const double scale = drawScale();
    // Moving the origin to the chip's centre and back makes the scale grow it evenly on all sides.
    // It applies to everything drawn after this, so tile and title grow with the chip.
    p.translate(chip.center());
    p.scale(scale, scale);
    p.translate(-chip.center());

    // Shadow: a soft offset copy of the chip.
    const QColor shadow(0, 0, 0, int(255 * (m_hovering ? (dark ? 0.35 : 0.1) : (dark ? 0.18 : 0.05))));
    const double radius = m_hovering ? 8 : 4;
    const double offset = m_hovering ? 3 : 2;
    // Three stacked copies, the widest first, each with a third of the alpha, so the shadow
    // deepens inwards. With radius 4 they reach 2, 1.33 and 0.67 pixels beyond the chip, and the
    // corner radius grows by the same amount.
    for (int i = 3; i >= 1; --i) {
        QColor c = shadow;
        c.setAlphaF(shadow.alphaF() / 3.0);
        const double grow = radius * i / 3.0 / 2.0;
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawRoundedRect(chip.translated(0, offset).adjusted(-grow, -grow, grow, grow), 10 + grow, 10 + grow);
    }

    const QColor control = SystemColors::controlBackground();
    QColor background;
    if (m_hovering)
        background = dark ? SystemColors::withOpacity(control, 0.95) : QColor(Qt::white);
    else
        background = SystemColors::withOpacity(control, dark ? 0.75 : 0.92);
    QColor stroke;
    if (m_style == Style::neutral)
        stroke = dark ? QColor(255, 255, 255, 26) : SystemColors::withOpacity(SystemColors::separator(), 0.45);
    else
        stroke = SystemColors::withOpacity(tileColor(m_style), m_hovering ? 0.45 : 0.22);
    p.setBrush(background);
    p.setPen(QPen(stroke, 1));
    p.drawRoundedRect(chip.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);

    const QRectF tile(chip.left() + kLeading, chip.top() + kVertical, kTile, kTile);
    p.setPen(Qt::NoPen);
    p.setBrush(tileColor(m_style));
    p.drawRoundedRect(tile, 7, 7);
    // The neutral tile is a faint wash of the accent: its symbol takes the accent as far lightened or darkened as
    // it needs to stand out from that wash in either appearance.
    const QColor symbolColor =
        m_style == Style::neutral ? SystemColors::readable(XsanTheme::accent(), tileColor(m_style)) : QColor(Qt::white);
    const int iconSize = 13;
    // Rendered for the screen's pixel ratio. The source rectangle below is the pixmap's full pixel
    // size, so a denser icon is fitted into the 13 by 13 box rather than cropped.
    const QPixmap icon = SymbolIcons::tinted(m_symbol, iconSize, symbolColor, devicePixelRatioF());
    p.drawPixmap(QRectF(tile.center().x() - iconSize / 2.0, tile.center().y() - iconSize / 2.0, iconSize, iconSize),
                 icon, QRectF(QPointF(0, 0), icon.size()));

    QColor textColor = SystemColors::label();
    if (m_style == Style::neutral)
        textColor = SystemColors::withOpacity(textColor, 0.88);
    p.setPen(textColor);
    p.setFont(titleFont());
    // What remains between the tile and the trailing edge. At the hinted width of 116 that is 114
    // - 12 - 34 - 8 = 60, the width measured for the text.
    const QRectF textRect(tile.right() + kGap, chip.top(), chip.right() - kTrailing - tile.right() - kGap,
                          chip.height());
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, ControlText::shown(text()));
}
