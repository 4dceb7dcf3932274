/*
 * Builds a tree of files under a header band and passes clicks on as signals, without acting on
 * them itself. Roots and selection come in through setRoots and showSelection; a row picked in the
 * tree goes out as fileChosen with the node's id. Both setters raise m_syncing while they change
 * the tree, so the selection handler can tell the program's changes from the user's. The
 * constructor leaves header and menu texts empty, so retranslate has to run before the pane is
 * shown.
 */
#include "Views/FileManagement/FileBrowserPane.h"

#include "Localization/LanguageManager.h"
#include "Theme/SectionHeaderBar.h"
#include "Theme/SymbolIcons.h"
#include "Views/Components/Divider.h"
#include "Views/FileManagement/FileRowDelegate.h"
#include "Views/FileManagement/FileTreeModel.h"

#include <QAction>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QSet>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

QColor filesTint() {
    return QColor::fromRgbF(0.85f, 0.55f, 0.2f, 1.0f);
}

// Ids of the expanded rows below `parent`, so a reshaped tree opens the same folders again.
void collectExpanded(const QTreeView* tree, const FileTreeModel* model, const QModelIndex& parent, QSet<QUuid>& into) {
    // Goes down only into rows that are open, so a folder left open inside a closed one is not
    // remembered.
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
        // Rows are matched by id because indexes from the old tree mean nothing in the new one. An
        // id that is gone is passed over, and its former subfolders are not looked for elsewhere.
        if (ids.contains(model->idAt(at))) {
            tree->expand(at);
            restoreExpanded(tree, model, at, ids);
        }
    }
}

} // namespace

FileBrowserPane::FileBrowserPane(QWidget* parent) : QWidget(parent) {
    m_treeModel = new FileTreeModel(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_header = new QWidget(this);
    m_header->setObjectName(QStringLiteral("files.browserHeader"));
    auto* row = new QHBoxLayout(m_header);
    row->setContentsMargins(0, 0, 12, 0);
    m_headerBar =
        new SectionHeaderBar(QString(), QString(), QStringLiteral("folder.badge.gearshape"), filesTint(), m_header);
    row->addWidget(m_headerBar);
    row->addStretch(1);
    m_refresh = new QToolButton(m_header);
    m_refresh->setObjectName(QStringLiteral("files.refresh"));
    m_refresh->setAutoRaise(true);
    m_refresh->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_refresh->setIcon(SymbolIcons::icon(QStringLiteral("arrow.clockwise")));
    connect(m_refresh, &QToolButton::clicked, this, &FileBrowserPane::refreshRequested);
    row->addWidget(m_refresh);
    m_gear = new QToolButton(m_header);
    m_gear->setObjectName(QStringLiteral("files.gear"));
    m_gear->setAutoRaise(true);
    m_gear->setIcon(SymbolIcons::icon(QStringLiteral("gearshape")));
    // The button has no action of its own, so a press opens the menu at once.
    m_gear->setPopupMode(QToolButton::InstantPopup);
    m_gearMenu = new QMenu(m_gear);
    m_gearMenu->setObjectName(QStringLiteral("files.gearMenu"));
    m_menuAdd = m_gearMenu->addAction(QString());
    m_menuAdd->setObjectName(QStringLiteral("files.addACL"));
    connect(m_menuAdd, &QAction::triggered, this, &FileBrowserPane::addEntryRequested);
    m_menuPropagate = m_gearMenu->addAction(QString());
    m_menuPropagate->setObjectName(QStringLiteral("files.propagate"));
    connect(m_menuPropagate, &QAction::triggered, this, &FileBrowserPane::propagateRequested);
    m_gearMenu->addSeparator();
    m_menuRefresh = m_gearMenu->addAction(QString());
    m_menuRefresh->setObjectName(QStringLiteral("files.refreshDir"));
    connect(m_menuRefresh, &QAction::triggered, this, &FileBrowserPane::refreshRequested);
    m_gear->setMenu(m_gearMenu);
    row->addWidget(m_gear);
    column->addWidget(m_header);
    column->addWidget(Divider::horizontal(this));

    m_tree = new QTreeView(this);
    m_tree->setObjectName(QStringLiteral("files.tree"));
    // The model goes in before the selection handler is connected below, because setModel gives
    // the view a new selection model and a connection to the earlier one would hear nothing.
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
        // Single selection of whole rows leaves at most one row here, so the first is the choice.
        // An empty list reports that the selection was cleared.
        const QModelIndexList rows = m_tree->selectionModel()->selectedRows();
        if (rows.isEmpty())
            emit fileChosen(std::nullopt);
        else
            emit fileChosen(m_treeModel->idAt(rows.first()));
    });
    column->addWidget(m_tree, 1);
}

void FileBrowserPane::setRoots(const QList<FileNode>& roots) {
    QSet<QUuid> expanded;
    // The open folders are read before the model changes, while their rows still exist. The
    // selection is not restored here: the caller follows with showSelection.
    collectExpanded(m_tree, m_treeModel, {}, expanded);
    m_syncing = true;
    m_treeModel->setRoots(roots);
    restoreExpanded(m_tree, m_treeModel, {}, expanded);
    m_syncing = false;
}

void FileBrowserPane::showSelection(const std::optional<QUuid>& id) {
    // An invalid index stands for no row, so a missing id clears the selection.
    const QModelIndex at = id ? m_treeModel->indexOf(*id) : QModelIndex();
    const QModelIndexList rows = m_tree->selectionModel()->selectedRows();
    // After a click the screen calls back with the row that is already selected; returning here
    // leaves the tree untouched.
    if ((rows.isEmpty() && !at.isValid()) || (rows.size() == 1 && rows.first() == at))
        return;
    m_syncing = true;
    // Setting the current index also moves the keyboard position to the row, while clearSelection
    // below leaves that position where it was.
    if (at.isValid())
        m_tree->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    else
        m_tree->selectionModel()->clearSelection();
    m_syncing = false;
}

void FileBrowserPane::setOffers(bool refresh, bool addEntry, bool propagate) {
    m_refresh->setEnabled(refresh);
    m_menuAdd->setEnabled(addEntry);
    m_menuPropagate->setEnabled(propagate);
}

void FileBrowserPane::retranslate(const LanguageManager& lang) {
    auto t = [&lang](const char* key) { return lang.t(QString::fromUtf8(key)); };
    m_headerBar->titleLabel()->setText(t("files.title"));
    // The header bar may have no subtitle label, so it is checked before use.
    if (m_headerBar->subtitleLabel())
        m_headerBar->subtitleLabel()->setText(t("files.subtitle"));
    m_refresh->setText(t("action.refresh"));
    m_refresh->setToolTip(t("files.refreshTreeHelp"));
    m_menuAdd->setText(t("files.addACL"));
    m_menuPropagate->setText(t("files.propagate"));
    m_menuRefresh->setText(t("files.refreshDir"));
}
