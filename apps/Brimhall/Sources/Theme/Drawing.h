// Small painting helpers shared by the drawn views: rounded shapes, inner strokes, soft shadows.
#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>

class QPainter;

namespace Drawing {

QPainterPath roundedRect(const QRectF& rect, qreal radius);
QPainterPath capsule(const QRectF& rect);
// Strokes the rounded rectangle with a line of `width` that lies wholly inside `rect`.
void strokeInside(QPainter& p, const QRectF& rect, qreal radius, const QColor& color, qreal width = 1.0);
// A rounded panel: `fill`, then a `strokeWidth` border inside its edge (none when `stroke` is clear). Drawn from a
// cached image, so panels repainted with every backdrop frame cost one image copy instead of a path fill.
void drawPanel(QPainter& p, const QRectF& rect, qreal radius, const QColor& fill,
               const QColor& stroke = Qt::transparent, qreal strokeWidth = 1.0);
// The box a group of form rows sits in: the control background, rounded, edged with the separator colour.
void groupBox(QPainter& p, const QRectF& rect);
// A soft shadow of a rounded rectangle: `color` blurred by `blur` (the design's blur radius), moved by `offset`.
// The blurred image is cached per size, so redrawing costs one image copy.
void drawShadow(QPainter& p, const QRectF& rect, qreal radius, qreal blur, QPointF offset, const QColor& color);

} // namespace Drawing
