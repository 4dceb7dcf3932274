// The Usage cell of the quota table: a capsule bar filled to the record's usage with the percentage beside it,
// or the word for unlimited when the record has no measurable limit.
#pragma once

#include "Models/QuotaModel.h"

#include <QColor>
#include <QWidget>

class QPainter;

class QuotaUsageMeter : public QWidget {
    Q_OBJECT
public:
    explicit QuotaUsageMeter(const QuotaEntry& entry, QWidget* parent = nullptr);

    // Only meaningful when the entry has a ratio; the status raises the colour over the ratio alone.
    static QColor barColor(const QuotaEntry& entry);
    // Width of the fill in a bar `barWidth` wide: the ratio held to 0...1, never under 4 points.
    static qreal fillWidth(double ratio, qreal barWidth);
    // Draws the meter into `rect` (shared by this widget and the table's cell).
    static void paint(QPainter* p, const QRectF& rect, const QuotaEntry& entry);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QuotaEntry m_entry;
};
