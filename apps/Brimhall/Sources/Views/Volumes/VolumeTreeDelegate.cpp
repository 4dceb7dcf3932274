/*
 * Paints two columns of the volume tree by hand and leaves the others to the base delegate.
 * paint() fetches the VolumeRow behind the index, draws the background and passes on to the name
 * or used cell painter. The same constants and expanderRect() serve painting, measuring and the
 * tooltip's hit test, so a change to the layout must reach nameCellWidth() as well as
 * paintNameCell().
 */
#include "Views/Volumes/VolumeTreeDelegate.h"

#include "Localization/L10nFormat.h"
#include "Localization/LanguageManager.h"
#include "Theme/CapacityBar.h"
#include "Theme/Drawing.h"
#include "Theme/SymbolIcons.h"
#include "Theme/SystemColors.h"
#include "Theme/TextStyles.h"
#include "Theme/XsanTheme.h"
#include "Views/Components/ByteCountText.h"
#include "Views/Components/CutCellToolTip.h"
#include "Views/Components/SelectedRow.h"
#include "Views/Volumes/VolumeTreeModel.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include <cmath>

namespace {

constexpr int kLeading = 4;
constexpr int kSpacing = 4;
constexpr int kExpander = 14;
constexpr int kIcon = 16;
constexpr int kDot = 9;

// Gives null when the index belongs to another kind of model, a proxy included, or lies out of
// range. The pointer refers into the model's own list, so it must not be kept past the next
// setRows().
const VolumeRow* rowOf(const QModelIndex& index) {
    const auto* model = qobject_cast<const VolumeTreeModel*>(index.model());
    if (!model || index.row() < 0 || index.row() >= model->rows().size())
        return nullptr;
    return &model->rowAt(index.row());
}

QColor dotColor(StatusLight::Kind kind) {
    return StatusLight::color(kind);
}

} // namespace

VolumeTreeDelegate::VolumeTreeDelegate(LanguageManager* lang, QObject* parent)
    : QStyledItemDelegate(parent), m_lang(lang) {}

VolumeTreeDelegate::~VolumeTreeDelegate() = default;

// Each indent level moves the square 16 to the right. In a cell at 0,0 that is 30 high, indent 2
// gives x = 0 + 4 + 32 = 36 and y = 14 - 7 + 1 = 8.
QRect VolumeTreeDelegate::expanderRect(const QRect& cell, int indent) {
    const int x = cell.left() + kLeading + indent * 16;
    return QRect(x, cell.center().y() - kExpander / 2 + 1, kExpander, kExpander);
}

QColor VolumeTreeDelegate::toneColor(VolumeRow::SymbolTone tone) {
    switch (tone) {
    case VolumeRow::SymbolTone::volume:
        return XsanTheme::accent();
    case VolumeRow::SymbolTone::metadataPool:
        return QColor::fromRgbF(0.55f, 0.35f, 0.85f);
    case VolumeRow::SymbolTone::dataPool:
        return QColor::fromRgbF(0.95f, 0.55f, 0.15f);
    case VolumeRow::SymbolTone::lun:
        return SystemColors::secondaryLabel();
    case VolumeRow::SymbolTone::lunOffline:
        return XsanTheme::statusOffline();
    }
    // Reached only by a value outside the enumerators.
    return SystemColors::secondaryLabel();
}

// An expanded volume gets no badge, because its children then have rows of their own.
QString VolumeTreeDelegate::badgeText(const VolumeRow& row) const {
    if (row.level != VolumeRow::Level::volume || row.isExpanded || row.childCount <= 0)
        return {};
    return L10nFormat::format(m_lang->t(QStringLiteral("vol.items"), row.childCount), row.childCount);
}

void VolumeTreeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const VolumeRow* row = rowOf(index);
    // The used cell needs both amounts, as paintUsedCell() dereferences both without a check. With
    // either one absent, the base class draws the dash that the model supplies.
    const bool custom = row && (index.column() == VolumeTreeModel::name ||
                                (index.column() == VolumeTreeModel::used && row->used && row->size));
    if (!custom) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The item background (selection, hover) without text.
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    SelectedRow::paintBackground(painter, opt);

    // The cell painters change font, pen and brush, and the view goes on using this painter for
    // other cells.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (index.column() == VolumeTreeModel::name)
        paintNameCell(painter, option, *row);
    else
        paintUsedCell(painter, option, *row);
    painter->restore();
}

void VolumeTreeDelegate::paintNameCell(QPainter* p, const QStyleOptionViewItem& option, const VolumeRow& row) const {
    const QRect cell = option.rect;
    const qreal dpr = p->device() ? p->device()->devicePixelRatioF() : 1.0;
    QRect expander = expanderRect(cell, row.indent);
    if (row.isExpandable) {
        const QString chevron = row.isExpanded ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right");
        const QPixmap pm =
            SymbolIcons::tinted(chevron, 11, SelectedRow::tone(option, SystemColors::secondaryLabel()), dpr);
        if (!pm.isNull())
            p->drawPixmap(QPointF(expander.center().x() - 5.5 + 0.5, expander.center().y() - 5.5 + 0.5), pm);
    }
    // right() is the last pixel inside the square, hence the + 1. The room is kept even without a
    // chevron, so names at one indent line up: in a cell at 0 with indent 0, the icon starts at 17
    // + 1 + 4 = 22 and the name at 42.
    int x = expander.right() + 1 + kSpacing;

    const QPixmap icon =
        SymbolIcons::tinted(row.symbol, kIcon, SelectedRow::tone(option, toneColor(row.symbolTone)), dpr);
    if (!icon.isNull())
        p->drawPixmap(QPointF(x, cell.center().y() - kIcon / 2.0 + 0.5), icon);
    x += kIcon + kSpacing;

    QFont font = TextStyles::font(
        TextStyles::Style::body, row.level == VolumeRow::Level::volume ? std::optional(QFont::DemiBold) : std::nullopt);
    p->setFont(font);
    p->setPen(SelectedRow::tone(option, SystemColors::label()));
    // Measured on the painter's device, so a difference in resolution does not elide the name.
    const QFontMetrics fm = p->fontMetrics();
    // Rounded up: a width cut to whole pixels would elide a name that fits.
    const int nameWidth =
        std::min(int(std::ceil(QFontMetricsF(p->font(), p->device()).horizontalAdvance(row.name))) + 1,
                 std::max(0, cell.right() - x));
    // The width is the smaller of the text's need and the room left. An advance of 80.2 needs 81 +
    // 1 = 82; if only 57 remains, the name is elided to 57. The room never goes below 0 in a very
    // narrow column.
    p->drawText(QRect(x, cell.top(), nameWidth, cell.height()), Qt::AlignVCenter | Qt::AlignLeft,
                fm.elidedText(row.name, Qt::ElideRight, nameWidth));
    x += nameWidth + kSpacing;

    if (row.showStatusLight) {
        const QColor c = dotColor(row.statusLight);
        p->setPen(Qt::NoPen);
        p->setBrush(c);
        p->drawEllipse(QRectF(x, cell.center().y() - kDot / 2.0 + 0.5, kDot, kDot));
        x += kDot + kSpacing;
    }

    const QString badge = badgeText(row);
    if (!badge.isEmpty()) {
        const QFont bf = TextStyles::font(TextStyles::Style::caption2);
        p->setFont(bf);
        const QFontMetrics bm = p->fontMetrics();
        // The pill is 12 wider than its text, 6 at each end, and 2 taller.
        const QRectF pill(x, cell.center().y() - (bm.height() + 2) / 2.0, bm.horizontalAdvance(badge) + 12,
                          bm.height() + 2);
        p->setPen(Qt::NoPen);
        p->fillPath(Drawing::capsule(pill), SystemColors::withOpacity(SystemColors::secondaryLabel(), 0.12));
        p->setFont(bf);
        p->setPen(SelectedRow::tone(option, SystemColors::tertiaryLabel()));
        p->drawText(pill, Qt::AlignCenter, badge);
    }
}

void VolumeTreeDelegate::paintUsedCell(QPainter* p, const QStyleOptionViewItem& option, const VolumeRow& row) const {
    const QRect cell = option.rect.adjusted(4, 0, -6, 0);
    p->setFont(TextStyles::font(TextStyles::Style::body));
    const QFontMetrics fm = p->fontMetrics();
    // Text height, a gap of 3 and a bar of 5 are centred as one block. With a font height of 17
    // the block is 25, so in a cell at 0 that is 30 high the text starts at 14 - 12 = 2 and the
    // bar at 22.
    const int block = fm.height() + 3 + 5;
    const int top = cell.center().y() - block / 2;
    p->setPen(SelectedRow::tone(option, SystemColors::label()));
    // Without clipping, an amount wider than the column is not cut at this rectangle.
    p->drawText(QRect(cell.left(), top, cell.width(), fm.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip,
                ByteCountText::format(*row.used));
    CapacityBar::draw(*p, QRectF(cell.left(), top + fm.height() + 3, std::max(1, cell.width()), 5), *row.used,
                      *row.size);
}

// Rows are at least 30 high. The two hand-painted cells report their natural width, since the base
// measure knows nothing of their expander, dot or margins; the 10 added to the amount covers the
// used cell's insets of 4 and 6.
QSize VolumeTreeDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    s.setHeight(std::max(s.height(), 30));
    const VolumeRow* row = rowOf(index);
    if (row && index.column() == VolumeTreeModel::name)
        s.setWidth(nameCellWidth(*row));
    else if (row && index.column() == VolumeTreeModel::used && row->used && row->size)
        s.setWidth(QFontMetrics(TextStyles::font(TextStyles::Style::body))
                       .horizontalAdvance(ByteCountText::format(*row->used)) +
                   10);
    return s;
}

// The width the name cell paints: indent, expander, icon, name, status dot and badge, as paintNameCell lays them.
int VolumeTreeDelegate::nameCellWidth(const VolumeRow& row) const {
    const QFont font = TextStyles::font(
        TextStyles::Style::body, row.level == VolumeRow::Level::volume ? std::optional(QFont::DemiBold) : std::nullopt);
    // A pool at indent 1 whose name measures 80.2 takes 4 + 16 + 14 + 4 + 16 + 4 + 81 + 1 + 4 =
    // 144. A status dot adds 13, and the closing space brings it to 161.
    int width = kLeading + row.indent * 16 + kExpander + kSpacing + kIcon + kSpacing +
                int(std::ceil(QFontMetricsF(font).horizontalAdvance(row.name))) + 1 + kSpacing;
    if (row.showStatusLight)
        width += kDot + kSpacing;
    if (const QString badge = badgeText(row); !badge.isEmpty())
        width += QFontMetrics(TextStyles::font(TextStyles::Style::caption2)).horizontalAdvance(badge) + 12;
    return width + kSpacing;
}

bool VolumeTreeDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) {
    const VolumeRow* row = rowOf(index);
    // The expander is tried first, since it lies inside the name cell and would otherwise get the
    // tooltip for the name. Rows that cannot expand skip this, as no chevron is drawn for them.
    if (row && index.column() == VolumeTreeModel::name && row->isExpandable &&
        expanderRect(option.rect, row->indent).contains(event->pos())) {
        QToolTip::showText(
            event->globalPos(),
            m_lang->t(row->isExpanded ? QStringLiteral("vol.collapse") : QStringLiteral("vol.expandRow")), view);
        return true;
    }
    if (CutCellToolTip::showWhole(event, view, index, index.data().toString()))
        return true;
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
