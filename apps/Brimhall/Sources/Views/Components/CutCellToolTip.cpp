/*
 * Shows a cell's whole text as a tooltip when the cell is too narrow for it. The filter on the
 * viewport finds the cell under the mouse and gets its text, then showWhole checks that a tooltip
 * is due and isCut compares the delegate's natural width with the cell's. Whenever one of these
 * steps declines, the event goes on to the view.
 */
#include "Views/Components/CutCellToolTip.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QStyleOptionViewItem>
#include <QToolTip>

CutCellToolTip::CutCellToolTip(QAbstractItemView* view, WholeText wholeText)
    : QObject(view), m_view(view), m_wholeText(std::move(wholeText)) {}

CutCellToolTip* CutCellToolTip::attach(QAbstractItemView* view, WholeText wholeText) {
    // The view is the parent and deletes this object. The filter goes on the viewport, which
    // receives the mouse's help events and whose coordinates indexAt expects.
    auto* tip = new CutCellToolTip(view, std::move(wholeText));
    view->viewport()->installEventFilter(tip);
    return tip;
}

bool CutCellToolTip::isCut(const QAbstractItemView* view, const QModelIndex& index) {
    const QAbstractItemDelegate* delegate = view->itemDelegateForIndex(index);
    if (!delegate || !index.isValid())
        return false;
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.font = view->font();
    option.fontMetrics = QFontMetrics(view->font());
    option.features = QStyleOptionViewItem::HasDisplay;
    option.rect = view->visualRect(index);
    // A pixel of rounding is not a cut.
    return delegate->sizeHint(option, index).width() > option.rect.width() + 1;
}

bool CutCellToolTip::showWhole(const QHelpEvent* help, QAbstractItemView* view, const QModelIndex& index,
                               const QString& whole) {
    // The model's own tooltip, and a cell that shows all it has, are the view's to handle.
    if (whole.isEmpty() || !index.isValid() || !index.data(Qt::ToolTipRole).toString().isEmpty() || !isCut(view, index))
        return false;
    // Given the cell's rectangle, QToolTip hides the text once the mouse leaves that cell.
    QToolTip::showText(help->globalPos(), whole, view->viewport(), view->visualRect(index));
    return true;
}

bool CutCellToolTip::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_view->viewport() || event->type() != QEvent::ToolTip)
        return false;
    auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = m_view->indexAt(help->pos());
    if (!index.isValid())
        return false;
    // Without a wholeText function the display text is used. A function can supply a longer text
    // than the cell displays, but it appears only if the cell itself is cut.
    return showWhole(help, m_view, index, m_wholeText ? m_wholeText(index) : index.data(Qt::DisplayRole).toString());
}
