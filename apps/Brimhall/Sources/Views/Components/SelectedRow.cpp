/*
 * Splits the painting of a cell between the style and a delegate: paintBackground lets the style
 * draw everything but the text, and tone then picks the colour for what the delegate draws on top.
 */
#include "Views/Components/SelectedRow.h"

#include "Theme/SystemColors.h"

#include <QApplication>
#include <QPalette>

namespace SelectedRow {

bool isSelected(const QStyleOptionViewItem& option) {
    return option.state & QStyle::State_Selected;
}

QStyle* paintBackground(QPainter* p, QStyleOptionViewItem& styled) {
    styled.text.clear();
    QStyle* style = styled.widget ? styled.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &styled, p, styled.widget);
    return style;
}

QColor tone(const QStyleOptionViewItem& option, const QColor& color) {
    if (!isSelected(option))
        return SystemColors::readable(color);
    // A window without focus draws its selection from the inactive colours, so the text is taken
    // from the same group.
    const QPalette::ColorGroup group = option.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
    return option.palette.color(group, QPalette::HighlightedText);
}

} // namespace SelectedRow
