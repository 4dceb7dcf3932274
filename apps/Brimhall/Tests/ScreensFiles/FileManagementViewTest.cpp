// The File Management screen against the demo volume: tree, selection and reread, in-memory edits, Apply, Delete,
// add through the sheet, and a refresh that loses the selected item.
#include "FilesScreenTestSupport.h"
#include "RadaVuvodTestSeed.h"

#include "Platform/SystemRoot.h"
#include "Runner/ProcessTimeout.h"
#include "Store/RadaVuvodFileActions.h"
#include "Theme/EmptyStateView.h"
#include "Views/FileManagement/ACLEntryTableModel.h"
#include "Views/FileManagement/AddACLEntrySheet.h"
#include "Views/FileManagement/FileManagementView.h"
#include "Views/FileManagement/FileTreeModel.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>

using namespace FilesScreenTest;

namespace {

// These are paths as the screen shows them. Code that touches the real file passes them through
// Platform::systemPath first, while the tree is searched with the id that fileID makes from the
// same path.
const QString kMedia = QStringLiteral("/Volumes/Media");
const QString kShared = QStringLiteral("/Volumes/Media/Shared");
const QString kBrief = QStringLiteral("/Volumes/Media/Projects/brief.pdf");

// Runs the whole screen on a store whose volume the tests may change on disk. The helpers act on
// the tree and table as a user would and then wait, since rereads and writes finish later through
// the event loop. Tests compare three places that can differ: the widgets, the node held in the
// store, and the ACL on disk. The view must be gone before the base class tears the store down.
class FileManagementViewTest : public Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        view = std::make_unique<FileManagementView>(store.get(), lang);
        view->resize(1100, 700);
        view->show();
        // The first scan has to finish before the tests look items up: until then the tree has no
        // rows and indexOf could not find a path.
        ASSERT_TRUE(waitUntil([&] { return !store->fileRoots().isEmpty() && !store->isBusy(); }));
        tree = ViewTest::child<QTreeView>(view.get(), QStringLiteral("files.tree"));
        table = ViewTest::child<QTableView>(view.get(), QStringLiteral("files.aclTable"));
        // A fatal failure in SetUp keeps the test body from running, so the tests may use tree and
        // table without a null check.
        ASSERT_TRUE(tree && table);
    }

    void TearDown() override {
        // The view works with the store's raw pointer, so it is destroyed while the store still
        // exists.
        view.reset();
        Fixture::TearDown();
    }

    // A label that does not exist gives a text no comparison expects, so the test fails with a
    // readable message instead of crashing on a null pointer.
    QString text(const QString& name) const {
        auto* l = ViewTest::child<QLabel>(view.get(), name);
        return l ? l->text() : QStringLiteral("<missing>");
    }
    QPushButton* button(const QString& name) const { return ViewTest::child<QPushButton>(view.get(), name); }
    // The search starts at the window that holds the view, not at the view itself, unlike the
    // confirmation box below. The result is null while no sheet exists, and the tests wait on that
    // to see it close.
    QDialog* addSheet() const { return ViewTest::child<QDialog>(view->window(), QStringLiteral("addACLDialog")); }
    QMessageBox* propagateBox() const {
        return ViewTest::child<QMessageBox>(view.get(), QStringLiteral("files.propagateConfirm"));
    }
    // A widget counts as visible only if its ancestors are too, so this also returns false for a
    // control in a pane that is hidden as a whole.
    bool shown(const QString& name) const {
        auto* w = ViewTest::child<QWidget>(view.get(), name);
        return w && w->isVisible();
    }

    // Picks the item in the tree as a user does, and waits until its entries, read again, are shown.
    void select(const QString& path) {
        // The old message is cleared before the selection changes. Otherwise the wait below would
        // end at once on a leftover text, before the entries had been read again.
        seed(store).setLastOperationMessage(std::nullopt);
        const QModelIndex index = qobject_cast<FileTreeModel*>(tree->model())->indexOf(fileID(path));
        // A failed ASSERT leaves this helper alone, not the test that called it. That is why
        // callers wrap select() and refreshTree() in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(index.isValid()) << path.toStdString();
        tree->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
        ASSERT_TRUE(waitUntil([&] { return store->lastOperationMessage().has_value(); }));
    }
    // Refreshes the tree from its button and waits until the rescan and the reread of the selection are done.
    void refreshTree(const std::function<bool()>& settled) {
        seed(store).setLastOperationMessage(std::nullopt);
        ViewTest::child<QToolButton>(view.get(), QStringLiteral("files.refresh"))->click();
        // The store must be idle and a new message present before settled() is asked, as the
        // conditions are tested from left to right. The caller's condition names what marks the
        // end in its case, such as the reread message or the placeholder.
        ASSERT_TRUE(waitUntil([&] { return !store->isBusy() && store->lastOperationMessage() && settled(); }));
    }
    // Reads the message from the store rather than the footer label, so it does not depend on the
    // pane being shown.
    bool messageStartsWith(const QString& start) const {
        const std::optional<UiText> message = store->lastOperationMessage();
        return message && message->summary().render().startsWith(start);
    }
    // The entry the table has selected.
    std::optional<QUuid> selectedEntry() const {
        // The selected row is turned into the entry's id. Rows are rebuilt on a reread, so
        // comparing ids shows whether the same entry is still selected, where a row number could
        // not.
        const QModelIndexList rows = table->selectionModel()->selectedRows();
        if (rows.isEmpty())
            return std::nullopt;
        return qobject_cast<ACLEntryTableModel*>(table->model())->entries().value(rows.first().row()).id;
    }

    // Sends a real mouse click to the viewport, because visualRect gives coordinates in the
    // viewport and not in the table with its header. The row must be in view, or the rectangle's
    // center is no place to click.
    void clickRow(int row) {
        const QRect r = table->visualRect(table->model()->index(row, 1));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, r.center());
    }

    std::unique_ptr<FileManagementView> view;
    QTreeView* tree = nullptr;
    QTableView* table = nullptr;
};

TEST_F(FileManagementViewTest, TreeShowsVolumesFoldersAndFiles) {
    // The tester checks the model's consistency now and on later changes while it lives. In
    // Warning mode a violation is logged and does not fail the test.
    QAbstractItemModelTester tester(tree->model(), QAbstractItemModelTester::FailureReportingMode::Warning);
    auto* model = qobject_cast<FileTreeModel*>(tree->model());
    ASSERT_EQ(model->rowCount(), 1);
    const QModelIndex media = model->index(0, 0);
    EXPECT_EQ(media.data().toString(), QStringLiteral("Media"));
    EXPECT_TRUE(model->isVolumeRoot(media));
    EXPECT_TRUE(model->hasChildren(media));
    const QModelIndex brief = model->indexOf(fileID(kBrief));
    ASSERT_TRUE(brief.isValid());
    EXPECT_FALSE(model->hasChildren(brief));
    EXPECT_FALSE(model->isVolumeRoot(brief));
    // Nothing selected: the placeholder.
    EXPECT_TRUE(shown(QStringLiteral("files.placeholder")));
    EXPECT_FALSE(shown(QStringLiteral("files.aclContent")));
}

// With no volume mounted the screen says so, in place of asking for a pick among nothing; a mount brings the pick back.
TEST_F(FileManagementViewTest, NoMountedVolumeShowsAnEmptyStateThatSaysSo) {
    // A copy is kept because the next line empties the list; putting it back later imitates a
    // mount.
    const QList<FileNode> roots = store->fileRoots();
    seed(store).setFileRoots({});
    ViewTest::settle();
    ASSERT_TRUE(shown(QStringLiteral("files.placeholder")));
    auto* placeholder = ViewTest::child<EmptyStateView>(view.get(), QStringLiteral("files.placeholder"));
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->title(), QStringLiteral("No Volume Mounted"));
    seed(store).setFileRoots(roots);
    ViewTest::settle();
    // Looked up again rather than reusing the earlier pointer, since the view may have built
    // another placeholder for the changed state.
    placeholder = ViewTest::child<EmptyStateView>(view.get(), QStringLiteral("files.placeholder"));
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->title(), QStringLiteral("Select a file or folder to configure ACL"));
}

TEST_F(FileManagementViewTest, SelectingANodeRereadsItAndShowsItsPane) {
    ASSERT_NO_FATAL_FAILURE(select(kMedia));
    EXPECT_TRUE(shown(QStringLiteral("files.aclContent")));
    EXPECT_EQ(text(QStringLiteral("files.nodeLine")), QStringLiteral("Media · Volume"));
    EXPECT_EQ(text(QStringLiteral("files.path")), kMedia);
    // The header counts with a singular, "1 entry", while the footer below uses one fixed form, "1
    // ACL entries". The two texts are checked separately for that reason.
    EXPECT_EQ(text(QStringLiteral("files.entryCount")), QStringLiteral("1 entry"));
    EXPECT_EQ(text(QStringLiteral("files.message")), QStringLiteral("Read Media: 1 ACL entries"));
    EXPECT_TRUE(text(QStringLiteral("files.posix")).startsWith(QStringLiteral("POSIX d")));
    EXPECT_FALSE(shown(QStringLiteral("files.editor")));
    EXPECT_TRUE(button(QStringLiteral("files.propagateChildren"))->isEnabled());
    // Delete acts on a table row, so choosing an item in the tree is not enough to enable it.
    EXPECT_FALSE(button(QStringLiteral("files.delete"))->isEnabled());

    // A folder without entries: the empty text, no table.
    ASSERT_NO_FATAL_FAILURE(select(kShared));
    EXPECT_EQ(text(QStringLiteral("files.nodeLine")), QStringLiteral("Shared · Folder"));
    EXPECT_EQ(text(QStringLiteral("files.entryCount")), QStringLiteral("0 entries"));
    EXPECT_TRUE(shown(QStringLiteral("files.noEntries")));
    EXPECT_FALSE(table->isVisible());

    // A file cannot be propagated from, in the toolbar or the menu.
    ASSERT_NO_FATAL_FAILURE(select(kBrief));
    EXPECT_EQ(text(QStringLiteral("files.nodeLine")), QStringLiteral("brief.pdf · File"));
    EXPECT_FALSE(button(QStringLiteral("files.propagateChildren"))->isEnabled());
    EXPECT_FALSE(ViewTest::child<QAction>(view.get(), QStringLiteral("files.propagate"))->isEnabled());
}

// At the main window's minimum the screen has 960 of its width: the tree gives way so the ACL pane's controls show
// whole, the two headers end at one line, and the entry table looks like every other table.
TEST_F(FileManagementViewTest, FitsTheNarrowestWindow) {
    view->resize(960, 700);
    auto* model = qobject_cast<FileTreeModel*>(tree->model());
    tree->selectionModel()->select(model->index(0, 0), QItemSelectionModel::ClearAndSelect);
    // This test selects without the helper, so it waits for the table itself: the column widths
    // below can be judged only when at least one row is shown.
    ASSERT_TRUE(waitUntil([&] { return table->isVisible() && table->model()->rowCount() > 0; }));
    ViewTest::settle();
    // A button narrower than its size hint would cut its label, so the hint is the lower bound at
    // this width.
    for (const QString& name : {QStringLiteral("files.addEntry"), QStringLiteral("files.delete"),
                                QStringLiteral("files.propagateChildren"), QStringLiteral("files.apply")})
        EXPECT_GE(button(name)->width(), button(name)->sizeHint().width()) << name.toStdString();
    EXPECT_LT(tree->width(), 520);

    // Gives a widget's lower edge in the view's coordinates. The two headers sit in different
    // parents, so their own positions could not be compared directly.
    const auto bottom = [&](const QString& name) {
        auto* w = ViewTest::child<QWidget>(view.get(), name);
        return w->mapTo(view.get(), QPoint(0, w->height())).y();
    };
    EXPECT_EQ(bottom(QStringLiteral("files.browserHeader")), bottom(QStringLiteral("files.aclHeader")));

    EXPECT_FALSE(table->showGrid());
    // The delegates need the table's font and style to compute a size hint; an option left at its
    // defaults could measure the text with another font.
    QStyleOptionViewItem option;
    option.initFrom(table);
    for (int column = 0; column < table->model()->columnCount(); ++column) {
        const QVariant alignment = table->model()->headerData(column, Qt::Horizontal, Qt::TextAlignmentRole);
        // The mask drops the vertical bits, so a header aligned left and centered vertically
        // passes as well.
        EXPECT_EQ(alignment.value<Qt::Alignment>() & Qt::AlignHorizontal_Mask, Qt::AlignLeft) << column;
        const int title = table->horizontalHeader()->sectionSizeHint(column);
        EXPECT_GE(table->columnWidth(column), title) << column;
        // The permissions column is exempt from the cell check, as its text may be wider than the
        // column. Its title was still checked just above.
        if (column == ACLEntryTableModel::perms)
            continue;
        const QModelIndex cell = table->model()->index(0, column);
        EXPECT_GE(table->columnWidth(column), table->itemDelegateForIndex(cell)->sizeHint(option, cell).width())
            << column;
    }
}

TEST_F(FileManagementViewTest, EditorChangesMemoryOnlyUntilApply) {
    ASSERT_NO_FATAL_FAILURE(select(kBrief));
    ASSERT_GE(table->model()->rowCount(), 1);
    // The principals on disk are noted before the edits and compared after them, to show that the
    // check box and the Deny button changed the node in memory alone.
    const QStringList before = principalsOnDisk(kBrief);
    clickRow(0);
    const ACLEntry first = store->fileActions()->fileNode(fileID(kBrief))->aclEntries.first();
    EXPECT_EQ(selectedEntry(), first.id);
    ASSERT_TRUE(shown(QStringLiteral("files.editor")));

    auto* changeOwner = ViewTest::child<QCheckBox>(view.get(), QStringLiteral("files.perm.changeOwner"));
    // click() toggles, so the right must start out cleared for the click to add it.
    ASSERT_FALSE(changeOwner->isChecked());
    changeOwner->click();
    const ACLEntry edited = store->fileActions()->fileNode(fileID(kBrief))->aclEntries.first();
    EXPECT_TRUE(edited.permissions.contains(ACLPermission::changeOwner));
    // The table cell has to match the summary of the edited entry, which shows that the row is
    // refreshed from the store and does not keep its old text.
    EXPECT_EQ(table->model()->index(0, ACLEntryTableModel::perms).data().toString(),
              edited.permissionSummary(lang->language()));
    EXPECT_EQ(selectedEntry(), first.id); // the editor stays on the entry
    ViewTest::child<QPushButton>(view.get(), QStringLiteral("files.editDeny"))->click();
    EXPECT_FALSE(store->fileActions()->fileNode(fileID(kBrief))->aclEntries.first().allow);
    EXPECT_EQ(table->model()->index(0, ACLEntryTableModel::type).data().toString(), QStringLiteral("Deny"));
    EXPECT_EQ(principalsOnDisk(kBrief), before);
    // The principal names would be the same even if the right had been written, so the permissions
    // on disk are checked too.
    EXPECT_FALSE(ACLOnDisk::entries(kBrief).first().permissions.contains(ACLPermission::changeOwner));

    button(QStringLiteral("files.apply"))->click();
    ASSERT_TRUE(
        waitUntil([&] { return text(QStringLiteral("files.message")).startsWith(QStringLiteral("Wrote ACL")); }));
    // The footer can report the write while the store is still busy. The disk is read once both
    // have settled, so the result is final.
    ASSERT_TRUE(waitUntil([&] { return !store->isBusy(); }));
    const QList<ACLEntry> onDisk = ACLOnDisk::entries(kBrief);
    ASSERT_FALSE(onDisk.isEmpty());
    EXPECT_TRUE(onDisk.first().permissions.contains(ACLPermission::changeOwner));
    EXPECT_FALSE(onDisk.first().allow);
}

TEST_F(FileManagementViewTest, AnInheritedEntryIsReadOnlyAndTheEditorSaysWhy) {
    const QString promoPath = QStringLiteral("/Volumes/Media/Projects/Promo_2025");
    const QUuid promo = fileID(promoPath);
    ASSERT_NO_FATAL_FAILURE(select(promoPath));
    ASSERT_EQ(table->model()->rowCount(), 1);
    clickRow(0);
    // A copy of the whole entry is kept, so the comparison after the click covers its other fields
    // as well as the right that was clicked.
    const ACLEntry inherited = store->fileActions()->fileNode(promo)->aclEntries.first();
    ASSERT_TRUE(inherited.inherited);
    ASSERT_TRUE(shown(QStringLiteral("files.editor")));
    EXPECT_TRUE(shown(QStringLiteral("files.inheritedReadOnly")));
    EXPECT_EQ(text(QStringLiteral("files.inheritedReadOnly")),
              QStringLiteral("Inherited from a parent folder: change it on that folder."));
    auto* read = ViewTest::child<QCheckBox>(view.get(), QStringLiteral("files.perm.readData"));
    for (QWidget* control :
         {static_cast<QWidget*>(read),
          static_cast<QWidget*>(ViewTest::child<QCheckBox>(view.get(), QStringLiteral("files.inherited"))),
          static_cast<QWidget*>(button(QStringLiteral("files.editAllow"))),
          static_cast<QWidget*>(button(QStringLiteral("files.editDeny")))})
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    // A disabled widget ignores mouse clicks in Qt, so this goes through the same path as a user's
    // attempt and must leave the entry untouched.
    QTest::mouseClick(read, Qt::LeftButton);
    EXPECT_EQ(store->fileActions()->fileNode(promo)->aclEntries.first(), inherited);

    // An entry of the item itself is edited as before.
    ASSERT_NO_FATAL_FAILURE(select(kBrief));
    clickRow(0);
    EXPECT_FALSE(shown(QStringLiteral("files.inheritedReadOnly")));
    // The pointer fetched for the inherited entry is used again here: the editor keeps its check
    // boxes between selections and only switches them on or off.
    EXPECT_TRUE(read->isEnabled());
    EXPECT_TRUE(button(QStringLiteral("files.editDeny"))->isEnabled());
}

// The writer leaves inherited entries out, so the mark is never offered on an entry of the item itself: ticking it
// there and applying would have deleted the entry while the footer said the ACL was written.
TEST_F(FileManagementViewTest, TheInheritedMarkIsNotOfferedOnTheItemsOwnEntries) {
    ASSERT_NO_FATAL_FAILURE(select(kBrief));
    // The listing is compared line by line at the end, so a lost or reordered entry would show,
    // not just a changed count.
    const QStringList before = root->listedACL(kBrief);
    ASSERT_FALSE(before.isEmpty());
    clickRow(0);
    ASSERT_TRUE(shown(QStringLiteral("files.editor")));
    auto* inherited = ViewTest::child<QCheckBox>(view.get(), QStringLiteral("files.inherited"));
    ASSERT_NE(inherited, nullptr);
    EXPECT_FALSE(inherited->isVisible());
    EXPECT_FALSE(inherited->isEnabled());
    // click() does nothing on a disabled button, so the entry's mark stays off even when the click
    // comes from code.
    inherited->click();
    EXPECT_FALSE(store->fileActions()->fileNode(fileID(kBrief))->aclEntries.first().inherited);

    button(QStringLiteral("files.apply"))->click();
    // Nothing is left to write; before, the entry was left out of a write that said it wrote the ACL.
    ASSERT_TRUE(waitUntil([&] {
        // Either outcome is accepted: the message that nothing changed or one that reports a
        // write. What must hold in both cases is checked afterwards, namely that the listing on
        // disk equals the one taken before.
        const QString message = text(QStringLiteral("files.message"));
        return message == QStringLiteral("Nothing changed in the ACL of %1; nothing was written").arg(kBrief) ||
               message.startsWith(QStringLiteral("Wrote ACL"));
    }));
    ASSERT_TRUE(waitUntil([&] { return !store->isBusy(); }));
    EXPECT_EQ(root->listedACL(kBrief), before);

    // An inherited entry shows the mark, ticked and read-only.
    const QString promoPath = QStringLiteral("/Volumes/Media/Projects/Promo_2025");
    const QUuid promo = fileID(promoPath);
    ASSERT_NO_FATAL_FAILURE(select(promoPath));
    clickRow(0);
    // The check box hidden for the item's own entry is the same widget shown here, so its state
    // has to be set again for each entry.
    EXPECT_TRUE(inherited->isVisible());
    EXPECT_TRUE(inherited->isChecked());
    EXPECT_FALSE(inherited->isEnabled());
}

TEST_F(FileManagementViewTest, ReselectingDiscardsUnappliedEdits) {
    ASSERT_NO_FATAL_FAILURE(select(kBrief));
    clickRow(0);
    // This edit stays in memory because Apply is not clicked. Moving to another item and back
    // rereads the entries from disk, which is what drops it.
    ViewTest::child<QCheckBox>(view.get(), QStringLiteral("files.perm.changeOwner"))->click();
    ASSERT_NO_FATAL_FAILURE(select(kShared));
    EXPECT_FALSE(selectedEntry().has_value());
    ASSERT_NO_FATAL_FAILURE(select(kBrief));
    EXPECT_FALSE(store->fileActions()
                     ->fileNode(fileID(kBrief))
                     ->aclEntries.first()
                     .permissions.contains(ACLPermission::changeOwner));
    // The reread also leaves no row selected, so the editor stays closed until the user picks an
    // entry again.
    EXPECT_FALSE(shown(QStringLiteral("files.editor")));
}

TEST_F(FileManagementViewTest, DeleteRemovesTheEntryAndWritesAtOnce) {
    ASSERT_NO_FATAL_FAILURE(select(kBrief));
    const int count = table->model()->rowCount();
    ASSERT_GE(count, 1);
    clickRow(0);
    ASSERT_TRUE(button(QStringLiteral("files.delete"))->isEnabled());
    button(QStringLiteral("files.delete"))->click();
    // Checked right after the click, without waiting: the selection and the editor go away at
    // once, while the write to disk finishes later.
    EXPECT_FALSE(selectedEntry().has_value());
    EXPECT_FALSE(shown(QStringLiteral("files.editor")));
    ASSERT_TRUE(
        waitUntil([&] { return text(QStringLiteral("files.message")).startsWith(QStringLiteral("Wrote ACL")); }));
    ASSERT_TRUE(waitUntil([&] { return !store->isBusy(); }));
    // Apply was not clicked, so the missing entry on disk proves that Delete writes by itself.
    // With count entries at the start, count - 1 must remain.
    EXPECT_EQ(ACLOnDisk::entries(kBrief).size(), count - 1);
}

TEST_F(FileManagementViewTest, AddThroughTheSheetWritesAndSelectsTheEntry) {
    ASSERT_NO_FATAL_FAILURE(select(kShared));
    button(QStringLiteral("files.addEntry"))->click();
    ASSERT_TRUE(waitUntil([&] { return addSheet() && addSheet()->isVisible(); }));
    QDialog* dialog = addSheet();
    EXPECT_EQ(ViewTest::child<QLabel>(dialog, QStringLiteral("aclSheet.target"))->text(),
              QStringLiteral("Target: ") + kShared);
    auto* field = ViewTest::child<QLineEdit>(dialog, QStringLiteral("aclSheet.principal"));
    ASSERT_TRUE(field);
    // The sheet may open with an offered name filled in, and typed keys would be added to it.
    // Clearing first makes the field hold just the administrator's name.
    field->clear();
    QTest::keyClicks(field, root->adminUser());
    ViewTest::child<QPushButton>(dialog, QStringLiteral("aclSheet.add"))->click();
    // The steps are awaited in turn: the sheet is destroyed, the new entry becomes selected, then
    // the store goes idle. Reading the disk before the last step could catch the write halfway.
    ASSERT_TRUE(waitUntil([&] { return !addSheet(); }));
    ASSERT_TRUE(waitUntil([&] { return selectedEntry().has_value(); }));
    ASSERT_TRUE(waitUntil([&] { return !store->isBusy(); }));
    // The folder starts without entries, so the list must hold this one name. A second write of
    // the same entry would show as a duplicate.
    EXPECT_EQ(principalsOnDisk(kShared), QStringList{root->adminUser()});
    // The status line also says what the item holds, read again after the write.
    EXPECT_TRUE(
        text(QStringLiteral("files.message"))
            .startsWith(QStringLiteral("Added and wrote ACL: %1 It now holds: user:%1 allow ").arg(root->adminUser())))
        << text(QStringLiteral("files.message")).toStdString();
    // The selection must carry the id the store holds after its reread. An id left over from the
    // sheet's entry would match no row, and the editor could not stay open.
    EXPECT_EQ(selectedEntry(), store->fileActions()->fileNode(fileID(kShared))->aclEntries.first().id);
    EXPECT_TRUE(shown(QStringLiteral("files.editor")));
}

TEST_F(FileManagementViewTest, GearMenuFollowsTheSelection) {
    auto* add = ViewTest::child<QAction>(view.get(), QStringLiteral("files.addACL"));
    auto* propagate = ViewTest::child<QAction>(view.get(), QStringLiteral("files.propagate"));
    EXPECT_FALSE(add->isEnabled());
    EXPECT_FALSE(propagate->isEnabled());
    ASSERT_NO_FATAL_FAILURE(select(kShared));
    EXPECT_TRUE(add->isEnabled());
    EXPECT_TRUE(propagate->isEnabled());
    // A selection the store no longer resolves shows the placeholder.
    seed(store).setFileRoots({});
    EXPECT_TRUE(shown(QStringLiteral("files.placeholder")));
    // The actions follow what the store can still resolve, not the last pick: without the item
    // there is nothing an entry could be added to.
    EXPECT_FALSE(add->isEnabled());
}

TEST_F(FileManagementViewTest, RefreshKeepsOrDropsTheSelection) {
    ASSERT_NO_FATAL_FAILURE(select(kBrief));
    clickRow(0);
    // Kept as an id, because the refresh replaces the tree and reads the entries again. It must
    // come back the same for an unchanged entry, or the selection in the table would be lost.
    const std::optional<QUuid> entry = selectedEntry();
    ASSERT_NO_FATAL_FAILURE(refreshTree([&] { return messageStartsWith(QStringLiteral("Read brief.pdf")); }));
    EXPECT_EQ(text(QStringLiteral("files.path")), kBrief);
    EXPECT_EQ(selectedEntry(), entry);
    EXPECT_TRUE(text(QStringLiteral("files.message")).startsWith(QStringLiteral("Read brief.pdf")));

    // The file is removed from disk behind the store's back, so it is the next refresh that finds
    // the item missing.
    ASSERT_TRUE(QFile::remove(Platform::systemPath(kBrief)));
    // Waiting for a "Read brief.pdf" message would time out here, as the file is gone. The
    // placeholder marks the end instead.
    ASSERT_NO_FATAL_FAILURE(refreshTree([&] { return shown(QStringLiteral("files.placeholder")); }));
    EXPECT_FALSE(selectedEntry().has_value());
    EXPECT_TRUE(shown(QStringLiteral("files.placeholder")));
    EXPECT_TRUE(tree->selectionModel()->selectedRows().isEmpty());
}

TEST_F(FileManagementViewTest, FooterShowsTheHintWithoutAMessageAndFollowsTheLanguage) {
    ASSERT_NO_FATAL_FAILURE(select(kShared));
    // With no message in the store the footer shows its standing hint. It is checked without a
    // wait, so the label must follow the store directly.
    seed(store).setLastOperationMessage(std::nullopt);
    EXPECT_EQ(text(QStringLiteral("files.message")),
              QStringLiteral("Adding an entry writes to disk immediately; click “Apply” after editing permissions"));
    // The view stays open during the switch, so labels already on screen have to be written anew:
    // the hint as well as the kind of the selected item.
    lang->setLanguage(AppLanguage::zhHans);
    EXPECT_EQ(text(QStringLiteral("files.message")), QStringLiteral("添加条目会立即写入磁盘；编辑权限后点「应用」"));
    EXPECT_EQ(text(QStringLiteral("files.nodeLine")), QStringLiteral("Shared · 文件夹"));
    // Set back to English, the language in which the other tests compare their texts.
    lang->setLanguage(AppLanguage::english);
}

// A language switch starts a refresh that replaces the tree with lists never read; the selected file's entries are
// read again, and Apply, with nothing changed, writes nothing.
TEST_F(FileManagementViewTest, ALanguageSwitchWithAFileSelectedKeepsItsEntriesAndApplyWritesNothing) {
    ASSERT_NO_FATAL_FAILURE(select(kBrief));
    const QStringList before = root->listedACL(kBrief);
    ASSERT_FALSE(before.isEmpty());
    // The table and the disk agree at the start, so the same row count after the refresh means the
    // entries were read again.
    ASSERT_EQ(table->model()->rowCount(), before.size());
    lang->setLanguage(AppLanguage::zhHans);
    // Replaces the roots as a refresh would, with nodes whose ACLs have not been read yet. If
    // Apply took such an empty list for the user's wish, it would remove the entries on disk.
    seed(store).setFileRoots(SystemDiscovery::discoverMountedVolumeRoots(2, 30));
    ASSERT_TRUE(waitUntil([&] { return table->model()->rowCount() == before.size(); }));
    // Emptied just before Apply, so a chmod found in the journal afterwards must come from that
    // click and not from the setup.
    root->clearJournal();
    button(QStringLiteral("files.apply"))->click();
    ASSERT_TRUE(waitUntil([&] {
        return text(QStringLiteral("files.message")) == kBrief + QStringLiteral(" 的 ACL 未改动，未写入任何内容");
    }));
    // Gives a late write the chance to run before the journal is checked; without this, its
    // absence could merely mean that it had not started.
    ViewTest::settle();
    EXPECT_TRUE(root->journalFor(QStringLiteral("/bin/chmod")).isEmpty());
    EXPECT_EQ(root->listedACL(kBrief), before);
    lang->setLanguage(AppLanguage::english);
}

TEST_F(FileManagementViewTest, PropagateAsksWithTheCountAndACancelWritesNothing) {
    const QString projects = QStringLiteral("/Volumes/Media/Projects");
    ASSERT_NO_FATAL_FAILURE(select(projects));
    // The journal is emptied before the question is raised, so it shows whether the cancelled
    // attempt ran chmod.
    root->clearJournal();
    button(QStringLiteral("files.propagateChildren"))->click();
    ASSERT_TRUE(waitUntil([&] { return propagateBox() && propagateBox()->isVisible(); }));
    auto* box = propagateBox();
    ASSERT_TRUE(box);
    // The folder and the four items below it, under the alert's title.
    EXPECT_TRUE(box->informativeText().contains(QStringLiteral("5 items"))) << box->informativeText().toStdString();
    EXPECT_FALSE(box->text().isEmpty());
    ViewTest::child<QPushButton>(box, QStringLiteral("files.propagateConfirm.cancel"))->click();
    // The box must be destroyed, not just hidden, because the second half of the test looks it up
    // by the same name and would otherwise find the old one.
    ASSERT_TRUE(waitUntil([&] { return !propagateBox(); }));
    ViewTest::settle();
    // An empty journal says more than an unchanged ACL would: a chmod that wrote the same entries
    // again would also count as a failure.
    EXPECT_TRUE(root->journalFor(QStringLiteral("/bin/chmod")).isEmpty());
    EXPECT_FALSE(store->isBusy());

    // From the gear menu, confirmed.
    ViewTest::child<QAction>(view.get(), QStringLiteral("files.propagate"))->trigger();
    ASSERT_TRUE(waitUntil([&] { return propagateBox() && propagateBox()->isVisible(); }));
    ViewTest::child<QPushButton>(propagateBox(), QStringLiteral("files.propagateConfirm.go"))->click();
    // The question spoke of 5 items, the folder itself and four below it, while the result counts
    // the children alone and so reports 4.
    ASSERT_TRUE(waitUntil(
        [&] { return text(QStringLiteral("files.message")) == QStringLiteral("Propagated ACL to 4 children"); }));
    EXPECT_FALSE(root->journalFor(QStringLiteral("/bin/chmod")).isEmpty());
}

TEST_F(FileManagementViewTest, PropagateWaitsWhileTheStoreIsBusyInToolbarAndMenu) {
    ASSERT_NO_FATAL_FAILURE(select(kShared));
    auto* menuPropagate = ViewTest::child<QAction>(view.get(), QStringLiteral("files.propagate"));
    ASSERT_TRUE(menuPropagate->isEnabled());
    // Slows chmod down so that the store stays busy long enough for the checks below to see it.
    // Without the delay the write could finish before the buttons were looked at.
    root->addFault(QJsonObject{{QStringLiteral("tool"), QStringLiteral("chmod")}, {QStringLiteral("sleep"), 1.0}});
    ACLEntry added;
    added.principal = root->adminUser();
    added.permissions = {ACLPermission::readData};
    // Puts an entry into the node in memory, because Apply runs no chmod for an unchanged ACL and
    // the store would then not stay busy. waitFor runs the event loop until the coroutine is done,
    // so the entry is there before the click.
    QCoro::waitFor(store->fileActions()->updateFileACL(fileID(kShared), {added}));
    button(QStringLiteral("files.apply"))->click();
    ASSERT_TRUE(waitUntil([&] { return store->isBusy(); }));
    EXPECT_FALSE(button(QStringLiteral("files.propagateChildren"))->isEnabled());
    EXPECT_FALSE(menuPropagate->isEnabled());
    // Once the write is over, both ways to propagate must come back by themselves, with no new
    // selection.
    ASSERT_TRUE(waitUntil([&] { return !store->isBusy(); }));
    EXPECT_TRUE(button(QStringLiteral("files.propagateChildren"))->isEnabled());
    EXPECT_TRUE(menuPropagate->isEnabled());
}

TEST_F(FileManagementViewTest, AnEntryGoneAfterARereadIsNoLongerSelectedOrDeletable) {
    ASSERT_NO_FATAL_FAILURE(select(kBrief));
    clickRow(0);
    ASSERT_TRUE(button(QStringLiteral("files.delete"))->isEnabled());
    // Another administrator clears the item's ACL; the next reread finds no entry.
    ProcessTimeout::run(Platform::systemPath(QStringLiteral("/bin/chmod")),
                        {QStringLiteral("-N"), Platform::systemPath(kBrief)}, 5);
    // The refresh has to reread the selected file, which is still there. The old entry's id then
    // matches nothing, so the selection in the table is dropped although the item stays selected.
    ASSERT_NO_FATAL_FAILURE(refreshTree([&] { return messageStartsWith(QStringLiteral("Read brief.pdf")); }));
    EXPECT_FALSE(selectedEntry().has_value());
    // Delete has to follow the entry and not the item: left enabled, it would act on an entry that
    // no longer exists.
    EXPECT_FALSE(button(QStringLiteral("files.delete"))->isEnabled());
    EXPECT_FALSE(shown(QStringLiteral("files.editor")));
}

TEST_F(FileManagementViewTest, OddNamesAndLinksAreShownForWhatTheyAre) {
    // The name holds a line feed and a tab, both allowed in a file name. Shown raw, they could
    // break the row or pass for layout.
    const QString odd = kShared + QStringLiteral("/two\nlines\tname");
    QFile file(Platform::systemPath(odd));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString outside = root->file(QStringLiteral("/Outside"));
    // The link's target must be an existing folder, so that the link could pass for one. A tree
    // that followed links would then show it as a folder with contents outside the volume.
    ASSERT_TRUE(QDir().mkpath(outside));
    const QString link = kShared + QStringLiteral("/elsewhere");
    ASSERT_TRUE(QFile::link(outside, Platform::systemPath(link)));
    // Nothing is selected yet, so there is no reread to wait for: an idle store and a new message
    // are enough.
    ASSERT_NO_FATAL_FAILURE(refreshTree([] { return true; }));

    auto* model = qobject_cast<FileTreeModel*>(tree->model());
    // The lookup uses the id of the real path with its control characters. The visible symbols
    // replace them for display only, and the file is still addressed by its true name.
    const QModelIndex oddRow = model->indexOf(fileID(odd));
    ASSERT_TRUE(oddRow.isValid());
    EXPECT_EQ(oddRow.data().toString(), QStringLiteral("two\u23CElines\u21E5name"));
    EXPECT_EQ(oddRow.data(Qt::ToolTipRole).toString(), QStringLiteral("two\u23CElines\u21E5name"));
    ASSERT_NO_FATAL_FAILURE(select(odd));
    EXPECT_EQ(text(QStringLiteral("files.nodeLine")), QStringLiteral("two\u23CElines\u21E5name · File"));
    // The path line replaces the characters as well, so the path shown here is not the literal
    // path on disk.
    EXPECT_EQ(text(QStringLiteral("files.path")), kShared + QStringLiteral("/two\u23CElines\u21E5name"));

    const QModelIndex linkRow = model->indexOf(fileID(link));
    ASSERT_TRUE(linkRow.isValid());
    EXPECT_FALSE(model->hasChildren(linkRow));
    ASSERT_NO_FATAL_FAILURE(select(link));
    EXPECT_EQ(text(QStringLiteral("files.nodeLine")), QStringLiteral("elsewhere · Symbolic Link"));
    // For a link the four buttons that could change or spread an ACL are off, since such a change
    // might reach the target instead, here a folder outside the volume. The two menu actions are
    // checked below, as they are a second way to the same operations.
    for (const QString& name : {QStringLiteral("files.addEntry"), QStringLiteral("files.delete"),
                                QStringLiteral("files.propagateChildren"), QStringLiteral("files.apply")})
        EXPECT_FALSE(button(name)->isEnabled()) << name.toStdString();
    EXPECT_FALSE(ViewTest::child<QAction>(view.get(), QStringLiteral("files.addACL"))->isEnabled());
    EXPECT_FALSE(ViewTest::child<QAction>(view.get(), QStringLiteral("files.propagate"))->isEnabled());
}

} // namespace
