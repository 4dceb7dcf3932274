/*
 * Paints a turning arc over a faint full ring, with a timer that advances the angle and is started
 * and stopped by the show and hide events.
 */
#include "Views/Components/BusySpinner.h"

#include "Theme/SystemColors.h"

#include <QPainter>

BusySpinner::BusySpinner(int size, QWidget* parent)
    : QWidget(parent), m_color([] { return SystemColors::secondaryLabel(); }) {
    setFixedSize(size, size);
    setAttribute(Qt::WA_TranslucentBackground);
    m_timer.setInterval(50);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // Twelve steps of 30 degrees at 50 ms make one turn in about 600 ms.
        m_angle = (m_angle + 30) % 360;
        update();
    });
}

void BusySpinner::setColor(std::function<QColor()> color) {
    // The function must not be empty, as painting calls it unchecked.
    m_color = std::move(color);
    update();
}

void BusySpinner::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_timer.start();
}

void BusySpinner::hideEvent(QHideEvent* event) {
    m_timer.stop();
    QWidget::hideEvent(event);
}

void BusySpinner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A size of 16 gives a pen of 2; below 12 the minimum of 1.5 holds.
    const qreal pen = qMax(1.5, width() / 8.0);
    const QRectF r = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
    QColor c = m_color();
    QColor track = c;
    track.setAlphaF(c.alphaF() * 0.25f);
    p.setPen(QPen(track, pen));
    p.drawEllipse(r);
    p.setPen(QPen(c, pen, Qt::SolidLine, Qt::RoundCap));
    // Angles are in sixteenths of a degree, and the minus sign turns the arc clockwise.
    p.drawArc(r, -m_angle * 16, 100 * 16);
}
