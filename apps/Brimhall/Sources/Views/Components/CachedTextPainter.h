// Draws text exactly where QPainter::drawText(rect, flags, text) would (left-aligned; top, vertically centred or
// bottom; one line or word-wrapped), from layouts kept between paints. A table repaints the same cells at every
// filter and scroll, and shaping their texts again each time is most of what its paint costs.
#pragma once

#include <QCache>
#include <QFont>
#include <QHashFunctions>
#include <QRect>
#include <QString>
#include <QStringList>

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
    // The text word-wrapped at `width` in at most `maxLines` lines, as QTextLayout breaks it: each line but the last
    // trimmed, the last holding the rest of the text elided at the right.
    QStringList clampedLines(const QString& text, const QFont& font, int width, int maxLines);
    // The least width at which QTextLayout breaks the text into at most `maxLines` lines.
    int narrowestWidth(const QString& text, const QFont& font, int maxLines);
    void clear();

    // A text in a font at a width (or -1) under drawing flags; cheaper to hash and compare than QFont::key().
    struct Key {
        QString text;
        QFont font;
        int width = -1;
        int flags = 0;
        bool operator==(const Key& other) const {
            return width == other.width && flags == other.flags && text == other.text && font == other.font;
        }
        friend size_t qHash(const Key& key, size_t seed = 0) noexcept {
            return qHashMulti(seed, key.text, key.font, key.width, key.flags);
        }
    };

private:
    struct Laid;
    QCache<Key, Laid> m_layouts;
    QCache<Key, QString> m_elided;
    QCache<Key, int> m_heights;
    QCache<Key, QStringList> m_lines;
    QCache<Key, int> m_widths;
};
