/*
 * Builds rounded paths and paints panels and shadows from them. Panels and shadows are rendered
 * once into images held in static caches, keyed by what changes their pixels, and later calls copy
 * the image to the wanted place. A shadow starts as a black shape, whose alpha is blurred as
 * floats and then coloured. The caches have no lock, so painting must stay on one thread.
 */
#include "Theme/Drawing.h"

#include "Theme/SystemColors.h"

#include <QHash>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <vector>

namespace Drawing {
namespace {

// One horizontal-then-vertical box blur pass over the alpha channel.
void boxBlurAlpha(std::vector<float>& a, int w, int h, int r) {
    // A running sum makes the cost per pixel independent of `r`. With r = 2 each result is the
    // mean of 5 samples, and positions outside the image repeat the edge pixel.
    if (r <= 0)
        return;
    std::vector<float> tmp(a.size());
    const float norm = 1.0f / float(2 * r + 1);
    for (int y = 0; y < h; ++y) {
        float sum = 0;
        for (int x = -r; x <= r; ++x)
            sum += a[size_t(y * w + std::clamp(x, 0, w - 1))];
        for (int x = 0; x < w; ++x) {
            tmp[size_t(y * w + x)] = sum * norm;
            // Moves the window one pixel on: the sample entering on the right is added, the one
            // leaving on the left is dropped. Both are clamped as in the first sum, otherwise the
            // sum would drift at the edges.
            sum += a[size_t(y * w + std::min(x + r + 1, w - 1))] - a[size_t(y * w + std::max(x - r, 0))];
        }
    }
    // The vertical half reads only `tmp` and writes back to `a`; blurring in place would feed
    // finished pixels into the sums still to come.
    for (int x = 0; x < w; ++x) {
        float sum = 0;
        for (int y = -r; y <= r; ++y)
            sum += tmp[size_t(std::clamp(y, 0, h - 1) * w + x)];
        for (int y = 0; y < h; ++y) {
            a[size_t(y * w + x)] = sum * norm;
            sum += tmp[size_t(std::min(y + r + 1, h - 1) * w + x)] - tmp[size_t(std::max(y - r, 0) * w + x)];
        }
    }
}

QImage makeShadow(QSize size, qreal radius, qreal blur, const QColor& color) {
    // Room for the blur to spread: a blur of 10 gives a margin of 15, which is what three passes
    // of radius 5 can reach.
    const int margin = int(std::ceil(blur * 1.5));
    const int w = size.width() + 2 * margin;
    const int h = size.height() + 2 * margin;
    QImage mask(w, h, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        // The painter lives only in this block, so painting has ended before the pixels are read
        // below.
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(roundedRect(QRectF(margin, margin, size.width(), size.height()), radius), Qt::black);
    }
    std::vector<float> alpha(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
        for (int x = 0; x < w; ++x)
            alpha[size_t(y * w + x)] = float(qAlpha(line[x])) / 255.0f;
    }
    // Three box passes approximate a Gaussian of sigma blur/2.
    const int r = qMax(1, qRound(blur / 2.0));
    for (int i = 0; i < 3; ++i)
        boxBlurAlpha(alpha, w, h, r);
    QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
    const float ca = color.alphaF();
    for (int y = 0; y < h; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const float a = alpha[size_t(y * w + x)] * ca;
            // The image format stores premultiplied colour, hence the conversion. Coverage 0.5
            // with a colour alpha of 0.5 gives 0.25, stored as 64.
            line[x] = qPremultiply(qRgba(color.red(), color.green(), color.blue(), qBound(0, qRound(a * 255), 255)));
        }
    }
    return out;
}

} // namespace

QPainterPath roundedRect(const QRectF& rect, qreal radius) {
    QPainterPath path;
    // The radius never exceeds half the shorter side: a 100 x 20 rectangle asked for 30 gets 10.
    const qreal r = qMin(radius, qMin(rect.width(), rect.height()) / 2.0);
    path.addRoundedRect(rect, r, r);
    return path;
}

QPainterPath capsule(const QRectF& rect) {
    return roundedRect(rect, qMin(rect.width(), rect.height()) / 2.0);
}

void strokeInside(QPainter& p, const QRectF& rect, qreal radius, const QColor& color, qreal width) {
    // A pen is centred on its path, so the path moves in by half the width. With radius 6 and
    // width 1 it runs at radius 5.5, and the line's outer edge keeps the radius of 6.
    const qreal half = width / 2.0;
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(color, width));
    p.drawPath(roundedRect(rect.adjusted(half, half, -half, -half), qMax<qreal>(0, radius - half)));
    p.restore();
}

void groupBox(QPainter& p, const QRectF& rect) {
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(roundedRect(rect, 6), SystemColors::controlBackground());
    strokeInside(p, rect, 6, SystemColors::separator());
}

void drawPanel(QPainter& p, const QRectF& rect, qreal radius, const QColor& fill, const QColor& stroke,
               qreal strokeWidth) {
    if (rect.isEmpty())
        return;
    static QHash<QString, QImage> cache;
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    // The image is made in device pixels: 100 x 30 at a ratio of 2 becomes 200 x 60. The ratio is
    // also part of the key, so screens of different density do not share an image.
    const QSize device = (rect.size() * dpr).toSize();
    const QString key = QStringLiteral("%1x%2|%3|%4|%5|%6|%7")
                            .arg(device.width())
                            .arg(device.height())
                            .arg(radius)
                            .arg(fill.rgba(), 0, 16)
                            .arg(stroke.rgba(), 0, 16)
                            .arg(strokeWidth)
                            .arg(dpr);
    auto it = cache.find(key);
    if (it == cache.end()) {
        // Clears before inserting, so `it` is set again from the insert and never points into the
        // emptied cache.
        if (cache.size() > 128)
            cache.clear();
        QImage img(device, QImage::Format_ARGB32_Premultiplied);
        // Set before painting starts, so that the shapes below can use the same logical units as
        // `rect`.
        img.setDevicePixelRatio(dpr);
        img.fill(Qt::transparent);
        QPainter ip(&img);
        ip.setRenderHint(QPainter::Antialiasing);
        const QRectF local(QPointF(0, 0), rect.size());
        ip.fillPath(roundedRect(local, radius), fill);
        if (stroke.alpha() > 0)
            strokeInside(ip, local, radius, stroke, strokeWidth);
        ip.end();
        it = cache.insert(key, img);
    }
    p.drawImage(rect.topLeft(), *it);
}

void drawShadow(QPainter& p, const QRectF& rect, qreal radius, qreal blur, QPointF offset, const QColor& color) {
    if (rect.isEmpty() || color.alpha() == 0)
        return;
    static QHash<QString, QImage> cache;
    const QSize size = rect.size().toSize();
    // The offset is left out of the key because it moves the image without changing its pixels.
    const QString key = QStringLiteral("%1x%2|%3|%4|%5")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(radius)
                            .arg(blur)
                            .arg(color.rgba(), 0, 16);
    auto it = cache.find(key);
    if (it == cache.end()) {
        if (cache.size() > 64)
            cache.clear();
        it = cache.insert(key, makeShadow(size, radius, blur, color));
    }
    // Must stay the same formula as in makeShadow, or the shadow shifts against its rectangle. For
    // a rectangle at (20, 20) with blur 10 and offset (0, 2), the image goes to (5, 7).
    const int margin = int(std::ceil(blur * 1.5));
    p.drawImage(rect.topLeft() + offset - QPointF(margin, margin), *it);
}

} // namespace Drawing
