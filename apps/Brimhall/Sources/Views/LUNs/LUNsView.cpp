/*
 * Shows the store's LUNs in a table that can be filtered, with buttons and a context menu that
 * lead to labelling. A change in the store, the filter or the language ends in rebuild(), which
 * refills the model, drops hidden rows from m_selection and selects the remaining ones in the
 * table again. m_selection is the selection the actions work from; the table reports user changes
 * to it through setSelection, which also tells the inspector. m_syncing is raised while the code
 * itself alters the table, so that such changes are not taken for the user's. A stack switches
 * between the table and a page for the empty list.
 */
#include "Views/LUNs/LUNsView.h"

#include "Localization/LanguageManager.h"
#include "Localization/UiText.h"
#include "Store/RadaVuvod.h"
#include "Store/RadaVuvodVolumeActions.h"
#include "Theme/EmptyStateView.h"
#include "Theme/SectionHeaderBar.h"
#include "Theme/SymbolIcons.h"
#include "Theme/SystemColors.h"
#include "Theme/TextStyles.h"
#include "Theme/ThemedLabel.h"
#include "Theme/XsanTheme.h"
#include "Views/Components/ColumnSpec.h"
#include "Views/Components/CutCellToolTip.h"
#include "Views/Components/DetailsMessage.h"
#include "Views/Components/Divider.h"
#include "Views/Components/FilterChipBar.h"
#include "Views/LUNs/LUNCellDelegate.h"
#include "Views/LUNs/LUNTableModel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

QColor lunTint() {
    return QColor::fromRgbF(0.18f, 0.62f, 0.55f);
}

const char* chipKey(LUNsView::LUNFilter filter) {
    switch (filter) {
    case LUNsView::LUNFilter::all:
        return "luns.filter.all";
    case LUNsView::LUNFilter::labeled:
        return "luns.filter.labeled";
    case LUNsView::LUNFilter::unlabeled:
        return "luns.filter.unlabeled";
    case LUNsView::LUNFilter::free:
        return "luns.filter.available";
    }
    // Reached for no named filter; it gives a value outside the enum a defined result.
    return "";
}

// The order of the chips from left to right. retranslate() finds a chip's key by its position
// here, so chips must be made from this array and in this order.
constexpr LUNsView::LUNFilter kFilters[] = {LUNsView::LUNFilter::all, LUNsView::LUNFilter::labeled,
                                            LUNsView::LUNFilter::unlabeled, LUNsView::LUNFilter::free};

} // namespace

// The order of the steps counts: the stack is made before the table that takes it as parent,
// connectTable() needs the table's selection model, and retranslate() comes last because it writes
// to the header, the chips and the buttons, makes the empty page and fills the table.
LUNsView::LUNsView(RadaVuvod* store, LanguageManager* lang, QWidget* parent)
    : QWidget(parent), m_store(store), m_lang(lang) {
    setObjectName(QStringLiteral("lunsView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(buildHeader());

    column->addWidget(Divider::framedHorizontal(this));

    // The list a failed scan left standing, and why it may no longer hold.
    m_staleNote = new ThemedLabel(
        QString(), TextStyles::font(TextStyles::Style::caption),
        [] { return SystemColors::readable(XsanTheme::statusWarning()); }, this);
    m_staleNote->setObjectName(QStringLiteral("lunsStaleNote"));
    m_staleNote->setWordWrap(true);
    m_staleNote->setTextFormat(Qt::PlainText);
    m_staleNote->setContentsMargins(14, 6, 14, 6);
    // Hidden until updateStaleNote() finds a failed scan with a list still standing.
    m_staleNote->hide();
    column->addWidget(m_staleNote);

    m_content = new QStackedWidget(this);
    m_content->addWidget(buildTable());
    column->addWidget(m_content, 1);
    connectTable();

    connect(m_store, &RadaVuvod::lunsChanged, this, &LUNsView::rebuild);
    connect(m_store, &RadaVuvod::lunQueryStatusChanged, this, [this] {
        // A new scan result starts with its details folded; the flag is cleared before the page is
        // rebuilt because the page reads it.
        m_emptyDetailsShown = false;
        rebuildEmptyState();
        updateStaleNote();
    });
    // A change of the busy flag touches the buttons alone, so the table is not refilled when an
    // action starts or ends.
    connect(m_store, &RadaVuvod::isBusyChanged, this, &LUNsView::updateButtons);
    connect(m_lang, &LanguageManager::languageChanged, this, &LUNsView::retranslate);

    retranslate();
}

// Makes the title row with the filter chips and, below it, the row of buttons. The buttons get no
// text here: retranslate() sets it, at construction as well as on a change of language.
QLayout* LUNsView::buildHeader() {
    auto* headerBlock = new QVBoxLayout;
    headerBlock->setContentsMargins(0, 4, 0, 8);
    headerBlock->setSpacing(10);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(10);
    m_header = new SectionHeaderBar(m_lang->t(QStringLiteral("luns.title")), m_lang->t(QStringLiteral("luns.subtitle")),
                                    QStringLiteral("internaldrive"), lunTint(), this);
    titleRow->addWidget(m_header, 0, Qt::AlignVCenter);
    titleRow->addStretch(1);
    QList<std::pair<LUNFilter, QString>> items;
    for (LUNFilter f : kFilters)
        items.append({f, m_lang->t(QLatin1String(chipKey(f)))});
    m_chips = FilterChipBar::make<LUNFilter>(
        items, m_filter, XsanTheme::accent(), [this](const LUNFilter& f) { setFilter(f); }, this);
    m_chips->setObjectName(QStringLiteral("lunsFilter"));
    m_chips->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    titleRow->addWidget(m_chips, 0, Qt::AlignVCenter);
    titleRow->addSpacing(12);
    headerBlock->addLayout(titleRow);

    auto* buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(10);
    buttonRow->setContentsMargins(0, 0, 12, 0);
    buttonRow->addStretch(1);
    m_refresh = new QPushButton(this);
    m_refresh->setObjectName(QStringLiteral("lunsRefresh"));
    m_refresh->setIcon(SymbolIcons::icon(QStringLiteral("arrow.clockwise")));
    connect(m_refresh, &QPushButton::clicked, this, [this] { m_store->refresh(); });
    m_labelSelected = new QPushButton(this);
    m_labelSelected->setObjectName(QStringLiteral("lunsLabelSelected"));
    // The selection is worked out at the click, so the sheet gets the LUNs that can be labelled by
    // then; selected LUNs assigned to a volume are left out.
    connect(m_labelSelected, &QPushButton::clicked, this,
            [this] { m_store->volumeActions()->openLabelLUNSheet(labelableSelection()); });
    m_labelUnlabeled = new QPushButton(this);
    m_labelUnlabeled->setObjectName(QStringLiteral("lunsLabelUnlabeled"));
    // This button hands over an empty set, that is, no LUN chosen beforehand, whatever is selected
    // in the table.
    connect(m_labelUnlabeled, &QPushButton::clicked, this, [this] { m_store->volumeActions()->openLabelLUNSheet({}); });
    buttonRow->addWidget(m_refresh);
    buttonRow->addWidget(m_labelSelected);
    buttonRow->addWidget(m_labelUnlabeled);
    headerBlock->addLayout(buttonRow);
    return headerBlock;
}

// Makes the model, the table and its delegate, and ties the row heights to the width of the label
// column. The page is added to the stack by the caller.
QWidget* LUNsView::buildTable() {
    m_model = new LUNTableModel(m_lang, this);
    m_table = new QTableView(m_content);
    m_table->setObjectName(QStringLiteral("lunsTable"));
    m_table->setModel(m_model);
    auto* delegate = new LUNCellDelegate(m_lang, m_table);
    m_table->setItemDelegate(delegate);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setShowGrid(false);
    m_table->setAlternatingRowColors(true);
    // The table's own wrapping is off; the delegate breaks the notes into lines itself.
    m_table->setWordWrap(false);
    m_table->verticalHeader()->hide();
    // Every row has room for a label with two lines of note, so no note is cut at the row's edge.
    m_table->verticalHeader()->setDefaultSectionSize(LUNCellDelegate::rowHeight());
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    ColumnSpecs::attach(m_table, LUNTableModel::kColumns);
    // Where the label column is too narrow for a note in two lines (the inspector beside it at a small window), the
    // note wraps to more and its row grows to hold them: a note is never cut mid-word.
    const auto fitRows = [this, delegate] {
        // The delegate wraps to the column's present width, so the same note can need two lines in
        // a wide column and three in a narrow one.
        const int width = m_table->columnWidth(LUNTableModel::label);
        const QList<XsanLUN>& luns = m_model->luns();
        for (int row = 0; row < int(luns.size()); ++row) {
            if (!luns.at(row).note)
                continue;
            const int height = qMax(LUNCellDelegate::rowHeight(), delegate->labelCellHeight(luns.at(row), width));
            // Setting a height makes the table lay itself out, so rows that already fit are left
            // alone.
            if (m_table->rowHeight(row) != height)
                m_table->setRowHeight(row, height);
        }
    };
    // A note's wrapping depends on the label column alone, so resizing the other columns does not
    // set off the loop over the rows.
    connect(m_table->horizontalHeader(), &QHeaderView::sectionResized, this, [fitRows](int section) {
        if (section == LUNTableModel::label)
            fitRows();
    });
    // A new list can bring other notes while the column keeps its width, in which case
    // sectionResized would not tell of it.
    connect(m_model, &QAbstractItemModel::modelReset, this, fitRows);
    // The model's retranslate() emits dataChanged, so the heights are measured again after a
    // change of language.
    connect(m_model, &QAbstractItemModel::dataChanged, this, fitRows);
    // The label's cell shows its note under it, so its whole text holds both.
    CutCellToolTip::attach(m_table, [this](const QModelIndex& index) {
        const QString text = index.data().toString();
        const XsanLUN& lun = m_model->lunAt(index.row());
        if (index.column() != LUNTableModel::label || !lun.note)
            return text;
        return text + QLatin1Char('\n') + lun.note->render();
    });
    return m_table;
}

// Connects the table's selection and its context menu. It runs after the model is set, because
// setting a model gives the table a new selection model and a connection to an earlier one would
// be lost.
void LUNsView::connectTable() {
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // Set while rebuild() and syncTableSelection() work on the table; m_selection is then the
        // source and must not be overwritten from it.
        if (m_syncing)
            return;
        // The selection is what the table shows selected, nothing a filter hides.
        QSet<QUuid> ids;
        // selectedRows() counts a row when its cells are selected right across, which is why
        // syncTableSelection() selects from the first column to the last.
        for (const QModelIndex& row : m_table->selectionModel()->selectedRows())
            ids.insert(m_model->lunAt(row.row()).id);
        setSelection(ids);
    });
    connect(m_table, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        const QModelIndex index = m_table->indexAt(pos);
        QList<QUuid> ids;
        // A click below the last row leaves the list empty; the menu still opens, with labelling
        // disabled and the refresh at hand.
        if (index.isValid()) {
            const QUuid clicked = m_model->lunAt(index.row()).id;
            if (m_selection.contains(clicked)) {
                // The selected rows, the clicked one first.
                ids.append(clicked);
                // The others follow in table order: with A, B and C selected and a click on C, the
                // list is C, A, B. makeContextMenu() takes the first one for the action that
                // concerns a single LUN.
                for (const XsanLUN& lun : m_model->luns())
                    if (lun.id != clicked && m_selection.contains(lun.id))
                        ids.append(lun.id);
            } else {
                // A click outside the selection concerns the clicked LUN alone.
                ids.append(clicked);
            }
        }
        QMenu* menu = makeContextMenu(ids, this);
        // popup() returns at once, so the menu cannot be deleted here; it deletes itself when it
        // closes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(m_table->viewport()->mapToGlobal(pos));
    });
}

// Keeps the store's order and works on the list it is given alone, so it can be used without a
// view.
QList<XsanLUN> LUNsView::filterLUNs(const QList<XsanLUN>& luns, LUNFilter filter) {
    QList<XsanLUN> out;
    for (const XsanLUN& lun : luns) {
        bool pass = true;
        switch (filter) {
        case LUNFilter::all:
            break;
        case LUNFilter::labeled:
            pass = lun.isLabeled;
            break;
        case LUNFilter::unlabeled:
            pass = !lun.isLabeled;
            break;
        case LUNFilter::free:
            // Free asks for more than a label: a labelled LUN that a volume expects is left out,
            // and so is an unlabelled one, which has a chip of its own.
            pass = lun.isLabeled && !lun.isExpectedByVolume();
            break;
        }
        if (pass)
            out.append(lun);
    }
    return out;
}

QList<XsanLUN> LUNsView::filteredLUNs() const {
    return filterLUNs(m_store->luns(), m_filter);
}

// Looks the identifiers up in the store and keeps those whose LUN is still there and not assigned
// to a volume. The result is a set, so the order of the identifiers is lost.
QSet<QUuid> LUNsView::labelableOf(const QList<QUuid>& ids) const {
    QSet<QUuid> out;
    for (const QUuid& id : ids)
        if (const auto lun = m_store->lun(id); lun && !lun->isAssignedToVolume())
            out.insert(id);
    return out;
}

QSet<QUuid> LUNsView::labelableSelection() const {
    return labelableOf(m_selection.values());
}

// Goes through the whole store and not the filtered rows, so the button it governs does not depend
// on the chosen chip.
bool LUNsView::hasUnlabeledFreeLUN() const {
    for (const XsanLUN& lun : m_store->luns())
        if (!lun.isLabeled && !lun.isAssignedToVolume())
            return true;
    return false;
}

// Chooses the tooltip by how many selected LUNs can be labelled. Of three selected, three give the
// general help, none gives the text for LUNs that are all owned, and two give the partial text
// with the number 2. An empty selection gets the general help as well.
QString LUNsView::selectionHelp() const {
    const qsizetype n = labelableSelection().size();
    if (m_selection.isEmpty() || n >= m_selection.size())
        return UiText("luns.help.oneToOne").render(m_lang->language());
    if (n == 0)
        return UiText("status.lunsAllOwned").render(m_lang->language());
    return UiText("luns.help.partly", n).render(m_lang->language());
}

void LUNsView::setFilter(LUNFilter filter) {
    // Stored before rebuild(), which reads it through filteredLUNs().
    m_filter = filter;
    m_chips->setSelectionValue(filter);
    rebuild();
}

// The one place where m_selection is replaced. The inspector is told when the selection has
// changed and is not empty; emptying it leaves the inspector on what it showed.
void LUNsView::setSelection(const QSet<QUuid>& ids) {
    const bool changed = ids != m_selection;
    m_selection = ids;
    // Done even for an equal set, before the early return, because the buttons also depend on the
    // state of the LUNs in the store.
    updateButtons();
    if (!changed || ids.isEmpty())
        return;
    // The first selected LUN in table order goes to the inspector.
    for (const XsanLUN& lun : m_model->luns())
        if (ids.contains(lun.id)) {
            m_store->input().setInspectorSelection(InspectorSelection::lun(lun.id));
            return;
        }
    // Reached when none of the identifiers has a row in the table. The set is not empty here, but
    // it has no fixed order, so which LUN it gives is not determined.
    m_store->input().setInspectorSelection(InspectorSelection::lun(*ids.cbegin()));
}

// Builds the menu for the given LUNs without showing it; the caller does that and sees to its
// deletion. The first identifier decides whether the restore action is offered, the whole list
// what labelling applies to.
QMenu* LUNsView::makeContextMenu(const QList<QUuid>& ids, QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("lunContextMenu"));
    // The actions hold the store through a QPointer and test it, as it may be gone by the time one
    // is chosen.
    QPointer<RadaVuvod> store(m_store);
    // Worked out once, so the enabled state and the action speak of the same LUNs while the menu
    // is open.
    const QSet<QUuid> labelable = labelableOf(ids);
    QAction* label = menu->addAction(m_lang->t(QStringLiteral("luns.labelSelected")), this, [store, labelable] {
        if (store)
            store->volumeActions()->openLabelLUNSheet(labelable);
    });
    label->setObjectName(QStringLiteral("lunLabelSelected"));
    QAction* restore = nullptr;
    if (!ids.isEmpty()) {
        const QUuid first = ids.first();
        // Restoring is offered for a LUN that carries a note and is not assigned to a volume;
        // otherwise the action is not in the menu at all.
        if (const auto lun = m_store->lun(first); lun && lun->note && !lun->isAssignedToVolume()) {
            restore = menu->addAction(m_lang->t(QStringLiteral("insp.restoreExpected")), this, [store, first] {
                if (store)
                    store->volumeActions()->restoreExpectedLabelReportingFailure(first);
            });
            restore->setObjectName(QStringLiteral("lunRestoreExpected"));
        }
    }
    // Nothing that leads to a label write starts while another action runs; the menu follows the busy flag
    // while it is open.
    const auto follow = [this, label, restore, labelable] {
        const bool busy = m_store->isBusy();
        label->setEnabled(!labelable.isEmpty() && !busy);
        if (restore)
            restore->setEnabled(!busy);
    };
    // The signal tells of changes alone, so the state at opening has to be set by hand.
    follow();
    // The menu is the context of the connection, which therefore ends when the menu is deleted.
    connect(m_store, &RadaVuvod::isBusyChanged, menu, follow);
    QAction* refresh = menu->addAction(m_lang->t(QStringLiteral("action.refresh")), this, [store] {
        if (store)
            store->refresh();
    });
    refresh->setObjectName(QStringLiteral("lunRefresh"));
    return menu;
}

void LUNsView::rebuild() {
    m_syncing = true;
    // When the filtered list equals the old one the model does not reset, but the steps below
    // still run, since the selection, the empty page or the buttons may need it.
    m_model->setLUNs(filteredLUNs());
    m_syncing = false;
    // Rows the filter now hides leave the selection: no action may reach a LUN the user cannot see selected.
    QSet<QUuid> shown;
    // Keeps the identifiers that still have a row. With A and B selected and B filtered out, A
    // remains.
    for (const QUuid& id : std::as_const(m_selection))
        if (m_model->rowOf(id) >= 0)
            shown.insert(id);
    // Going through setSelection() moves the inspector to the first LUN that is left.
    if (shown != m_selection)
        setSelection(shown);
    // A model reset clears the table's selection, so it is put back from m_selection, after that
    // has been cut down to the visible rows.
    syncTableSelection();
    // The empty page depends on the filtered rows, so it also appears when the store has LUNs but
    // none passes the filter. m_empty must exist by now; the cast gives both branches one type.
    m_content->setCurrentWidget(m_model->rowCount() == 0 ? static_cast<QWidget*>(m_empty) : m_table);
    updateStaleNote();
    // The reset's own delayed layout would paint the table a second time: laid out now, painted once.
    m_table->doItemsLayout();
    updateButtons();
}

// Carries m_selection over to the table, the opposite way to the handler in connectTable().
void LUNsView::syncTableSelection() {
    m_syncing = true;
    QItemSelection visible;
    for (int row = 0; row < m_model->rowCount(); ++row)
        if (m_selection.contains(m_model->lunAt(row).id))
            visible.select(m_model->index(row, 0), m_model->index(row, LUNTableModel::numberOfColumns - 1));
    // The rows are gathered first and set in one step, so the table goes from the old selection to
    // the new one without an empty state between.
    m_table->selectionModel()->select(visible, QItemSelectionModel::ClearAndSelect);
    m_syncing = false;
}

// While the store is busy the three buttons are disabled; otherwise the labelling buttons also
// need a LUN they can act on. The tooltip is renewed here because it depends on the selection.
void LUNsView::updateButtons() {
    const bool busy = m_store->isBusy();
    m_refresh->setEnabled(!busy);
    m_labelSelected->setEnabled(!labelableSelection().isEmpty() && !busy);
    m_labelSelected->setToolTip(selectionHelp());
    m_labelUnlabeled->setEnabled(hasUnlabeledFreeLUN() && !busy);
}

void LUNsView::rebuildEmptyState() {
    // The empty state tells of the last scan, whichever chip is chosen.
    const LUNQueryStatus status = m_store->lunQueryStatus();
    auto* empty = new EmptyStateView(QStringLiteral("internaldrive"), status.emptyTitle().render(m_lang->language()),
                                     status.emptyMessage().render(m_lang->language()), m_content);
    empty->setObjectName(QStringLiteral("lunsEmptyState"));
    // A failure with details gets a message that can be unfolded in place of the plain text.
    // Whether it is open is kept in m_emptyDetailsShown, outside the page, so a rebuild for
    // another language leaves it as the user had it.
    if (const UiText failure = status.emptyFailure(); failure.hasDetails()) {
        auto* message = new DetailsMessage(QStringLiteral("lunsEmptyMessage"), empty);
        message->label()->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        message->label()->setFont(TextStyles::font(TextStyles::Style::callout));
        SystemColors::setTextColor(message->label(), SystemColors::secondaryLabel());
        message->setMessage(failure);
        message->setDetailsShown(m_emptyDetailsShown);
        connect(message, &DetailsMessage::detailsToggled, this, [this](bool shown) { m_emptyDetailsShown = shown; });
        empty->setMessageWidget(message);
    }
    // Asked before the old page is removed, because the stack then turns to another page by itself
    // and the answer would be lost.
    const bool showing = m_empty && m_content->currentWidget() == m_empty;
    if (m_empty) {
        m_content->removeWidget(m_empty);
        // Taking a page out of the stack does not delete it, so that is done here, once control is
        // back in the event loop.
        m_empty->deleteLater();
    }
    m_empty = empty;
    m_content->addWidget(m_empty);
    // Adding a page to a stack that already has one does not bring it to the front.
    if (showing)
        m_content->setCurrentWidget(m_empty);
}

void LUNsView::updateStaleNote() {
    const LUNQueryStatus status = m_store->lunQueryStatus();
    // With no LUNs left from an earlier scan there is nothing to warn about, and the empty page
    // tells of the failure. The store's list counts here and not the filtered one, so the note
    // stays whichever chip is chosen.
    const bool stale = status.kind() == LUNQueryStatus::Kind::failed && !m_store->luns().isEmpty();
    m_staleNote->setVisible(stale);
    if (!stale)
        return;
    const UiText note("luns.staleList", status.text());
    // The line shows the summary, and the tooltip holds the whole text.
    m_staleNote->setText(note.summary().render());
    m_staleNote->setToolTip(note.render());
}

// Writes the translated texts again, and as the last step of the constructor writes the buttons'
// texts for the first time.
void LUNsView::retranslate() {
    m_header->titleLabel()->setText(m_lang->t(QStringLiteral("luns.title")));
    // The header may have no subtitle label, hence the test.
    if (QLabel* subtitle = m_header->subtitleLabel())
        subtitle->setText(m_lang->t(QStringLiteral("luns.subtitle")));
    for (int i = 0; i < m_chips->count(); ++i)
        m_chips->chip(i)->setText(m_lang->t(QLatin1String(chipKey(kFilters[i]))));
    m_refresh->setText(m_lang->t(QStringLiteral("action.refresh")));
    m_refresh->setToolTip(m_lang->t(QStringLiteral("luns.refreshHelp")));
    m_labelSelected->setText(m_lang->t(QStringLiteral("luns.labelSelected")));
    m_labelUnlabeled->setText(m_lang->t(QStringLiteral("luns.labelUnlabeled")));
    m_labelUnlabeled->setToolTip(m_lang->t(QStringLiteral("luns.labelUnlabeledHelp")));
    // The LUNs are the same after a change of language, so rebuild() resets nothing; this call is
    // what makes the table fetch its headers and placeholders again.
    m_model->retranslate();
    // Comes before rebuild(), which may show the empty page and on the first run would find none.
    rebuildEmptyState();
    rebuild();
}
