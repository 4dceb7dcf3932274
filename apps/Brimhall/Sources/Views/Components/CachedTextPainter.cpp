/*
 * Paints table texts and measures them, doing the shaping and measuring once per text, font, width
 * and flags. Each method builds a Key, looks in its own QCache, and on a miss computes the answer
 * and stores it there. draw keeps layouts free of position, so the rectangle, alignment and
 * clipping are worked out at each paint. The other methods keep plain results: an elided string, a
 * height, a list of lines or a width. The caches share no entries, which lets the flags field of a
 * Key mean different things in different methods.
 */
#include "Views/Components/CachedTextPainter.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

// A text laid out in lines placed as drawText places them: each line on a whole pixel below the one before (plus
// the font's leading).
struct CachedTextPainter::Laid {
    QTextLayout layout;
};

// Each entry costs 1, so maxEntries bounds every cache separately. It must be at least 1: QCache
// deletes at once an object that costs more than its limit, and draw goes on using a layout after
// inserting it.
CachedTextPainter::CachedTextPainter(int maxEntries)
    : m_layouts(maxEntries), m_elided(maxEntries), m_heights(maxEntries), m_lines(maxEntries), m_widths(maxEntries) {}

// Defined here because the cache deletes its Laid objects, and that type is complete only in this
// file.
CachedTextPainter::~CachedTextPainter() = default;

void CachedTextPainter::clear() {
    m_layouts.clear();
    m_elided.clear();
    m_heights.clear();
    m_lines.clear();
    m_widths.clear();
}

void CachedTextPainter::draw(QPainter* painter, const QRect& rect, int flags, const QString& text) {
    const bool wrap = flags & (Qt::TextWordWrap | Qt::TextWrapAnywhere);
    // Only what drawText does for plain left-to-right text is kept; anything else is drawn by drawText itself.
    constexpr int handled = Qt::AlignLeft | Qt::AlignTop | Qt::AlignVCenter | Qt::AlignBottom | Qt::TextWordWrap |
                            Qt::TextDontClip | Qt::TextSingleLine;
    if ((flags & ~handled) || text.isEmpty() || painter->layoutDirection() == Qt::RightToLeft ||
        text.contains(QChar(0x9c))) {
        painter->drawText(rect, flags, text);
        return;
    }
    const QFont& font = painter->font();
    // Only what changes the line breaks enters the key. Without wrapping the width is -1, so one
    // text in cells 80 and 120 pixels wide shares a layout; alignment and Qt::TextDontClip are
    // applied below, at each paint.
    const Key key{text, font, wrap ? rect.width() : -1, flags & (Qt::TextWordWrap | Qt::TextSingleLine)};
    Laid* laid = m_layouts.object(key);
    if (!laid) {
        laid = new Laid;
        QString shown = text;
        const bool singleLine = flags & Qt::TextSingleLine;
        // QTextLayout starts a new line at a line separator, not at a newline. In single-line mode
        // a newline becomes a space, so "a\nb" is laid out as "a b".
        for (QChar& c : shown) {
            if (c == QLatin1Char('\r') || c == QLatin1Char('\t') || (singleLine && c == QLatin1Char('\n')))
                c = QLatin1Char(' ');
            else if (c == QLatin1Char('\n'))
                c = QChar::LineSeparator;
        }
        laid->layout.setText(shown);
        laid->layout.setFont(font);
        QTextOption option;
        option.setTextDirection(painter->layoutDirection());
        option.setAlignment(Qt::AlignLeft);
        laid->layout.setTextOption(option);
        // Without this QTextLayout drops most of its layout data at endLayout, and each draw would
        // shape the text again.
        laid->layout.setCacheEnabled(true);
        // Unwrapped text gets a width so large that only line separators break it. A negative
        // rectangle width counts as 0.
        const qreal lineWidth = wrap ? qMax<qreal>(0, rect.width()) : qreal(0x01000000);
        const qreal leading = QFontMetricsF(font).leading();
        qreal top = -leading;
        laid->layout.beginLayout();
        for (;;) {
            QTextLine line = laid->layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(lineWidth);
            top = std::ceil(top + leading);
            line.setPosition(QPointF(0, top));
            top += line.ascent() + line.descent();
        }
        laid->layout.endLayout();
        // The cache owns the layout from here on. The pointer stays good for the rest of this call
        // because nothing else is inserted before the drawing ends.
        m_layouts.insert(key, laid);
    }
    // drawText stops at the first line that reaches the rectangle's bottom unless it may draw outside it; the
    // block it aligns is the lines up to there.
    const bool dontClip = flags & Qt::TextDontClip;
    const QRectF r(rect);
    int lines = 0;
    qreal height = 0, width = 0;
    while (lines < laid->layout.lineCount()) {
        const QTextLine line = laid->layout.lineAt(lines++);
        height = line.y() + line.ascent() + line.descent();
        width = qMax(width, line.naturalTextWidth());
        if (!dontClip && height >= r.height())
            break;
    }
    // Top alignment keeps 0. A block taller than the rectangle gets a negative offset, for example
    // (30 - 30.5) / 2 = -0.25 when centred, and so sticks out on both sides.
    qreal yoff = 0;
    if (flags & Qt::AlignBottom)
        yoff = r.height() - height;
    else if (flags & Qt::AlignVCenter)
        yoff = (r.height() - height) / 2;
    // The painter's state is saved and clipped only when the block leaves the rectangle, so text
    // that fits avoids that cost. Intersecting keeps a clip the caller has already set.
    const bool clip = !dontClip && !r.contains(QRectF(r.x(), r.y() + yoff, width, height));
    if (clip) {
        painter->save();
        painter->setClipRect(r, Qt::IntersectClip);
    }
    for (int i = 0; i < lines; ++i)
        laid->layout.lineAt(i).draw(painter, QPointF(r.x(), r.y() + yoff));
    if (clip)
        painter->restore();
}

QString CachedTextPainter::elided(const QString& text, const QFont& font, int width) {
    const Key key{text, font, width, 0};
    if (const QString* hit = m_elided.object(key))
        return *hit;
    const QString result = QFontMetrics(font).elidedText(text, Qt::ElideRight, width);
    m_elided.insert(key, new QString(result));
    return result;
}

int CachedTextPainter::wrappedHeight(const QString& text, const QFont& font, int width) {
    const Key key{text, font, width, Qt::TextWordWrap};
    if (const int* hit = m_heights.object(key))
        return *hit;
    // A width of 0 or less is measured as 1, while the key keeps the width as given.
    const int height = QFontMetrics(font)
                           .boundingRect(QRect(0, 0, qMax(1, width), 100000), Qt::TextWordWrap | Qt::AlignLeft, text)
                           .height();
    m_heights.insert(key, new int(height));
    return height;
}

QStringList CachedTextPainter::clampedLines(const QString& text, const QFont& font, int width, int maxLines) {
    // The flags field holds maxLines here, so the same text clamped to two and to three lines has
    // two entries.
    const Key key{text, font, width, maxLines};
    if (const QStringList* hit = m_lines.object(key))
        return *hit;
    QStringList lines;
    QTextLayout layout(text, font);
    layout.beginLayout();
    int consumed = 0;
    for (int i = 0; i < maxLines; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // The last permitted line takes all the text not yet consumed, not just its own share, so
        // the elision shows that more follows. If "one two three four" breaks after "one two "
        // with maxLines 2, the lines are "one two" and "three four", the latter elided if too
        // wide. Text that runs out earlier gives fewer lines.
        if (i == maxLines - 1)
            lines.append(QFontMetrics(font).elidedText(text.mid(consumed), Qt::ElideRight, width));
        else
            lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
        consumed = line.textStart() + line.textLength();
    }
    layout.endLayout();
    m_lines.insert(key, new QStringList(lines));
    return lines;
}

int CachedTextPainter::narrowestWidth(const QString& text, const QFont& font, int maxLines) {
    const Key key{text, font, -1, maxLines};
    if (const int* hit = m_widths.object(key))
        return *hit;
    const auto fits = [&](int width) {
        QTextLayout layout(text, font);
        layout.beginLayout();
        int lines = 0;
        // Stops once there is one line too many, so a long text tried at a narrow width is not
        // laid out to its end.
        for (QTextLine line = layout.createLine(); line.isValid() && lines <= maxLines; line = layout.createLine()) {
            line.setLineWidth(width);
            ++lines;
        }
        layout.endLayout();
        return lines <= maxLines;
    };
    // Fewer lines never need more width, so the least that fits is found by halving.
    int low = 1;
    // The whole text on one line, plus a pixel for rounding, is the upper bound. It is not tested
    // itself: it is the answer when no smaller width fits.
    int high = QFontMetrics(font).horizontalAdvance(text) + 1;
    while (low < high) {
        const int middle = (low + high) / 2;
        // A width that fits stays in the range and one that does not is left out. From 1 to 101
        // the first try is 51, leaving 1 to 51 or 52 to 101.
        if (fits(middle))
            high = middle;
        else
            low = middle + 1;
    }
    m_widths.insert(key, new int(high));
    return high;
}
