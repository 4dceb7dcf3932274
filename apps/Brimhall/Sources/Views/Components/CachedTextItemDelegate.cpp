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

// A cell's text at its natural size, as the style measures it: whole pixels, without the margins.
struct CachedTextItemDelegate::Natural {
    QSize size;
};

// A cell's text as shown in a width: elided if it does not fit, laid out once and drawn from then on.
struct CachedTextItemDelegate::Shown {
    std::unique_ptr<QTextLayout> layout; // null when the text takes more than one line: the style draws it
    QSize bounds;                        // of the unelided text in that width, which places it vertically
};

CachedTextItemDelegate::CachedTextItemDelegate(QObject* parent) : QStyledItemDelegate(parent) {
    // Room for every cell of a tall window several times over; a scrolled-away cell is laid out again.
    m_natural.setMaxCost(8000);
    m_shown.setMaxCost(4000);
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
        m_natural.clear();
        m_shown.clear();
    }
    m_fonts.append(font);
    return int(m_fonts.size() - 1);
}

const CachedTextItemDelegate::Natural& CachedTextItemDelegate::natural(const QString& text, int font,
                                                                       const QFont& f) const {
    const TextKey key{text, font, 0, 0};
    if (const Natural* hit = m_natural.object(key))
        return *hit;
    QTextLayout layout(text, f);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    qreal height = 0;
    qreal widest = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(kUnbounded);
        line.setPosition(QPointF(0, height));
        height += line.height();
        widest = qMax(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    auto* entry = new Natural{QSize(qCeil(widest), qCeil(height))};
    m_natural.insert(key, entry);
    return *entry;
}

const CachedTextItemDelegate::Shown& CachedTextItemDelegate::shown(const QStyleOptionViewItem& opt, int font,
                                                                   int width) const {
    const int alignment = int(opt.displayAlignment) | (int(opt.direction) << 16) | (int(opt.textElideMode) << 20);
    const TextKey key{opt.text, font, width, alignment};
    if (const Shown* hit = m_shown.object(key))
        return *hit;
    QTextOption textOption;
    textOption.setWrapMode(QTextOption::ManualWrap);
    textOption.setTextDirection(opt.direction);
    textOption.setAlignment(QStyle::visualAlignment(opt.direction, opt.displayAlignment));
    QTextLayout whole(opt.text, opt.font);
    whole.setTextOption(textOption);
    layOut(whole, width);
    auto* entry = new Shown;
    entry->bounds = whole.boundingRect().size().toSize();
    if (whole.lineCount() == 1) {
        const bool elide = whole.lineAt(0).naturalTextWidth() > width;
        entry->layout = std::make_unique<QTextLayout>(
            elide ? QFontMetrics(opt.font).elidedText(opt.text, opt.textElideMode, width) : opt.text, opt.font);
        entry->layout->setTextOption(textOption);
        entry->layout->setCacheEnabled(true);
        layOut(*entry->layout, width);
    }
    m_shown.insert(key, entry);
    return *entry;
}

bool CachedTextItemDelegate::paintPlainText(QPainter* painter, const QStyleOptionViewItem& opt) const {
    if (opt.features & (QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::HasCheckIndicator |
                        QStyleOptionViewItem::WrapText))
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

    const Shown* text = nullptr;
    QPointF position;
    if (!opt.text.isEmpty()) {
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, &opt, widget) + 1;
        const int font = fontSlot(opt.font);
        // The text's box within the cell: all of it, or the text's own size where the selection marks only that.
        QRect box = opt.rect;
        if (!opt.showDecorationSelected) {
            const QSize size = natural(opt.text, font, opt.font).size + QSize(2 * margin, 0);
            box = QStyle::alignedRect(opt.direction, opt.displayAlignment, size.boundedTo(box.size()), box);
        }
        const QRect inner = box.adjusted(margin, 0, -margin, 0);
        if (inner.width() <= 0)
            return false;
        text = &shown(opt, font, inner.width());
        if (!text->layout)
            return false;
        position = QPointF(
            inner.x(), QStyle::alignedRect(Qt::LayoutDirectionAuto, opt.displayAlignment, text->bounds, inner).top());
    }

    painter->save();
    painter->setClipRect(opt.rect);
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);
    if (text) {
        QPalette::ColorGroup group = (opt.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
        if (group == QPalette::Normal && !(opt.state & QStyle::State_Active))
            group = QPalette::Inactive;
        painter->setPen(opt.palette.color(group, (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText
                                                                                      : QPalette::Text));
        text->layout->draw(painter, position);
    }
    painter->restore();
    return true;
}
