/*
 * Keeps the selected file and ACL entry as ids and looks the node up in the store each time it is
 * needed, so the panes show the store's present state. Requests from the two panes become store
 * calls, and store signals come back through rootsChanged or updatePane, which works out what may
 * be offered. Work that waits on the store runs in coroutines. These hold guarded pointers to the
 * view and the store and check them after each wait, since either may be gone by then.
 */
#include "FileManagementView.h"

#include "ACLPane.h"
#include "AddACLEntrySheet.h"
#include "FileBrowserPane.h"
#include "Localization/L10nFormat.h"
#include "Localization/LanguageManager.h"
#include "Localization/UiText.h"
#include "Store/RadaVuvod.h"
#include "Store/RadaVuvodFileActions.h"
#include "Theme/EmptyStateView.h"
#include "Views/SheetKit/SheetFrame.h"
#include "Views/SheetKit/SheetPresenter.h"

#include <QDialog>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPromise>
#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <qcoro/qcorofuture.h>

namespace {

// The tree pane's ideal width; its minimum is set on the pane.
constexpr int kTreeIdealWidth = 360;

} // namespace

FileManagementView::FileManagementView(RadaVuvod* store, LanguageManager* lang, QWidget* parent)
    : QWidget(parent), m_store(store), m_lang(lang) {
    setObjectName(QStringLiteral("fileManagementView"));
    // The presenter gets a function, not a widget, so the sheet's content is made from the target
    // set just before it is presented.
    m_addSheet = new SheetPresenter(this, lang,
                                    {QStringLiteral("files.addSheetTitle"), SheetPresenter::fixedSize({460, 560}),
                                     [this] { return makeAddSheet(); }, QStringLiteral("addACLDialog")});
    connect(m_addSheet, &SheetPresenter::finished, this, [this] { m_addACLTarget.reset(); });
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("files.split"));
    split->setChildrenCollapsible(false);
    m_browser = new FileBrowserPane(split);
    m_browser->setMinimumWidth(300);
    split->addWidget(m_browser);
    m_aclStack = new QStackedWidget(split);
    m_aclStack->setMinimumWidth(320);
    // A bare widget holds page 0 until retranslate, at the end of this constructor, puts the real
    // placeholder in its place.
    m_placeholder = new QWidget(m_aclStack);
    m_aclStack->addWidget(m_placeholder);
    m_aclPane = new ACLPane(store, lang, m_aclStack);
    m_aclStack->addWidget(m_aclPane);
    split->addWidget(m_aclStack);
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    outer->addWidget(split);
    m_split = split;
    connect(split, &QSplitter::splitterMoved, this, [this] { m_splitDragged = true; });

    // The two panes' headers make one band, so the dividers under them line up: as tall as the ACL header with its
    // three lines, or as the tree's header bar if that is taller.
    auto* aclHeader = m_aclPane->findChild<QWidget*>(QStringLiteral("files.aclHeader"));
    QWidget* browserHeader = m_browser->header();
    const QMargins inset = aclHeader->layout()->contentsMargins();
    // For example, header lines of 60 with insets of 8 and 8 need 76; against a browser header
    // hint of 50 the band is 76, against one of 80 it is 80.
    const int band =
        qMax(m_aclPane->headerLinesHeight() + inset.top() + inset.bottom(), browserHeader->sizeHint().height());
    aclHeader->setFixedHeight(band);
    browserHeader->setFixedHeight(band);

    connect(m_browser, &FileBrowserPane::fileChosen, this, &FileManagementView::selectFile);
    connect(m_browser, &FileBrowserPane::refreshRequested, this, [this] { refreshDirectoryTree(); });
    connect(m_browser, &FileBrowserPane::addEntryRequested, this, [this] {
        if (m_selectedFileID)
            openAddSheet(*m_selectedFileID);
    });
    connect(m_browser, &FileBrowserPane::propagateRequested, this, [this] {
        if (m_selectedFileID)
            propagate(*m_selectedFileID);
    });
    connect(m_aclPane, &ACLPane::entryChosen, this, &FileManagementView::selectEntry);
    // Requests from the ACL pane look the node up first, so one that the store no longer holds
    // leads to no action.
    connect(m_aclPane, &ACLPane::addEntryRequested, this, [this] {
        if (const std::optional<FileNode> node = selectedNode())
            openAddSheet(node->id);
    });
    connect(m_aclPane, &ACLPane::deleteRequested, this, [this] {
        if (const std::optional<FileNode> node = selectedNode())
            deleteSelectedEntry(*node);
    });
    connect(m_aclPane, &ACLPane::propagateRequested, this, [this] {
        if (const std::optional<FileNode> node = selectedNode())
            propagate(node->id);
    });
    connect(m_aclPane, &ACLPane::applyRequested, this, [this] {
        if (const std::optional<FileNode> node = selectedNode(); node && m_store)
            m_store->fileActions()->applyFileACL(node->id);
    });

    m_browser->setRoots(store->fileRoots());
    connect(store, &RadaVuvod::fileRootsChanged, this, &FileManagementView::rootsChanged);
    connect(store, &RadaVuvod::isBusyChanged, this, &FileManagementView::updatePane);
    connect(store, &RadaVuvod::lastOperationMessageChanged, this, &FileManagementView::updatePane);
    connect(lang, &LanguageManager::languageChanged, this, &FileManagementView::retranslate);
    // Runs last because it uses both panes and the stack, and its closing updatePane gives them
    // their first content.
    retranslate();
}

void FileManagementView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Until the divider is dragged, the tree keeps its ideal width however wide the window is, and gives way toward
    // its minimum where the ACL pane would otherwise cut its controls; the ACL pane takes the rest.
    if (!m_splitDragged && width() > 0) {
        // The handle takes part of the splitter's width, so only the rest is shared out.
        const int room = m_split->width() - m_split->handleWidth();
        // With a toolbar hint of 500 and a tree minimum of 300, a room of 995 leaves 495, which is
        // cut to 360; a room of 840 gives 340; a room of 795 leaves 295, which is raised to 300.
        const int tree = qBound(m_split->widget(0)->minimumWidth(), room - m_aclPane->toolbar()->sizeHint().width(),
                                kTreeIdealWidth);
        // In a window narrower than the tree's share the remainder would be negative, so it stops
        // at 0.
        m_split->setSizes({tree, qMax(0, room - tree)});
    }
}

FileManagementView::~FileManagementView() = default;

bool FileManagementView::isVolumeRoot(const FileNode& node) const {
    if (!m_store)
        return false;
    for (const FileNode& root : m_store->fileRoots())
        if (root.id == node.id)
            return true;
    return false;
}

// Empty when nothing is selected, when the store is gone or when it no longer knows the id.
// Callers get a copy, so a later change in the store does not show in it.
std::optional<FileNode> FileManagementView::selectedNode() const {
    if (!m_selectedFileID || !m_store)
        return std::nullopt;
    return m_store->fileActions()->fileNode(*m_selectedFileID);
}

void FileManagementView::selectFile(const std::optional<QUuid>& id) {
    // Choosing the same file again must not clear the entry selection or start another read.
    if (id == m_selectedFileID)
        return;
    m_selectedFileID = id;
    m_selectedACLID.reset();
    // The read is started but not awaited, so the pane is updated below with what the store holds
    // at this moment.
    if (id && m_store)
        m_store->fileActions()->reloadFileACL(*id);
    m_browser->showSelection(m_selectedFileID);
    updatePane();
}

void FileManagementView::selectEntry(const std::optional<QUuid>& id) {
    if (id == m_selectedACLID)
        return;
    m_selectedACLID = id;
    updatePane();
}

QCoro::Task<> FileManagementView::refreshDirectoryTree() {
    QPointer<FileManagementView> self(this);
    // The store pointer is copied into the coroutine because m_store cannot be reached once the
    // view is destroyed.
    QPointer<RadaVuvod> store = m_store;
    if (!store)
        co_return;
    // A count rather than a flag, because refreshes can overlap: with two running, the first to
    // end leaves 1 and the entry selection stays protected until the second ends. The return above
    // comes before the increment, which keeps the count balanced.
    ++m_treeRefreshes;
    co_await store->fileActions()->refreshFileRoots();
    // The entry selection waits for the reread of the selected node, which decides whether it stays.
    if (self && store && m_selectedFileID && store->fileActions()->fileNode(*m_selectedFileID))
        co_await store->fileActions()->reloadFileACL(*m_selectedFileID);
    // Past this point members are used, so a destroyed view ends the coroutine here.
    if (!self)
        co_return;
    --m_treeRefreshes;
    // The scan may have found the file gone. Its entry selection goes with it, and the tree is
    // told to show no row.
    if (store && m_selectedFileID && !store->fileActions()->fileNode(*m_selectedFileID)) {
        m_selectedFileID.reset();
        m_selectedACLID.reset();
        m_browser->showSelection(m_selectedFileID);
    }
    // With the count back at 0, this call can drop an entry the reread did not bring back.
    updatePane();
}

void FileManagementView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, as when a minimized window is restored,
    // and do not start a rescan.
    if (!event->spontaneous())
        refreshDirectoryTree();
}

void FileManagementView::rootsChanged() {
    if (!m_store)
        return;
    m_browser->setRoots(m_store->fileRoots());
    // Replacing the roots does not carry the selected row over, so it is set again from the id.
    m_browser->showSelection(m_selectedFileID);
    // The two sides are equal exactly when the texts are out of date: a flag of true with an empty
    // list, or false with a filled one.
    if (m_placeholderHasRoots == m_store->fileRoots().isEmpty())
        showPlaceholderTexts();
    // A refresh (a language switch starts one) replaces the tree with lists that were never read: the selected
    // item is read again rather than shown, and applied, empty.
    if (m_selectedFileID && m_store->fileActions()->fileNode(*m_selectedFileID) &&
        !m_store->fileActions()->isFileACLShownAsRead(*m_selectedFileID) &&
        !m_store->fileActions()->isWritingFileACL(*m_selectedFileID))
        m_store->fileActions()->reloadFileACL(*m_selectedFileID);
    updatePane();
}

void FileManagementView::deleteSelectedEntry(const FileNode& node) {
    if (!m_selectedACLID || !m_store)
        return;
    // The list is rebuilt without the selected id, and the other entries keep their order.
    QList<ACLEntry> kept;
    for (const ACLEntry& e : node.aclEntries)
        if (e.id != *m_selectedACLID)
            kept << e;
    // The shortened list must be in the store before applyFileACL below, which is given only the
    // node's id and no entries.
    m_store->fileActions()->updateFileACL(node.id, kept);
    m_selectedACLID.reset();
    updatePane();
    m_store->fileActions()->applyFileACL(node.id);
}

void FileManagementView::updatePane() {
    if (!m_store)
        return;
    const std::optional<FileNode> node = selectedNode();
    const bool busy = m_store->isBusy();
    // While the item's ACL is being written, a second write is not offered (the store would refuse it).
    const bool writable = node && !node->isSymbolicLink && !m_store->fileActions()->isWritingFileACL(node->id);
    // A selection refers to an entry the node lists now, so Delete never acts on a stale one. A tree refresh is
    // let through to its reread, which decides.
    const bool selectionListed = m_selectedACLID && node &&
                                 std::any_of(node->aclEntries.begin(), node->aclEntries.end(),
                                             [&](const ACLEntry& e) { return e.id == *m_selectedACLID; });
    // While a refresh runs, an unlisted entry stays selected but Delete is not offered for it;
    // once none runs, the id is dropped.
    if (m_selectedACLID && !selectionListed && m_treeRefreshes == 0)
        m_selectedACLID.reset();
    // A true writable implies that node is set, so node may be dereferenced after it. Adding an
    // entry stays possible while the store is busy; refreshing and propagating do not.
    m_browser->setOffers(!busy, writable, writable && node->isDirectory && !busy);
    if (!node) {
        m_aclStack->setCurrentWidget(m_placeholder);
        m_aclPane->clear();
        return;
    }
    m_aclStack->setCurrentWidget(m_aclPane);

    // The volume test comes first, because a root that is also a folder would otherwise be
    // labelled as a plain folder.
    const QString kindKey = isVolumeRoot(*node)    ? QStringLiteral("files.kind.volume")
                            : node->isSymbolicLink ? QStringLiteral("files.kind.link")
                            : node->isDirectory    ? QStringLiteral("files.kind.folder")
                                                   : QStringLiteral("files.kind.file");
    // All four offers need a writable node. The second also needs a listed entry, the third a
    // folder, and all but the first an idle store.
    const ACLPane::Offers offers{writable, writable && selectionListed && !busy, writable && node->isDirectory && !busy,
                                 writable && !busy};
    // The last operation's message takes the place of the footer hint for as long as the store
    // holds one.
    const std::optional<UiText> message = m_store->lastOperationMessage();
    m_aclPane->showNode(*node, m_lang->t(kindKey), m_selectedACLID, offers,
                        message ? message->summary().render() : m_lang->t(QStringLiteral("files.footerHint")));
}

void FileManagementView::showPlaceholderTexts() {
    // With no volume mounted there is nothing to pick: the pane says so, and where the folders will come from.
    const bool noRoots = m_store && m_store->fileRoots().isEmpty();
    // Remembered so that rootsChanged rewrites the texts only when volumes appear or run out.
    m_placeholderHasRoots = !noRoots;
    auto t = [this](const char* key) { return m_lang->t(QString::fromUtf8(key)); };
    if (auto* placeholder = qobject_cast<EmptyStateView*>(m_placeholder))
        placeholder->setTexts(noRoots ? t("files.noVolumeTitle") : t("files.pickTitle"),
                              noRoots ? t("files.noVolumeMessage") : t("files.pickMessage"));
}

void FileManagementView::retranslate() {
    auto t = [this](const char* key) { return m_lang->t(QString::fromUtf8(key)); };
    m_browser->retranslate(*m_lang);

    auto* placeholder = new EmptyStateView(QStringLiteral("person.badge.key"), QString(), QString(), m_aclStack);
    placeholder->setObjectName(QStringLiteral("files.placeholder"));
    // Read before the old page is removed, since the stack switches to another page when it loses
    // its current one.
    const bool wasShown = m_aclStack->currentWidget() == m_placeholder;
    m_aclStack->insertWidget(0, placeholder);
    m_aclStack->removeWidget(m_placeholder);
    // Removing a page from the stack does not delete it, so it is released here.
    m_placeholder->deleteLater();
    m_placeholder = placeholder;
    showPlaceholderTexts();
    if (wasShown)
        m_aclStack->setCurrentWidget(m_placeholder);

    m_aclPane->retranslate();
    updatePane();
}

// --- Add-entry sheet -----------------------------------------------------------------------------------------

void FileManagementView::openAddSheet(const QUuid& id) {
    // One sheet at a time: a second request must not overwrite the target of the sheet that is
    // open.
    if (m_addSheet->dialog() || !m_store)
        return;
    // Set before present, because makeAddSheet reads it to build the content.
    m_addACLTarget = id;
    m_addSheet->present();
}

QWidget* FileManagementView::makeAddSheet() {
    // Needs a target, which openAddSheet sets and the presenter's finished signal clears.
    const QUuid id = *m_addACLTarget;
    if (const std::optional<FileNode> node = m_store->fileActions()->fileNode(id)) {
        // The callback keeps the id by value, so the entry goes to the item the sheet was opened
        // for even if another file is selected by then.
        QPointer<FileManagementView> self(this);
        return new AddACLEntrySheet(m_store, m_lang, *node, [self, id](ACLEntry entry) {
            if (self)
                self->addEntry(id, entry);
        });
    }
    // The item can leave the store between the request and this call; the sheet then shows a
    // message in place of the form.
    auto* gone = new QLabel(m_lang->t(QStringLiteral("files.targetGone")));
    gone->setObjectName(QStringLiteral("files.targetGone"));
    gone->setContentsMargins(16, 16, 16, 16);
    return gone;
}

// Both arguments are taken by value because the coroutine still uses them after the caller has
// returned.
QCoro::Task<> FileManagementView::addEntry(QUuid target, ACLEntry entry) {
    QPointer<FileManagementView> self(this);
    QPointer<RadaVuvod> store = m_store;
    if (!store)
        co_return;
    co_await store->fileActions()->addFileACLEntry(target, entry);
    if (!self || !store)
        co_return;
    // The new entry is found by principal and kind, not by id, and the first match in list order
    // is taken. If none is found, for instance because the entry was not added, the entry
    // selection is cleared.
    std::optional<QUuid> match;
    if (const std::optional<FileNode> node = store->fileActions()->fileNode(target))
        for (const ACLEntry& e : node->aclEntries)
            if (e.principal == entry.principal && e.principalKind == entry.principalKind) {
                match = e.id;
                break;
            }
    // If another file was selected during the wait, its node does not list this id, and updatePane
    // drops it unless a refresh is running.
    m_selectedACLID = match;
    updatePane();
}

// --- Propagate -----------------------------------------------------------------------------------------------

void FileManagementView::propagate(QUuid id) {
    if (!m_store)
        return;
    QPointer<FileManagementView> self(this);
    m_store->fileActions()->propagateFileACL(id, [self](int items) -> QCoro::Task<bool> {
        // The store may ask after the screen is gone; with nobody left to confirm, the answer is
        // no.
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
    // Cancel is both the default and the escape button, so pressing Enter or Escape at once does
    // not start the write.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    SheetFrame::frameDialog(box);
    box->setAttribute(Qt::WA_DeleteOnClose);

    // The answer also comes when the box goes away unanswered (its window closed), so the store is never left
    // waiting.
    auto answer = std::make_shared<QPromise<bool>>();
    answer->start();
    QFuture<bool> answered = answer->future();
    // The first answer counts. A click on the confirm button settles true, and the finished and
    // destroyed signals that follow find the future finished and change nothing.
    const auto settle = [answer](bool value) {
        if (answer->future().isFinished())
            return;
        answer->addResult(value);
        answer->finish();
    };
    connect(box, &QMessageBox::buttonClicked, box, [settle, go](QAbstractButton* clicked) { settle(clicked == go); });
    connect(box, &QDialog::finished, box, [settle] { settle(false); });
    // The box is a child of this view, so destroying the view destroys the box and settles the
    // question as no. The handler uses only the shared promise, neither the box nor the view.
    connect(box, &QObject::destroyed, [settle] { settle(false); });
    // Unlike exec, open returns at once, so the event loop keeps running while the coroutine waits
    // for the answer.
    box->open();
    // The view may be gone when this resumes, so nothing after it uses a member.
    const bool result = co_await answered;
    co_return result;
}
