/*
 * Builds the Logs pane and keeps its table, filter chips, selection and row heights in step with
 * the store. A refresh or a chip replaces the model's rows, after which the rows of still selected
 * entries are selected again and the heights measured. The selection is held as entry ids, since
 * row numbers do not survive a model reset, and a flag keeps the pane from taking its own
 * reselection for the user's. A selection the user makes goes to the store's input for the
 * inspector. A delegate draws the cells and measures them with the same fonts and margins.
 */
#include "Views/Logs/LogsView.h"

#include "Localization/LanguageManager.h"
#include "Store/RadaVuvod.h"
#include "Theme/SectionHeaderBar.h"
#include "Theme/StatusLight.h"
#include "Theme/SystemColors.h"
#include "Theme/TextStyles.h"
#include "Theme/XsanTheme.h"
#include "Views/Components/CachedTextPainter.h"
#include "Views/Components/ColumnSpec.h"
#include "Views/Components/CutCellToolTip.h"
#include "Views/Components/Divider.h"
#include "Views/Components/FilterChipBar.h"
#include "Views/Components/SelectedRow.h"
#include "Views/Components/StatusLights.h"
#include "Views/Components/TableSelection.h"
#include "Views/Logs/LogsTableModel.h"

#include <QAbstractButton>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using Column = LogsTableModel::Column;

// Every shaped text and measured height is kept between paints: a filter shows the same rows again, and shaping
// them anew at each paint and size query was most of a filter change's time.
class LogCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Draws one cell from the model's roles. The fonts, insets and offsets used here are counted
    // again in sizeHint, so a change to one needs the same change in the other, or texts are cut
    // or rows leave gaps.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem base = option;
        initStyleOption(&base, index);
        SelectedRow::paintBackground(p, base);

        const bool selected = option.state & QStyle::State_Selected;
        const QColor primary = selected ? option.palette.highlightedText().color() : option.palette.text().color();
        // On a selected row the secondary texts take the highlight's text color too, as the normal
        // secondary label color is not chosen for that background.
        const QColor secondary = selected ? primary : SystemColors::secondaryLabel();
        // The level column is narrow: its cells keep less room at their edges.
        const int inset = index.column() == Column::level ? 3 : 6;
        const QRect cell = option.rect.adjusted(inset, 3, -inset, -3);
        const auto severity = SANLogSeverity(index.data(LogsTableModel::SeverityRole).toInt());
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        switch (Column(index.column())) {
        case Column::level: {
            p->setPen(Qt::NoPen);
            p->setBrush(StatusLight::color(StatusLights::of(severity)));
            p->drawEllipse(QRectF(cell.left(), cell.center().y() - 4.0, 9, 9));
            p->setFont(TextStyles::font(TextStyles::Style::caption, QFont::DemiBold));
            p->setPen(SelectedRow::tone(option, StatusLight::color(StatusLights::of(severity))));
            // The dot is 9 wide, so a title starting 15 from the cell's left edge leaves a gap of
            // 6 after it.
            const QRect title = cell.adjusted(15, 0, 0, 0);
            m_text.draw(p, title, Qt::AlignLeft | Qt::AlignVCenter,
                        m_text.elided(index.data().toString(), p->font(), title.width()));
            break;
        }
        case Column::time: {
            p->setFont(timeFont());
            p->setPen(secondary);
            m_text.draw(p, cell, Qt::AlignLeft | Qt::AlignVCenter, index.data().toString());
            break;
        }
        case Column::source:
            p->setFont(TextStyles::font(TextStyles::Style::body));
            p->setPen(secondary);
            m_text.draw(p, cell, Qt::AlignLeft | Qt::AlignVCenter,
                        m_text.elided(index.data().toString(), p->font(), cell.width()));
            break;
        case Column::summary: {
            const QString title = index.data().toString();
            const QFont titleFont = TextStyles::font(TextStyles::Style::body, QFont::Medium);
            // The title's wrapped height is needed before anything is drawn, because the detail
            // line is placed 2 below it.
            const int titleHeight = m_text.wrappedHeight(title, titleFont, cell.width());
            p->setFont(titleFont);
            p->setPen(primary);
            m_text.draw(p, QRect(cell.left(), cell.top(), cell.width(), titleHeight), Qt::TextWordWrap | Qt::AlignLeft,
                        title);
            // The detail stays on one line.
            const QFont detailFont = TextStyles::font(TextStyles::Style::caption);
            // Line breaks and runs of spaces in the detail become single spaces, so that it can be
            // elided as one line.
            const QString detail = index.data(LogsTableModel::DetailRole).toString().simplified();
            p->setFont(detailFont);
            p->setPen(secondary);
            m_text.draw(
                p, QRect(cell.left(), cell.top() + titleHeight + 2, cell.width(), QFontMetrics(detailFont).height()),
                Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, m_text.elided(detail, detailFont, cell.width()));
            break;
        }
        default:
            break;
        }
        p->restore();
    }

    // Gives the size a cell needs, for the row heights and for the columns' widths. The answer is
    // cached by text, font, width and column, as a table layout asks for the same cells many
    // times.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QString text = index.data().toString();
        // Without a cell to fit (the columns measuring their need), the title asks for its width on one line.
        const bool measuring = option.rect.width() <= 0;
        // The 12 is the inset of 6 on both sides that paint takes off, so the title is wrapped
        // here at the width it is drawn in. A cell 300 wide wraps its title at 288.
        const int width = (measuring ? 320 : option.rect.width()) - 12;
        // Only the summary's size depends on the cell's width, so the other columns share one
        // entry per text under -1. The summary's measuring pass is kept under -2, apart from its
        // sizes in a real cell. The column is part of the key because the same text is measured in
        // a different font in each.
        const CachedTextPainter::Key key{text, option.font,
                                         index.column() != Column::summary ? -1
                                         : measuring                       ? -2
                                                                           : width,
                                         index.column()};
        if (const auto hit = m_sizes.constFind(key); hit != m_sizes.cend())
            return *hit;
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (index.column() == Column::summary) {
            const QFont titleFont = TextStyles::font(TextStyles::Style::body, QFont::Medium);
            // Title, gap of 2, one caption line for the detail, and 6 for the inset of 3 that
            // paint leaves at the top and bottom.
            const int height = m_text.wrappedHeight(text, titleFont, width) + 2 +
                               QFontMetrics(TextStyles::font(TextStyles::Style::caption)).height() + 6;
            size.setHeight(qMax(size.height(), height));
            // The title wraps to the cell's width; only a single word wider than that would need more.
            const int oneLine = QFontMetrics(titleFont).horizontalAdvance(text) + 12 + 1;
            // A title 400 wide asks for 413 when measuring, but in a cell 300 wide the hint is
            // held at 300 and the wrapped height makes up for the rest.
            size.setWidth(measuring ? oneLine : qMin(oneLine, width + 12));
        } else {
            // As painted: the level after its dot, the time in its own face, the source in the body face.
            const bool level = index.column() == Column::level;
            const QFont font = level ? TextStyles::font(TextStyles::Style::caption, QFont::DemiBold)
                               : index.column() == Column::time ? timeFont()
                                                                : TextStyles::font(TextStyles::Style::body);
            // The level needs its two insets of 3 and the 15 before its title, the others two
            // insets of 6; the last 2 are spare. A level text 40 wide asks for 63, a time 110 wide
            // for 124.
            size.setWidth(QFontMetrics(font).horizontalAdvance(text) + (level ? 2 * 3 + 15 : 12) + 2);
        }
        // Bounded: widths come and go as the window is resized.
        if (m_sizes.size() > 8000)
            m_sizes.clear();
        m_sizes.insert(key, size);
        return size;
    }

private:
    // The caption style's font with the family of the system's fixed font, so that the digits of
    // the times line up from row to row. Painting and measuring both take it from here.
    static QFont timeFont() {
        QFont font = TextStyles::font(TextStyles::Style::caption);
        font.setStyleHint(QFont::Monospace);
        font.setFamily(QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
        return font;
    }

    // Mutable because paint and sizeHint are const in the base class, yet both fill these caches.
    mutable CachedTextPainter m_text;
    mutable QHash<CachedTextPainter::Key, QSize> m_sizes;
};

} // namespace

QString LogsView::rawValue(LogFilter filter) {
    switch (filter) {
    case LogFilter::all:
        return QStringLiteral("all");
    case LogFilter::error:
        return QStringLiteral("error");
    case LogFilter::warning:
        return QStringLiteral("warning");
    case LogFilter::info:
        break;
    }
    return QStringLiteral("info");
}

// No value stands for no severity condition, which is how the model reads it: the all chip shows
// every entry.
std::optional<SANLogSeverity> LogsView::severityOf(LogFilter filter) {
    switch (filter) {
    case LogFilter::all:
        return std::nullopt;
    case LogFilter::error:
        return SANLogSeverity::error;
    case LogFilter::warning:
        return SANLogSeverity::warning;
    case LogFilter::info:
        break;
    }
    return SANLogSeverity::info;
}

LogsView::LogsView(RadaVuvod* store, LanguageManager* lang, QWidget* parent)
    : QWidget(parent), m_store(store), m_lang(lang) {
    setObjectName(QStringLiteral("logsView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* headerRow = new QWidget(this);
    auto* header = new QHBoxLayout(headerRow);
    header->setContentsMargins(0, 0, 16, 0);
    auto* bar = new SectionHeaderBar(lang->t(QStringLiteral("logs.title")), lang->t(QStringLiteral("logs.subtitle")),
                                     QStringLiteral("list.bullet.rectangle"), XsanTheme::accent(), headerRow);
    bar->setObjectName(QStringLiteral("logsHeader"));
    header->addWidget(bar, 1);
    const QList<std::pair<QString, QString>> chipItems = {
        {rawValue(LogFilter::all), lang->t(QStringLiteral("log.filter.all"))},
        {rawValue(LogFilter::error), lang->t(QStringLiteral("log.severity.error"))},
        {rawValue(LogFilter::warning), lang->t(QStringLiteral("log.severity.warning"))},
        {rawValue(LogFilter::info), lang->t(QStringLiteral("log.severity.info"))},
    };
    // The chip callback holds a guarded pointer, so a call arriving after the pane is gone does
    // nothing.
    QPointer<LogsView> self(this);
    m_chips = FilterChipBar::make<QString>(
        chipItems, rawValue(m_filter), XsanTheme::accent(),
        [self](const QString& raw) {
            if (!self)
                return;
            // Turns the chip's raw value back into its choice by comparing it with each one's; a
            // value that matches none leaves the filter as it is.
            for (LogFilter f : {LogFilter::all, LogFilter::error, LogFilter::warning, LogFilter::info})
                if (rawValue(f) == raw)
                    self->setFilter(f);
        },
        headerRow);
    m_chips->setObjectName(QStringLiteral("logsFilter"));
    header->addWidget(m_chips, 0, Qt::AlignVCenter);
    column->addWidget(headerRow);

    column->addWidget(Divider::horizontal(this));

    m_model = new LogsTableModel(lang, this);
    m_model->setFilter(severityOf(m_filter));
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("logsTable"));
    m_table->setModel(m_model);
    m_table->setItemDelegate(new LogCellDelegate(m_table));
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The model already delivers the rows newest first and has no sorting of its own for a header
    // click to call.
    m_table->setSortingEnabled(false);
    m_table->setShowGrid(false);
    m_table->setAlternatingRowColors(true);
    m_table->setFrameShape(QFrame::NoFrame);
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    m_table->verticalHeader()->hide();
    QHeaderView* columns = m_table->horizontalHeader();
    columns->setHighlightSections(false);
    ColumnSpecs::attach(m_table, LogsTableModel::kColumns);
    CutCellToolTip::attach(m_table);
    column->addWidget(m_table, 1);

    // Connected after setModel, which gives the table a new selection model; a connection made to
    // an earlier one would hear nothing.
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this, &LogsView::selectionChanged);
    connect(columns, &QHeaderView::sectionResized, this, &LogsView::scheduleRowHeights);
    m_table->viewport()->installEventFilter(this);
    connect(m_table, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu* menu = makeContextMenu(this);
        // The menu deletes itself on closing, but an empty one is not shown and so does not close:
        // it is deleted here, or each such right click would leave one more child on the pane.
        if (!menu->isEmpty())
            menu->popup(m_table->viewport()->mapToGlobal(at));
        else
            menu->deleteLater();
    });
    connect(store, &RadaVuvod::logsChanged, this, &LogsView::reload);
    connect(lang, &LanguageManager::languageChanged, this, [this, bar] {
        bar->titleLabel()->setText(m_lang->t(QStringLiteral("logs.title")));
        if (bar->subtitleLabel())
            bar->subtitleLabel()->setText(m_lang->t(QStringLiteral("logs.subtitle")));
        // In the order of chipItems above, one key per chip. The loop runs to the bar's chip
        // count, so a new chip needs its key here at the same place.
        const char* keys[] = {"log.filter.all", "log.severity.error", "log.severity.warning", "log.severity.info"};
        for (int i = 0; i < m_chips->count(); ++i)
            m_chips->chip(i)->setText(m_lang->t(QString::fromLatin1(keys[i])));
        m_model->retranslate();
        // Translated titles can wrap to a different number of lines.
        fitRowHeights();
    });
    reload();
}

// Watches the viewport, whose width also changes when a scroll bar comes or goes. The event is
// only observed and still reaches the table.
bool LogsView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_table->viewport() && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        scheduleRowHeights();
    return QWidget::eventFilter(watched, event);
}

// Dragging a column edge reports a new size again and again; the request goes through the
// coalesced call rather than measuring every row at each report.
void LogsView::scheduleRowHeights() {
    m_fitRowHeightsSoon.request();
}

bool LogsView::fitRowHeights() {
    // As resizeRowsToContents, but the table does not hear of each row's new height: it would repaint every
    // resized row once more on a timer of its own. One layout afterwards covers them all.
    QHeaderView* rows = m_table->verticalHeader();
    // Through the base class because QTableView declares sizeHintForRow protected; the call is
    // virtual and still runs the table's own version.
    const QAbstractItemView* view = m_table;
    bool changed = false;
    {
        const QSignalBlocker quiet(rows);
        for (int row = 0; row < m_model->rowCount(); ++row) {
            // The taller of the cells' and the row header's hints, held within the header's
            // limits. With hints of 41 and 24 and a minimum of 20, the row becomes 41 high.
            const int height =
                qBound(rows->minimumSectionSize(), qMax(view->sizeHintForRow(row), rows->sectionSizeHint(row)),
                       rows->maximumSectionSize());
            if (rows->sectionSize(row) != height) {
                rows->resizeSection(row, height);
                changed = true;
            }
        }
    }
    if (changed)
        m_table->doItemsLayout();
    return changed;
}

void LogsView::setFilter(LogFilter filter) {
    m_filter = filter;
    m_chips->setSelectionValue(rawValue(filter));
    // Raised before the model resets and lowered in restoreRows, so that selectionChanged leaves
    // m_selection alone in between. With an error and an info entry selected, filtering to errors
    // shows one of them selected, and going back to all selects both again.
    m_restoring = true;
    m_model->setFilter(severityOf(filter));
    restoreRows();
}

void LogsView::reload() {
    m_restoring = true;
    m_model->setLogs(m_store->logs());
    restoreRows();
}

void LogsView::restoreRows() {
    // Rows of still selected entries are selected again; the pane's own selection is not changed by a reload.
    QItemSelection keep;
    // Ids of entries not shown match no row and stay in m_selection. The range spans all columns,
    // since the selection model takes it as given and does not widen it to the row.
    for (int row = 0; row < m_model->rowCount(); ++row)
        if (m_selection.contains(m_model->entry(row).id))
            keep.select(m_model->index(row, 0), m_model->index(row, Column::numberOfColumns - 1));
    m_table->selectionModel()->select(keep, QItemSelectionModel::ClearAndSelect);
    m_restoring = false;
    // Taken before the layout below, to tell afterwards whether the summary column got a new
    // width.
    const int summaryWidth = m_table->horizontalHeader()->sectionSize(Column::summary);
    // The reset's own delayed layout would paint the table a second time: laid out now, painted once.
    if (!fitRowHeights())
        m_table->doItemsLayout();
    // So would a scroll bar the new rows bring or take away: the header stretches the summary to the new width
    // on a timer of its own, and the row heights follow it.
    QMetaObject::invokeMethod(m_table->horizontalHeader(), "resizeSections", Qt::DirectConnection);
    // If a scroll bar 15 wide appears, a summary of 600 shrinks to 585 and some titles may need
    // another line, so the heights just set are measured again.
    if (m_table->horizontalHeader()->sectionSize(Column::summary) != summaryWidth)
        fitRowHeights();
}

// Takes over a selection the user made: remembers its ids and shows the first one in the
// inspector.
void LogsView::selectionChanged() {
    if (m_restoring)
        return;
    const QList<QUuid> ids = TableSelection::selectedIDs(m_table->selectionModel(), LogsTableModel::IdRole);
    // Compared as sets, so the same entries reported in another order do not send the inspector a
    // selection again.
    if (QSet<QUuid>(ids.cbegin(), ids.cend()) == selection())
        return;
    m_selection = ids;
    // Clearing the selection sends nothing, so the inspector's selection is left as it was.
    if (!ids.isEmpty())
        m_store->input().setInspectorSelection(InspectorSelection::log(ids.constFirst()));
}

// Gives back a menu in every case, without items when nothing is selected or the entry has no
// related asset; the caller tells by isEmpty. With several entries selected, the first one
// decides.
QMenu* LogsView::makeContextMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("logsContextMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (m_selection.isEmpty())
        return menu;
    // Looked up by id in the store, as a refresh may have dropped an entry that m_selection still
    // names.
    const auto entry = m_store->log(m_selection.constFirst());
    if (!entry || !entry->relatedAsset)
        return menu;
    QPointer<RadaVuvod> store(m_store);
    // A copy for the handler, which runs after this function has returned and its entry is gone.
    const SANAsset target = *entry->relatedAsset;
    QAction* go = menu->addAction(m_lang->t(QStringLiteral("logs.gotoRelated")));
    go->setObjectName(QStringLiteral("logsGotoRelated"));
    connect(go, &QAction::triggered, menu, [store, target] {
        if (store)
            store->input().setSelectedAsset(target);
    });
    return menu;
}
