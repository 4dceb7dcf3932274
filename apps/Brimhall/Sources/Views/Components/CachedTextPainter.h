// Draws text exactly where QPainter::drawText(rect, flags, text) would (left-aligned; top, vertically centred or
// bottom; one line or word-wrapped), from layouts kept between paints. A table repaints the same cells at every
// filter and scroll, and shaping their texts again each time is most of what its paint costs.
#pragma once

#include <QCache>
#include <QFont>
#include <QRect>
#include <QString>

class QPainter;
class QTextLayout;

class CachedTextPainter {
public:
    explicit CachedTextPainter(int maxEntries = 4000);
    ~CachedTextPainter();

    // As painter->drawText(rect, flags, text) with the painter's font.
    void draw(QPainter* painter, const QRect& rect, int flags, const QString& text);
    // As QFontMetrics(font).elidedText(text, Qt::ElideRight, width).
    QString elided(const QString& text, const QFont& font, int width);
    // As QFontMetrics(font).boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap | Qt::AlignLeft, text).height().
    int wrappedHeight(const QString& text, const QFont& font, int width);
    void clear();

private:
    struct Laid;
    QCache<QString, Laid> m_layouts;
    QCache<QString, QString> m_elided;
    QCache<QString, int> m_heights;
};
