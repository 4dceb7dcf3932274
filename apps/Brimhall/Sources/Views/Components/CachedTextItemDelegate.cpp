#include "Views/Components/CachedTextItemDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <climits>
#include <memory>

namespace {

// The width the style measures a cell's natural size in: the text layout's largest line width.
constexpr int kUnbounded = INT_MAX / 256;

// Lays the text out in lines of `width` one under the other, as the style does for item text.
void layOut(QTextLayout& layout, int width) {
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
}

bool isFusion(const QStyle* style) {
    return style->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0;
}

} // namespace

// A cell's text laid out once in one line and drawn from then on.
struct CachedTextItemDelegate::Laid {
    std::unique_ptr<QTextLayout> layout; // null when the text takes more than one line: the style draws it
    qreal naturalWidth = 0;
    QSize natural;  // whole pixels, as the style measures the text
    int height = 0; // of the layout's bounds, which place it vertically
};

CachedTextItemDelegate::CachedTextItemDelegate(QObject* parent) : QStyledItemDelegate(parent) {
    // Room for every cell of a tall window several times over; a scrolled-away cell is laid out again.
    m_laid.setMaxCost(6000);
}

CachedTextItemDelegate::~CachedTextItemDelegate() = default;

void CachedTextItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    if (paintPlainText(painter, opt))
        return;
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
}

int CachedTextItemDelegate::fontSlot(const QFont& font) const {
    const qsizetype at = m_fonts.indexOf(font);
    if (at >= 0)
        return int(at);
    if (m_fonts.size() >= 64) {
        m_fonts.clear();
        m_laid.clear();
    }
    m_fonts.append(font);
    return int(m_fonts.size() - 1);
}

const CachedTextItemDelegate::Laid& CachedTextItemDelegate::laid(const QStyleOptionViewItem& opt, int font,
                                                                 int width) const {
    const int alignment = int(opt.displayAlignment) | (int(opt.direction) << 16) | (int(opt.textElideMode) << 20);
    const TextKey key{opt.text, font, width, alignment};
    if (const Laid* hit = m_laid.object(key))
        return *hit;
    QTextOption textOption;
    textOption.setWrapMode(QTextOption::ManualWrap);
    textOption.setTextDirection(opt.direction);
    textOption.setAlignment(QStyle::visualAlignment(opt.direction, opt.displayAlignment));
    QString text = opt.text;
    if (width > 0 && laid(opt, font, 0).naturalWidth > width)
        text = QFontMetrics(opt.font).elidedText(opt.text, opt.textElideMode, width);
    auto* entry = new Laid;
    auto layout = std::make_unique<QTextLayout>(text, opt.font);
    layout->setTextOption(textOption);
    layout->setCacheEnabled(true);
    layOut(*layout, width > 0 ? width : kUnbounded);
    if (layout->lineCount() == 1) {
        entry->naturalWidth = layout->lineAt(0).naturalTextWidth();
        entry->natural = QSize(qCeil(entry->naturalWidth), qCeil(layout->lineAt(0).height()));
        entry->height = layout->boundingRect().size().toSize().height();
        entry->layout = std::move(layout);
    }
    m_laid.insert(key, entry);
    return *entry;
}

bool CachedTextItemDelegate::paintPlainText(QPainter* painter, const QStyleOptionViewItem& opt) const {
    if (opt.features & (QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::WrapText))
        return false;
    // An icon is drawn here only in its usual place, left of a text.
    const bool icon = opt.features & QStyleOptionViewItem::HasDecoration;
    if (icon && (opt.decorationPosition != QStyleOptionViewItem::Left || opt.direction != Qt::LeftToRight ||
                 opt.text.isEmpty() || opt.decorationSize.isEmpty()))
        return false;
    if (opt.state & (QStyle::State_HasFocus | QStyle::State_Editing))
        return false;
    // Line breaks and length variants take the style's multi-line and variant handling.
    for (const QChar c : opt.text)
        if (c == QChar::LineSeparator || c == QChar::ParagraphSeparator || c == QLatin1Char('\n') || c == QChar(0x9c))
            return false;
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    if (!isFusion(style))
        return false;

    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, &opt, widget) + 1;
    // The icon's column at the left with a margin either side; the text takes the rest.
    QRect display = opt.rect;
    QRect iconRect;
    if (icon) {
        const QRect column(opt.rect.x(), opt.rect.y(), opt.decorationSize.width() + 2 * margin, opt.rect.height());
        display.setLeft(column.right() + 1);
        iconRect = QStyle::alignedRect(opt.direction, opt.decorationAlignment, opt.decorationSize, column);
    }
    const QTextLayout* text = nullptr;
    QPointF position;
    if (!opt.text.isEmpty()) {
        const int font = fontSlot(opt.font);
        const Laid& whole = laid(opt, font, 0);
        if (!whole.layout)
            return false;
        // The text's box: all its part of the cell, or the text's own size where the selection marks only that.
        QRect box = display;
        if (!opt.showDecorationSelected)
            box = QStyle::alignedRect(opt.direction, opt.displayAlignment,
                                      (whole.natural + QSize(2 * margin, 0)).boundedTo(box.size()), box);
        const QRect inner = box.adjusted(margin, 0, -margin, 0);
        if (inner.width() <= 0)
            return false;
        position = QPointF(inner.x(), QStyle::alignedRect(Qt::LayoutDirectionAuto, opt.displayAlignment,
                                                          QSize(inner.width(), whole.height), inner)
                                          .top());
        // A left-aligned line that fits is drawn the same whatever the line's width.
        const bool left =
            opt.direction == Qt::LeftToRight &&
            (QStyle::visualAlignment(opt.direction, opt.displayAlignment) & Qt::AlignHorizontal_Mask) == Qt::AlignLeft;
        if (left && whole.naturalWidth <= inner.width()) {
            text = whole.layout.get();
        } else {
            const Laid& fitted = laid(opt, font, inner.width());
            if (!fitted.layout)
                return false;
            text = fitted.layout.get();
        }
    }

    painter->save();
    painter->setClipRect(opt.rect);
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);
    if (icon) {
        const QIcon::Mode mode = !(opt.state & QStyle::State_Enabled)   ? QIcon::Disabled
                                 : (opt.state & QStyle::State_Selected) ? QIcon::Selected
                                                                        : QIcon::Normal;
        opt.icon.paint(painter, iconRect, opt.decorationAlignment, mode,
                       (opt.state & QStyle::State_Open) ? QIcon::On : QIcon::Off);
    }
    if (text) {
        QPalette::ColorGroup group = (opt.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
        if (group == QPalette::Normal && !(opt.state & QStyle::State_Active))
            group = QPalette::Inactive;
        painter->setPen(opt.palette.color(group, (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText
                                                                                      : QPalette::Text));
        text->draw(painter, position);
    }
    painter->restore();
    return true;
}
