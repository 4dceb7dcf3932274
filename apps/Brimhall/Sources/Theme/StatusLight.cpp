/*
 * Paints a status dot in the colour of its kind, in a fixed square that leaves room for the glow.
 * The layers go from back to front: glow, dot, then a thin dark rim. Changing the kind only
 * repaints, since the size never depends on it.
 */
#include "Theme/StatusLight.h"

#include "Theme/XsanTheme.h"

#include <QPainter>
#include <QRadialGradient>

namespace {
// Room around the dot for the glow.
constexpr int kGlowMargin = 2;
} // namespace

StatusLight::StatusLight(Kind kind, qreal size, QWidget* parent) : QWidget(parent), m_kind(kind), m_size(size) {
    // A dot of 8 gives a square of 12. The glow reaches 1.5 beyond the dot and sits 0.5 lower, so
    // the margin of 2 is just enough at the bottom.
    const int side = int(std::ceil(size)) + 2 * kGlowMargin;
    setFixedSize(side, side);
    setAttribute(Qt::WA_TranslucentBackground);
}

void StatusLight::setKind(Kind kind) {
    if (kind == m_kind)
        return;
    m_kind = kind;
    update();
}

QColor StatusLight::color(Kind kind) {
    switch (kind) {
    case Kind::online:
        return XsanTheme::statusOnline();
    case Kind::warning:
        return XsanTheme::statusWarning();
    case Kind::offline:
        return XsanTheme::statusOffline();
    case Kind::idle:
        break;
    }
    // Idle leaves the switch and ends here, which also gives a value outside the enum a colour.
    return XsanTheme::statusIdle();
}

void StatusLight::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = color(m_kind);
    const QPointF centre(width() / 2.0, height() / 2.0);
    const qreal r = m_size / 2.0;
    if (hasGlow(m_kind)) {
        // Glow: the dot's colour at 0.45 fading out 1.5 points beyond the edge, half a point lower.
        const QPointF glowCentre = centre + QPointF(0, 0.5);
        const qreal outer = r + 1.5;
        QRadialGradient g(glowCentre, outer);
        QColor inner = c;
        inner.setAlphaF(0.45f);
        QColor clear = c;
        clear.setAlphaF(0);
        g.setColorAt(0, inner);
        // Full strength up to the dot's radius, fading only outside it. For a dot of 8 this stop
        // is 4 / 5.5, about 0.73.
        g.setColorAt(r / outer, inner);
        g.setColorAt(1, clear);
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawEllipse(glowCentre, outer, outer);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(centre, r, r);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0, 0, 0, 38), 0.5));
    // Drawn smaller by half the pen's width, so the rim stays within the dot.
    p.drawEllipse(centre, r - 0.25, r - 0.25);
}
