/*
 * Shows the store's computers in a table under a section header and reports the picked computer to
 * the store. A change in the store runs reload, which refills the model, sets the row heights and
 * selects again the rows whose ids are in m_selection. A pick by the user runs selectionChanged,
 * which compares the ids with m_selection and passes on the first one. m_restoring keeps these two
 * paths apart, so that a selection restored by reload is not reported as a pick. The delegate
 * paints the cells and supplies the sizes that the rows are measured by.
 */
#include "Views/Computers/ComputersView.h"

#include "Localization/LanguageManager.h"
#include "Store/RadaVuvod.h"
#include "Theme/SectionHeaderBar.h"
#include "Theme/StatusLight.h"
#include "Theme/SymbolIcons.h"
#include "Theme/SystemColors.h"
#include "Theme/TextStyles.h"
#include "Theme/XsanTheme.h"
#include "Views/Components/CachedTextPainter.h"
#include "Views/Components/ColumnSpec.h"
#include "Views/Components/CutCellToolTip.h"
#include "Views/Components/Divider.h"
#include "Views/Components/SelectedRow.h"
#include "Views/Components/TableSelection.h"
#include "Views/Computers/ComputersTableModel.h"
#include "Views/Computers/RoleBadge.h"

#include <QFrame>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <QtMath>

namespace {

using Column = ComputersTableModel::Column;

// The addresses, which sit side by side, keep the same room from the cell's edges as the other drawn cells.
bool isAddress(Column column) {
    return column == Column::publicIP || column == Column::metaIP;
}

// Draws the cells that are more than text: the status dot, name with note, role badge and the two symbols; and the
// addresses, with the insets of the others.
class ComputerCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const auto column = Column(index.column());
        // The system column, the one left over, is plain text and goes to the base delegate whole.
        if (column != Column::status && column != Column::name && column != Column::role && column != Column::auth &&
            column != Column::link && !isAddress(column)) {
            QStyledItemDelegate::paint(p, option, index);
            return;
        }
        // Background and selection as the style draws them, then the cell's own content.
        QStyleOptionViewItem base = option;
        initStyleOption(&base, index);
        // The icon is taken out of the option as the text is, or the style would draw the auth and
        // link symbols and the delegate would draw them a second time.
        base.icon = QIcon();
        base.features &= ~QStyleOptionViewItem::HasDecoration;
        SelectedRow::paintBackground(p, base);
        // The 6 pixels at each side are the 12 that sizeHint adds to the widths it computes.
        const QRect cell = option.rect.adjusted(6, 0, -6, 0);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        switch (column) {
        case Column::status: {
            const auto kind = StatusLight::Kind(index.data(ComputersTableModel::StatusKindRole).toInt());
            // The centre of a QRect is rounded down to a whole pixel: in a cell 25 high it is 12,
            // so the dot runs from 8 to 17, around the true middle of 12.5.
            const QRectF dot(cell.left(), cell.center().y() - 4.0, 9, 9);
            p->setPen(Qt::NoPen);
            p->setBrush(StatusLight::color(kind));
            p->drawEllipse(dot);
            break;
        }
        case Column::name: {
            const QFont nameFont = TextStyles::font(TextStyles::Style::body, QFont::Medium);
            const QVariant note = index.data(ComputersTableModel::NoteRole);
            const QFont noteFont = TextStyles::font(TextStyles::Style::caption2);
            const int nameHeight = QFontMetrics(nameFont).height();
            // The two lines are centred as one block: a name line of 16 and a note line of 12 with
            // the gap of 2 make 30, so the name starts 15 above the centre. Without a note the
            // block is the name line alone.
            const int total = nameHeight + (note.isValid() ? 2 + QFontMetrics(noteFont).height() : 0);
            int y = cell.center().y() - total / 2;
            p->setFont(nameFont);
            p->setPen(SelectedRow::tone(option, option.palette.text().color()));
            m_text.draw(p, QRect(cell.left(), y, cell.width(), nameHeight),
                        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip,
                        m_text.elided(index.data().toString(), nameFont, cell.width()));
            if (note.isValid()) {
                y += nameHeight + 2;
                p->setFont(noteFont);
                p->setPen(SelectedRow::tone(option, XsanTheme::statusWarning()));
                m_text.draw(p, QRect(cell.left(), y, cell.width(), QFontMetrics(noteFont).height()),
                            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip,
                            m_text.elided(note.toString(), noteFont, cell.width()));
            }
            break;
        }
        case Column::publicIP:
        case Column::metaIP: {
            // The font comes from the model, as in sizeHint, so the address is drawn in the font
            // it was measured with.
            const QFont font = index.data(Qt::FontRole).value<QFont>();
            p->setFont(font);
            p->setPen(SelectedRow::tone(option, option.palette.text().color()));
            m_text.draw(p, cell, Qt::AlignLeft | Qt::AlignVCenter,
                        m_text.elided(index.data().toString(), font, cell.width()));
            break;
        }
        case Column::role:
            RoleBadge::paint(*p, cell, cell.left(), RoleKind(index.data(ComputersTableModel::RoleKindRole).toInt()),
                             index.data().toString(), SelectedRow::tone(option, QColor()));
            break;
        case Column::auth:
        case Column::link: {
            const QRect box(cell.left(), cell.center().y() - 7, 14, 14);
            // The model's icon has its state colour baked in, which could vanish in the selection
            // colour. A selected row therefore tints the bare symbol in the selection's text
            // colour; tone ignores the colour passed to it here, so an empty one will do.
            if (SelectedRow::isSelected(option)) {
                const QString symbol = index.data(ComputersTableModel::SymbolRole).toString();
                p->drawPixmap(box, SymbolIcons::tinted(symbol, 14, SelectedRow::tone(option, QColor()),
                                                       p->device() ? p->device()->devicePixelRatioF() : 1.0));
            } else {
                index.data(Qt::DecorationRole).value<QIcon>().paint(p, box);
            }
            break;
        }
        default:
            break;
        }
        // Undoes the pen, brush, font and render hint set above, as the view goes on to the next
        // cell with the same painter.
        p->restore();
    }

    // Measures with the same fonts, gap and insets that paint uses; a change in one has to be made
    // in the other, or texts are cut.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (index.column() == Column::name) {
            int height = QFontMetrics(TextStyles::font(TextStyles::Style::body, QFont::Medium)).height();
            if (index.data(ComputersTableModel::NoteRole).isValid())
                height += 2 + QFontMetrics(TextStyles::font(TextStyles::Style::caption2)).height();
            // Leaves 8 pixels of air around the lines: with lines of 16 and 12 the row asks for
            // 38, without the note 24, unless the style wants more.
            size.setHeight(qMax(size.height(), height + 8));
            // The name and the note under it both ask for their whole width.
            int width = QFontMetrics(TextStyles::font(TextStyles::Style::body, QFont::Medium))
                            .horizontalAdvance(index.data().toString());
            if (const QVariant note = index.data(ComputersTableModel::NoteRole); note.isValid())
                width = qMax(
                    width,
                    QFontMetrics(TextStyles::font(TextStyles::Style::caption2)).horizontalAdvance(note.toString()));
            // The wider of the two lines decides: a name of 100 over a note of 140 asks for 152.
            size.setWidth(width + 12);
        } else if (isAddress(Column(index.column()))) {
            // Rounded up: a width rounded down would cut the address by a fraction of a pixel.
            size.setWidth(
                qCeil(
                    QFontMetricsF(index.data(Qt::FontRole).value<QFont>()).horizontalAdvance(index.data().toString())) +
                12);
        } else if (index.column() == Column::role) {
            size.setWidth(RoleBadge::badgeSize(index.data().toString()).width() + 12);
        }
        return size;
    }

private:
    // The table repaints its cells at every scroll and selection: their texts are shaped and elided once.
    mutable CachedTextPainter m_text;
};

} // namespace

ComputersView::ComputersView(RadaVuvod* store, LanguageManager* lang, QWidget* parent)
    : QWidget(parent), m_store(store), m_lang(lang) {
    setObjectName(QStringLiteral("computersView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header =
        new SectionHeaderBar(lang->t(QStringLiteral("computers.title")), lang->t(QStringLiteral("computers.subtitle")),
                             QStringLiteral("desktopcomputer"), QColor::fromRgbF(0.35f, 0.48f, 0.78f), this);
    header->setObjectName(QStringLiteral("computersHeader"));
    column->addWidget(header);
    column->addWidget(Divider::horizontal(this));

    m_model = new ComputersTableModel(lang, this);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("computersTable"));
    // Setting the model creates the selection model connected to further down; a model set later
    // would bring a new one, and the connection would stay with the old.
    m_table->setModel(m_model);
    // The view does not take ownership of a delegate, so the table is made its parent to have it
    // deleted along with it.
    m_table->setItemDelegate(new ComputerCellDelegate(m_table));
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Rows stay in the store's order, and reload relies on a table row being the index into the
    // model's list.
    m_table->setSortingEnabled(false);
    m_table->setShowGrid(false);
    m_table->setAlternatingRowColors(true);
    m_table->setFrameShape(QFrame::NoFrame);
    m_table->setWordWrap(false);
    m_table->verticalHeader()->hide();
    // Row heights are set on each reload (see there), not measured again at every layout.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView* columns = m_table->horizontalHeader();
    columns->setHighlightSections(false);
    ColumnSpecs::attach(m_table, ComputersTableModel::kColumns);
    // The name cell draws two lines that can each be cut, so its tooltip text holds the name and
    // the note below it.
    CutCellToolTip::attach(m_table, [](const QModelIndex& index) {
        const QString text = index.data().toString();
        const QVariant note = index.data(ComputersTableModel::NoteRole);
        return index.column() == Column::name && note.isValid() ? text + QLatin1Char('\n') + note.toString() : text;
    });
    column->addWidget(m_table, 1);

    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this, &ComputersView::selectionChanged);
    connect(store, &RadaVuvod::computersChanged, this, &ComputersView::reload);
    // The header's labels hold plain strings and must be set again by hand; the table's texts are
    // asked for anew once the model announces the change. The subtitle label can be null.
    connect(lang, &LanguageManager::languageChanged, this, [this, header] {
        header->titleLabel()->setText(m_lang->t(QStringLiteral("computers.title")));
        if (header->subtitleLabel())
            header->subtitleLabel()->setText(m_lang->t(QStringLiteral("computers.subtitle")));
        m_model->retranslate();
    });
    // The first fill, through the same path as later changes; m_selection is still empty, so
    // nothing gets selected.
    reload();
}

void ComputersView::reload() {
    // Set until the selection is back. If A and B were selected and B is gone, selecting A again
    // would otherwise look like a new pick and move the inspector to A.
    m_restoring = true;
    m_model->setComputers(m_store->computers());
    // A row's height depends only on whether it carries a note: one measurement of each kind serves all rows.
    int heights[2] = {-1, -1};
    for (int row = 0; row < m_model->rowCount(); ++row) {
        // Slot 1 is for rows with a note, slot 0 for those without; -1 means that kind has not
        // been measured yet. With 200 rows of both kinds, two rows are measured and the others
        // take over their heights.
        int& height = heights[m_model->computers().at(row).note.has_value() ? 1 : 0];
        if (height < 0) {
            m_table->resizeRowToContents(row);
            height = m_table->rowHeight(row);
        } else if (m_table->rowHeight(row) != height) {
            m_table->setRowHeight(row, height);
        }
    }
    // The rows whose computers are still there stay selected; that is no new selection.
    QItemSelection keep;
    // The range spans all columns, because selectedRows lists a row only when its whole width is
    // selected.
    for (int row = 0; row < m_model->rowCount(); ++row)
        if (m_selection.contains(m_model->computers().at(row).id))
            keep.select(m_model->index(row, 0), m_model->index(row, Column::numberOfColumns - 1));
    // Replaces whatever is selected; with nothing to keep it leaves the table without a selection.
    m_table->selectionModel()->select(keep, QItemSelectionModel::ClearAndSelect);
    m_restoring = false;
    QSet<QUuid> kept;
    for (const QModelIndex& index : m_table->selectionModel()->selectedRows())
        kept.insert(index.data(ComputersTableModel::IdRole).toUuid());
    // Ids that are gone are dropped here, so a computer that disappears and comes back later is
    // not selected again by itself.
    m_selection = kept;
}

void ComputersView::selectionChanged() {
    const QList<QUuid> ordered = TableSelection::selectedIDs(m_table->selectionModel(), ComputersTableModel::IdRole);
    // Compared as a set, so the order of picking makes no difference; the sorted list is kept for
    // finding the first row.
    const QSet<QUuid> ids(ordered.cbegin(), ordered.cend());
    if (ids == m_selection || m_restoring)
        return;
    // An empty selection is stored too: picking A, clearing, and picking A again then counts as
    // new and is reported once more.
    m_selection = ids;
    // Only a new, non-empty selection is shown, by its first row; clearing it leaves the inspector as it was.
    if (!ordered.isEmpty())
        m_store->input().setInspectorSelection(InspectorSelection::computer(ordered.constFirst()));
}
