#include "Views/Main/ContentView.h"

#include "Auth/AuthSession.h"
#include "Localization/LanguageManager.h"
#include "Store/RadaVuvod.h"
#include "Theme/SystemColors.h"
#include "Views/Components/ActionOutcomeBar.h"
#include "Views/Components/Divider.h"
#include "Views/Computers/ComputersView.h"
#include "Views/DNS/DNSView.h"
#include "Views/FileManagement/FileManagementView.h"
#include "Views/Inspector/InspectorPane.h"
#include "Views/LUNs/LUNsView.h"
#include "Views/Logs/LogsView.h"
#include "Views/Main/MainToolbar.h"
#include "Views/Main/SidebarView.h"
#include "Views/OpenDirectory/OpenDirectoryView.h"
#include "Views/Overview/OverviewView.h"
#include "Views/Quotas/QuotasView.h"
#include "Views/SheetKit/SheetPresenter.h"
#include "Views/Sheets/BackupODConfigSheet.h"
#include "Views/Sheets/BackupSANConfigSheet.h"
#include "Views/Sheets/DirAdminAuthSheet.h"
#include "Views/Sheets/ExportClientProfileSheet.h"
#include "Views/Sheets/LabelLUNSheet.h"
#include "Views/Sheets/SetHostNameSheet.h"
#include "Views/Volumes/VolumesView.h"
#include "Views/Wizards/ConfigureSANWizard.h"
#include "Views/Wizards/CreateVolumeWizard.h"

#include <QApplication>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

ContentView::ContentView(RadaVuvod* store, AuthSession* auth, LanguageManager* lang, QWidget* parent)
    : QMainWindow(parent), m_store(store), m_auth(auth), m_lang(lang) {
    // A main window embedded in the real one, for its toolbar area; QMainWindow makes itself a window by default.
    setWindowFlags(Qt::Widget);
    setObjectName(QStringLiteral("contentView"));
    setMinimumSize(contentMinimumSize());

    m_toolbar = new MainToolbar(store, auth, lang, this);
    addToolBar(Qt::TopToolBarArea, m_toolbar);

    m_split = new QSplitter(Qt::Horizontal, this);
    m_split->setObjectName(QStringLiteral("mainSplit"));
    m_split->setChildrenCollapsible(false);
    m_split->setHandleWidth(1);

    m_sidebar = new SidebarView(store, lang, m_split);
    m_sidebar->setMinimumWidth(200);
    m_sidebar->setMaximumWidth(280);

    m_detail = new QWidget(m_split);
    m_detail->setObjectName(QStringLiteral("detailColumn"));
    auto* detailColumn = new QVBoxLayout(m_detail);
    detailColumn->setContentsMargins(0, 0, 0, 0);
    detailColumn->setSpacing(0);
    m_outcome = new ActionOutcomeBar(m_lang, m_detail);
    detailColumn->addWidget(m_outcome);
    m_detailRow = new QHBoxLayout;
    m_detailRow->setContentsMargins(0, 0, 0, 0);
    m_detailRow->setSpacing(0);
    detailColumn->addLayout(m_detailRow, 1);

    m_split->addWidget(m_sidebar);
    m_split->addWidget(m_detail);
    m_split->setStretchFactor(0, 0);
    m_split->setStretchFactor(1, 1);
    m_split->setSizes({220, 1220});
    setCentralWidget(m_split);

    showSection();

    connect(store, &RadaVuvod::selectedAssetChanged, this, [this] {
        m_store->input().resetInspectorForAssetChange();
        showSection();
    });
    connect(store, &RadaVuvod::showInspectorChanged, this, &ContentView::updateInspectorColumn);
    // An action (a row's menu, the toolbar, the menu bar) that failed says so here until the user closes the band or
    // a newer failure replaces it: the status lines of a refresh, a change of screen or of language leave it.
    connect(store, &RadaVuvod::lastOperationMessageChanged, this, [this] {
        if (m_store->lastOperationFailed())
            m_outcome->setFailure(m_store->lastOperationMessage());
    });
    // An action that succeeded since is the newer result: the failure it follows no longer stands.
    connect(store, &RadaVuvod::operationSucceeded, this, [this] {
        const bool hadKeyboard = m_outcome->isAncestorOf(QApplication::focusWidget());
        m_outcome->setFailure(std::nullopt);
        if (hadKeyboard)
            focusScreen();
    });
    // Closed from the keyboard, the keys go on in the screen below it.
    connect(m_outcome, &ActionOutcomeBar::closed, this, &ContentView::focusScreen);

    buildSheetSpecs();
    // Sheets raised before the view came up are presented once it is on screen.
    QTimer::singleShot(0, this, [this] { m_sheets->update(); });

    // The start-up task: activate the store with this session and refresh.
    QTimer::singleShot(0, this, [this] { startUp(); });

    // Everything below redraws itself in the new language where it stands; the frame retitles the window and its
    // sheets, and the data is read again so that texts built from it follow too.
    connect(lang, &LanguageManager::languageChanged, this, [this] {
        emit titleChanged(title());
        m_store->refresh();
    });
}

ContentView::~ContentView() = default;

QString ContentView::title() const {
    return m_lang->t(titleKey(m_store->selectedAsset()));
}

QWidget* ContentView::nearestStop(QWidget* from, const QList<QWidget*>& stops, bool next) const {
    // A control that is no stop (one that disabled itself as it ran) hands the keyboard to the stop beside it in the
    // same part of the window, not to the window's first.
    QWidget* part = nullptr;
    for (QWidget* candidate : {static_cast<QWidget*>(m_toolbar), static_cast<QWidget*>(m_sidebar),
                               static_cast<QWidget*>(m_outcome), m_screen, m_inspector})
        if (candidate && candidate->isAncestorOf(from))
            part = candidate;
    if (!part)
        return nullptr;
    for (const bool forward : {next, !next})
        for (QWidget* w = forward ? from->nextInFocusChain() : from->previousInFocusChain(); w && w != from;
             w = forward ? w->nextInFocusChain() : w->previousInFocusChain())
            if (part->isAncestorOf(w) && stops.contains(w))
                return w;
    return nullptr;
}

bool ContentView::focusNextPrevChild(bool next) {
    // Screens and the inspector are rebuilt and fill in as data arrives, so the window's creation-ordered chain
    // would put them anywhere; within each part the chain's own order holds.
    const QList<QWidget*> parts = {m_toolbar, m_sidebar, m_outcome, m_screen, m_inspector};
    QList<QList<QWidget*>> buckets(parts.size() + 1);
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (!isAncestorOf(w) || !(w->focusPolicy() & Qt::TabFocus) || w->focusProxy() || !w->isEnabled() ||
            !w->isVisibleTo(this))
            continue;
        qsizetype part = 0;
        while (part < parts.size() && !(parts.at(part) && parts.at(part)->isAncestorOf(w)))
            ++part;
        buckets[part].append(w);
    }
    QList<QWidget*> stops;
    for (const QList<QWidget*>& bucket : std::as_const(buckets))
        stops += bucket;
    if (stops.isEmpty())
        return QMainWindow::focusNextPrevChild(next);
    QWidget* focused = window()->focusWidget();
    QWidget* focus = focused;
    while (focus && !stops.contains(focus))
        focus = focus->parentWidget();
    QWidget* stop = nullptr;
    if (!focus && focused && isAncestorOf(focused))
        stop = nearestStop(focused, stops, next);
    if (!stop) {
        const qsizetype at = focus ? stops.indexOf(focus) : -1;
        const qsizetype count = stops.size();
        const qsizetype to = at < 0 ? (next ? 0 : count - 1) : (at + (next ? 1 : count - 1)) % count;
        stop = stops.at(to);
    }
    stop->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // Coming from outside a scrolled pane, the pane does not bring the control into view itself.
    for (QWidget* up = stop->parentWidget(); up && up != this; up = up->parentWidget())
        if (auto* scroll = qobject_cast<QScrollArea*>(up))
            scroll->ensureWidgetVisible(stop, 0, 0);
    return true;
}

void ContentView::focusScreen() {
    for (QWidget* part : {m_screen, static_cast<QWidget*>(m_sidebar)}) {
        if (!part)
            continue;
        for (QWidget* w = part->nextInFocusChain(); w && w != part; w = w->nextInFocusChain())
            if (part->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() && w->isEnabled() &&
                w->isVisibleTo(part)) {
                w->setFocus(Qt::OtherFocusReason);
                return;
            }
    }
}

QCoro::Task<> ContentView::startUp() {
    QPointer<AuthSession> auth = m_auth;
    QPointer<RadaVuvod> store(m_store);
    if (!auth || !auth->isAuthenticated() || !store)
        co_return;
    store->activate(auth);
    co_await store->refresh();
}

void ContentView::showSection() {
    const SANAsset asset = m_store->selectedAsset();
    if (m_screen) {
        m_detailRow->removeWidget(m_screen);
        m_screen->hide();
        m_screen->deleteLater();
    }
    // A screen is rebuilt with fresh state each time its section is selected.
    m_screen = makeAssetDetail(asset);
    m_screen->setObjectName(QStringLiteral("sectionScreen.") + rawValue(asset));
    m_screen->setMinimumWidth(560);
    m_screen->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_detailRow->insertWidget(0, m_screen, 1);
    updateInspectorColumn();
    emit titleChanged(title());
}

void ContentView::updateInspectorColumn() {
    const SANAsset asset = m_store->selectedAsset();
    const bool shown = m_store->showInspector() && showsInspector(asset);
    if (m_inspector) {
        m_detailRow->removeWidget(m_inspector);
        m_inspector->hide();
        m_inspector->deleteLater();
        m_inspector = nullptr;
    }
    if (!shown)
        return;
    m_inspector = new QWidget(m_detail);
    m_inspector->setObjectName(QStringLiteral("inspectorColumn"));
    auto* row = new QHBoxLayout(m_inspector);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(Divider::vertical(m_inspector));
    QWidget* pane = makeInspectorPane();
    pane->setMinimumWidth(240);
    pane->setMaximumWidth(320);
    pane->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    row->addWidget(pane);
    m_inspector->setFixedWidth(1 + 280);
    m_detailRow->addWidget(m_inspector, 0);
}

QWidget* ContentView::makeAssetDetail(SANAsset asset) {
    switch (asset) {
    case SANAsset::overview:
        return new OverviewView(m_store, m_lang, m_detail);
    case SANAsset::computers:
        return new ComputersView(m_store, m_lang, m_detail);
    case SANAsset::logs:
        return new LogsView(m_store, m_lang, m_detail);
    case SANAsset::volumes:
        return new VolumesView(m_store, m_lang, m_detail);
    case SANAsset::luns:
        return new LUNsView(m_store, m_lang, m_detail);
    case SANAsset::openDirectory:
        return new OpenDirectoryView(m_store, m_lang, m_detail);
    case SANAsset::dns:
        return new DNSView(m_store->dnsActions(), m_lang, m_detail);
    case SANAsset::quotas:
        return new QuotasView(m_store->quotaActions(), m_store, m_lang, m_detail);
    case SANAsset::fileManagement:
        return new FileManagementView(m_store, m_lang, m_detail);
    }
    Q_UNREACHABLE();
    return nullptr;
}

QWidget* ContentView::makeInspectorPane() {
    return new InspectorPane(m_store, m_lang, m_inspector);
}

void ContentView::buildSheetSpecs() {
    // Sizes as the main view frames each sheet; the window title of a sheet is its own title.
    m_sheets = new SheetTable(
        this, m_lang, m_store->sheets(),
        {{Sheet::createVolume,
          {"wiz.vol.title",
           {{860, 640}, {900, 700}, false},
           [this] { return new CreateVolumeWizard(m_store, m_lang); }}},
         {Sheet::configureSAN,
          {"wiz.san.title",
           {{760, 600}, {820, 660}, false},
           [this] { return new ConfigureSANWizard(m_store, m_lang); }}},
         {Sheet::labelLUN,
          {"wiz.label.title", SheetPresenter::fixedSize(LabelLUNSheet::frameSize()),
           [this] { return new LabelLUNSheet(m_store, m_lang); }}},
         {Sheet::setHostName, {"wiz.host.title", {}, [this] { return new SetHostNameSheet(m_store, m_lang); }}},
         {Sheet::backupSAN, {"wiz.backupSAN.title", {}, [this] { return new BackupSANConfigSheet(m_store, m_lang); }}},
         {Sheet::backupOD, {"wiz.backupOD.title", {}, [this] { return new BackupODConfigSheet(m_store, m_lang); }}},
         {Sheet::exportClientProfile,
          {"wiz.export.title", {}, [this] { return new ExportClientProfileSheet(m_store, m_lang); }}},
         {Sheet::dirAdminAuth, {"wiz.dirAuth.title", {}, [this] { return new DirAdminAuthSheet(m_store, m_lang); }}}});
}
