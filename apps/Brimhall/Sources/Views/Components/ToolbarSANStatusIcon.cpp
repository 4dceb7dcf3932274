/*
 * Paints a square icon from an image looked up once for all instances, scaled by drawImageFitted,
 * or else a centred symbol tinted in the accent colour.
 */
#include "Views/Components/ToolbarSANStatusIcon.h"

#include "Theme/SymbolIcons.h"
#include "Theme/XsanTheme.h"
#include "Views/Components/ResourceImage.h"
#include "Views/Components/TolvaneLogo.h"

#include <QPainter>

ToolbarSANStatusIcon::ToolbarSANStatusIcon(qreal size, QWidget* parent) : QWidget(parent), m_size(size) {
    setFixedSize(qRound(size), qRound(size));
    setAttribute(Qt::WA_TranslucentBackground);
}

const std::optional<QImage>& ToolbarSANStatusIcon::image() {
    // The static keeps an empty result as well, so a missing image is not searched for again at
    // each repaint.
    static const std::optional<QImage> img = ResourceImage::load(QStringLiteral("ToolbarSANStatusIcon"));
    return img;
}

void ToolbarSANStatusIcon::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRectF frame(0, 0, m_size, m_size);
    if (const auto& img = image()) {
        drawImageFitted(p, *img, frame, devicePixelRatioF());
        return;
    }
    // At the card's size of 30 this gives 19.8, rounded to a symbol of 20.
    const int glyph = qRound(0.55 * m_size * 1.2);
    const QPixmap pm = SymbolIcons::tinted(QStringLiteral("externaldrive.fill.badge.checkmark"), glyph,
                                           XsanTheme::accent(), devicePixelRatioF());
    if (!pm.isNull()) {
        const QSizeF s = QSizeF(pm.size()) / pm.devicePixelRatio();
        p.drawPixmap(frame.center() - QPointF(s.width() / 2, s.height() / 2), pm);
    }
}
