/*
 * Shows the quotas of one chosen volume in a table and starts the work on them: refresh, set, edit
 * and clear. Requests go to `m_actions`, and its signals bring the results back: new entries go
 * into the table model, and a change of state runs `updateContent`, which derives the enabled
 * buttons, the visible page and the status line afresh. One editor sheet is used for both creating
 * and editing; `m_editingEntry` decides which, so it has to be set before the sheet is presented
 * and cleared afterwards.
 */
#include "Views/Quotas/QuotasView.h"

#include "Localization/L10nFormat.h"
#include "Localization/LanguageManager.h"
#include "Localization/UiText.h"
#include "Store/QuotaActions.h"
#include "Store/RadaVuvod.h"
#include "Theme/SectionHeaderBar.h"
#include "Theme/StatusLight.h"
#include "Theme/SymbolIcons.h"
#include "Theme/SymbolImage.h"
#include "Theme/SystemColors.h"
#include "Theme/TextStyles.h"
#include "Theme/XsanTheme.h"
#include "Views/Components/BusySpinner.h"
#include "Views/Components/DetailsMessage.h"
#include "Views/Components/Divider.h"
#include "Views/Quotas/QuotaEditorSheet.h"
#include "Views/Quotas/QuotaTableModel.h"
#include "Views/Quotas/QuotaUsageMeter.h"
#include "Views/SheetKit/SheetPresenter.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using Column = QuotaTableModel::Column;

// A plain child widget does not paint its palette's window colour by itself, so the auto-fill flag
// is needed as well.
void setBackground(QWidget* w, const QColor& color) {
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, color);
    w->setPalette(pal);
}

// Paints the quota table's cells by column: a light, a capsule, the usage meter or elided text. It
// looks records up in the model by the view's row number, so it relies on the view showing that
// model directly, with no sorting or filtering model between them.
class QuotaCellDelegate : public QStyledItemDelegate {
public:
    QuotaCellDelegate(const QuotaTableModel* model, const LanguageManager* lang, QObject* parent)
        : QStyledItemDelegate(parent), m_model(model), m_lang(lang) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem base = option;
        initStyleOption(&base, index);
        // With the text emptied, the style draws just the row's background, selection and focus.
        // The cell's own content is painted over that, and the text would otherwise appear twice.
        base.text.clear();
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &base, p, widget);

        const bool selected = option.state & QStyle::State_Selected;
        // On a selected row the texts take the highlight's text colour, the secondary ones too,
        // since a grey chosen for the normal background may not be readable there.
        const QColor primary = selected ? option.palette.highlightedText().color() : option.palette.text().color();
        const QColor secondary = selected ? primary : SystemColors::secondaryLabel();
        const QRect cell = option.rect.adjusted(6, 0, -6, 0);
        const QString text = index.data().toString();
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        switch (Column(index.column())) {
        case Column::status: {
            const auto kind = StatusLight::Kind(index.data(QuotaTableModel::LightRole).toInt());
            // A dot 9 wide and high, centred on the row by starting 4.5 above its middle.
            const QRectF dot(cell.left(), cell.center().y() - 4.5, 9, 9);
            p->setBrush(StatusLight::color(kind));
            p->setPen(QPen(QColor(0, 0, 0, 38), 0.5));
            p->drawEllipse(dot);
            break;
        }
        case Column::type: {
            const QFont font = TextStyles::font(TextStyles::Style::caption, QFont::DemiBold);
            // The capsule is the text plus 6 on either side, held to the cell. A text 30 wide
            // gives 42, while in the 70-wide type column the cell's margins leave at most 58.
            const QFontMetrics fm(font);
            const QRectF capsule(cell.left(), cell.center().y() - (fm.height() + 4) / 2.0,
                                 std::min(fm.horizontalAdvance(text) + 12, cell.width()), fm.height() + 4);
            QPainterPath path;
            path.addRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
            p->fillPath(path, SystemColors::withOpacity(XsanTheme::accent(), 0.12));
            p->setFont(font);
            p->setPen(primary);
            p->drawText(capsule, Qt::AlignCenter, text);
            break;
        }
        case Column::usage:
            // The meter needs the whole record, not the cell's text. An invalid colour on
            // unselected rows tells it to use its own text colours.
            QuotaUsageMeter::paint(p, QRectF(cell), m_model->entryAt(index.row()), *m_lang,
                                   selected ? primary : QColor());
            break;
        // The remaining columns are plain text, cut with an ellipsis at the cell's width; the name
        // stands out by weight and the note by its secondary colour.
        default: {
            QFont font = TextStyles::font(TextStyles::Style::body,
                                          index.column() == Column::name ? std::optional(QFont::Medium) : std::nullopt);
            p->setFont(font);
            p->setPen(index.column() == Column::note ? secondary : primary);
            p->drawText(cell, Qt::AlignLeft | Qt::AlignVCenter,
                        QFontMetrics(font).elidedText(text, Qt::ElideRight, cell.width()));
            break;
        }
        }
        p->restore();
    }

private:
    const QuotaTableModel* m_model;
    const LanguageManager* m_lang;
};

} // namespace

QuotasView::QuotasView(QuotaActions* actions, RadaVuvod* store, LanguageManager* lang, QWidget* parent)
    : QWidget(parent), m_store(store), m_lang(lang), m_actions(actions) {
    setObjectName(QStringLiteral("quotasView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_header = new SectionHeaderBar(lang->t(QStringLiteral("quotas.title")), lang->t(QStringLiteral("quotas.subtitle")),
                                    QStringLiteral("gauge.with.dots.needle.33percent"),
                                    QColor::fromRgbF(0.3f, 0.55f, 0.7f), this);
    m_header->setObjectName(QStringLiteral("quotasHeader"));
    column->addWidget(m_header);
    column->addWidget(Divider::horizontal(this));
    column->addWidget(buildToolbar());
    column->addWidget(Divider::horizontal(this));

    m_content = new QStackedWidget(this);
    // `buildTable` also creates `m_model` and `m_table`, which the connections and the first fill
    // below depend on.
    m_content->addWidget(buildPane());
    m_content->addWidget(buildTable());
    column->addWidget(m_content, 1);
    column->addWidget(buildStatusLine());

    // The sheet's content comes from a callback, so `makeEditor` can read the entry, volume and
    // directory names that hold at that time.
    m_editor =
        new SheetPresenter(this, lang, {{}, {}, [this] { return makeEditor(); }, QStringLiteral("quotaEditorDialog")});
    // Forgets the edited row when the sheet ends, however it was ended; a stale entry would turn
    // the next new quota into an edit.
    connect(m_editor, &SheetPresenter::finished, this, [this] { m_editingEntry.reset(); });

    // Connects the picker, the buttons and the table's selection model, so it comes after all the
    // build functions.
    connectControls();
    connect(m_actions, &QuotaActions::selectedVolumeNameChanged, this, [this] {
        rebuildPicker();
        updateContent();
    });
    connect(m_actions, &QuotaActions::entriesChanged, this, [this] { m_model->setEntries(m_actions->entries()); });
    connect(m_actions, &QuotaActions::stateChanged, this, &QuotasView::updateContent);
    // A successful save closes the sheet. A refusal unlocks the open sheet's Save button again and
    // shows the reason; with no sheet open it changes nothing here.
    connect(m_actions, &QuotaActions::saveFinished, this, [this](bool succeeded) {
        if (succeeded) {
            closeSheet();
        } else if (m_openEditor) {
            // The refusal shows where the user asked, and the sheet stays for a correction.
            m_openEditor->setSaving(false);
            m_openEditor->setFailure(m_actions->saveFailure());
        }
    });
    // The picker lists the volumes by name, so a changed volume list means new items, and possibly
    // a different page.
    connect(m_store, &RadaVuvod::volumesChanged, this, [this] {
        rebuildPicker();
        updateContent();
    });
    connect(m_store, &RadaVuvod::isBusyChanged, this, &QuotasView::updateContent);
    connect(lang, &LanguageManager::languageChanged, this, &QuotasView::retranslate);

    // What the actions kept from an earlier visit shows at once; appearing lists it again.
    m_model->setEntries(m_actions->entries());
    // Runs before `retranslate`, which rewrites the text of item 0 and so needs the items in
    // place. `retranslate` ends in `updateContent`, which sets the first state of the buttons and
    // pages.
    rebuildPicker();
    retranslate();
}

QWidget* QuotasView::buildToolbar() {
    auto* toolbar = new QWidget(this);
    toolbar->setObjectName(QStringLiteral("quotasToolbar"));
    setBackground(toolbar, SystemColors::windowBackground());
    auto* row = new QHBoxLayout(toolbar);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(12);
    m_volumeLabel = new QLabel(toolbar);
    row->addWidget(m_volumeLabel);
    m_picker = new QComboBox(toolbar);
    m_picker->setObjectName(QStringLiteral("quotasVolumePicker"));
    m_picker->setMaximumWidth(220);
    // The box grows with its longest volume name, but no further than the 220 set above.
    m_picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    row->addWidget(m_picker);
    // The buttons start without text; `retranslate` gives them their labels.
    auto button = [&](const QString& name, const QString& symbol) {
        auto* b = new QPushButton(SymbolIcons::icon(symbol), QString(), toolbar);
        b->setObjectName(name);
        row->addWidget(b);
        return b;
    };
    m_refresh = button(QStringLiteral("quotasRefresh"), QStringLiteral("arrow.clockwise"));
    m_set = button(QStringLiteral("quotasSet"), QStringLiteral("plus"));
    m_edit = button(QStringLiteral("quotasEdit"), QStringLiteral("pencil"));
    m_clear = button(QStringLiteral("quotasClear"), QStringLiteral("trash"));
    row->addStretch(1);
    m_spinner = new BusySpinner(16, toolbar);
    m_spinner->setObjectName(QStringLiteral("quotasSpinner"));
    // Hidden until `updateContent` finds a listing under way.
    m_spinner->hide();
    row->addWidget(m_spinner);
    return toolbar;
}

QWidget* QuotasView::buildPane() {
    m_pane = new QWidget(m_content);
    m_pane->setObjectName(QStringLiteral("quotasPane"));
    auto* paneColumn = new QVBoxLayout(m_pane);
    paneColumn->setSpacing(10);
    paneColumn->addStretch(1);
    // The two stretches share the free height equally, so these 40 extra points above move the
    // message 20 below the middle.
    paneColumn->addSpacing(40);
    auto* symbol = new SymbolImage(
        QStringLiteral("gauge.with.dots.needle.bottom.50percent"), 36, [] { return SystemColors::secondaryLabel(); },
        m_pane);
    paneColumn->addWidget(symbol, 0, Qt::AlignHCenter);
    m_paneTitle = new QLabel(m_pane);
    m_paneTitle->setObjectName(QStringLiteral("quotasPaneTitle"));
    m_paneTitle->setFont(TextStyles::font(TextStyles::Style::headline));
    m_paneTitle->setAlignment(Qt::AlignCenter);
    paneColumn->addWidget(m_paneTitle, 0, Qt::AlignHCenter);
    m_paneDetail = new QLabel(m_pane);
    m_paneDetail->setObjectName(QStringLiteral("quotasPaneDetail"));
    m_paneDetail->setFont(TextStyles::font(TextStyles::Style::caption));
    SystemColors::setTextColor(m_paneDetail, SystemColors::secondaryLabel());
    m_paneDetail->setAlignment(Qt::AlignCenter);
    m_paneDetail->setWordWrap(true);
    m_paneDetail->setMaximumWidth(360);
    // Centred and wrapping within the width it gets: an aligned label keeps its one-line height.
    auto* detailRow = new QHBoxLayout;
    detailRow->addStretch(0);
    detailRow->addWidget(m_paneDetail, 1);
    detailRow->addStretch(0);
    paneColumn->addLayout(detailRow);
    paneColumn->addStretch(1);
    return m_pane;
}

QWidget* QuotasView::buildTable() {
    m_model = new QuotaTableModel(m_lang, this);
    m_table = new QTableView(m_content);
    m_table->setObjectName(QStringLiteral("quotasTable"));
    // Setting a model gives the view a new selection model, so this has to come before
    // `connectControls` connects to it.
    m_table->setModel(m_model);
    // The delegate belongs to the table, because a view does not take ownership of the delegate it
    // is given.
    m_table->setItemDelegate(new QuotaCellDelegate(m_model, m_lang, m_table));
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Rows stay in the model's order. `selectedEntry`, `idsForClick` and the delegate all use a
    // view row directly as a model row.
    m_table->setSortingEnabled(false);
    m_table->setShowGrid(false);
    m_table->setAlternatingRowColors(true);
    m_table->verticalHeader()->hide();
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    QHeaderView* header = m_table->horizontalHeader();
    header->setSectionsClickable(false);
    ColumnSpecs::setSectionWidths(header, QuotaTableModel::kColumns);
    // The same 44 as the status column, the narrowest of the fixed ones, so the minimum does not
    // widen any of them.
    header->setMinimumSectionSize(44);
    header->setStretchLastSection(true);
    return m_table;
}

QWidget* QuotasView::buildStatusLine() {
    m_status = new DetailsMessage(QStringLiteral("quotasStatus"), this);
    m_status->label()->setFont(TextStyles::font(TextStyles::Style::caption));
    m_status->setContentsMargins(14, 8, 14, 8);
    SystemColors::setTextColor(m_status->label(), SystemColors::secondaryLabel());
    setBackground(m_status, SystemColors::withOpacity(SystemColors::controlBackground(), 0.65));
    // Stays hidden until `updateContent` has a message for it.
    m_status->hide();
    return m_status;
}

void QuotasView::connectControls() {
    connect(m_picker, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Refilling the box also moves its index; the flag keeps that from being taken for the
        // user's choice. An index of -1 means no item is current and there is no name to pass on.
        if (m_rebuildingPicker || index < 0)
            return;
        m_actions->setSelectedVolumeName(m_picker->itemData(index).toString());
    });
    connect(m_refresh, &QPushButton::clicked, this, [this] { m_actions->reload(); });
    connect(m_set, &QPushButton::clicked, this, &QuotasView::openCreateSheet);
    // The selection is read at the click, so the button acts on what is selected then; with
    // nothing selected it does nothing.
    connect(m_edit, &QPushButton::clicked, this, [this] {
        if (const auto entry = selectedEntry())
            openEditSheet(*entry);
    });
    connect(m_clear, &QPushButton::clicked, this, [this] {
        if (const auto entry = selectedEntry())
            m_actions->clear(*entry);
    });
    // Edit and Clear depend on there being a selection, so each change of it works out the buttons
    // again.
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this, &QuotasView::updateContent);
    // Uses the same path as the context menu's edit action, so it too is ignored while a listing
    // is running.
    connect(m_table, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { openEditor(idsForClick(index)); });
    connect(m_table, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // The position is in the viewport's coordinates, which is what `indexAt` expects and why
        // the viewport maps it to the screen below. A click below the last row gives no ids; the
        // menu still opens, but its actions then do nothing.
        QMenu* menu = makeContextMenu(idsForClick(m_table->indexAt(pos)), this);
        // `popup` returns at once while the menu stays open, so the menu has to delete itself on
        // closing; otherwise one would pile up under this view for each right click.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(m_table->viewport()->mapToGlobal(pos));
    });
}

std::optional<QuotaEntry> QuotasView::selectedEntry() const {
    const QModelIndexList rows = m_table->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return std::nullopt;
    // Several selected rows: the first in table order.
    int first = rows.first().row();
    for (const QModelIndex& i : rows)
        first = std::min(first, i.row());
    return m_model->entryAt(first);
}

void QuotasView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Those do not count as a visit; being shown by the program does.
    if (!event->spontaneous())
        m_actions->appear();
}

// A click on a selected row stands for the whole selection, a click elsewhere for that row alone,
// and a click on no row for nothing. It returns ids, not rows, because a menu can stay open while
// the entries are replaced and the row numbers come to mean other records.
QSet<QUuid> QuotasView::idsForClick(const QModelIndex& index) const {
    QSet<QUuid> ids;
    if (!index.isValid())
        return ids;
    const QItemSelectionModel* selection = m_table->selectionModel();
    if (selection->isRowSelected(index.row(), {})) {
        for (const QModelIndex& i : selection->selectedRows())
            ids.insert(m_model->entryAt(i.row()).id);
    } else {
        ids.insert(m_model->entryAt(index.row()).id);
    }
    return ids;
}

void QuotasView::openEditor(const QSet<QUuid>& ids) {
    // During a listing the rows are about to be replaced, so no sheet is opened from them.
    if (ids.isEmpty() || m_actions->isLoading())
        return;
    // One sheet edits one quota, so a single id is used, whichever the set yields first.
    const QUuid id = *ids.cbegin();
    // The id is looked up in the current entries; if its record has gone since the click, no sheet
    // opens.
    for (const QuotaEntry& e : m_model->entries()) {
        if (e.id == id) {
            openEditSheet(e);
            return;
        }
    }
}

QMenu* QuotasView::makeContextMenu(const QSet<QUuid>& ids, QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("quotasContextMenu"));
    // The actions run later, from the menu's own event handling, so they hold a guarded pointer
    // that turns null if the view is destroyed first.
    QPointer<QuotasView> self(this);
    QAction* edit = menu->addAction(m_lang->t(QStringLiteral("quotas.editQuota")));
    edit->setObjectName(QStringLiteral("quotas.editQuota"));
    // Row actions wait for the listing under way: its rows are about to replace these.
    edit->setEnabled(!m_actions->isLoading());
    // The menu is the connection's context, so the connection ends with the menu; the ids are
    // copied in because the caller's set is gone by then.
    connect(edit, &QAction::triggered, menu, [self, ids] {
        if (self)
            self->openEditor(ids);
    });
    QAction* clearAction = menu->addAction(m_lang->t(QStringLiteral("quotas.clear")));
    clearAction->setObjectName(QStringLiteral("quotas.clear"));
    clearAction->setEnabled(!m_actions->isLoading());
    connect(clearAction, &QAction::triggered, menu, [self, ids] {
        if (!self || ids.isEmpty())
            return;
        const QUuid id = *ids.cbegin();
        // Finds the record again by id, so what is cleared is the entry as it is now listed, and
        // nothing happens if it is no longer there.
        for (const QuotaEntry& e : self->m_model->entries()) {
            if (e.id == id) {
                self->m_actions->clear(e);
                return;
            }
        }
    });
    return menu;
}

void QuotasView::openCreateSheet() {
    // Ends an open sheet and empties `m_editingEntry`; `makeEditor` takes the missing entry as a
    // new quota.
    closeSheet();
    m_editor->present();
}

void QuotasView::openEditSheet(const QuotaEntry& entry) {
    // The order matters: `closeSheet` clears `m_editingEntry`, so the new entry is stored after it
    // and before `present`, which leads to `makeEditor`.
    closeSheet();
    m_editingEntry = entry;
    m_editor->present();
}

// Builds the sheet for the presenter from the state at this moment. The directory's short names
// are collected as the names the sheet may offer, and `m_openEditor` is kept so that a refused
// save can be reported in it.
QWidget* QuotasView::makeEditor() {
    QStringList users;
    for (const DirectoryUser& u : m_store->directoryUsers())
        users << u.shortName;
    QStringList groups;
    for (const DirectoryGroup& g : m_store->directoryGroups())
        groups << g.shortName;
    QPointer<QuotasView> self(this);
    // An edit acts on the volume its row was listed from; a new quota on the volume the sheet names.
    const QString volume = m_editingEntry ? m_actions->listedVolumeName() : m_actions->selectedVolumeName();
    // The save action holds its own copy of the volume name, so a save goes to the volume named in
    // the sheet even if another one is chosen in the meantime. Its guarded pointer covers a view
    // that is gone.
    m_openEditor = new QuotaEditorSheet(
        m_lang, volume, m_editingEntry, users, groups,
        [self, volume](QuotaEntityKind kind, QString name, QString soft, QString hard, QString grace) {
            if (self)
                self->m_actions->save(volume, kind, name, soft, hard, grace);
        });
    return m_openEditor;
}

void QuotasView::closeSheet() {
    m_editor->finish();
    // Cleared here as well, so the entry is gone even if there was no open sheet to finish.
    m_editingEntry.reset();
}

void QuotasView::rebuildPicker() {
    // Clearing and refilling moves the current index. Without the flag, the picker's handler would
    // pass those passing values to the actions and change the chosen volume.
    m_rebuildingPicker = true;
    m_picker->clear();
    m_picker->addItem(m_lang->t(QStringLiteral("quotas.selectVolume")), QString());
    // The name is stored as the item's data too, which is what the handler reads and what the
    // lookup below compares.
    for (const QString& name : m_actions->volumeNames())
        m_picker->addItem(name, name);
    // A chosen name that no longer names a volume stays chosen; the picker then shows no item.
    m_picker->setCurrentIndex(m_picker->findData(m_actions->selectedVolumeName()));
    m_rebuildingPicker = false;
}

// Derives the whole state from the actions, the store and the selection and keeps nothing between
// calls, so it can be run after any change and in any order of signals.
void QuotasView::updateContent() {
    const bool toolPresent = m_actions->quotaToolPresent();
    const bool hasSelection = selectedEntry().has_value();
    const bool loading = m_actions->isLoading();
    const bool volumeChosen = !m_actions->selectedVolumeName().isEmpty();
    m_refresh->setEnabled(!loading && volumeChosen);
    // Another volume is chosen only once a write has ended, so its result is read beside the volume it was made on.
    m_picker->setEnabled(!m_store->isBusy());
    // A new quota does not depend on a listed row, so Set stays available during a listing. It
    // needs a volume, the quota tool and no save in progress.
    m_set->setEnabled(volumeChosen && toolPresent && !m_actions->isSaving());
    // Edit and Clear act on a listed row, so they wait until the listing has ended.
    m_edit->setEnabled(hasSelection && !loading);
    m_clear->setEnabled(hasSelection && !loading);
    m_spinner->setVisible(loading);

    // The order of the tests decides which message wins: a missing tool comes before missing
    // volumes, and both come before anything about the chosen volume. A null title means the table
    // is shown.
    const char* title = nullptr;
    const char* detail = nullptr;
    if (!toolPresent) {
        title = "quotas.noTool";
        detail = "quotas.noToolDetail";
    } else if (m_actions->volumeNames().isEmpty()) {
        title = "quotas.noVolumes";
        detail = "quotas.noVolumesDetail";
    } else if (m_model->rowCount() > 0 || loading) {
        // Rows already listed, or a listing under way, show the table, so a refresh does not flash
        // an empty message in between.
        title = nullptr;
    } else if (!volumeChosen) {
        title = "quotas.emptyTitle";
        detail = "quotas.emptyDetail";
    } else if (m_actions->listingFailure()) {
        // Not "no quotas": nothing is known about them.
        title = "quotas.unreadTitle";
    } else {
        title = "quotas.noRecords";
        detail = "quotas.noRecordsDetail";
    }
    // The failed listing is the one case with a title but no detail, and its own summary fills
    // that line. The fallback to an empty text is therefore not reached there, as that branch has
    // already found a failure.
    if (title) {
        m_paneTitle->setText(m_lang->t(QString::fromLatin1(title)));
        m_paneDetail->setText(detail ? m_lang->t(QString::fromLatin1(detail))
                                     : m_actions->listingFailure().value_or(UiText()).summary().render());
        m_content->setCurrentWidget(m_pane);
    } else {
        m_content->setCurrentWidget(m_table);
    }
    // The status line is separate from the page choice, so a message can stand under the table as
    // well as under the pane.
    const std::optional<UiText> status = m_actions->statusMessage();
    m_status->setMessage(status);
    m_status->setVisible(status.has_value());
}

void QuotasView::retranslate() {
    m_header->titleLabel()->setText(m_lang->t(QStringLiteral("quotas.title")));
    // The header may have no subtitle label, hence the test.
    if (m_header->subtitleLabel())
        m_header->subtitleLabel()->setText(m_lang->t(QStringLiteral("quotas.subtitle")));
    m_volumeLabel->setText(m_lang->t(QStringLiteral("quotas.volume")));
    // Item 0 is the prompt and the one translated item; the others are volume names. Changing its
    // text leaves the current index alone, so the guard flag is not needed.
    m_picker->setItemText(0, m_lang->t(QStringLiteral("quotas.selectVolume")));
    m_refresh->setText(m_lang->t(QStringLiteral("action.refresh")));
    m_set->setText(m_lang->t(QStringLiteral("quotas.set")));
    m_edit->setText(m_lang->t(QStringLiteral("action.edit")));
    m_clear->setText(m_lang->t(QStringLiteral("quotas.clear")));
    m_model->retranslate();
    // Comes last: it picks the pane's title and detail again in the new language.
    updateContent();
}
