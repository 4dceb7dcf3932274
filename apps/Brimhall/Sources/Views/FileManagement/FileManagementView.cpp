#include "FileManagementView.h"

#include "ACLEntryTableModel.h"
#include "AddACLEntrySheet.h"
#include "FileNameText.h"
#include "FileRowDelegate.h"
#include "FileTreeModel.h"
#include "Localization/L10nFormat.h"
#include "Localization/LanguageManager.h"
#include "Localization/UiText.h"
#include "Store/RadaVuvod.h"
#include "Theme/EmptyStateView.h"
#include "Theme/SectionHeaderBar.h"
#include "Theme/SymbolIcons.h"
#include "Theme/SystemColors.h"
#include "Theme/TextStyles.h"
#include "Theme/XsanTheme.h"
#include "Views/Components/ColumnFit.h"
#include "Views/Components/Divider.h"
#include "Views/Components/HeaderRow.h"
#include "Views/Sheets/SheetFrame.h"
#include "Views/Sheets/SheetPresenter.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPromise>
#include <QPushButton>
#include <QResizeEvent>
#include <QSet>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <qcoro/qcorofuture.h>

namespace {

// The tree pane's ideal width; its minimum is set on the pane.
constexpr int kTreeIdealWidth = 360;

QColor filesTint() {
    return QColor::fromRgbF(0.85f, 0.55f, 0.2f, 1.0f);
}

QLabel* label(const QString& name, QFont font, QColor color, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setFont(font);
    SystemColors::setTextColor(l, color);
    return l;
}

QPushButton* button(const QString& name, QWidget* parent) {
    auto* b = new QPushButton(parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

// Ids of the expanded rows below `parent`, so a reshaped tree opens the same folders again.
void collectExpanded(const QTreeView* tree, const FileTreeModel* model, const QModelIndex& parent, QSet<QUuid>& into) {
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex at = model->index(row, 0, parent);
        if (tree->isExpanded(at)) {
            into.insert(model->idAt(at));
            collectExpanded(tree, model, at, into);
        }
    }
}

void restoreExpanded(QTreeView* tree, const FileTreeModel* model, const QModelIndex& parent, const QSet<QUuid>& ids) {
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex at = model->index(row, 0, parent);
        if (ids.contains(model->idAt(at))) {
            tree->expand(at);
            restoreExpanded(tree, model, at, ids);
        }
    }
}

} // namespace

FileManagementView::FileManagementView(RadaVuvod* store, LanguageManager* lang, QWidget* parent)
    : QWidget(parent), m_store(store), m_lang(lang) {
    setObjectName(QStringLiteral("fileManagementView"));
    m_addSheet = new SheetPresenter(this, lang,
                                    {QStringLiteral("files.addSheetTitle"), SheetPresenter::fixedSize({460, 560}),
                                     [this] { return makeAddSheet(); }, QStringLiteral("addACLDialog")});
    connect(m_addSheet, &SheetPresenter::finished, this, [this] { m_addACLTarget.reset(); });
    m_treeModel = new FileTreeModel(this);
    m_tableModel = new ACLEntryTableModel(lang, this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("files.split"));
    split->setChildrenCollapsible(false);
    QWidget* browser = makeFileBrowser();
    browser->setMinimumWidth(300);
    split->addWidget(browser);
    m_aclStack = new QStackedWidget(split);
    m_aclStack->setMinimumWidth(320);
    m_placeholder = new QWidget(m_aclStack);
    m_aclStack->addWidget(m_placeholder);
    m_content = makeACLContent();
    m_aclStack->addWidget(m_content);
    split->addWidget(m_aclStack);
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    outer->addWidget(split);
    m_split = split;
    connect(split, &QSplitter::splitterMoved, this, [this] { m_splitDragged = true; });

    // The two panes' headers make one band, so the dividers under them line up: as tall as the ACL header with its
    // three lines, or as the tree's header bar if that is taller.
    auto* aclHeader = m_content->findChild<QWidget*>(QStringLiteral("files.aclHeader"));
    auto* browserHeader = browser->findChild<QWidget*>(QStringLiteral("files.browserHeader"));
    const QMargins inset = aclHeader->layout()->contentsMargins();
    const int lines = QFontMetrics(m_aclTitle->font()).height() + QFontMetrics(m_nodeLine->font()).height() +
                      QFontMetrics(m_pathLine->font()).height() + 2 * 2;
    const int band = qMax(lines + inset.top() + inset.bottom(), browserHeader->sizeHint().height());
    aclHeader->setFixedHeight(band);
    browserHeader->setFixedHeight(band);

    m_treeModel->setRoots(store->fileRoots());
    connect(store, &RadaVuvod::fileRootsChanged, this, &FileManagementView::rootsChanged);
    connect(store, &RadaVuvod::isBusyChanged, this, &FileManagementView::updatePane);
    connect(store, &RadaVuvod::lastOperationMessageChanged, this, &FileManagementView::updatePane);
    connect(lang, &LanguageManager::languageChanged, this, &FileManagementView::retranslate);
    retranslate();
}

void FileManagementView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Until the divider is dragged, the tree keeps its ideal width however wide the window is, and gives way toward
    // its minimum where the ACL pane would otherwise cut its controls; the ACL pane takes the rest.
    if (!m_splitDragged && width() > 0) {
        const int room = m_split->width() - m_split->handleWidth();
        const int tree =
            qBound(m_split->widget(0)->minimumWidth(), room - m_aclToolbar->sizeHint().width(), kTreeIdealWidth);
        m_split->setSizes({tree, qMax(0, room - tree)});
    }
}

FileManagementView::~FileManagementView() = default;

// --- Tree pane ---------------------------------------------------------------------------------------------

QWidget* FileManagementView::makeFileBrowser() {
    auto* pane = new QWidget(this);
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(pane);
    header->setObjectName(QStringLiteral("files.browserHeader"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 12, 0);
    m_headerBar =
        new SectionHeaderBar(QString(), QString(), QStringLiteral("folder.badge.gearshape"), filesTint(), header);
    row->addWidget(m_headerBar);
    row->addStretch(1);
    m_refresh = new QToolButton(header);
    m_refresh->setObjectName(QStringLiteral("files.refresh"));
    m_refresh->setAutoRaise(true);
    m_refresh->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_refresh->setIcon(SymbolIcons::icon(QStringLiteral("arrow.clockwise")));
    connect(m_refresh, &QToolButton::clicked, this, [this] { refreshDirectoryTree(); });
    row->addWidget(m_refresh);
    m_gear = new QToolButton(header);
    m_gear->setObjectName(QStringLiteral("files.gear"));
    m_gear->setAutoRaise(true);
    m_gear->setIcon(SymbolIcons::icon(QStringLiteral("gearshape")));
    m_gear->setPopupMode(QToolButton::InstantPopup);
    m_gearMenu = new QMenu(m_gear);
    m_gearMenu->setObjectName(QStringLiteral("files.gearMenu"));
    m_menuAdd = m_gearMenu->addAction(QString());
    m_menuAdd->setObjectName(QStringLiteral("files.addACL"));
    connect(m_menuAdd, &QAction::triggered, this, [this] {
        if (m_selectedFileID)
            openAddSheet(*m_selectedFileID);
    });
    m_menuPropagate = m_gearMenu->addAction(QString());
    m_menuPropagate->setObjectName(QStringLiteral("files.propagate"));
    connect(m_menuPropagate, &QAction::triggered, this, [this] {
        if (m_selectedFileID)
            propagate(*m_selectedFileID);
    });
    m_gearMenu->addSeparator();
    m_menuRefresh = m_gearMenu->addAction(QString());
    m_menuRefresh->setObjectName(QStringLiteral("files.refreshDir"));
    connect(m_menuRefresh, &QAction::triggered, this, [this] { refreshDirectoryTree(); });
    m_gear->setMenu(m_gearMenu);
    row->addWidget(m_gear);
    column->addWidget(header);
    column->addWidget(Divider::horizontal(pane));

    m_tree = new QTreeView(pane);
    m_tree->setObjectName(QStringLiteral("files.tree"));
    m_tree->setModel(m_treeModel);
    m_tree->setItemDelegate(new FileRowDelegate(m_tree));
    m_tree->setHeaderHidden(true);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setFrameShape(QFrame::NoFrame);
    connect(m_tree->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (m_syncing)
            return;
        const QModelIndexList rows = m_tree->selectionModel()->selectedRows();
        if (rows.isEmpty())
            selectFile(std::nullopt);
        else
            selectFile(m_treeModel->idAt(rows.first()));
    });
    column->addWidget(m_tree, 1);
    return pane;
}

bool FileManagementView::isVolumeRoot(const FileNode& node) const {
    if (!m_store)
        return false;
    for (const FileNode& root : m_store->fileRoots())
        if (root.id == node.id)
            return true;
    return false;
}

std::optional<FileNode> FileManagementView::selectedNode() const {
    if (!m_selectedFileID || !m_store)
        return std::nullopt;
    return m_store->fileNode(*m_selectedFileID);
}

void FileManagementView::selectFile(const std::optional<QUuid>& id) {
    if (id == m_selectedFileID)
        return;
    m_selectedFileID = id;
    m_selectedACLID.reset();
    if (id && m_store)
        m_store->reloadFileACL(*id);
    syncTreeSelection();
    updatePane();
}

void FileManagementView::selectEntry(const std::optional<QUuid>& id) {
    if (id == m_selectedACLID)
        return;
    m_selectedACLID = id;
    syncTableSelection();
    updatePane();
}

void FileManagementView::syncTreeSelection() {
    const QModelIndex at = m_selectedFileID ? m_treeModel->indexOf(*m_selectedFileID) : QModelIndex();
    const QModelIndexList rows = m_tree->selectionModel()->selectedRows();
    if ((rows.isEmpty() && !at.isValid()) || (rows.size() == 1 && rows.first() == at))
        return;
    m_syncing = true;
    if (at.isValid())
        m_tree->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    else
        m_tree->selectionModel()->clearSelection();
    m_syncing = false;
}

QCoro::Task<> FileManagementView::refreshDirectoryTree() {
    QPointer<FileManagementView> self(this);
    QPointer<RadaVuvod> store = m_store;
    if (!store)
        co_return;
    ++m_treeRefreshes;
    co_await store->refreshFileRoots();
    if (!self)
        co_return;
    --m_treeRefreshes;
    if (!store || !m_selectedFileID) {
        updatePane();
        co_return;
    }
    if (!store->fileNode(*m_selectedFileID)) {
        m_selectedFileID.reset();
        m_selectedACLID.reset();
        syncTreeSelection();
        updatePane();
        co_return;
    }
    store->reloadFileACL(*m_selectedFileID);
    updatePane();
}

void FileManagementView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!event->spontaneous())
        refreshDirectoryTree();
}

void FileManagementView::rootsChanged() {
    if (!m_store)
        return;
    QSet<QUuid> expanded;
    collectExpanded(m_tree, m_treeModel, {}, expanded);
    m_syncing = true;
    m_treeModel->setRoots(m_store->fileRoots());
    restoreExpanded(m_tree, m_treeModel, {}, expanded);
    m_syncing = false;
    syncTreeSelection();
    // A refresh (a language switch starts one) replaces the tree with lists that were never read: the selected
    // item is read again rather than shown, and applied, empty.
    if (m_selectedFileID && m_store->fileNode(*m_selectedFileID) && !m_store->isFileACLShownAsRead(*m_selectedFileID) &&
        !m_store->isWritingFileACL(*m_selectedFileID))
        m_store->reloadFileACL(*m_selectedFileID);
    updatePane();
}

// --- ACL pane ------------------------------------------------------------------------------------------------

QWidget* FileManagementView::makeACLContent() {
    auto* pane = new QWidget(m_aclStack);
    pane->setObjectName(QStringLiteral("files.aclContent"));
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeHeader(pane));
    column->addWidget(Divider::horizontal(pane));
    m_aclToolbar = makeToolbar(pane);
    column->addWidget(m_aclToolbar);
    column->addWidget(Divider::horizontal(pane));
    column->addWidget(makeEntryList(pane), 1);
    m_editorDivider = Divider::horizontal(pane);
    column->addWidget(m_editorDivider);
    column->addWidget(makePermissionEditor(pane));
    column->addWidget(Divider::horizontal(pane));
    column->addWidget(makeFooter(pane));
    return pane;
}

QWidget* FileManagementView::makeHeader(QWidget* parent) {
    auto* header = new QWidget(parent);
    header->setObjectName(QStringLiteral("files.aclHeader"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 12, 16, 12);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    m_aclTitle = label(QStringLiteral("files.aclTitle"), TextStyles::font(TextStyles::Style::headline),
                       SystemColors::label(), header);
    m_nodeLine = label(QStringLiteral("files.nodeLine"), TextStyles::font(TextStyles::Style::subheadline),
                       SystemColors::secondaryLabel(), header);
    m_pathLine = label(QStringLiteral("files.path"),
                       TextStyles::font(TextStyles::Style::caption2, std::nullopt, TextStyles::Design::monospaced),
                       SystemColors::tertiaryLabel(), header);
    m_pathLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lines->addWidget(m_aclTitle);
    lines->addWidget(m_nodeLine);
    lines->addWidget(m_pathLine);
    row->addLayout(lines, 1);
    m_affinity = label(QStringLiteral("files.affinity"), TextStyles::font(TextStyles::Style::caption, QFont::DemiBold),
                       XsanTheme::accent(), header);
    const QColor fill = SystemColors::withOpacity(XsanTheme::accent(), 0.12);
    m_affinity->setStyleSheet(QStringLiteral("QLabel { background: rgba(%1, %2, %3, %4); border-radius: 9px; "
                                             "padding: 4px 8px; }")
                                  .arg(fill.red())
                                  .arg(fill.green())
                                  .arg(fill.blue())
                                  .arg(fill.alpha()));
    row->addWidget(m_affinity, 0, Qt::AlignTop);
    return header;
}

QWidget* FileManagementView::makeToolbar(QWidget* parent) {
    auto* bar = new QWidget(parent);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(8);
    m_addEntry = button(QStringLiteral("files.addEntry"), bar);
    m_addEntry->setIcon(SymbolIcons::icon(QStringLiteral("plus")));
    connect(m_addEntry, &QPushButton::clicked, this, [this] {
        if (const std::optional<FileNode> node = selectedNode())
            openAddSheet(node->id);
    });
    m_delete = button(QStringLiteral("files.delete"), bar);
    m_delete->setIcon(SymbolIcons::icon(QStringLiteral("trash")));
    connect(m_delete, &QPushButton::clicked, this, [this] {
        if (const std::optional<FileNode> node = selectedNode())
            deleteSelectedEntry(*node);
    });
    m_propagate = button(QStringLiteral("files.propagateChildren"), bar);
    connect(m_propagate, &QPushButton::clicked, this, [this] {
        if (const std::optional<FileNode> node = selectedNode())
            propagate(node->id);
    });
    m_apply = button(QStringLiteral("files.apply"), bar);
    connect(m_apply, &QPushButton::clicked, this, [this] {
        if (const std::optional<FileNode> node = selectedNode(); node && m_store)
            m_store->applyFileACL(node->id);
    });
    row->addWidget(m_addEntry);
    row->addWidget(m_delete);
    row->addStretch(1);
    row->addWidget(m_propagate);
    row->addWidget(m_apply);
    return bar;
}

void FileManagementView::deleteSelectedEntry(const FileNode& node) {
    if (!m_selectedACLID || !m_store)
        return;
    QList<ACLEntry> kept;
    for (const ACLEntry& e : node.aclEntries)
        if (e.id != *m_selectedACLID)
            kept << e;
    m_store->updateFileACL(node.id, kept);
    m_selectedACLID.reset();
    syncTableSelection();
    updatePane();
    m_store->applyFileACL(node.id);
}

QWidget* FileManagementView::makeEntryList(QWidget* parent) {
    auto* block = new QWidget(parent);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* headerRow = new QHBoxLayout;
    headerRow->setContentsMargins(16, 12, 16, 8);
    m_entriesTitle =
        label(QStringLiteral("files.entriesTitle"), TextStyles::font(TextStyles::Style::subheadline, QFont::DemiBold),
              SystemColors::label(), block);
    m_entryCount = label(QStringLiteral("files.entryCount"), TextStyles::font(TextStyles::Style::caption),
                         SystemColors::secondaryLabel(), block);
    headerRow->addWidget(m_entriesTitle);
    headerRow->addStretch(1);
    headerRow->addWidget(m_entryCount);
    column->addLayout(headerRow);
    m_noEntries = label(QStringLiteral("files.noEntries"), TextStyles::font(TextStyles::Style::callout),
                        SystemColors::secondaryLabel(), block);
    m_noEntries->setAlignment(Qt::AlignCenter);
    m_noEntries->setWordWrap(true);
    m_noEntries->setContentsMargins(16, 16, 16, 16);
    column->addWidget(m_noEntries, 1);
    m_table = new QTableView(block);
    m_table->setObjectName(QStringLiteral("files.aclTable"));
    m_table->setModel(m_tableModel);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setAlternatingRowColors(true);
    m_table->setSortingEnabled(false);
    m_table->setShowGrid(false);
    m_table->verticalHeader()->hide();
    m_table->setWordWrap(false);
    m_table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_table->horizontalHeader()->setHighlightSections(false);
    // The permission summary has no width of its own: it takes what the others leave.
    ColumnFit::attach(m_table, {ColumnFit::Column{48, 56, false, true}, ColumnFit::Column{120, 160, false, true},
                                ColumnFit::Column{0, 0, true, true}, ColumnFit::Column{40, 48, false, true}});
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (m_syncing)
            return;
        const QModelIndexList rows = m_table->selectionModel()->selectedRows();
        if (rows.isEmpty())
            selectEntry(std::nullopt);
        else
            selectEntry(m_tableModel->entries().value(rows.first().row()).id);
    });
    column->addWidget(m_table, 1);
    return block;
}

void FileManagementView::syncTableSelection() {
    const int row = m_selectedACLID ? m_tableModel->rowOf(*m_selectedACLID) : -1;
    const QModelIndexList rows = m_table->selectionModel()->selectedRows();
    if ((rows.isEmpty() && row < 0) || (rows.size() == 1 && rows.first().row() == row))
        return;
    m_syncing = true;
    if (row >= 0)
        m_table->selectionModel()->setCurrentIndex(m_tableModel->index(row, 0),
                                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    else
        m_table->selectionModel()->clearSelection();
    m_syncing = false;
}

QWidget* FileManagementView::makePermissionEditor(QWidget* parent) {
    m_editor = new QWidget(parent);
    m_editor->setObjectName(QStringLiteral("files.editor"));
    m_editor->setAutoFillBackground(true);
    QPalette pal = m_editor->palette();
    pal.setColor(QPalette::Window, SystemColors::controlBackground());
    m_editor->setPalette(pal);
    auto* column = new QVBoxLayout(m_editor);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    m_editTitle =
        label(QStringLiteral("files.editTitle"), TextStyles::font(TextStyles::Style::subheadline, QFont::DemiBold),
              SystemColors::label(), m_editor);
    auto* choices = new QWidget(m_editor);
    auto* top = new QHBoxLayout(choices);
    top->setContentsMargins(0, 0, 0, 0);
    m_effectLabel = new QLabel(choices);
    top->addWidget(m_effectLabel);
    auto* effect = new QButtonGroup(m_editor);
    m_editAllow = button(QStringLiteral("files.editAllow"), choices);
    m_editDeny = button(QStringLiteral("files.editDeny"), choices);
    for (QPushButton* b : {m_editAllow, m_editDeny}) {
        b->setCheckable(true);
        b->setMaximumWidth(80);
        effect->addButton(b);
        top->addWidget(b);
    }
    connect(m_editAllow, &QPushButton::clicked, this,
            [this] { changeEditedEntry([](ACLEntry& e) { e.allow = true; }); });
    connect(m_editDeny, &QPushButton::clicked, this,
            [this] { changeEditedEntry([](ACLEntry& e) { e.allow = false; }); });
    m_inherited = new QCheckBox(choices);
    m_inherited->setObjectName(QStringLiteral("files.inherited"));
    connect(m_inherited, &QCheckBox::toggled, this,
            [this](bool on) { changeEditedEntry([on](ACLEntry& e) { e.inherited = on; }); });
    top->addWidget(m_inherited);
    // A narrow pane puts the choices under the title rather than cut either.
    column->addWidget(new HeaderRow(m_editTitle, choices, QMargins(), 6, m_editor));

    m_gridHost = new QWidget(m_editor);
    m_grid = new QGridLayout(m_gridHost);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(8);
    m_grid->setVerticalSpacing(6);
    for (ACLPermission p : aclPermissionAllCases) {
        auto* box = new QCheckBox(m_gridHost);
        box->setObjectName(QStringLiteral("files.perm.") + rawValue(p));
        box->setFont(TextStyles::font(TextStyles::Style::caption));
        box->setMinimumWidth(120);
        connect(box, &QCheckBox::toggled, this, [this, p](bool on) {
            changeEditedEntry([p, on](ACLEntry& e) {
                if (on)
                    e.permissions.insert(p);
                else
                    e.permissions.remove(p);
            });
        });
        m_permBoxes << box;
    }
    m_gridHost->installEventFilter(this);
    layOutPermissionGrid();
    column->addWidget(m_gridHost);
    m_inheritedNote = label(QStringLiteral("files.inheritedReadOnly"), TextStyles::font(TextStyles::Style::caption),
                            SystemColors::secondaryLabel(), m_editor);
    m_inheritedNote->setWordWrap(true);
    column->addWidget(m_inheritedNote);
    return m_editor;
}

bool FileManagementView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_gridHost && event->type() == QEvent::Resize)
        layOutPermissionGrid();
    return QWidget::eventFilter(watched, event);
}

void FileManagementView::layOutPermissionGrid() {
    // As many columns as the width holds, each as wide as the longest permission title (at least 120 points), so
    // no title is cut in either language.
    int cell = 120;
    for (const QCheckBox* box : std::as_const(m_permBoxes))
        cell = qMax(cell, box->sizeHint().width());
    const int width = m_gridHost->width();
    const int columns = qBound(1, (width + 8) / (cell + 8), int(m_permBoxes.size()));
    if (columns == m_gridColumns)
        return;
    m_gridColumns = columns;
    for (QCheckBox* box : m_permBoxes)
        m_grid->removeWidget(box);
    for (int i = 0; i < m_permBoxes.size(); ++i)
        m_grid->addWidget(m_permBoxes[i], i / columns, i % columns, Qt::AlignLeft);
}

ACLEntry FileManagementView::editedEntry() const {
    if (m_store)
        if (const std::optional<FileNode> node = m_store->fileNode(m_editorNode.id))
            for (const ACLEntry& e : node->aclEntries)
                if (e.id == m_editorEntry.id)
                    return e;
    return m_editorEntry;
}

void FileManagementView::changeEditedEntry(const std::function<void(ACLEntry&)>& change) {
    if (m_syncing || !m_store)
        return;
    FileNode node = m_store->fileNode(m_editorNode.id).value_or(m_editorNode);
    QList<ACLEntry> entries = node.aclEntries;
    for (ACLEntry& e : entries) {
        if (e.id == m_editorEntry.id) {
            change(e);
            m_store->updateFileACL(node.id, entries);
            return;
        }
    }
}

void FileManagementView::updateEditor(const FileNode& node, const ACLEntry& entry) {
    m_editorNode = node;
    m_editorEntry = entry;
    const ACLEntry shown = editedEntry();
    // An entry the item inherits is written on the folder it comes from; the writer never writes it here, so an
    // edit would be dropped at the next reread.
    const bool readOnly = shown.source && shown.source->inherited;
    for (QWidget* control : {static_cast<QWidget*>(m_editAllow), static_cast<QWidget*>(m_editDeny),
                             static_cast<QWidget*>(m_inherited), m_gridHost})
        control->setEnabled(!readOnly);
    m_inheritedNote->setVisible(readOnly);
    m_syncing = true;
    m_editAllow->setChecked(shown.allow);
    m_editDeny->setChecked(!shown.allow);
    m_inherited->setChecked(shown.inherited);
    for (int i = 0; i < m_permBoxes.size(); ++i)
        m_permBoxes[i]->setChecked(shown.permissions.contains(aclPermissionAllCases[size_t(i)]));
    m_syncing = false;
}

QWidget* FileManagementView::makeFooter(QWidget* parent) {
    auto* footer = new QWidget(parent);
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(16);
    const QFont caption = TextStyles::font(TextStyles::Style::caption);
    auto* lock = new QLabel(footer);
    lock->setPixmap(SymbolIcons::tinted(QStringLiteral("lock.doc"), 12, SystemColors::secondaryLabel()));
    auto* posixRow = new QHBoxLayout;
    posixRow->setSpacing(4);
    posixRow->addWidget(lock);
    m_posix = label(QStringLiteral("files.posix"), caption, SystemColors::secondaryLabel(), footer);
    posixRow->addWidget(m_posix);
    row->addLayout(posixRow);
    m_owner = label(QStringLiteral("files.owner"), caption, SystemColors::secondaryLabel(), footer);
    m_group = label(QStringLiteral("files.group"), caption, SystemColors::secondaryLabel(), footer);
    row->addWidget(m_owner);
    row->addWidget(m_group);
    row->addStretch(1);
    m_message = label(QStringLiteral("files.message"), caption, SystemColors::tertiaryLabel(), footer);
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_message->setMaximumHeight(QFontMetrics(caption).lineSpacing() * 2 + 2);
    row->addWidget(m_message, 1);
    return footer;
}

void FileManagementView::updatePane() {
    if (!m_store)
        return;
    const std::optional<FileNode> node = selectedNode();
    const bool busy = m_store->isBusy();
    // While the item's ACL is being written, a second write is not offered (the store would refuse it).
    const bool writable = node && !node->isSymbolicLink && !m_store->isWritingFileACL(node->id);
    // A selection refers to an entry the node lists now, so Delete never acts on a stale one. A tree refresh is
    // let through to its reread, which decides.
    const bool selectionListed = m_selectedACLID && node &&
                                 std::any_of(node->aclEntries.begin(), node->aclEntries.end(),
                                             [&](const ACLEntry& e) { return e.id == *m_selectedACLID; });
    if (m_selectedACLID && !selectionListed && m_treeRefreshes == 0)
        m_selectedACLID.reset();
    m_refresh->setEnabled(!busy);
    m_menuAdd->setEnabled(writable);
    m_menuPropagate->setEnabled(writable && node->isDirectory && !busy);
    if (!node) {
        m_aclStack->setCurrentWidget(m_placeholder);
        m_syncing = true;
        m_tableModel->setEntries({});
        m_syncing = false;
        return;
    }
    m_aclStack->setCurrentWidget(m_content);

    const QString kindKey = isVolumeRoot(*node)    ? QStringLiteral("files.kind.volume")
                            : node->isSymbolicLink ? QStringLiteral("files.kind.link")
                            : node->isDirectory    ? QStringLiteral("files.kind.folder")
                                                   : QStringLiteral("files.kind.file");
    m_nodeLine->setText(FileNameText::visible(node->name) + QStringLiteral(" · ") + m_lang->t(kindKey));
    m_pathLine->setText(FileNameText::visible(node->absolutePath));
    m_affinity->setVisible(node->affinity.has_value());
    if (node->affinity)
        m_affinity->setText(*node->affinity);

    m_addEntry->setEnabled(writable);
    m_delete->setEnabled(writable && selectionListed && !busy);
    m_propagate->setEnabled(writable && node->isDirectory && !busy);
    m_apply->setEnabled(writable && !busy);

    m_entryCount->setText(L10nFormat::format(m_lang->t(QStringLiteral("files.entryCount"), node->aclEntries.size()),
                                             node->aclEntries.size()));
    const bool empty = node->aclEntries.isEmpty();
    m_noEntries->setVisible(empty);
    m_table->setVisible(!empty);
    m_syncing = true;
    m_tableModel->setEntries(node->aclEntries);
    m_syncing = false;
    syncTableSelection();

    std::optional<ACLEntry> selected;
    if (m_selectedACLID)
        for (const ACLEntry& e : node->aclEntries)
            if (e.id == *m_selectedACLID) {
                selected = e;
                break;
            }
    m_editorDivider->setVisible(selected.has_value());
    m_editor->setVisible(selected.has_value());
    if (selected)
        updateEditor(*node, *selected);

    m_posix->setText(QStringLiteral("POSIX ") + node->posixMode);
    m_owner->setText(L10nFormat::format(m_lang->t(QStringLiteral("files.owner")), node->owner));
    m_group->setText(L10nFormat::format(m_lang->t(QStringLiteral("files.group")), node->group));
    const std::optional<UiText> message = m_store->lastOperationMessage();
    m_message->setText(message ? message->summary().render() : m_lang->t(QStringLiteral("files.footerHint")));
}

void FileManagementView::retranslate() {
    auto t = [this](const char* key) { return m_lang->t(QString::fromUtf8(key)); };
    m_headerBar->titleLabel()->setText(t("files.title"));
    if (m_headerBar->subtitleLabel())
        m_headerBar->subtitleLabel()->setText(t("files.subtitle"));
    m_refresh->setText(t("action.refresh"));
    m_refresh->setToolTip(t("files.refreshTreeHelp"));
    m_menuAdd->setText(t("files.addACL"));
    m_menuPropagate->setText(t("files.propagate"));
    m_menuRefresh->setText(t("files.refreshDir"));

    auto* placeholder = new EmptyStateView(QStringLiteral("person.badge.key"), t("files.pickTitle"),
                                           t("files.pickMessage"), m_aclStack);
    placeholder->setObjectName(QStringLiteral("files.placeholder"));
    const bool wasShown = m_aclStack->currentWidget() == m_placeholder;
    m_aclStack->insertWidget(0, placeholder);
    m_aclStack->removeWidget(m_placeholder);
    m_placeholder->deleteLater();
    m_placeholder = placeholder;
    if (wasShown)
        m_aclStack->setCurrentWidget(m_placeholder);

    m_aclTitle->setText(t("files.aclConfig"));
    m_addEntry->setText(t("files.addEntry"));
    m_delete->setText(t("files.delete"));
    m_propagate->setText(t("files.propagateChildren"));
    m_apply->setText(t("files.apply"));
    m_apply->setToolTip(t("files.applyHelp"));
    m_entriesTitle->setText(t("files.aclEntries"));
    m_noEntries->setText(t("files.noEntries"));
    m_editTitle->setText(t("files.editPerms"));
    m_effectLabel->setText(t("files.effect"));
    m_editAllow->setText(t("files.allow"));
    m_editDeny->setText(t("files.deny"));
    m_inherited->setText(t("files.inherited"));
    m_inheritedNote->setText(t("files.inheritedReadOnly"));
    LanguageManager& shared = LanguageManager::shared();
    for (int i = 0; i < m_permBoxes.size(); ++i)
        m_permBoxes[i]->setText(shared.t(titleKey(aclPermissionAllCases[size_t(i)])));
    // The titles decide the column width.
    m_gridColumns = 0;
    layOutPermissionGrid();
    m_tableModel->retranslate();
    updatePane();
}

// --- Add-entry sheet -----------------------------------------------------------------------------------------

QDialog* FileManagementView::addSheetDialog() const {
    return m_addSheet->dialog();
}

void FileManagementView::openAddSheet(const QUuid& id) {
    if (m_addSheet->dialog() || !m_store)
        return;
    m_addACLTarget = id;
    m_addSheet->present();
}

QWidget* FileManagementView::makeAddSheet() {
    const QUuid id = *m_addACLTarget;
    if (const std::optional<FileNode> node = m_store->fileNode(id)) {
        QPointer<FileManagementView> self(this);
        return new AddACLEntrySheet(m_store, m_lang, *node, [self, id](ACLEntry entry) {
            if (self)
                self->addEntry(id, entry);
        });
    }
    auto* gone = new QLabel(m_lang->t(QStringLiteral("files.targetGone")));
    gone->setObjectName(QStringLiteral("files.targetGone"));
    gone->setContentsMargins(16, 16, 16, 16);
    return gone;
}

QCoro::Task<> FileManagementView::addEntry(QUuid target, ACLEntry entry) {
    QPointer<FileManagementView> self(this);
    QPointer<RadaVuvod> store = m_store;
    if (!store)
        co_return;
    co_await store->addFileACLEntry(target, entry);
    if (!self || !store)
        co_return;
    std::optional<QUuid> match;
    if (const std::optional<FileNode> node = store->fileNode(target))
        for (const ACLEntry& e : node->aclEntries)
            if (e.principal == entry.principal && e.principalKind == entry.principalKind) {
                match = e.id;
                break;
            }
    m_selectedACLID = match;
    updatePane();
}

// --- Propagate -----------------------------------------------------------------------------------------------

void FileManagementView::propagate(QUuid id) {
    if (!m_store)
        return;
    QPointer<FileManagementView> self(this);
    m_store->propagateFileACL(id, [self](int items) -> QCoro::Task<bool> {
        if (!self)
            co_return false;
        const bool go = co_await self->confirmPropagation(items);
        co_return go;
    });
}

QCoro::Task<bool> FileManagementView::confirmPropagation(int items) {
    auto* box = new QMessageBox(QMessageBox::Question, m_lang->t(QStringLiteral("files.propagateConfirmTitle")),
                                L10nFormat::format(m_lang->t(QStringLiteral("files.propagateConfirm")), items),
                                QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("files.propagateConfirm"));
    QPushButton* go =
        box->addButton(m_lang->t(QStringLiteral("files.propagateConfirmAction")), QMessageBox::AcceptRole);
    go->setObjectName(QStringLiteral("files.propagateConfirm.go"));
    QPushButton* cancel = box->addButton(m_lang->t(QStringLiteral("action.cancel")), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("files.propagateConfirm.cancel"));
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    SheetFrame::frameDialog(box);
    box->setAttribute(Qt::WA_DeleteOnClose);

    // The answer also comes when the box goes away unanswered (its window closed), so the store is never left
    // waiting.
    auto answer = std::make_shared<QPromise<bool>>();
    answer->start();
    QFuture<bool> answered = answer->future();
    const auto settle = [answer](bool value) {
        if (answer->future().isFinished())
            return;
        answer->addResult(value);
        answer->finish();
    };
    connect(box, &QMessageBox::buttonClicked, box, [settle, go](QAbstractButton* clicked) { settle(clicked == go); });
    connect(box, &QDialog::finished, box, [settle] { settle(false); });
    connect(box, &QObject::destroyed, [settle] { settle(false); });
    m_propagateConfirm = box;
    box->open();
    const bool result = co_await answered;
    co_return result;
}
