/*
 * Adds fixed layers to the inherited animated backdrop: a veil fading from left to right, then the
 * status box's shadow and panel, then the hairline edge. Both the drawing and the clear area read
 * the box's geometry at the time of the call, so they follow the layout without being told.
 */
#include "Views/Overview/HeroBackdrop.h"

#include "Theme/Drawing.h"
#include "Theme/SystemColors.h"
#include "Views/Overview/CardStyle.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRegion>

namespace {
constexpr qreal kRadius = 16;
} // namespace

HeroBackdrop::HeroBackdrop(QWidget* parent) : NeuralNetworkBackground(parent) {
    setObjectName(QStringLiteral("overviewHeroBanner"));
}

void HeroBackdrop::resizeEvent(QResizeEvent* event) {
    NeuralNetworkBackground::resizeEvent(event);
    // The backdrop is clipped to the banner's rounded shape.
    setMask(QRegion(Drawing::roundedRect(QRectF(rect()), kRadius).toFillPolygon().toPolygon()));
}

QPainterPath HeroBackdrop::clearArea(QSizeF) const {
    // No area is kept clear while the box is unset or hidden; the guarded pointer also turns null
    // once the box is deleted.
    if (!m_statusBox || !m_statusBox->isVisible())
        return {};
    return Drawing::roundedRect(QRectF(m_statusBox->geometry()), 12);
}

void HeroBackdrop::drawOverlay(QPainter& p, QSizeF size, bool dark) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(QPointF(0, 0), size);
    QLinearGradient veil(bounds.topLeft(), bounds.topRight());
    veil.setColorAt(0, dark ? QColor::fromRgbF(0, 0, 0, 0.55f) : QColor::fromRgbF(1, 1, 1, 0.55f));
    veil.setColorAt(0.5, dark ? QColor::fromRgbF(0, 0, 0, 0.22f) : QColor::fromRgbF(1, 1, 1, 0.18f));
    veil.setColorAt(1, Qt::transparent);
    p.fillPath(Drawing::roundedRect(bounds, kRadius), veil);

    if (m_statusBox && m_statusBox->isVisible()) {
        const QRectF box = QRectF(m_statusBox->geometry());
        Drawing::drawShadow(p, box, 12, 8, QPointF(0, 3), QColor::fromRgbF(0, 0, 0, dark ? 0.35f : 0.06f));
        // Opaque: the status texts read on one colour wherever the ribbons behind them move.
        Drawing::drawPanel(p, box, 12, SystemColors::controlBackground(), CardStyle::standardOutline());
    }
    // The edge comes last so that neither the veil nor the panel covers it.
    Drawing::strokeInside(p, bounds, kRadius, CardStyle::standardOutline(), 1.0);
    p.restore();
}
