/*
 * Paints a row in two steps: SelectedRow draws the background, then the name, badge and count are
 * laid out by hand from left to right inside the style's text rectangle. The widths of badge and
 * count are set aside first and the name gets what is left, so a long name is shortened rather
 * than pushing them out.
 */
#include "FileRowDelegate.h"

#include "FileTreeModel.h"
#include "Theme/SystemColors.h"
#include "Theme/TextStyles.h"
#include "Theme/XsanTheme.h"
#include "Views/Components/SelectedRow.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

void FileRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString name = opt.text;
    QStyle* style = SelectedRow::paintBackground(painter, opt);

    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget);
    const QFont badgeFont = TextStyles::font(TextStyles::Style::caption2, QFont::DemiBold);
    const QFont countFont = TextStyles::font(TextStyles::Style::caption2);
    const QVariant affinity = index.data(FileTreeModel::AffinityRole);
    const int count = index.data(FileTreeModel::EntryCountRole).toInt();
    const QString countText = count > 0 ? QString::number(count) : QString();
    const QString badge = affinity.isValid() ? affinity.toString() : QString();
    // 12 is the pill's padding, 6 on either side of the text, and the other 6 the gap before the
    // pill: a 40 pixel text reserves 58, of which the pill takes 52.
    const int badgeWidth = badge.isEmpty() ? 0 : QFontMetrics(badgeFont).horizontalAdvance(badge) + 12 + 6;
    const int countWidth = countText.isEmpty() ? 0 : QFontMetrics(countFont).horizontalAdvance(countText) + 6;

    painter->save();
    int x = textRect.left();
    // With a 200 pixel text area, a 58 pixel badge and a 20 pixel count the name gets 122; an area
    // narrower than the two gives 0, not a negative width.
    const int nameRoom = qMax(0, textRect.width() - badgeWidth - countWidth);
    const QString shown = QFontMetrics(opt.font).elidedText(name, Qt::ElideMiddle, nameRoom);
    painter->setFont(opt.font);
    painter->setPen(opt.state & QStyle::State_Selected ? opt.palette.highlightedText().color() : SystemColors::label());
    painter->drawText(QRect(x, textRect.top(), nameRoom, textRect.height()), Qt::AlignVCenter | Qt::AlignLeft, shown);
    // Advances by the text as drawn, not by nameRoom, so the badge sits right after a short name.
    x += QFontMetrics(opt.font).horizontalAdvance(shown) + 6;
    if (!badge.isEmpty()) {
        const QFontMetrics fm(badgeFont);
        const QRect pill(x, textRect.center().y() - fm.height() / 2 - 1, fm.horizontalAdvance(badge) + 12,
                         fm.height() + 2);
        QPainterPath path;
        path.addRoundedRect(pill, pill.height() / 2.0, pill.height() / 2.0);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->fillPath(path, SystemColors::withOpacity(XsanTheme::accent(), 0.15));
        painter->setFont(badgeFont);
        painter->setPen(SystemColors::readable(XsanTheme::accent()));
        painter->drawText(pill, Qt::AlignCenter, badge);
        x += pill.width() + 6;
    }
    if (!countText.isEmpty()) {
        QFont digits = countFont;
        digits.setStyleHint(QFont::Monospace);
        painter->setFont(digits);
        painter->setPen(SystemColors::secondaryLabel());
        painter->drawText(QRect(x, textRect.top(), countWidth, textRect.height()), Qt::AlignVCenter | Qt::AlignLeft,
                          countText);
    }
    // Undoes the font, pen and antialiasing set since save().
    painter->restore();
}

QSize FileRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(qMax(size.height(), 24));
    return size;
}
