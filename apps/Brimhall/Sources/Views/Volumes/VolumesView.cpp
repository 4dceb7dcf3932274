/*
 * Shows volumes, pools and LUNs as a flat table that reads as a tree, because the nesting is
 * turned into a list of rows before it reaches the model. A change in the store's volumes or LUNs,
 * the language or the set of expanded ids leads to rebuildRows, which flattens the data again and
 * then restores the highlight. Selection runs both ways: a chosen row is passed to the store's
 * inspector, and an inspector volume is adopted while the pane has no selection. m_syncing
 * separates the table's own selection changes from the user's, so rows must be replaced through
 * rebuildRows.
 */
#include "Views/Volumes/VolumesView.h"

#include "Localization/L10nFormat.h"
#include "Localization/LanguageManager.h"
#include "Store/RadaVuvod.h"
#include "Store/RadaVuvodVolumeActions.h"
#include "Theme/SectionHeaderBar.h"
#include "Theme/SymbolIcons.h"
#include "Theme/SystemColors.h"
#include "Theme/XsanTheme.h"
#include "Views/Components/ColumnSpec.h"
#include "Views/Components/Divider.h"
#include "Views/Components/StatusLights.h"
#include "Views/Volumes/LocalizedPoolUse.h"
#include "Views/Volumes/VolumeTreeDelegate.h"
#include "Views/Volumes/VolumeTreeModel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QShowEvent>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// An empty list gives an empty set, which applyAppearanceRule cannot tell from a tree with nothing
// expanded, so its next call tries again.
QSet<QUuid> allVolumeIDs(const QList<XsanVolume>& volumes) {
    QSet<QUuid> ids;
    for (const XsanVolume& v : volumes)
        ids.insert(v.id);
    return ids;
}

} // namespace

// Builds the header, buttons and table, connects the signals, and fills in texts and rows last,
// through retranslate. Both pointers are kept and used long after construction, so the store and
// the language manager must outlive the pane's use of them.
VolumesView::VolumesView(RadaVuvod* store, LanguageManager* lang, QWidget* parent)
    : QWidget(parent), m_store(store), m_lang(lang) {
    setObjectName(QStringLiteral("volumesView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* headerRow = new QHBoxLayout;
    m_header =
        new SectionHeaderBar(m_lang->t(QStringLiteral("volumes.title")), m_lang->t(QStringLiteral("volumes.subtitle")),
                             QStringLiteral("externaldrive.fill"), XsanTheme::accent(), this);
    headerRow->addWidget(m_header, 0, Qt::AlignVCenter);
    headerRow->addStretch(1);

    m_refresh = new QToolButton(this);
    m_refresh->setObjectName(QStringLiteral("volumesRefresh"));
    m_refresh->setAutoRaise(true);
    m_refresh->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_refresh->setIcon(SymbolIcons::icon(QStringLiteral("arrow.clockwise")));
    connect(m_refresh, &QToolButton::clicked, this, [this] { m_store->refresh(); });
    headerRow->addWidget(m_refresh, 0, Qt::AlignVCenter);

    m_expandMenuButton = new QToolButton(this);
    m_expandMenuButton->setObjectName(QStringLiteral("volumesExpandMenu"));
    m_expandMenuButton->setAutoRaise(true);
    m_expandMenuButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_expandMenuButton->setIcon(SymbolIcons::icon(QStringLiteral("chevron.up.chevron.down")));
    m_expandMenuButton->setPopupMode(QToolButton::InstantPopup);
    m_expandMenu = new QMenu(m_expandMenuButton);
    // Both actions start without text; retranslate sets it by position, expand at 0 and collapse
    // at 1, so an action inserted before them would shift the labels.
    QAction* expandAllAction = m_expandMenu->addAction(QString(), this, &VolumesView::expandAll);
    expandAllAction->setObjectName(QStringLiteral("volumesExpandAll"));
    QAction* collapseAllAction = m_expandMenu->addAction(QString(), this, &VolumesView::collapseAll);
    collapseAllAction->setObjectName(QStringLiteral("volumesCollapseAll"));
    m_expandMenuButton->setMenu(m_expandMenu);
    headerRow->addWidget(m_expandMenuButton, 0, Qt::AlignVCenter);
    headerRow->addSpacing(16);
    column->addLayout(headerRow);

    column->addWidget(Divider::framedHorizontal(this));

    m_model = new VolumeTreeModel(m_lang, this);
    m_delegate = new VolumeTreeDelegate(m_lang, this);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("volumesTable"));
    m_table->setModel(m_model);
    m_table->setItemDelegate(m_delegate);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Row order carries the tree: children follow directly below their parent, so sorting by a
    // column would tear pools and LUNs from their volumes.
    m_table->setSortingEnabled(false);
    m_table->setShowGrid(false);
    m_table->setAlternatingRowColors(true);
    m_table->setWordWrap(false);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(30);
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    ColumnSpecs::attach(m_table, VolumeTreeModel::kColumns);
    // Mouse events arrive at the viewport and key events at the table itself, so eventFilter has
    // to watch both.
    m_table->viewport()->installEventFilter(this);
    m_table->installEventFilter(this);
    column->addWidget(m_table, 1);

    // Connected after setModel, because a view gets a new selection model with each model it is
    // given; a later setModel would leave this connection on the old one.
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // Changes made by rebuildRows and syncTableSelection are not the user's choice. Passing
        // them on would overwrite m_selection, for instance with nothing when a selected pool's
        // volume is collapsed.
        if (m_syncing)
            return;
        const QModelIndexList rows = m_table->selectionModel()->selectedRows();
        if (rows.isEmpty())
            setSelection(std::nullopt);
        else
            setSelection(m_model->rowAt(rows.first().row()).id);
    });
    connect(m_table, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        const QModelIndex index = m_table->indexAt(pos);
        if (!index.isValid())
            return;
        QMenu* menu = makeContextMenu({m_model->rowAt(index.row()).id}, this);
        if (!menu)
            return;
        // popup returns at once, so the menu has to delete itself on closing; otherwise one more
        // would stay behind as a child of the pane after each use.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        // A scroll area reports this position in viewport coordinates, so it is mapped from the
        // viewport and not from the table, whose origin lies above the header.
        menu->popup(m_table->viewport()->mapToGlobal(pos));
    });

    connect(m_store, &RadaVuvod::volumesChanged, this, &VolumesView::rebuildRows);
    connect(m_store, &RadaVuvod::lunsChanged, this, &VolumesView::rebuildRows);
    connect(m_store, &RadaVuvod::isBusyChanged, this, [this] { m_refresh->setEnabled(!m_store->isBusy()); });
    connect(m_lang, &LanguageManager::languageChanged, this, &VolumesView::retranslate);

    // A volume chosen elsewhere, such as an Overview card, is highlighted as well as shown in the inspector.
    connect(m_store, &RadaVuvod::inspectorSelectionChanged, this, &VolumesView::adoptInspectorVolume);

    m_refresh->setEnabled(!m_store->isBusy());
    // This also does the first rebuildRows, which must come before adoptInspectorVolume, since
    // that adopts a volume only if it finds its row in the model.
    retranslate();
    adoptInspectorVolume();
}

// Walks the tree depth first. An expanded volume with two pools of three and one known LUNs gives
// 1 + 2 + 4 = 7 rows; collapsed, it gives one. The result depends on the arguments alone, so no
// pane is needed to call it.
QList<VolumeRow> VolumesView::flattenRows(const LanguageManager& lang, const QList<XsanVolume>& volumes,
                                          const std::function<std::optional<XsanLUN>(const QUuid&)>& lun,
                                          const QSet<QUuid>& expandedVolumeIDs, bool statesUnknown) {
    QList<VolumeRow> rows;
    for (const XsanVolume& volume : volumes) {
        const bool expanded = expandedVolumeIDs.contains(volume.id);
        int childCount = 0;
        // Counted for collapsed volumes too, from the ids alone: pools holding three and one LUN
        // ids give (1 + 3) + (1 + 1) = 6, whether or not the lookup knows each LUN.
        for (const StoragePool& pool : volume.pools)
            childCount += 1 + int(pool.lunIDs.size());

        VolumeRow v;
        v.id = VolumeTreeSelection::volume(volume.id);
        v.level = VolumeRow::Level::volume;
        v.indent = 0;
        v.name = volume.name;
        v.detail = volume.volumeType;
        // A volume started but not mounted has no sizes yet.
        if (volume.capacity > 0) {
            v.size = volume.capacity;
            v.used = volume.used;
        }
        v.extra = volume.ownerMDC;
        v.symbol = QStringLiteral("externaldrive.fill");
        v.symbolTone = VolumeRow::SymbolTone::volume;
        v.statusLight = statesUnknown ? StatusLight::Kind::idle : StatusLights::of(volume.state);
        // Follows the pools, not the expanded set: a volume without pools cannot be toggled by
        // mouse or arrow key, even when expandAll has put its id in the set.
        v.isExpandable = !volume.pools.isEmpty();
        v.isExpanded = expanded;
        v.volumeID = volume.id;
        v.childCount = childCount;
        v.showStatusLight = true;
        rows.append(v);
        if (!expanded)
            continue;

        for (const StoragePool& pool : volume.pools) {
            const bool meta = isMetadataPool(pool);
            VolumeRow p;
            p.id = VolumeTreeSelection::pool(pool.id);
            p.level = VolumeRow::Level::pool;
            p.indent = 1;
            p.name = pool.name;
            p.detail = LocalizedPoolUse::title(lang, pool.useFor);
            if (pool.capacity > 0)
                p.size = pool.capacity;
            // A pool's use is read from nowhere yet (the configuration gives only its disks): a zero there is no
            // measurement, and "Zero KB" under a volume that holds data would be wrong, so the cell shows a dash.
            if (pool.capacity > 0 && pool.used > 0)
                p.used = pool.used;
            p.extra = L10nFormat::format(lang.t(QStringLiteral("vol.affinity")), pool.affinityTag);
            p.symbol = meta ? QStringLiteral("cylinder.split.1x2.fill") : QStringLiteral("square.stack.3d.up.fill");
            p.symbolTone = meta ? VolumeRow::SymbolTone::metadataPool : VolumeRow::SymbolTone::dataPool;
            p.statusLight = StatusLight::Kind::idle;
            p.showStatusLight = false;
            p.volumeID = volume.id;
            rows.append(p);

            for (const QUuid& lunID : pool.lunIDs) {
                const std::optional<XsanLUN> found = lun(lunID);
                if (!found)
                    continue;
                const bool offline = found->status == LUNStatus::offline;
                const QString product = found->vendor + QLatin1Char(' ') + found->product;
                VolumeRow l;
                l.id = VolumeTreeSelection::lun(found->id);
                l.level = VolumeRow::Level::lun;
                l.indent = 2;
                l.name = found->label;
                l.detail = offline ? L10nFormat::format(lang.t(QStringLiteral("vol.offlinePrefix")), product) : product;
                l.size = found->size;
                l.used = std::nullopt;
                l.extra = found->wwn;
                l.symbol = QStringLiteral("internaldrive.fill");
                l.symbolTone = offline ? VolumeRow::SymbolTone::lunOffline : VolumeRow::SymbolTone::lun;
                l.statusLight = StatusLights::of(found->status);
                l.showStatusLight = true;
                l.volumeID = volume.id;
                rows.append(l);
            }
        }
    }
    return rows;
}

QList<VolumeRow> VolumesView::flattenedRows() const {
    // flattenRows uses the lookup only until it returns, so capturing the plain pointer is enough.
    const RadaVuvod* store = m_store;
    return flattenRows(
        *m_lang, store->volumes(), [store](const QUuid& id) { return store->lun(id); }, m_expanded,
        store->volumeListingFailure().has_value());
}

// Flips one volume's membership in the expanded set; no id means nothing happens. The id is read
// before rebuildRows, which matters because eventFilter may pass a reference into a row that is
// about to be replaced.
void VolumesView::toggleVolume(const std::optional<QUuid>& volumeID) {
    if (!volumeID)
        return;
    if (m_expanded.contains(*volumeID))
        m_expanded.remove(*volumeID);
    else
        m_expanded.insert(*volumeID);
    rebuildRows();
}

void VolumesView::expandAll() {
    m_expanded = allVolumeIDs(m_store->volumes());
    rebuildRows();
}

void VolumesView::collapseAll() {
    m_expanded.clear();
    rebuildRows();
}

// Records the choice and forwards it, but does not move the table's highlight. An empty value
// clears the pane's selection and leaves the inspector as it is. m_selection is set first, so that
// adoptInspectorVolume, should the inspector's change signal call it, finds a selection and
// returns.
void VolumesView::setSelection(const std::optional<VolumeTreeSelection>& value) {
    m_selection = value;
    if (!value)
        return;
    switch (value->kind) {
    case VolumeTreeSelection::Kind::volume:
        m_store->input().setInspectorSelection(InspectorSelection::volume(value->id));
        break;
    case VolumeTreeSelection::Kind::lun:
        m_store->input().setInspectorSelection(InspectorSelection::lun(value->id));
        break;
    case VolumeTreeSelection::Kind::pool:
        // A pool is shown in the inspector of the volume that holds it, which lists its pools.
        for (const XsanVolume& volume : m_store->volumes())
            for (const StoragePool& pool : volume.pools)
                if (pool.id == value->id) {
                    m_store->input().setInspectorSelection(InspectorSelection::volume(volume.id));
                    // A break would leave only the inner loop. A pool that no volume holds gets
                    // past both loops and leaves the inspector unchanged.
                    return;
                }
        break;
    }
}

// Looks at the first entry alone. The menu is a child of the given parent, and showing it and
// deleting it on close are left to the caller.
QMenu* VolumesView::makeContextMenu(const QList<VolumeTreeSelection>& rows, QWidget* parent) {
    if (rows.isEmpty() || rows.first().kind != VolumeTreeSelection::Kind::volume)
        return nullptr;
    const QUuid volumeID = rows.first().id;
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("volumeContextMenu"));
    QPointer<VolumesView> self(this);
    QAction* toggle = menu->addAction(
        m_lang->t(m_expanded.contains(volumeID) ? QStringLiteral("vol.collapse") : QStringLiteral("vol.expandRow")),
        this, [self, volumeID] {
            if (self)
                self->toggleVolume(volumeID);
        });
    toggle->setObjectName(QStringLiteral("volumeToggle"));
    menu->addSeparator();
    // The pane, not the store, is the context of these connections, so the store needs its own
    // guard: a click after it is gone does nothing.
    QPointer<RadaVuvod> store(m_store);
    QAction* start = menu->addAction(m_lang->t(QStringLiteral("action.startVolume")), this, [store, volumeID] {
        if (store)
            store->volumeActions()->startVolume(volumeID);
    });
    start->setObjectName(QStringLiteral("volumeStart"));
    QAction* stop = menu->addAction(m_lang->t(QStringLiteral("action.stopVolume")), this, [store, volumeID] {
        if (store)
            store->volumeActions()->stopVolume(volumeID);
    });
    stop->setObjectName(QStringLiteral("volumeStop"));
    // The open menu follows the busy flag and the volume's state.
    const auto follow = [this, start, stop, volumeID] {
        start->setEnabled(m_store->volumeActions()->canStartVolume(volumeID));
        stop->setEnabled(m_store->volumeActions()->canStopVolume(volumeID));
    };
    // Run once now, since the signals below report only later changes.
    follow();
    // The menu is the context object, so these connections end when it is deleted.
    connect(m_store, &RadaVuvod::isBusyChanged, menu, follow);
    connect(m_store, &RadaVuvod::volumesChanged, menu, follow);
    return menu;
}

void VolumesView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, such as a minimised window being restored,
    // and needs neither a refresh nor the expansion rule.
    if (event->spontaneous())
        return;
    // Applied at once for volumes the store already holds, then again after the refresh below.
    applyAppearanceRule();
    // The first refresh may bring the volumes an empty store did not have yet.
    QPointer<VolumesView> self(this);
    QPointer<RadaVuvod> store(m_store);
    // The pointers are parameters and not captures: a coroutine keeps its parameters in its own
    // frame, while captures live in the lambda object, a temporary that is gone once this
    // statement ends.
    [](QPointer<VolumesView> self, QPointer<RadaVuvod> store) -> QCoro::Task<> {
        if (!store)
            co_return;
        co_await store->refresh();
        // The pane may have been deleted while the refresh was awaited.
        if (self)
            self->applyAppearanceRule();
    }(self, store);
}

// An empty set is read as not opened yet, and every volume is expanded. So a tree collapsed in
// full opens again at the next show, while one with a single volume open stays as it is.
void VolumesView::applyAppearanceRule() {
    if (m_expanded.isEmpty()) {
        m_expanded = allVolumeIDs(m_store->volumes());
        rebuildRows();
    }
}

// Returning true keeps an event from the table. That happens for arrow keys that change a volume's
// state and for left-button events on an expander; other events go on to normal handling.
bool VolumesView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_table && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QModelIndex current = m_table->currentIndex();
        const bool open = key->key() == Qt::Key_Right;
        if ((open || key->key() == Qt::Key_Left) && key->modifiers() == Qt::NoModifier && current.isValid()) {
            // As in any tree: Right opens a volume's pools, Left closes them.
            const VolumeRow& row = m_model->rowAt(current.row());
            // Right on an open volume or Left on a closed one changes nothing here and falls
            // through to the table's own key handling.
            if (row.isExpandable && row.isExpanded != open) {
                // Copied out, because toggleVolume replaces the rows that the reference may point
                // into.
                const std::optional<QUuid> volumeID = row.volumeID;
                toggleVolume(volumeID);
                return true;
            }
        }
    }
    if (watched == m_table->viewport() &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease ||
         event->type() == QEvent::MouseButtonDblClick)) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint pos = mouse->position().toPoint();
        const QModelIndex index = m_table->indexAt(pos);
        if (mouse->button() == Qt::LeftButton && index.isValid()) {
            const VolumeRow& row = m_model->rowAt(index.row());
            // The expander lies in the name column's cell, so its rectangle is worked out from
            // that cell and the row's indent, whichever column was hit.
            const QRect cell = m_table->visualRect(m_model->index(index.row(), VolumeTreeModel::name));
            if (row.isExpandable && VolumeTreeDelegate::expanderRect(cell, row.indent).contains(pos)) {
                // The expander is a button of its own: it toggles and leaves the selection alone.
                if (event->type() == QEvent::MouseButtonRelease)
                    toggleVolume(row.volumeID);
                // Press and double-click are consumed as well, because the table would select the
                // row on the press, before the release toggles it.
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Replacing the rows may disturb the table's selection, so the guard is up meanwhile. m_selection
// survives, and syncTableSelection looks its row up again, perhaps at another index.
void VolumesView::rebuildRows() {
    m_syncing = true;
    m_model->setRows(flattenedRows());
    m_syncing = false;
    syncTableSelection();
}

void VolumesView::syncTableSelection() {
    // The highlighted row follows the pane's own selection only.
    m_syncing = true;
    // -1 stands for no selection and also for a row hidden in a collapsed volume. The highlight
    // then goes but m_selection stays, so opening the volume brings it back.
    const int row = m_selection ? m_model->rowOf(*m_selection) : -1;
    if (row >= 0)
        m_table->selectRow(row);
    else
        m_table->clearSelection();
    m_syncing = false;
}

void VolumesView::adoptInspectorVolume() {
    // Only while the pane has no selection of its own: its own choice is what the highlight follows.
    if (m_selection)
        return;
    const std::optional<QUuid> id = m_store->inspectorSelection().id(InspectorSelection::Kind::volume);
    if (!id || m_model->rowOf(VolumeTreeSelection::volume(*id)) < 0)
        return;
    // Set directly and not through setSelection, as the inspector already holds this volume. From
    // here on it counts as the pane's own selection, so later inspector changes do not move the
    // highlight until it is cleared.
    m_selection = VolumeTreeSelection::volume(*id);
    syncTableSelection();
    m_table->scrollTo(m_model->index(m_model->rowOf(*m_selection), 0));
}

void VolumesView::retranslate() {
    m_header->titleLabel()->setText(m_lang->t(QStringLiteral("volumes.title")));
    if (QLabel* subtitle = m_header->subtitleLabel())
        subtitle->setText(m_lang->t(QStringLiteral("volumes.subtitle")));
    m_refresh->setText(m_lang->t(QStringLiteral("action.refresh")));
    m_refresh->setToolTip(m_lang->t(QStringLiteral("volumes.refreshToolTip")));
    m_expandMenuButton->setText(m_lang->t(QStringLiteral("volumes.expand")));
    const QList<QAction*> actions = m_expandMenu->actions();
    actions.at(0)->setText(m_lang->t(QStringLiteral("volumes.expandAll")));
    actions.at(1)->setText(m_lang->t(QStringLiteral("volumes.collapseAll")));
    m_model->retranslate();
    // Pool uses, affinity labels and the offline prefix are translated while flattening, so the
    // rows themselves have to be made again.
    rebuildRows();
    m_table->viewport()->update();
}
