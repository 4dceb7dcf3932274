/*
 * Measures and paints a text capsule tinted by role. The static paint does the drawing both for
 * callers with their own painter and cell and for the widget itself, whose paintEvent passes its
 * whole rect. badgeSize and paint share one font, so the measured size fits the drawn text.
 */
#include "Views/Computers/RoleBadge.h"

#include "Theme/Drawing.h"
#include "Theme/SystemColors.h"
#include "Theme/TextStyles.h"
#include "Theme/XsanTheme.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

QFont badgeFont() {
    return TextStyles::font(TextStyles::Style::caption, QFont::DemiBold);
}

} // namespace

RoleBadge::RoleBadge(RoleKind role, const QString& text, QWidget* parent)
    : QWidget(parent), m_role(role), m_text(text) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QColor RoleBadge::color(RoleKind role) {
    switch (role) {
    case RoleKind::undeployed:
        return XsanTheme::statusWarning();
    case RoleKind::primaryMDC:
        return XsanTheme::accent();
    case RoleKind::standbyMDC:
        return QColor::fromRgbF(0.35f, 0.55f, 0.85f);
    case RoleKind::client:
        break;
    }
    return QColor::fromRgbF(0.30f, 0.65f, 0.70f);
}

QSize RoleBadge::badgeSize(const QString& text) {
    const QFontMetrics metrics(badgeFont());
    // Adds 8 pixels on either side of the text and 3 above and below: text 40 wide in a font 14
    // high gives 56 by 20.
    return {metrics.horizontalAdvance(text) + 16, metrics.height() + 6};
}

void RoleBadge::paint(QPainter& p, const QRect& cell, int left, RoleKind role, const QString& text,
                      const QColor& selectedText) {
    const QSize size = badgeSize(text);
    // QRect::center rounds down to a whole pixel, so half a pixel is added back: in a cell 25 high
    // from 0, a badge 20 high starts at 12 - 10 + 0.5 = 2.5.
    const QRectF badge(left, cell.center().y() - size.height() / 2.0 + 0.5, size.width(), size.height());
    const QColor tone = selectedText.isValid() ? selectedText : color(role);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(Drawing::capsule(badge), SystemColors::withOpacity(tone, selectedText.isValid() ? 0.24 : 0.18));
    p.setFont(badgeFont());
    // The unselected text is the role's colour adjusted to read against its own faint fill.
    p.setPen(selectedText.isValid() ? tone : SystemColors::readable(tone, SystemColors::withOpacity(tone, 0.18)));
    p.drawText(badge, Qt::AlignCenter, text);
    p.restore();
}

void RoleBadge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paint(p, rect(), 0, m_role, m_text);
}
