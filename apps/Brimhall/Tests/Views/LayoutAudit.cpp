/*
 * Measures the widgets of a shown window against the room they need and returns one line of text
 * per fault. problems() walks the window and its descendants, hands visible widgets to the check
 * for their type, then grabs the window once and judges text contrast from the pixels. The checks
 * share no state but the `out` list they append to, and describe() names the widget in each line.
 * Sizes come from live geometry, so the window must be visible and its layout settled. The run is
 * not passive: it sends tooltip events to table cells and hides tooltips.
 */
#include "LayoutAudit.h"

#include "SheetAudit.h"

#include "Views/Components/ControlText.h"
#include "Views/Components/CutCellToolTip.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QHash>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedLayout>
#include <QStyle>
#include <QTabBar>
#include <QTableView>
#include <QTextDocument>
#include <QToolButton>
#include <QToolTip>
#include <QTreeView>

namespace LayoutAudit {
namespace {

// Room for rounding between measuring and drawing.
constexpr int kSlack = 1;
// A column may be this much wider than it needs without holding room from a cut one; the last keeps a margin from
// the table's edge besides.
constexpr int kSpareSlack = 3;
// With a need of 100, the last column counts as too roomy from 113 on, another column from 104 on.
constexpr int kLastColumnMargin = 12;

} // namespace

// Falls back on the parent's object name when the widget has none, so an unnamed label still reads
// as QLabel in 'someParent'. With neither name, the class stands alone.
QString describe(const QWidget* w) {
    QString name = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        name += QStringLiteral(" '") + w->objectName() + QLatin1Char('\'');
    else if (const QWidget* p = w->parentWidget(); p && !p->objectName().isEmpty())
        name += QStringLiteral(" in '") + p->objectName() + QLatin1Char('\'');
    return name;
}

namespace {

// The part of `w` that its ancestors let show, in its own coordinates. Scrolled content is not clipped by the
// scroll area's viewport: scrolling to it is the layout's intent.
QRect shownRect(const QWidget* w) {
    QRect r = w->rect();
    // Climbs until the window itself has been applied; a child that is a window is not clipped by
    // its parent.
    for (const QWidget *child = w, *parent = w->parentWidget(); parent && !child->isWindow();
         child = parent, parent = parent->parentWidget()) {
        // A viewport is the direct child of its scroll area, so the test looks one level above
        // `parent`. The loop ends before the viewport's rectangle is applied, and whatever clips
        // the scroll area itself is left out too.
        if (auto* area = qobject_cast<const QAbstractScrollArea*>(parent->parentWidget());
            area && area->viewport() == parent)
            break;
        // Brings the parent's rectangle into the coordinates of `w`. A widget 50 wide at x = 80 in
        // a parent 100 wide sees the parent from -80 to 20, so 20 of its 50 remain.
        r &= parent->rect().translated(-w->mapTo(parent, QPoint(0, 0)));
    }
    return r;
}

// A widget squeezed to nothing still counts as visible to Qt, hence the test of its size.
bool isShown(const QWidget* w) {
    return w->isVisible() && w->width() > 0 && w->height() > 0;
}

// Measured line by line, because the advance of a whole string would add its lines together.
int widestLine(const QFontMetrics& fm, const QString& text) {
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = qMax(widest, fm.horizontalAdvance(line));
    return widest;
}

// Plain text only: for rich text the font metrics would measure the markup along with the words. A
// wrapping label is judged by its height, any other by its width first and then its height.
void checkLabel(const QLabel* label, QStringList& out) {
    const QString text = label->text();
    if (text.isEmpty() || label->textFormat() == Qt::RichText ||
        (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
        return;
    const QFontMetrics fm(label->font());
    QRect box = label->contentsRect();
    // A negative indent means that Qt chooses one itself; it counts as none here. The inset is
    // taken off both sides, so the box is the narrowest room the text could have.
    const int inset = label->margin() + qMax(0, label->indent());
    box.adjust(inset, label->margin(), -inset, -label->margin());
    const QRect shown = shownRect(label) & box;
    if (label->wordWrap()) {
        // heightForWidth() includes the label's margins, so it is compared with the full height.
        // The covered check below compares with a box already without margins and therefore takes
        // them off: a need of 40 with a margin of 4 must show 32.
        const int needed = label->heightForWidth(label->width());
        if (needed > label->height() + kSlack)
            out << QStringLiteral("%1 \"%2\": wrapped text cut off (needs height %3, has %4)")
                       .arg(describe(label), text.left(60))
                       .arg(needed)
                       .arg(label->height());
        else if (shown.height() + kSlack < qMin(box.height(), needed - 2 * label->margin()))
            out << QStringLiteral("%1 \"%2\": covered by its container").arg(describe(label), text.left(60));
        // A single word longer than the width cannot wrap.
        if (shown.width() + kSlack < qMin(box.width(), widestLine(fm, text)) && !text.contains(QLatin1Char(' ')) &&
            !text.contains(QLatin1Char('\n')))
            out << QStringLiteral("%1 \"%2\": clipped").arg(describe(label), text.left(60));
        return;
    }
    const int needed = widestLine(fm, text);
    const int lines = int(text.count(QLatin1Char('\n'))) + 1;
    // The first line takes the font's height and each further one a line spacing: three lines at
    // height 15 and spacing 17 need 15 + 2 * 17 = 49.
    const int neededHeight = fm.height() + (lines - 1) * fm.lineSpacing();
    // The smaller of the label's own box and the part its ancestors leave visible decides. Height
    // is looked at only when the width is enough, so a label gives one line at most here.
    if (needed > qMin(box.width(), shown.width()) + kSlack)
        out << QStringLiteral("%1 \"%2\": clipped (needs width %3, shows %4)")
                   .arg(describe(label), text.left(60))
                   .arg(needed)
                   .arg(qMin(box.width(), shown.width()));
    else if (neededHeight > qMin(box.height(), shown.height()) + 2)
        out << QStringLiteral("%1 \"%2\": clipped vertically (needs height %3, shows %4)")
                   .arg(describe(label), text.left(60))
                   .arg(neededHeight)
                   .arg(qMin(box.height(), shown.height()));
}

// Compares the exact class name, where a cast would let subclasses through as well: a subclass may
// paint its text in its own way, so its size hint need not tell the width of its text.
bool isPlainButton(const QAbstractButton* b) {
    const QByteArray cls = b->metaObject()->className();
    return cls == "QPushButton" || cls == "QCheckBox" || cls == "QRadioButton" || cls == "QToolButton";
}

void checkButton(const QAbstractButton* button, QStringList& out) {
    const QString text = button->text();
    if (text.isEmpty())
        return;
    // Comes before the class filter, so buttons of every class are checked for markers, while the
    // width check below is for the plain ones.
    if (ControlText::hasShortcutMarker(text))
        out << QStringLiteral("%1 \"%2\": shortcut marker in the text").arg(describe(button), text);
    if (!isPlainButton(button))
        return;
    // Such a button does not draw its text, so the text cannot be cut.
    if (auto* tool = qobject_cast<const QToolButton*>(button);
        tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
        return;
    // The size hint holds the style's padding and the icon besides the text, so the button is
    // compared as a whole with the part of it that shows.
    const int needed = button->sizeHint().width();
    const int shown = qMin(button->width(), shownRect(button).width());
    if (needed > shown + kSlack)
        out << QStringLiteral("%1 \"%2\": clipped (needs width %3, shows %4)")
                   .arg(describe(button), ControlText::shown(text))
                   .arg(needed)
                   .arg(shown);
}

// Goes down into submenus and passes the submenu as the new owner, so that the message names the
// menu which holds the item. Separators and hidden items are passed over, along with any submenu
// of a hidden item.
void checkActions(const QWidget* owner, const QList<QAction*>& actions, QStringList& out) {
    for (const QAction* a : actions) {
        if (a->isSeparator() || !a->isVisible())
            continue;
        if (ControlText::hasShortcutMarker(a->text()))
            out << QStringLiteral("%1 item \"%2\": shortcut marker in the text").arg(describe(owner), a->text());
        if (QMenu* sub = a->menu())
            checkActions(sub, sub->actions(), out);
    }
}

void checkTabs(const QTabBar* tabs, QStringList& out) {
    const QFontMetrics fm(tabs->font());
    for (int i = 0; i < tabs->count(); ++i) {
        const QString text = tabs->tabText(i);
        if (ControlText::hasShortcutMarker(text))
            out << QStringLiteral("%1 tab \"%2\": shortcut marker in the text").arg(describe(tabs), text);
        // Only the bare text is set against the whole tab, padding included, so a tab is reported
        // when its text cannot fit even without padding.
        if (fm.horizontalAdvance(ControlText::shown(text)) > tabs->tabRect(i).width())
            out << QStringLiteral("%1 tab \"%2\": clipped").arg(describe(tabs), ControlText::shown(text));
    }
}

// Vertical headers are left out. A column of zero width counts as hidden.
void checkHeader(const QHeaderView* header, QStringList& out) {
    if (!header->model() || header->orientation() != Qt::Horizontal)
        return;
    QFont font = header->font();
    const QFontMetrics fm(font);
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    // The room the sort arrow takes, added below to the one column that is sorted by. It is zero
    // while no arrow is shown, because a header keeps a sort section even then.
    const int arrow = header->isSortIndicatorShown()
                          ? header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header) + margin
                          : 0;
    for (int logical = 0; logical < header->count(); ++logical) {
        if (header->isSectionHidden(logical) || header->sectionSize(logical) == 0)
            continue;
        const QString text = header->model()->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString();
        if (text.isEmpty())
            continue;
        // A title 60 wide with margins of 4 needs 68; if its column is sorted by, with an arrow of
        // 10 and one more margin, it needs 82. A section of 80 then fits the first case and cuts
        // the second.
        int needed = fm.horizontalAdvance(text) + 2 * margin;
        if (header->sortIndicatorSection() == logical)
            needed += arrow;
        if (needed > header->sectionSize(logical) + kSlack)
            out << QStringLiteral("%1 column \"%2\": title clipped (needs width %3, has %4)")
                       .arg(describe(header), text)
                       .arg(needed)
                       .arg(header->sectionSize(logical));
    }
}

// A cell drawn narrower than its content while another column holds room it does not need (wider than its title and
// its widest cell), or while every column's content would fit the room the table could have: the width went to
// columns that do not need it.
void checkElidedCells(const QAbstractItemView* view, const QHeaderView* header, QStringList& out) {
    const QAbstractItemModel* model = view->model();
    // The cap keeps the cost bounded, since the delegate is asked about each cell of each shown
    // column.
    const int rows = qMin(model->rowCount(), 200);
    const QFontMetrics fm(header->font());
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    // Filled the way a view fills it for its delegate, as the size hint depends on the font and on
    // the display flag.
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.font = view->font();
    option.fontMetrics = QFontMetrics(view->font());
    option.features = QStyleOptionViewItem::HasDisplay;
    int needAll = 0;
    QString elided;
    QString roomy;
    int lastShown = -1;
    // Searched from the right in visual order, since the user or the code may have moved columns;
    // the result is a logical index, like `column` below. It stays -1 when all columns are hidden.
    for (int visual = header->count() - 1; visual >= 0 && lastShown < 0; --visual)
        if (!header->isSectionHidden(header->logicalIndex(visual)))
            lastShown = header->logicalIndex(visual);
    for (int column = 0; column < header->count(); ++column) {
        if (header->isSectionHidden(column))
            continue;
        const QString title = model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        // A column without a title needs just what its cells need. Otherwise the larger of the
        // measured title and the header's own hint counts.
        int need =
            title.isEmpty() ? 0 : qMax(fm.horizontalAdvance(title) + 2 * margin, header->sectionSizeHint(column));
        int widest = 0;
        for (int row = 0; row < rows; ++row) {
            const QModelIndex index = model->index(row, column);
            if (const auto* table = qobject_cast<const QTableView*>(view); table && table->isRowHidden(row))
                continue;
            if (QAbstractItemDelegate* delegate = view->itemDelegateForIndex(index)) {
                // The cell's own rectangle, because a delegate that wraps text derives its size
                // from the width it is given.
                option.rect = view->visualRect(index);
                widest = qMax(widest, delegate->sizeHint(option, index).width());
            }
        }
        // The tree column also holds the branch indicator beside each top-level row.
        if (const auto* tree = qobject_cast<const QTreeView*>(view);
            tree && column == tree->header()->logicalIndex(0) && tree->rootIsDecorated())
            widest += tree->indentation();
        need = qMax(need, widest);
        needAll += need;
        const int has = header->sectionSize(column);
        // Compared with the widest cell alone: a cut title is checkHeader()'s business. The first
        // cut column and the first roomy one are kept, which is enough for one message.
        if (widest > has + kSlack && elided.isEmpty())
            elided = QStringLiteral("column \"%1\" (needs %2, has %3)").arg(title).arg(widest).arg(has);
        // The last column keeps a margin from the table's edge.
        const int tolerance = column == lastShown ? kLastColumnMargin : kSpareSlack;
        if (has > need + tolerance && roomy.isEmpty())
            roomy = QStringLiteral("column \"%1\" (needs %2, has %3)").arg(title).arg(need).arg(has);
    }
    // The clearer finding ends the check, so a table is not reported a second time for the same
    // cut column by the comparison of the whole width below.
    if (!elided.isEmpty() && !roomy.isEmpty()) {
        out << QStringLiteral("%1: %2 cut off while %3 has room it does not need").arg(describe(view), elided, roomy);
        return;
    }
    // The room the table could have: its own, and what every pane beside it or beside a pane holding it (in a
    // splitter or a row layout: a tree, a detail column, an inspector) holds beyond its minimum.
    int room = view->viewport()->width();
    // What a pane could give up before reaching its minimum, where the larger of the set minimum
    // and the hint counts: 300 wide with minimums of 200 and 220 leaves 80. A pane already below
    // its minimum gives 0 and never a negative share.
    const auto spare = [](const QWidget* pane) {
        return qMax(0, pane->width() - qMax(pane->minimumWidth(), pane->minimumSizeHint().width()));
    };
    // Repeats at each level up to the window, so room beside an outer pane counts as well as room
    // directly beside the table.
    for (const QWidget* child = view; child->parentWidget() && !child->isWindow(); child = child->parentWidget()) {
        const QWidget* parent = child->parentWidget();
        if (auto* split = qobject_cast<const QSplitter*>(parent); split && split->orientation() == Qt::Horizontal) {
            for (int i = 0; i < split->count(); ++i)
                if (const QWidget* pane = split->widget(i); pane != child && pane->isVisible())
                    room += spare(pane);
        } else if (auto* row = qobject_cast<const QBoxLayout*>(parent->layout());
                   row &&
                   (row->direction() == QBoxLayout::LeftToRight || row->direction() == QBoxLayout::RightToLeft)) {
            // An item's widget is null for spacers and nested layouts, so those add nothing to the
            // room.
            for (int i = 0; i < row->count(); ++i)
                if (const QWidget* pane = row->itemAt(i)->widget(); pane && pane != child && pane->isVisible())
                    room += spare(pane);
        }
    }
    // Reached with a cut column when no column is too roomy by itself. With a viewport of 400 and
    // 80 to spare beside it, columns that need 460 together would fit in 480, so the cut is
    // reported.
    if (!elided.isEmpty() && needAll <= room)
        out << QStringLiteral("%1: %2 cut off while all columns fit in %3 (they need %4)")
                   .arg(describe(view), elided)
                   .arg(room)
                   .arg(needAll);
}

// A cut cell whose whole text the pointer cannot bring up: hovering it must show a tooltip that holds its text.
// One cell per column is enough to name the column.
void checkCutCellsReadWhole(const QAbstractItemView* view, const QHeaderView* header, QStringList& out) {
    // Unlike the elision check, this one tries out the behaviour: it sends the event that a
    // resting pointer causes and reads the tooltip that comes up.
    const QAbstractItemModel* model = view->model();
    QWidget* viewport = view->viewport();
    const int rows = qMin(model->rowCount(), 200);
    for (int column = 0; column < header->count(); ++column) {
        if (header->isSectionHidden(column))
            continue;
        for (int row = 0; row < rows; ++row) {
            const QModelIndex index = model->index(row, column);
            const QString text = index.data(Qt::DisplayRole).toString();
            const QRect cell = view->visualRect(index);
            // The event is aimed at the cell's centre, so a cell whose centre is scrolled out of
            // the viewport cannot be tried.
            if (text.isEmpty() || !viewport->rect().contains(cell.center()) || !CutCellToolTip::isCut(view, index))
                continue;
            // Asks an earlier tooltip to go first. The text comparison below guards as well, since
            // a tooltip left from another cell would have to hold this cell's text to count.
            QToolTip::hideText();
            QHelpEvent help(QEvent::ToolTip, cell.center(), viewport->mapToGlobal(cell.center()));
            // sendEvent() returns after the event was handled, so the tooltip can be read at once,
            // without a hover delay.
            QApplication::sendEvent(viewport, &help);
            const bool shown = QToolTip::isVisible() && QToolTip::text().contains(text);
            QToolTip::hideText();
            if (!shown)
                out << QStringLiteral(
                           "%1: cell \"%2\" of column \"%3\" is cut and shows no tooltip with its whole text")
                           .arg(describe(view), text,
                                model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
            // Reached at the first cut cell that could be tried, whether its tooltip was right or
            // not, so each column costs one tooltip at most.
            break;
        }
    }
}

// Every table titles its columns flush left, over where its cells' text starts; a centred title reads as another
// kind of table.
void checkHeaderAlignment(const QAbstractItemView* view, const QHeaderView* header, QStringList& out) {
    for (int column = 0; column < header->count(); ++column) {
        if (header->isSectionHidden(column))
            continue;
        // An alignment given by the model for this column goes before the header's default, as it
        // does when the header paints.
        const QVariant own = view->model()->headerData(column, Qt::Horizontal, Qt::TextAlignmentRole);
        const Qt::Alignment alignment = own.isValid() ? Qt::Alignment(own.toInt()) : header->defaultAlignment();
        // Tests the horizontal flag alone: left with vertical centring passes, while AlignCenter
        // has no left flag and is reported. The first such column ends the check, one line per
        // table.
        if (!(alignment & Qt::AlignLeft)) {
            out << QStringLiteral("%1: column title \"%2\" is not flush left")
                       .arg(describe(view), view->model()->headerData(column, Qt::Horizontal).toString());
            return;
        }
    }
}

// True when `layout`, or a layout nested in it, places `w`.
bool places(const QLayout* layout, const QWidget* w) {
    // The search goes into nested layouts because their widgets are still direct children of the
    // one parent widget; the top layout alone would miss them.
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == w)
            return true;
        if (item->layout() && places(item->layout(), w))
            return true;
    }
    return false;
}

// Widgets that their parent's layout places side by side but that cover each other: the layout had less room than
// its items' minimum sizes and let them run into one another.
void checkOverlaps(const QWidget* parent, const QWidget* window, QStringList& out) {
    const QLayout* layout = parent->layout();
    // A stacked layout puts its pages on the same spot by design, so covering is no fault there.
    if (!layout || qobject_cast<const QStackedLayout*>(layout))
        return;
    QList<const QWidget*> placed;
    for (const QObject* child : parent->children()) {
        const auto* w = qobject_cast<const QWidget*>(child);
        // A child placed by hand, outside the layout, may lie over others on purpose and is left
        // out.
        if (w && !w->isWindow() && isShown(w) && w->isVisibleTo(window) && places(layout, w))
            placed.append(w);
    }
    for (int i = 0; i < placed.size(); ++i)
        for (int j = i + 1; j < placed.size(); ++j) {
            // Siblings share their parent's coordinates, so the geometries can be intersected
            // directly. Both sides must exceed the slack: widgets that merely touch along an edge,
            // or share one pixel column, are not reported.
            const QRect both = placed.at(i)->geometry() & placed.at(j)->geometry();
            if (both.width() > kSlack && both.height() > kSlack)
                out << QStringLiteral("%1 and %2 overlap by %3 x %4")
                           .arg(describe(placed.at(i)), describe(placed.at(j)))
                           .arg(both.width())
                           .arg(both.height());
        }
}

// A cell whose text wraps (a note under a label) asks, at its column's width, for more height than its row gives:
// its last line is cut, although the row has room for all but that one. Asked with the cell's own rectangle, as the
// cell is painted.
void checkCellsWrappedAtTheirWidth(const QTableView* table, const QHeaderView* header, QStringList& out) {
    const QAbstractItemModel* model = table->model();
    // Bounded like the other cell checks, as each cell costs a size hint.
    const int rows = qMin(model->rowCount(), 200);
    QStyleOptionViewItem option;
    option.initFrom(table);
    option.font = table->font();
    option.fontMetrics = QFontMetrics(table->font());
    option.features = QStyleOptionViewItem::HasDisplay;
    for (int column = 0; column < header->count(); ++column) {
        if (header->isSectionHidden(column))
            continue;
        for (int row = 0; row < rows; ++row) {
            if (table->isRowHidden(row))
                continue;
            const QModelIndex index = model->index(row, column);
            QAbstractItemDelegate* delegate = table->itemDelegateForIndex(index);
            if (!delegate)
                continue;
            // This rectangle is the point of the check: its width makes the delegate wrap as it
            // will when painting, so the height it asks for is the one needed in the column as it
            // stands.
            option.rect = table->visualRect(index);
            const int needed = delegate->sizeHint(option, index).height();
            if (needed > table->rowHeight(row) + kSlack) {
                out << QStringLiteral("%1: cell %2 of column \"%3\" wraps to %4 high in its %5 wide column, its row "
                                      "is %6: its last line is cut")
                           .arg(describe(table))
                           .arg(row)
                           .arg(model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString())
                           .arg(needed)
                           .arg(header->sectionSize(column))
                           .arg(table->rowHeight(row));
                // The first cut cell names the column; the loop goes on with the next column.
                break;
            }
        }
    }
}

// Runs the checks that need a header, so a list view, or a table with its header hidden, leaves
// early. The column widths are judged first, then cells and titles, and last the row heights,
// which apply to a QTableView only.
void checkTable(const QAbstractItemView* view, QStringList& out) {
    if (!view->model() || view->model()->columnCount() == 0)
        return;
    const QHeaderView* header = nullptr;
    if (auto* table = qobject_cast<const QTableView*>(view))
        header = table->horizontalHeader();
    else if (auto* tree = qobject_cast<const QTreeView*>(view))
        header = tree->header();
    if (!header || header->isHidden())
        return;
    // A maximum above zero means the columns are wider than the viewport. With the scroll bar
    // switched off for good, the width falls to the second test, which looks for an empty strip
    // beside the columns and forgives two pixels.
    if (view->horizontalScrollBar()->maximum() > 0 && view->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
        out << QStringLiteral("%1: needs sideways scrolling (columns %2 wide in %3)")
                   .arg(describe(view))
                   .arg(header->length())
                   .arg(view->viewport()->width());
    else if (header->length() + 2 < view->viewport()->width())
        out << QStringLiteral("%1: columns (%2 wide) do not fill the pane (%3)")
                   .arg(describe(view))
                   .arg(header->length())
                   .arg(view->viewport()->width());
    checkElidedCells(view, header, out);
    checkCutCellsReadWhole(view, header, out);
    checkHeaderAlignment(view, header, out);
    if (auto* table = qobject_cast<const QTableView*>(view)) {
        const int rows = qMin(table->model()->rowCount(), 40);
        for (int r = 0; r < rows; ++r) {
            if (table->isRowHidden(r))
                continue;
            // QTableView narrows the access of sizeHintForRow() to protected; through the base
            // class it can be called, and the call still reaches the table's own override.
            const int hint = static_cast<const QAbstractItemView*>(table)->sizeHintForRow(r);
            if (hint > table->rowHeight(r) + kSlack) {
                out << QStringLiteral("%1: row %2 shorter than its content (%3 < %4)")
                           .arg(describe(view))
                           .arg(r)
                           .arg(table->rowHeight(r))
                           .arg(hint);
                // Rows are often short for the same reason, so the first one speaks for the table.
                break;
            }
        }
        checkCellsWrappedAtTheirWidth(table, header, out);
    }
}

// --- Contrast of every text ----------------------------------------------------------------------------------

// WCAG: large text is 18 points, or 14 points bold (24 and 18.7 pixels).
double neededContrast(const QFont& font) {
    // QFontInfo tells the size of the font really used, also when the font was set in points.
    // Pixel sizes are whole numbers, so 18.7 becomes 19: text of 20 pixels needs 4.5 in normal
    // weight and 3.0 from DemiBold on.
    const QFontInfo info(font);
    const bool large = info.pixelSize() >= 24 || (info.pixelSize() >= 19 && info.weight() >= QFont::DemiBold);
    return large ? 3.0 : 4.5;
}

// The colour that covers most of the edge of `rect` in `image`: what the text inside stands on.
QColor backgroundIn(const QImage& image, QRect rect) {
    // Clipped first, since reading a pixel outside the image is invalid. Only the border is
    // counted because glyphs lie mostly inside; the corners count twice, which hardly moves the
    // result.
    rect &= image.rect();
    QHash<QRgb, int> counts;
    for (int x = rect.left(); x <= rect.right(); ++x) {
        ++counts[image.pixel(x, rect.top())];
        ++counts[image.pixel(x, rect.bottom())];
    }
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        ++counts[image.pixel(rect.left(), y)];
        ++counts[image.pixel(rect.right(), y)];
    }
    return QColor::fromRgb(SheetAudit::mostCommon(counts));
}

// The colour that covers most of `rect`: what a button's or a cell's text, a small part of it, stands on.
QColor mostIn(const QImage& image, QRect rect) {
    // Every pixel is counted here, unlike in backgroundIn(): the rim of a button or a cell may be
    // a border or grid line and not the surface behind the text.
    rect &= image.rect();
    QHash<QRgb, int> counts;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            ++counts[image.pixel(x, y)];
    return QColor::fromRgb(SheetAudit::mostCommon(counts));
}

// The part of `w` on screen, in its own coordinates: unlike shownRect, a scroll area's viewport clips.
QRect onScreenRect(const QWidget* w) {
    // The contrast pass reads pixels of a grab, and where a viewport hides a widget those pixels
    // belong to something else, so each ancestor up to the window clips.
    QRect r = w->rect();
    for (const QWidget *child = w, *parent = w->parentWidget(); parent && !child->isWindow();
         child = parent, parent = parent->parentWidget())
        r &= parent->rect().translated(-w->mapTo(parent, QPoint(0, 0)));
    return r;
}

// `fg` laid over the opaque `bg`.
QColor over(const QColor& fg, const QColor& bg) {
    // Plain alpha blending per channel: black at half opacity over white gives 0.5 in each
    // channel. Without it a translucent text colour would be judged as if it were opaque.
    const double a = fg.alphaF();
    return QColor::fromRgbF(float(fg.redF() * a + bg.redF() * (1 - a)), float(fg.greenF() * a + bg.greenF() * (1 - a)),
                            float(fg.blueF() * a + bg.blueF() * (1 - a)));
}

// The strongest contrast any pixel of `rect` has against `bg`: for texts whose colour only the drawing knows. The
// smoothed edges of thin glyphs never quite reach the text's colour, so a tenth is given back.
double strongestIn(const QImage& image, QRect rect, const QColor& bg) {
    // Starts at 1.0, the contrast of a colour with itself, so a rectangle of pure background ends
    // at about 1.11. A strongest pixel of 4.1 counts as 4.1 / 0.9 = 4.56 and passes a limit of
    // 4.5.
    rect &= image.rect();
    double best = 1.0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            best = qMax(best, SheetAudit::contrast(QColor::fromRgb(image.pixel(x, y)), bg));
    return best / 0.9;
}

// Decides as the label itself does: in automatic mode the text is rich if it looks like markup.
// Such text can bring its own colours, so the palette does not tell them.
bool usesRichText(const QLabel* label) {
    return label->textFormat() == Qt::RichText ||
           (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
}

// The small allowance agrees with the two decimals printed: 4.496 would read as 4.50 and is let
// through, while 4.49 is reported.
void reportContrast(const QString& what, double ratio, double needed, QStringList& out) {
    if (ratio + 0.005 < needed)
        out << QStringLiteral("%1: text contrast %2:1, below %3:1")
                   .arg(what, QString::number(ratio, 'f', 2), QString::number(needed, 'f', 1));
}

// Every enabled text the window shows against what it is drawn on: labels by their own colour, buttons, cells and
// richer texts by their strongest pixel, since only the drawing knows their colour.
void checkTextContrast(QWidget* window, const QList<QWidget*>& shownWidgets, QStringList& out) {
    // One grab serves all the widgets, and RGB32 makes its pixels opaque, so equal colours are
    // counted as equal.
    const QImage image = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // On a scaled screen the grab has more pixels than the window has units: a window 1000 wide
    // with an image of 2000 gives 2, and inImage() turns a width of 50 at x = 10 into 100 at x =
    // 20.
    const qreal ratio = image.width() > 0 ? qreal(image.width()) / window->width() : 1.0;
    const auto inImage = [&](const QWidget* w, QRect r) {
        r.translate(w->mapTo(window, QPoint(0, 0)));
        return QRectF(QPointF(r.topLeft()) * ratio, QSizeF(r.size()) * ratio).toRect();
    };
    for (QWidget* w : shownWidgets) {
        // Disabled text is muted on purpose. A window inside the list has its own surface, which
        // this grab does not hold.
        if (!w->isEnabled() || w->isWindow())
            continue;
        const QRect shown = onScreenRect(w);
        if (shown.isEmpty())
            continue;
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->text().trimmed().isEmpty())
                continue;
            // The contents rectangle leaves out the label's frame, whose colour could otherwise
            // win the count along the edge.
            const QRect box = inImage(label, shown & label->contentsRect());
            const QColor bg = backgroundIn(image, box);
            const double needed = neededContrast(label->font());
            const QString what = QStringLiteral("%1 \"%2\"").arg(describe(label), label->text().left(40));
            if (usesRichText(label))
                reportContrast(what, strongestIn(image, box, bg), needed, out);
            else
                reportContrast(what,
                               SheetAudit::contrast(over(label->palette().color(label->foregroundRole()), bg), bg),
                               needed, out);
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            if (button->text().trimmed().isEmpty())
                continue;
            const QRect box = inImage(button, shown);
            // Taken from the whole face, as the edge of a button is often its border.
            const QColor bg = mostIn(image, box);
            reportContrast(QStringLiteral("%1 \"%2\"").arg(describe(button), ControlText::shown(button->text())),
                           strongestIn(image, box, bg), neededContrast(button->font()), out);
        } else if (auto* view = qobject_cast<QAbstractItemView*>(w); view && view->model()) {
            const QAbstractItemModel* model = view->model();
            QWidget* viewport = view->viewport();
            // Rows are taken under the view's root index, which need not be the model's top;
            // children of these rows are not visited.
            const int rows = qMin(model->rowCount(view->rootIndex()), 60);
            for (int row = 0; row < rows; ++row)
                for (int column = 0; column < model->columnCount(view->rootIndex()); ++column) {
                    const QModelIndex index = model->index(row, column, view->rootIndex());
                    // Cells the viewport cuts at the top or bottom are read when scrolled to.
                    const QRect whole = view->visualRect(index);
                    const QRect cell = whole & onScreenRect(viewport);
                    // A cell cut at the side is still read from the part that shows. Cells without
                    // visible text are passed over, as there is nothing to compare with the
                    // background.
                    if (cell.isEmpty() || cell.height() < whole.height() ||
                        index.data(Qt::DisplayRole).toString().trimmed().isEmpty())
                        continue;
                    const QRect box = inImage(viewport, cell);
                    const QColor bg = mostIn(image, box);
                    // A font the model gives for this cell goes before the view's, because size
                    // and weight decide which limit applies.
                    const QVariant font = index.data(Qt::FontRole);
                    reportContrast(QStringLiteral("%1 cell \"%2\"")
                                       .arg(describe(view), index.data(Qt::DisplayRole).toString().left(40)),
                                   strongestIn(image, box, bg),
                                   neededContrast(font.canConvert<QFont>() ? font.value<QFont>() : view->font()), out);
                }
        }
    }
}

} // namespace

// A null or hidden window gives an empty list, the same as one without faults, so the caller has
// to make sure that the window is up.
QStringList problems(QWidget* window) {
    QStringList out;
    if (!window || !window->isVisible())
        return out;
    // Menus are windows too, but carry no title.
    if (window->isWindow() && !qobject_cast<QMenu*>(window) && window->windowTitle().trimmed().isEmpty())
        out << QStringLiteral("%1: window without a title").arg(describe(window));
    // The search covers descendants at every depth but not the window itself, which is added in
    // front.
    QList<QWidget*> all = window->findChildren<QWidget*>();
    all.prepend(window);
    for (QWidget* w : all) {
        // Pages that are not current and widgets inside hidden parents drop out here, so a section
        // is judged only while it is shown.
        if (!isShown(w) || !w->isVisibleTo(window))
            continue;
        checkOverlaps(w, window, out);
        // Set by widgets that shorten their own text. A widget without the property gives an
        // invalid value, which reads as false.
        if (w->property("textElided").toBool())
            out << QStringLiteral("%1: draws its text elided").arg(describe(w));
        // The order matters: QHeaderView is also a QAbstractItemView and has to be caught before
        // it, or headers would go to checkTable(), which finds no header in them.
        if (auto* label = qobject_cast<QLabel*>(w))
            checkLabel(label, out);
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            checkButton(button, out);
        else if (auto* tabs = qobject_cast<QTabBar*>(w))
            checkTabs(tabs, out);
        else if (auto* header = qobject_cast<QHeaderView*>(w))
            checkHeader(header, out);
        else if (auto* view = qobject_cast<QAbstractItemView*>(w))
            checkTable(view, out);
        else if (auto* bar = qobject_cast<QMenuBar*>(w)) {
            // The top-level menus carry their mnemonics on purpose ("&File"); their items do not.
            for (QAction* top : bar->actions())
                if (QMenu* menu = top->menu())
                    checkActions(menu, menu->actions(), out);
        } else if (auto* menu = qobject_cast<QMenu*>(w)) {
            // A menu inside the window is reached here only while it is open; those of the menu
            // bar are read through the bar's actions whether open or not.
            checkActions(menu, menu->actions(), out);
        }
    }
    if (auto* menu = qobject_cast<QMenu*>(window))
        checkActions(menu, menu->actions(), out);
    // The contrast pass comes after the geometry checks and gets the same visible widgets, since
    // it needs them all against one image.
    QList<QWidget*> shownWidgets;
    for (QWidget* w : std::as_const(all))
        if (isShown(w) && w->isVisibleTo(window))
            shownWidgets << w;
    checkTextContrast(window, shownWidgets, out);
    // A menu passed as the window is checked twice, in the loop and after it, and twin widgets can
    // give equal lines; each line is kept once, in the order found.
    out.removeDuplicates();
    return out;
}

} // namespace LayoutAudit
