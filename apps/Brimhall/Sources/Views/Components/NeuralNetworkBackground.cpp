#include "Views/Components/NeuralNetworkBackground.h"

#include "Theme/Appearance.h"

#include <QDateTime>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QtConcurrent>

#include <array>
#include <cmath>
#include <cstring>

namespace {

constexpr double kTwoPi = 6.283185307179586;
// 1 January 2001 00:00:00 UTC in Unix seconds.
constexpr double kReferenceEpoch = 978307200.0;

QColor rgb(double r, double g, double b, double a = 1.0) {
    return QColor::fromRgbF(float(r), float(g), float(b), float(a));
}

QColor withAlpha(QColor c, double a) {
    c.setAlphaF(float(a));
    return c;
}

double fract(double x) {
    return x - std::floor(x);
}

double wrap(double x) {
    return std::fmod(x, 1.0);
}

struct Ribbon {
    double amp;
    double y;
    double speed;
    QColor hue;
    double width;
};

const std::array<Ribbon, 3>& ribbons() {
    static const std::array<Ribbon, 3> r{{
        {24, 0.40, 0.50, rgb(0.25, 0.62, 0.88), 2.0},
        {16, 0.55, 0.36, rgb(0.20, 0.70, 0.78), 1.5},
        {20, 0.70, 0.44, rgb(0.40, 0.55, 0.85), 1.2},
    }};
    return r;
}

struct Opacities {
    double bloom, ribbonGlow, ribbonLine, glow, core, ring, cometTail, starBase, starScale;
};

Opacities opacities(bool dark) {
    if (dark)
        return {0.28, 0.14, 0.32, 0.35, 0.95, 0.28, 0.55, 0.22, 0.35};
    return {0.45, 0.10, 0.42, 0.28, 0.85, 0.18, 0.45, 0.18, 0.28};
}

double ribbonY(const Ribbon& r, int i, double u, double t, double h) {
    const double phi = 1.7 * i + r.speed * t;
    const double a = phi + 4.2 * u;
    return r.y * h + r.amp * std::sin(a) + 0.35 * r.amp * std::sin(0.45 * a + 1.2);
}

// An angle that turns by a fixed step: its sine and cosine follow by rotation, without a call per step.
struct Turning {
    double sin, cos, stepSin, stepCos;
    Turning(double angle, double step)
        : sin(std::sin(angle)), cos(std::cos(angle)), stepSin(std::sin(step)), stepCos(std::cos(step)) {}
    void advance() {
        const double s = sin * stepCos + cos * stepSin;
        cos = cos * stepCos - sin * stepSin;
        sin = s;
    }
};

// Each of the four 8-bit channels of `pixel` times a/255, rounded.
quint32 channelsTimes(quint32 pixel, quint32 a) {
    quint32 redBlue = (pixel & 0xff00ff) * a;
    redBlue = ((redBlue + ((redBlue >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
    quint32 alphaGreen = ((pixel >> 8) & 0xff00ff) * a;
    alphaGreen = (alphaGreen + ((alphaGreen >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
    return alphaGreen | redBlue;
}

// The opaque `colour` at opacity a/255 laid over a premultiplied pixel.
quint32 over(quint32 pixel, quint32 colour, quint32 a) {
    return channelsTimes(colour, a) + channelsTimes(pixel, 255 - a);
}

} // namespace

NeuralNetworkBackground::NeuralNetworkBackground(QWidget* parent) : QWidget(parent), m_frameTime(referenceTime()) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    m_timer.setTimerType(Qt::PreciseTimer);
    // Whole milliseconds, rounded up, so the clock never asks for more frames than that.
    m_timer.setInterval(int(std::ceil(1000.0 / framesPerSecond)));
    connect(&m_timer, &QTimer::timeout, this, &NeuralNetworkBackground::tick);
    connect(&m_worker, &QFutureWatcher<QImage>::finished, this, [this] {
        if (!m_worker.isCanceled())
            m_frame = m_worker.result();
        update();
    });
}

NeuralNetworkBackground::~NeuralNetworkBackground() {
    // The worker draws with this object's caches.
    m_worker.waitForFinished();
}

void NeuralNetworkBackground::setOpacity(qreal dark, qreal light) {
    m_opacityDark = dark;
    m_opacityLight = light;
    m_static = QImage();
    update();
}

double NeuralNetworkBackground::referenceTime() {
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - kReferenceEpoch;
}

void NeuralNetworkBackground::drawUnderlay(QPainter&, QSizeF, bool) {}

void NeuralNetworkBackground::drawOverlay(QPainter&, QSizeF, bool) {}

QPainterPath NeuralNetworkBackground::clearArea(QSizeF) const {
    return {};
}

void NeuralNetworkBackground::stillLayersChanged() {
    m_static = QImage();
    update();
}

void NeuralNetworkBackground::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    setAttribute(Qt::WA_OpaquePaintEvent, hasUnderlay());
    m_frameTime = referenceTime();
    m_timer.start();
}

void NeuralNetworkBackground::hideEvent(QHideEvent* event) {
    m_timer.stop();
    QWidget::hideEvent(event);
}

void NeuralNetworkBackground::tick() {
    // A frame still being drawn: this tick is skipped, never queued.
    if (m_worker.isRunning())
        return;
    m_frameTime = referenceTime();
    m_worker.setFuture(QtConcurrent::run([this, r = request()] { return renderFrame(r); }));
}

NeuralNetworkBackground::FrameRequest NeuralNetworkBackground::request() {
    const bool dark = Appearance::isDark();
    const QSizeF size = this->size();
    const qreal dpr = devicePixelRatioF();
    const qreal opacity = dark ? m_opacityDark : m_opacityLight;
    // The underlay and the sky do not move: drawn once per size and appearance.
    if (m_static.isNull() || m_static.size() != (size * dpr).toSize() || m_staticDark != dark) {
        // Opaque frames copy to the screen without blending.
        m_static =
            QImage((size * dpr).toSize(), hasUnderlay() ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
        m_static.setDevicePixelRatio(dpr);
        m_static.fill(hasUnderlay() ? Qt::black : Qt::transparent);
        QPainter sp(&m_static);
        sp.setRenderHint(QPainter::Antialiasing);
        drawUnderlay(sp, size, dark);
        sp.setOpacity(opacity);
        drawSky(sp, size, dark);
        // Drawn once here rather than over every frame, where it cost as much as a frame's moving layers.
        sp.setOpacity(1);
        drawOverlay(sp, size, dark);
        m_staticDark = dark;
    }
    return {size, dpr, m_frameTime, dark, opacity, m_static, clearArea(size)};
}

QImage NeuralNetworkBackground::renderFrame(const FrameRequest& r) {
    // The blooms drift a few points a second and are placed on steps of a few pixels: the sky with its blooms is
    // drawn again only when one of them has moved.
    // Everything that moves is drawn around the clear area.
    QPainterPath moving;
    if (!r.clear.isEmpty()) {
        moving.addRect(QRectF(QPointF(0, 0), r.size));
        moving = moving.subtracted(r.clear);
    }
    const QRectF clearBounds = r.clear.boundingRect();
    const QString bloomKey = bloomPlacement(r.size, r.t) + QString::number(r.underlay.cacheKey()) +
                             QStringLiteral("|%1,%2,%3,%4")
                                 .arg(clearBounds.x())
                                 .arg(clearBounds.y())
                                 .arg(clearBounds.width())
                                 .arg(clearBounds.height());
    if (bloomKey != m_bloomKey) {
        copyInto(m_bloomed, r.underlay);
        QPainter bp(&m_bloomed);
        if (!moving.isEmpty())
            bp.setClipPath(moving);
        bp.setOpacity(r.opacity);
        drawSoftBlooms(bp, r.size, r.t, r.dark);
        m_bloomKey = bloomKey;
    }
    // Frames are drawn into buffers the screen no longer holds, so no frame allocates or clears memory.
    QImage* frame = nullptr;
    for (QImage& buffer : m_buffers)
        if (buffer.isDetached() && buffer.size() == m_bloomed.size() && buffer.format() == m_bloomed.format())
            frame = &buffer;
    if (!frame)
        frame = &m_buffers[m_nextBuffer++ % m_buffers.size()];
    copyInto(*frame, m_bloomed);
    QPainter p(frame);
    p.setRenderHint(QPainter::Antialiasing);
    if (!moving.isEmpty())
        p.setClipPath(moving);
    p.setOpacity(r.opacity);
    drawAuroraRibbons(p, r.size, r.t, r.dark);
    drawOrbitRing(p, r.size, r.t, r.dark);
    drawStars(p, r.size, r.t, r.dark);
    drawComets(p, r.size, r.t, r.dark);
    p.end();
    return *frame;
}

void NeuralNetworkBackground::copyInto(QImage& target, const QImage& source) {
    if (target.size() != source.size() || target.format() != source.format() || !target.isDetached())
        target = QImage(source.size(), source.format());
    target.setDevicePixelRatio(source.devicePixelRatio());
    std::memcpy(target.bits(), source.constBits(), size_t(source.sizeInBytes()));
}

void NeuralNetworkBackground::paintEvent(QPaintEvent*) {
    const QSize device = (QSizeF(size()) * devicePixelRatioF()).toSize();
    if (m_frame.size() != device || (m_frame.isNull() && !m_worker.isRunning())) {
        // No frame of this size yet (first show, resize): draw one here.
        m_worker.waitForFinished();
        m_frame = renderFrame(request());
    }
    QPainter p(this);
    p.drawImage(QPointF(0, 0), m_frame);
}

void NeuralNetworkBackground::drawFrame(QPainter& p, QSizeF size, double t, bool dark) {
    drawSky(p, size, dark);
    drawSoftBlooms(p, size, t, dark);
    drawAuroraRibbons(p, size, t, dark);
    drawOrbitRing(p, size, t, dark);
    drawStars(p, size, t, dark);
    drawComets(p, size, t, dark);
}

void NeuralNetworkBackground::drawSky(QPainter& p, QSizeF size, bool dark) {
    QLinearGradient g(0, 0, size.width(), size.height());
    if (dark) {
        g.setColorAt(0, rgb(0.10, 0.13, 0.18));
        g.setColorAt(0.5, rgb(0.08, 0.11, 0.16));
        g.setColorAt(1, rgb(0.11, 0.14, 0.20));
    } else {
        g.setColorAt(0, rgb(0.93, 0.96, 0.99));
        g.setColorAt(0.5, rgb(0.88, 0.93, 0.98));
        g.setColorAt(1, rgb(0.91, 0.94, 0.97));
    }
    p.fillRect(QRectF(QPointF(0, 0), size), g);
}

const QImage& NeuralNetworkBackground::glowSprite(QColor color, double alpha, double radius) {
    const int r = qMax(1, qRound(radius));
    const QString key = QStringLiteral("%1|%2|%3").arg(color.rgba(), 0, 16).arg(alpha).arg(r);
    auto it = m_sprites.find(key);
    if (it != m_sprites.end())
        return *it;
    if (m_sprites.size() > 64)
        m_sprites.clear();
    QImage img(2 * r, 2 * r, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter sp(&img);
    sp.setRenderHint(QPainter::Antialiasing);
    QRadialGradient g(QPointF(r, r), r);
    g.setColorAt(0, withAlpha(color, alpha));
    g.setColorAt(1, withAlpha(color, 0));
    sp.setPen(Qt::NoPen);
    sp.setBrush(g);
    sp.drawEllipse(QPointF(r, r), r, r);
    sp.end();
    return *m_sprites.insert(key, img);
}

namespace {

struct Bloom {
    double x, y, r;
    QColor dark, light;
};

std::array<Bloom, 3> blooms(double t) {
    return {{
        {0.78 + 0.02 * std::sin(0.25 * t), 0.30, 0.50, rgb(0.25, 0.45, 0.75), rgb(0.55, 0.78, 0.95)},
        {0.22 + 0.02 * std::cos(0.22 * t), 0.70, 0.42, rgb(0.20, 0.55, 0.65), rgb(0.65, 0.88, 0.92)},
        {0.55, 0.15 + 0.02 * std::sin(0.18 * t), 0.35, rgb(0.35, 0.40, 0.55), rgb(1, 1, 1)},
    }};
}

// A bloom fades over hundreds of pixels: moved by this many, none of its pixels changes by a step of colour, so it
// is placed on these steps and the sky is drawn again about once a second rather than every few frames.
constexpr int kBloomStep = 4;

int onBloomStep(double v) {
    return kBloomStep * qRound(v / kBloomStep);
}

// The top-left pixel of each bloom's sprite.
QPoint bloomOrigin(const Bloom& b, QSizeF size) {
    const double m = std::min(size.width(), size.height());
    const int r = qMax(1, qRound(b.r * m));
    return {onBloomStep(b.x * size.width() - r), onBloomStep(b.y * size.height() - r)};
}

} // namespace

QString NeuralNetworkBackground::bloomPlacement(QSizeF size, double t) {
    QString key;
    for (const Bloom& b : blooms(t)) {
        const QPoint o = bloomOrigin(b, size);
        key += QStringLiteral("%1,%2;").arg(o.x()).arg(o.y());
    }
    return key;
}

void NeuralNetworkBackground::drawSoftBlooms(QPainter& p, QSizeF size, double t, bool dark) {
    const double m = std::min(size.width(), size.height());
    const Opacities o = opacities(dark);
    for (const Bloom& b : blooms(t)) {
        const QImage& sprite = glowSprite(dark ? b.dark : b.light, o.bloom, b.r * m);
        p.drawImage(bloomOrigin(b, size), sprite);
    }
}

void NeuralNetworkBackground::drawAuroraRibbons(QPainter& p, QSizeF size, double t, bool dark) {
    const double w = size.width();
    const double h = size.height();
    const Opacities o = opacities(dark);
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    for (int i = 0; i < 3; ++i) {
        const Ribbon& r = ribbons()[size_t(i)];
        strokeRibbon(p, size, dpr, i, t, o.ribbonGlow, o.ribbonLine);

        const double pos = wrap(0.33 * i + (0.16 + 0.04 * i) * t);
        const QPointF c(pos * w, ribbonY(r, i, pos, t, h));
        const double rc = 4.5 + 0.6 * i;
        const QImage& sprite = glowSprite(r.hue, o.glow, 3 * rc);
        p.drawImage(c - QPointF(sprite.width() / 2.0, sprite.height() / 2.0), sprite);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(r.hue, o.core));
        p.drawEllipse(c, rc, rc);
    }
}

void NeuralNetworkBackground::strokeRibbon(QPainter& p, QSizeF size, qreal dpr, int i, double t, double glowAlpha,
                                           double lineAlpha) {
    // The painter's own antialiased strokes hand each batch of a thin line's pixels to helper threads and back, which
    // costs several times the drawing itself; a ribbon is a gentle wave, so each pixel column is covered by the cut
    // through the stroke there (the stroke's width across the slope), drawn into a strip of the ribbon's height and
    // laid over the frame in one piece.
    const Ribbon& r = ribbons()[size_t(i)];
    const double w = size.width();
    const double h = size.height();
    const double glowHalf = 3 * r.width;
    const double lineHalf = 0.5 * r.width;
    // The wave stays within 1.35 amplitudes of its baseline, and a stroke is thickest down a column where it is
    // steepest.
    const double steepest = 1.35 * r.amp * 4.2 / w;
    const double reach = 1.35 * r.amp + glowHalf * std::sqrt(1 + steepest * steepest);
    const int top = int(std::floor((r.y * h - reach) * dpr)) - 2;
    const QSize stripSize(int(std::ceil(w * dpr)), int(std::ceil(2 * reach * dpr)) + 4);
    QImage& strip = m_strips[size_t(i)];
    if (strip.size() != stripSize)
        strip = QImage(stripSize, QImage::Format_ARGB32_Premultiplied);
    strip.fill(Qt::transparent);
    strip.setDevicePixelRatio(dpr);
    uchar* const bits = strip.bits();
    const qsizetype stride = strip.bytesPerLine();
    const int rows = strip.height();
    const quint32 colour = r.hue.rgb() | 0xff000000;
    const auto band = [&](int x, double centre, double half, double alpha) {
        const double y0 = centre - half;
        const double y1 = centre + half;
        const int last = std::min(rows - 1, int(std::ceil(y1)));
        for (int y = std::max(0, int(std::floor(y0))); y <= last; ++y) {
            const double cover = std::min(y1, y + 1.0) - std::max(y0, double(y));
            if (cover <= 0)
                continue;
            auto& pixel = reinterpret_cast<quint32*>(bits + y * stride)[x];
            pixel = over(pixel, colour, quint32(255 * alpha * std::min(cover, 1.0) + 0.5));
        }
    };
    // The curve of ribbonY, column by column. The clock's seconds make the phase huge, and the sine of a huge angle
    // is slow to take: both waves repeat every 40 pi, so the phase is taken within that first.
    const double phase = std::fmod(1.7 * i + r.speed * t, 40 * M_PI) + 4.2 * (0.5 / dpr / w);
    const double step = 4.2 / (w * dpr);
    Turning wave(phase, step);
    Turning swell(0.45 * phase + 1.2, 0.45 * step);
    for (int x = 0; x < stripSize.width(); ++x) {
        const double centre = (r.y * h + r.amp * wave.sin + 0.35 * r.amp * swell.sin) * dpr - top;
        const double slope = (r.amp * wave.cos + 0.35 * 0.45 * r.amp * swell.cos) * 4.2 / w;
        const double across = std::sqrt(1 + slope * slope) * dpr;
        band(x, centre, glowHalf * across, glowAlpha);
        band(x, centre, lineHalf * across, lineAlpha);
        wave.advance();
        swell.advance();
    }
    p.drawImage(QPointF(0, top / dpr), strip);
}

void NeuralNetworkBackground::drawOrbitRing(QPainter& p, QSizeF size, double t, bool dark) {
    const double w = size.width();
    const double h = size.height();
    const Opacities o = opacities(dark);
    const double cx = 0.74 * w;
    const double cy = 0.40 * h;
    const double rx = 0.20 * w;
    const double ry = 0.32 * h;
    // The dashed ring does not move: drawn once per size and appearance, then copied.
    const QSize ringSize(int(std::ceil(2 * rx)) + 4, int(std::ceil(2 * ry)) + 4);
    if (m_ring.size() != ringSize || m_ringDark != dark) {
        m_ring = QImage(ringSize, QImage::Format_ARGB32_Premultiplied);
        m_ring.fill(Qt::transparent);
        QPainter rp(&m_ring);
        rp.setRenderHint(QPainter::Antialiasing);
        QPen ring(withAlpha(rgb(0.35, 0.55, 0.75), o.ring), 1, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
        ring.setDashPattern({3, 7});
        ring.setDashOffset(0);
        rp.setBrush(Qt::NoBrush);
        rp.setPen(ring);
        rp.drawEllipse(QRectF(2, 2, 2 * rx, 2 * ry));
        m_ringDark = dark;
    }
    p.drawImage(QPointF(cx - rx - 2, cy - ry - 2), m_ring);

    const QColor node = rgb(0.25, 0.60, 0.85);
    for (int k = 0; k < 5; ++k) {
        const double theta = 0.32 * t + k * kTwoPi / 5;
        const QPointF c(cx + rx * std::cos(theta), cy + ry * std::sin(theta));
        const double nr = k == 0 ? 4.0 : 2.4;
        const QImage& sprite = glowSprite(node, o.glow, 3 * nr);
        p.drawImage(c - QPointF(sprite.width() / 2.0, sprite.height() / 2.0), sprite);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(node, o.core));
        p.drawEllipse(c, nr, nr);
    }
}

void NeuralNetworkBackground::drawStars(QPainter& p, QSizeF size, double t, bool dark) {
    const double w = size.width();
    const double h = size.height();
    const Opacities o = opacities(dark);
    const QColor star = rgb(0.45, 0.65, 0.85);
    p.setPen(Qt::NoPen);
    for (int k = 0; k < 36; ++k) {
        const double s = 13.0 + 97.0 * k;
        const double hx = fract(43758.5453 * std::sin(12.9898 * s));
        const double hy = fract(12345.6789 * std::sin(78.233 * s));
        const double x = hx * w + 7 * std::sin(0.22 * t + s);
        const double y = hy * h + 3 * std::cos(0.18 * t + s);
        const double d = 0.8 + 1.6 * hx;
        const double alpha = o.starBase + o.starScale * fract(9.1 * std::sin(s + 0.35 * t));
        p.setBrush(withAlpha(star, alpha));
        p.drawEllipse(QRectF(x, y, d, d));
    }
}

void NeuralNetworkBackground::drawComets(QPainter& p, QSizeF size, double t, bool dark) {
    const double w = size.width();
    const double h = size.height();
    const Opacities o = opacities(dark);
    for (int i = 0; i < 2; ++i) {
        const double pos = wrap(0.5 * i + (0.11 + 0.035 * i) * t);
        const double x = pos * (w + 120) - 60;
        const double y = (0.24 + 0.30 * i) * h + 5 * std::sin(t + i);
        QLinearGradient tail(QPointF(x - 32, y), QPointF(x + 6, y));
        tail.setColorAt(0, QColor(0, 0, 0, 0));
        tail.setColorAt(1, withAlpha(rgb(0.25, 0.55, 0.85), o.cometTail));
        QPen pen(QBrush(tail), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        p.setPen(pen);
        p.drawLine(QPointF(x - 32, y + 3), QPointF(x + 6, y));

        const QColor head = rgb(0.20, 0.55, 0.85);
        const QPointF c(x + 6, y);
        const QImage& sprite = glowSprite(head, o.glow, 8.4);
        p.drawImage(c - QPointF(sprite.width() / 2.0, sprite.height() / 2.0), sprite);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(head, o.core));
        p.drawEllipse(c, 2.8, 2.8);
    }
}
