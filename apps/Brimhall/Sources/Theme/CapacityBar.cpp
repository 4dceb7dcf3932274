/*
 * Paints a usage bar as two capsules, the track and over it the fill. The widget only stores its
 * values and passes them to the static draw, so delegates that call draw directly get the same
 * picture. The fill's length comes from fillWidth in both cases.
 */
#include "Theme/CapacityBar.h"

#include "Theme/Drawing.h"
#include "Theme/SystemColors.h"
#include "Theme/XsanTheme.h"

#include <QLinearGradient>
#include <QPainter>

CapacityBar::CapacityBar(quint64 used, quint64 total, qreal height, QWidget* parent)
    : QWidget(parent), m_used(used), m_total(total), m_height(height) {
    setFixedHeight(qMax(1, qRound(height)));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
}

void CapacityBar::setValues(quint64 used, quint64 total) {
    if (used == m_used && total == m_total)
        return;
    m_used = used;
    m_total = total;
    update();
}

qreal CapacityBar::fillWidth(quint64 used, quint64 total, qreal width, qreal height) {
    // An unknown total shows the bare track: a stub there would read as a little used.
    if (total == 0)
        return 0;
    // Divided as doubles, since an integer division would give 0 for every part below the total. A
    // ratio of 1 or more fills the whole width.
    const double ratio = double(used) / double(total);
    const qreal w = ratio < 1.0 ? ratio * width : width;
    // At 1 of 100, a bar 120 wide and 6 tall gets 6 rather than 1.2, which keeps the capsule's
    // ends round. A used value of 0 gets the same stub.
    return qMax(w, height);
}

QSize CapacityBar::sizeHint() const {
    return {120, qRound(m_height)};
}

void CapacityBar::draw(QPainter& p, const QRectF& rect, quint64 used, quint64 total) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const qreal h = rect.height();
    p.fillPath(Drawing::capsule(rect), SystemColors::withOpacity(SystemColors::separator(), 0.35));
    const QColor base = XsanTheme::capacityUsed();
    QLinearGradient g(0, rect.top(), 0, rect.bottom());
    g.setColorAt(0, base.lighter(112));
    g.setColorAt(1, base);
    if (const qreal fill = fillWidth(used, total, rect.width(), h); fill > 0)
        p.fillPath(Drawing::capsule(QRectF(rect.topLeft(), QSizeF(fill, h))), g);
    p.restore();
}

void CapacityBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    draw(p, QRectF(0, 0, width(), m_height), m_used, m_total);
}
