/*
 * Paints a square mark from an image looked up once, or from a tinted symbol on a dark rounded
 * tile when there is none. The scaling and its pixmap cache sit in a free function, which the
 * toolbar's status icon uses too.
 */
#include "Views/Components/TolvaneLogo.h"

#include "Theme/Drawing.h"
#include "Theme/SymbolIcons.h"
#include "Theme/XsanTheme.h"
#include "Views/Components/ResourceImage.h"

#include <QHash>
#include <QPainter>

void drawImageFitted(QPainter& p, const QImage& image, const QRectF& target, qreal devicePixelRatio) {
    QSizeF s = image.size();
    // A 200x100 image in a 30x30 target becomes 30x15 and starts 7.5 below the top; at a device
    // ratio of 2 it is resampled to 60x30 pixels.
    s.scale(target.size(), Qt::KeepAspectRatio);
    const QRectF r(target.center() - QPointF(s.width() / 2, s.height() / 2), s);
    static QHash<QString, QPixmap> cache;
    const QSize device = (s * devicePixelRatio).toSize();
    const QString key = QStringLiteral("%1|%2x%3").arg(image.cacheKey()).arg(device.width()).arg(device.height());
    auto it = cache.find(key);
    if (it == cache.end()) {
        // The whole cache is dropped once it holds more than 32 pixmaps, which bounds what a
        // widget resized through many sizes can leave behind.
        if (cache.size() > 32)
            cache.clear();
        QPixmap scaled = QPixmap::fromImage(image.scaled(device, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        scaled.setDevicePixelRatio(devicePixelRatio);
        it = cache.insert(key, scaled);
    }
    p.drawPixmap(r.topLeft(), *it);
}

TolvaneLogo::TolvaneLogo(qreal size, QWidget* parent) : QWidget(parent), m_size(size) {
    setFixedSize(qRound(size), qRound(size));
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(TolvaneBrand::displayName);
}

const std::optional<QImage>& TolvaneLogo::image() {
    static const std::optional<QImage> img =
        ResourceImage::load(QStringLiteral("TolvaneLogo"), QStringLiteral("Assets.xcassets/TolvaneLogo.imageset"));
    return img;
}

void TolvaneLogo::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF frame(0, 0, m_size, m_size);
    if (const auto& img = image()) {
        drawImageFitted(p, *img, frame, devicePixelRatioF());
        return;
    }
    p.fillPath(Drawing::roundedRect(frame, 0.22 * m_size), QColor::fromRgbF(0.05f, 0.08f, 0.14f));
    const int glyph = qRound(0.42 * m_size * 1.2);
    const QPixmap pm = SymbolIcons::tinted(QStringLiteral("cylinder.split.1x2.fill"), glyph,
                                           QColor::fromRgbF(0.25f, 0.85f, 0.95f), devicePixelRatioF());
    if (!pm.isNull()) {
        // The pixmap's size is in device pixels; divided by its ratio it can be centred in the
        // widget's coordinates.
        const QSizeF s = QSizeF(pm.size()) / pm.devicePixelRatio();
        p.drawPixmap(frame.center() - QPointF(s.width() / 2, s.height() / 2), pm);
    }
}
