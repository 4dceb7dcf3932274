// The capsule usage bar: a track over the full width and a fill for used / total, never narrower than it is tall.
#pragma once

#include <QWidget>

class CapacityBar : public QWidget {
    Q_OBJECT
public:
    CapacityBar(quint64 used, quint64 total, qreal height, QWidget* parent = nullptr);

    void setValues(quint64 used, quint64 total);
    quint64 used() const { return m_used; }
    quint64 total() const { return m_total; }

    // The drawn width of the fill for a bar `width` wide and `height` tall.
    static qreal fillWidth(quint64 used, quint64 total, qreal width, qreal height);

    // Draws a bar into `rect` of another painter (item delegates draw it this way).
    static void draw(QPainter& p, const QRectF& rect, quint64 used, quint64 total);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    quint64 m_used;
    quint64 m_total;
    qreal m_height;
};
