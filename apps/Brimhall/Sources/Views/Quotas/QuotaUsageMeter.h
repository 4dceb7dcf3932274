// The Usage cell of the quota table: a capsule bar filled to the record's usage with the percentage beside it,
// or the word for unlimited when the record has no measurable limit.
#pragma once

#include "Models/QuotaModel.h"

#include <QColor>
#include <QRectF>

class LanguageManager;
class QPainter;

namespace QuotaUsageMeter {

// Only meaningful when the entry has a ratio; the status raises the colour over the ratio alone.
QColor barColor(const QuotaEntry& entry);
// Width of the fill in a bar `barWidth` wide: the ratio held to 0...1, never under 4 points.
qreal fillWidth(double ratio, qreal barWidth);
// Draws the meter into `rect`, the table's cell.
// `selectedText`, when valid, is the text colour of a selected row: the texts take it, as the row's other cells do.
void paint(QPainter* p, const QRectF& rect, const QuotaEntry& entry, const LanguageManager& lang,
           const QColor& selectedText = {});

} // namespace QuotaUsageMeter
