/*
 * Checks the LUN list screen by acting on the shown widgets and comparing them with the store
 * behind them. Most tests seed six fixed LUNs straight into the store, click chips, rows, buttons
 * and menu entries, and read back the view's selection, the inspector and the LUN ids handed to
 * the label sheet. Where an operation must really run, the fake backend gets its snapshot, and any
 * delay, before it is activated. The last test instead runs the demo SAN's command layer and
 * injects a tool fault, to see what a failed scan leaves on screen.
 */
#include "Views/LUNs/LUNsView.h"
#include "ChineseText.h"
#include "RadaVuvodTestSeed.h"
#include "ScreensVolumesSupport.h"
#include "Theme/EmptyStateView.h"
#include "TryWait.h"
#include "Views/Components/FilterChipBar.h"
#include "Views/LUNs/LUNCellDelegate.h"
#include "Views/LUNs/LUNTableModel.h"

#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>

using namespace ScreensVolumes;

namespace {

// The fixture supplies the view, the store and the fake backend. The LUNs are members so that a
// test can name a row by its id after filtering or refreshing has moved it.
class LUNsViewTest : public ShownViewFixture<LUNsView, 1200> {
protected:
    // Store order: free labelled, labelled on Media, unlabelled on Media, unlabelled free, free labelled with a
    // blank volume name and a mismatch note, unlabelled offline.
    XsanLUN freeLabelled = lun(QStringLiteral("/dev/disk2"), QStringLiteral("Spare_01"));
    // The clearest case of a LUN that must not be relabelled: it has a label and a real volume
    // name.
    XsanLUN onVolume = lun(QStringLiteral("/dev/disk3"), QStringLiteral("Media_D1"), QStringLiteral("Media"));
    XsanLUN unlabelledOnVolume = lun(QStringLiteral("/dev/disk4"), QString(), QStringLiteral("Media"));
    XsanLUN unlabelledFree = lun(QStringLiteral("/dev/disk5"), QString());
    // The volume name is two spaces, so labelling treats the disk as owned by no volume. The
    // note's first argument is the expected label, Archive_D1, and the second is the label found
    // on the disk. Restoring sends the first one.
    XsanLUN mismatch =
        lun(QStringLiteral("/dev/disk6"), QStringLiteral("Archive_D1_old"), QStringLiteral("  "),
            UiText("lun.note.labelMismatch", QStringLiteral("Archive_D1"), QStringLiteral("Archive_D1_old")),
            LUNStatus::warning);
    // Offline and without a label, which gives an idle light. A labelled disk that is offline
    // gives the offline light instead, as the cell table in the first test shows.
    XsanLUN offline = lun(QStringLiteral("/dev/disk7"), QString(), {}, {}, LUNStatus::offline);

    // Keep this order: filter results are compared as ordered lists, and the language test reads
    // row 2 expecting an unlabelled LUN.
    QList<XsanLUN> all() const {
        return {freeLabelled, onVolume, unlabelledOnVolume, unlabelledFree, mismatch, offline};
    }

    // The empty state the screen's stack holds now (one it replaced waits for its deletion).
    EmptyStateView* emptyState() const {
        // A widget taken out of a QStackedWidget keeps the stack as its parent, so a replaced
        // empty state is still found by name until it is deleted. Only indexOf tells them apart,
        // since it returns -1 for a widget the stack no longer holds.
        for (auto* empty : view->findChildren<EmptyStateView*>(QStringLiteral("lunsEmptyState")))
            if (auto* stack = qobject_cast<QStackedWidget*>(empty->parentWidget()); stack && stack->indexOf(empty) >= 0)
                return empty;
        // Null when no empty state is in the stack. Tests that go straight on to its title or
        // message need one to be there.
        return nullptr;
    }
    QPushButton* button(const char* name) const { return view->findChild<QPushButton*>(QString::fromLatin1(name)); }

    // Builds the selection with real Ctrl+clicks, so the view must be shown and laid out first. A
    // Ctrl+click toggles its row, which is why the old selection is cleared beforehand and why an
    // id given twice would end up unselected.
    void selectRows(const QList<QUuid>& ids) {
        QTableView* table = view->findChild<QTableView*>();
        table->clearSelection();
        for (const QUuid& id : ids) {
            const int row = view->model()->rowOf(id);
            // A failure here leaves only this helper, not the test that called it. ASSERT macros
            // also need the function to return void.
            ASSERT_GE(row, 0);
            const QRect r = table->visualRect(view->model()->index(row, LUNTableModel::size));
            QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::ControlModifier, r.center());
        }
    }
    // Shortens each LUN to the last character of its device path, so /dev/disk6 becomes "6". That
    // identifies a LUN only while the disk numbers have one digit.
    QStringList devices(const QList<XsanLUN>& luns) const {
        QStringList out;
        for (const XsanLUN& l : luns)
            out.append(l.devicePath.right(1));
        return out;
    }
};

} // namespace

TEST_F(LUNsViewTest, FiltersFollowLabelAndVolume) {
    // The available filter wants a label as well as no volume. Of the six, disk3 and disk4 are on
    // Media, disk5 and disk7 have no label, and disk6 is ruled out by its note, which leaves disk2
    // alone.
    const struct {
        LUNsView::LUNFilter filter;
        QStringList devices;
    } cases[] = {
        {LUNsView::LUNFilter::all, {"2", "3", "4", "5", "6", "7"}},
        {LUNsView::LUNFilter::labeled, {"2", "3", "6"}},
        {LUNsView::LUNFilter::unlabeled, {"4", "5", "7"}},
        // A volume name of spaces only counts as no volume, yet a disk whose note names the label a volume's
        // configuration expects of it is that volume's disk, never available.
        {LUNsView::LUNFilter::free, {"2"}},
    };
    // The filter's number is printed on failure because the cases share one line.
    for (const auto& c : cases)
        EXPECT_EQ(devices(LUNsView::filterLUNs(all(), c.filter)), c.devices) << int(c.filter);

    // Light and status word are chosen together from the LUN's status and label. An empty word key
    // means a healthy LUN shows no word. The two offline rows differ in having a label: without
    // one the disk is idle and merely offline, with one it counts as an anomaly.
    const struct {
        XsanLUN lun;
        StatusLight::Kind light;
        const char* word;
    } cells[] = {
        {freeLabelled, StatusLight::Kind::online, ""},
        {mismatch, StatusLight::Kind::warning, "insp.anomaly"},
        {offline, StatusLight::Kind::idle, "insp.offline"},
        {lun(QStringLiteral("/dev/disk9"), QStringLiteral("X"), {}, UiText(), LUNStatus::offline),
         StatusLight::Kind::offline, "insp.anomaly"},
    };
    for (const auto& c : cells) {
        EXPECT_EQ(LUNCellDelegate::lightKind(c.lun), c.light) << c.lun.devicePath.toStdString();
        EXPECT_EQ(LUNCellDelegate::statusWordKey(c.lun), QString::fromUtf8(c.word)) << c.lun.devicePath.toStdString();
    }
}

TEST_F(LUNsViewTest, EmptyStateDescribesTheLastScanNotTheFilter) {
    showView();
    auto* stack = view->findChild<QStackedWidget*>();
    ASSERT_NE(stack, nullptr);
    // Nothing is seeded yet, so the stack must start on the empty state and not on a table without
    // rows.
    EXPECT_EQ(stack->currentWidget(), emptyState());
    EXPECT_EQ(emptyState()->title(), QStringLiteral("No LUNs"));
    EXPECT_EQ(emptyState()->message(), QStringLiteral("Not refreshed yet."));
    EXPECT_FALSE(button("lunsLabelUnlabeled")->isEnabled());

    // The list holds 2 LUNs while the status reports 5. The message checked below therefore shows
    // which of the two it was built from.
    seed(store).setLuns({freeLabelled, onVolume});
    seed(store).setLunQueryStatus(LUNQueryStatus::ok(5, QStringLiteral("cvlabel -l")));
    EXPECT_EQ(stack->currentWidget(), view->findChild<QTableView*>());
    EXPECT_EQ(view->model()->rowCount(), 2);
    // Chips follow the order of the filters: 0 is all, 2 is unlabelled, 3 is available. Both
    // seeded LUNs have labels, so this chip leaves no rows.
    QTest::mouseClick(view->findChild<FilterChipBar*>(QStringLiteral("lunsFilter"))->chip(2), Qt::LeftButton);
    EXPECT_EQ(view->filter(), LUNsView::LUNFilter::unlabeled);
    EXPECT_EQ(stack->currentWidget(), emptyState());
    EXPECT_EQ(emptyState()->title(), QStringLiteral("No LUNs"));
    // The count is the scan's 5, neither the 2 LUNs in the store nor the 0 that pass the filter.
    EXPECT_EQ(emptyState()->message(), QStringLiteral("Loaded 5 LUNs."));
}

TEST_F(LUNsViewTest, AFailedScanShowsItsToolLinesOnlyBehindDetailsTheKeyboardOpens) {
    showView();
    const QString lines = QStringLiteral("cvlabel: no devices found");
    // The text is marked as tool output, which is what sends it behind the details link and out of
    // the message itself.
    seed(store).setLunQueryStatus(LUNQueryStatus::failed(UiText::toolOutput(lines)));
    EXPECT_EQ(emptyState()->title(), QStringLiteral("LUN scan failed"));
    auto* message = emptyState()->findChild<QLabel*>(QStringLiteral("lunsEmptyMessage"));
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(
        message->text().startsWith(QStringLiteral("Failed to scan storage devices: the tool reported an error")));
    EXPECT_FALSE(message->text().contains(lines));
    auto* link = emptyState()->findChild<QPushButton*>(QStringLiteral("lunsEmptyMessageDetails"));
    ASSERT_NE(link, nullptr);
    // Tab must be able to reach the link, otherwise the tool's lines could be opened with the
    // mouse alone.
    EXPECT_TRUE(link->focusPolicy() & Qt::TabFocus);
    link->setFocus(Qt::TabFocusReason);
    QTest::keyClick(link, Qt::Key_Return);
    auto* area = emptyState()->findChild<QPlainTextEdit*>(QStringLiteral("lunsEmptyMessageDetailsArea"));
    ASSERT_NE(area, nullptr);
    // isVisibleTo looks at the hidden flags between the area and the empty state, so the result
    // does not depend on the window being on screen.
    EXPECT_TRUE(area->isVisibleTo(emptyState()));
    EXPECT_TRUE(area->toPlainText().contains(lines));
    // A new scan's failure starts closed.
    seed(store).setLunQueryStatus(LUNQueryStatus::failed(UiText::toolOutput(QStringLiteral("other"))));
    // Looked up afresh, because a new status may replace the whole empty state and the earlier
    // pointer would then belong to the old one.
    area = emptyState()->findChild<QPlainTextEdit*>(QStringLiteral("lunsEmptyMessageDetailsArea"));
    ASSERT_NE(area, nullptr);
    EXPECT_FALSE(area->isVisibleTo(emptyState()));
}

// At every width the screen gets, beside the inspector at the narrowest window or alone at a wide one and in both
// languages, a note reads whole: on two lines where the table has the room, else on more in a taller row, never cut
// mid-word.
TEST_F(LUNsViewTest, ANoteIsNeverCutMidWordAtAnyWidthOfTheTable) {
    seed(store).setLuns(all());
    showView();
    // The cast ties the test to the delegate in use on the table, whose wrapping is measured below
    // against the real column width.
    auto* delegate = qobject_cast<LUNCellDelegate*>(view->findChild<QTableView*>()->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    for (const AppLanguage language : {AppLanguage::english, AppLanguage::zhHans}) {
        LanguageManager::shared().setLanguage(language);
        for (const int width : {480, 560, 620, 680, 900, 1300}) {
            view->resize(width, 600);
            // The columns and row heights follow the resize only after pending events have run.
            // Reading them earlier would measure the previous width.
            ViewTest::settle();
            const int column = view->findChild<QTableView*>()->columnWidth(LUNTableModel::label);
            const QStringList lines = delegate->noteLines(mismatch, column);
            const QString where = QStringLiteral("%1 wide, %2: ").arg(width).arg(int(language));
            ASSERT_FALSE(lines.isEmpty());
            // U+2026 is the ellipsis. A last line ending in it would mean that the note was cut to
            // fit.
            EXPECT_FALSE(lines.last().endsWith(QChar(0x2026))) << (where + lines.join(QLatin1Char('|'))).toStdString();
            const int row = view->model()->rowOf(mismatch.id);
            // Wrapping alone is not enough: a row lower than its lines need would clip them while
            // noteLines still returned the full text.
            EXPECT_GE(view->findChild<QTableView*>()->rowHeight(row), LUNCellDelegate::heightForNoteLines(int(lines.size())))
                << (where + lines.join(QLatin1Char('|'))).toStdString();
            // Two lines wherever the table had the room for them.
            if (width >= 680)
                EXPECT_LE(lines.size(), 2) << (where + lines.join(QLatin1Char('|'))).toStdString();
        }
    }
    // The language manager is shared by the whole test program, so later tests comparing English
    // text need it put back.
    LanguageManager::shared().setLanguage(AppLanguage::english);
}

TEST_F(LUNsViewTest, LabelSelectedOffersOnlyLUNsOnNoVolume) {
    seed(store).setLuns(all());
    showView();
    ASSERT_EQ(view->model()->rowCount(), 6);
    QPushButton* labelSelected = button("lunsLabelSelected");

    // With no rows selected the button is off and shows its general hint. Labelling all unlabelled
    // LUNs needs no selection and is possible here because disk5 is unlabelled and on no volume.
    EXPECT_FALSE(labelSelected->isEnabled());
    EXPECT_EQ(labelSelected->toolTip(), QStringLiteral("Label only the currently selected LUNs one-to-one"));
    EXPECT_TRUE(button("lunsLabelUnlabeled")->isEnabled());

    selectRows({onVolume.id});
    EXPECT_FALSE(labelSelected->isEnabled());
    EXPECT_EQ(labelSelected->toolTip(),
              QStringLiteral("Selected LUNs are all in use by volumes; relabel is not allowed"));
    // The inspector follows the selection even for a LUN that may not be relabelled.
    EXPECT_EQ(store->inspectorSelection(), InspectorSelection::lun(onVolume.id));

    // Three rows are selected but disk3 is on Media, so 2 remain. disk6 counts here, although the
    // available filter leaves it out because of its note.
    selectRows({freeLabelled.id, onVolume.id, mismatch.id});
    EXPECT_TRUE(labelSelected->isEnabled());
    EXPECT_EQ(labelSelected->toolTip(),
              QStringLiteral("Will label 2 LUNs not assigned to volumes (skipped volume-owned)"));
    lang().setLanguage(AppLanguage::zhHans);
    EXPECT_EQ(view->selectionHelp(), QStringLiteral("将仅标记未归属卷的 2 个 LUN（已跳过卷占用项）"));
    lang().setLanguage(AppLanguage::english);

    QTest::mouseClick(labelSelected, Qt::LeftButton);
    EXPECT_TRUE(store->sheets()->isShown(Sheet::labelLUN));
    // The sheet receives the reduced set of ids, so what it offers agrees with the number promised
    // in the tooltip.
    EXPECT_EQ(store->sheets()->subject(Sheet::labelLUN), (QSet<QUuid>{freeLabelled.id, mismatch.id}));

    // Clearing the selection leaves the inspector on its LUN.
    const InspectorSelection shown = store->inspectorSelection();
    view->findChild<QTableView*>()->clearSelection();
    EXPECT_TRUE(view->selection().isEmpty());
    EXPECT_EQ(store->inspectorSelection(), shown);

    // Closed first, so that the next check sees the sheet opened by the second button and not the
    // one still shown.
    store->sheets()->dismiss(Sheet::labelLUN);
    QTest::mouseClick(button("lunsLabelUnlabeled"), Qt::LeftButton);
    EXPECT_TRUE(store->sheets()->isShown(Sheet::labelLUN));
    // An empty subject is how this button asks for every unlabelled LUN on no volume; the sheet
    // works out that list itself.
    EXPECT_TRUE(store->sheets()->subject(Sheet::labelLUN).isEmpty());
}

TEST_F(LUNsViewTest, ActionsReachOnlyTheRowsShownSelected) {
    seed(store).setLuns(all());
    showView();
    selectRows({freeLabelled.id});
    EXPECT_EQ(view->selection(), QSet<QUuid>{freeLabelled.id});

    // A chip that hides the selected row takes it out of the selection.
    QTest::mouseClick(view->findChild<FilterChipBar*>(QStringLiteral("lunsFilter"))->chip(2), Qt::LeftButton);
    ASSERT_EQ(view->filter(), LUNsView::LUNFilter::unlabeled);
    EXPECT_TRUE(view->selection().isEmpty());
    EXPECT_FALSE(button("lunsLabelSelected")->isEnabled());

    // A plain click selects the clicked row alone.
    QTableView* table = view->findChild<QTableView*>();
    // The row and its rectangle are looked up after the chip click, because filtering moves the
    // rows that remain.
    const QRect r =
        table->visualRect(view->model()->index(view->model()->rowOf(unlabelledFree.id), LUNTableModel::size));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    EXPECT_EQ(view->selection(), QSet<QUuid>{unlabelledFree.id});
    QTest::mouseClick(button("lunsLabelSelected"), Qt::LeftButton);
    EXPECT_EQ(store->sheets()->subject(Sheet::labelLUN), QSet<QUuid>{unlabelledFree.id});

    // Back on All the hidden row does not come back selected.
    QTest::mouseClick(view->findChild<FilterChipBar*>(QStringLiteral("lunsFilter"))->chip(0), Qt::LeftButton);
    EXPECT_EQ(view->selection(), QSet<QUuid>{unlabelledFree.id});
    // The view's set of ids and the table's own selection model are checked separately, since a
    // highlighted row missing from the set would mislead the user about what an action reaches.
    EXPECT_EQ(table->selectionModel()->selectedRows().size(), 1);
}

TEST_F(LUNsViewTest, BusyDisablesTheButtonRowAndTheMenusLabelEntries) {
    // The snapshot is set before the plan, which copies it. The 400 ms delay keeps the refresh
    // running long enough for the busy checks below.
    fake->snapshot.luns = all();
    fake->plans.push_back({fake->snapshot, std::chrono::milliseconds(400), nullptr});
    activateFake(false);
    seed(store).setLuns(all());
    showView();
    selectRows({freeLabelled.id});

    // A menu opened before the store turns busy follows it.
    std::unique_ptr<QMenu> early(view->makeContextMenu({mismatch.id}, view.get()));
    QAction* earlyRestore = early->findChild<QAction*>(QStringLiteral("lunRestoreExpected"));
    ASSERT_NE(earlyRestore, nullptr);
    EXPECT_TRUE(earlyRestore->isEnabled());

    store->refresh();
    // Checked right after the call, with no event processing between: the store must turn busy
    // before refresh hands control back.
    ASSERT_TRUE(store->isBusy());
    EXPECT_FALSE(button("lunsRefresh")->isEnabled());
    EXPECT_FALSE(button("lunsLabelSelected")->isEnabled());
    EXPECT_FALSE(button("lunsLabelUnlabeled")->isEnabled());
    EXPECT_FALSE(earlyRestore->isEnabled());
    // This menu is made while the store is busy, so its entries must start disabled, where the
    // earlier menu had to change. Its refresh entry stays enabled, unlike the refresh button.
    std::unique_ptr<QMenu> menu(view->makeContextMenu({mismatch.id, freeLabelled.id}, view.get()));
    EXPECT_FALSE(menu->findChild<QAction*>(QStringLiteral("lunLabelSelected"))->isEnabled());
    EXPECT_FALSE(menu->findChild<QAction*>(QStringLiteral("lunRestoreExpected"))->isEnabled());
    EXPECT_TRUE(menu->findChild<QAction*>(QStringLiteral("lunRefresh"))->isEnabled());

    TRY_VERIFY_WITH_TIMEOUT(!store->isBusy(), 10000);
    EXPECT_TRUE(button("lunsRefresh")->isEnabled());
    // This needs the selected row to survive the refresh. It can, because the fake's snapshot
    // carries the same LUNs with the same ids.
    EXPECT_TRUE(button("lunsLabelSelected")->isEnabled());
    EXPECT_TRUE(menu->findChild<QAction*>(QStringLiteral("lunLabelSelected"))->isEnabled());
    EXPECT_TRUE(menu->findChild<QAction*>(QStringLiteral("lunRestoreExpected"))->isEnabled());
    EXPECT_TRUE(earlyRestore->isEnabled());
}

TEST_F(LUNsViewTest, ContextMenuRestoresTheExpectedLabelOfAFreeLUN) {
    fake->snapshot.luns = all();
    activateFake(false);
    seed(store).setLuns(all());
    showView();

    // No restore for a LUN on a volume, even with a note; the empty area offers only what needs no rows.
    XsanLUN owned = onVolume;
    // A copy keeps the id of disk3, so the list seeded next replaces that LUN and does not add a
    // seventh.
    owned.note = UiText("lun.note.labelMismatch", QStringLiteral("Media_D1"), QStringLiteral("Media_D0"));
    seed(store).setLuns({freeLabelled, owned, unlabelledOnVolume, unlabelledFree, mismatch, offline});
    std::unique_ptr<QMenu> menu(view->makeContextMenu({owned.id}, view.get()));
    EXPECT_EQ(menu->findChild<QAction*>(QStringLiteral("lunRestoreExpected")), nullptr);
    EXPECT_FALSE(menu->findChild<QAction*>(QStringLiteral("lunLabelSelected"))->isEnabled());
    // No ids stands for a click on the empty area. Two entries remain, and the first is disabled
    // because it has no rows to work on.
    menu.reset(view->makeContextMenu({}, view.get()));
    EXPECT_EQ(menu->actions().size(), 2);
    EXPECT_FALSE(menu->actions().first()->isEnabled());

    menu.reset(view->makeContextMenu({mismatch.id, freeLabelled.id}, view.get()));
    QAction* restore = menu->findChild<QAction*>(QStringLiteral("lunRestoreExpected"));
    ASSERT_NE(restore, nullptr);
    EXPECT_EQ(restore->text(), QStringLiteral("Restore Expected Label"));
    restore->trigger();
    // Triggering only starts the work, so the test waits for the call to arrive at the backend.
    TRY_VERIFY_WITH_TIMEOUT(fake->calls.contains(QStringLiteral("thoroughlyRelabelLUNs")), 10000);
    // Two LUNs went into the menu but one assignment comes out, since disk2 has no note to restore
    // from. The label sent is the expected Archive_D1, not the Archive_D1_old now on the disk.
    EXPECT_EQ(fake->lastLabels, (QList<LUNLabelAssignment>{{mismatch.devicePath, QStringLiteral("Archive_D1")}}));

    // A failing restore says why in the status line.
    fake->failures.insert(QStringLiteral("thoroughlyRelabelLUNs"), FakeXsanBackend::failure(QStringLiteral("boom")));
    // The first restore may still be running after its backend call. The menu entry is disabled
    // while the store is busy, so a second trigger has to wait.
    TRY_VERIFY_WITH_TIMEOUT(!store->isBusy(), 10000);
    // A known message is put in place first, so that "boom" can only have come from this second
    // restore.
    seed(store).setLastOperationMessage(UiText::raw(QStringLiteral("before")));
    menu.reset(view->makeContextMenu({mismatch.id}, view.get()));
    menu->findChild<QAction*>(QStringLiteral("lunRestoreExpected"))->trigger();
    TRY_COMPARE_WITH_TIMEOUT(store->lastOperationMessage(), std::optional<QString>(QStringLiteral("boom")), 10000);
    EXPECT_FALSE(store->isBusy());
}

TEST_F(LUNsViewTest, FollowsTheLanguage) {
    seed(store).setLuns(all());
    showView();
    EXPECT_EQ(button("lunsLabelSelected")->text(), QStringLiteral("Label Selected…"));
    EXPECT_EQ(view->model()->index(2, LUNTableModel::label).data().toString(), QStringLiteral("— Unlabeled —"));
    // The view is already on screen, so the switch must reach existing widgets and model data, not
    // just ones made later.
    lang().setLanguage(AppLanguage::zhHans);
    EXPECT_EQ(button("lunsLabelSelected")->text(), lang().t(QStringLiteral("luns.labelSelected")));
    EXPECT_EQ(button("lunsLabelSelected")->toolTip(), QStringLiteral("仅为当前选中的 LUN 一对一填写标签"));
    EXPECT_EQ(view->findChild<FilterChipBar*>(QStringLiteral("lunsFilter"))->chip(3)->text(),
              lang().t(QStringLiteral("luns.filter.available")));
    // WWN reads the same in both languages.
    EXPECT_EQ(view->model()->headerData(LUNTableModel::wwn, Qt::Horizontal).toString(), QStringLiteral("WWN"));
    EXPECT_EQ(view->model()->index(2, LUNTableModel::label).data().toString(),
              lang().t(QStringLiteral("luns.unlabeledDash")));
}

namespace {

// The demo SAN with the live command layer, so a scan fails as the tool fails.
class LiveLUNsViewTest : public StoreTestSupport::StoreFixture {
protected:
    LiveLUNsViewTest() : StoreFixture(QStringLiteral("demo"), kLiveSnapshotTimeout) {}
    // Waits for a running refresh to end before the base class tears down, as live commands may
    // still be at work on the store. The null check covers a test that stopped before it had one.
    void TearDown() override {
        if (store) {
            TRY_VERIFY_WITH_TIMEOUT(!store->isBusy(), 20000);
        }
        StoreFixture::TearDown();
    }
};

} // namespace

// A failed scan says nothing about the disks: the last list stays, with the badge it gives, marked as possibly stale
// with the reason, until a scan succeeds again.
TEST_F(LiveLUNsViewTest, AFailedScanKeepsTheLastListMarkedStale) {
    LanguageManager::shared().setLanguage(AppLanguage::english);
    // A fatal failure inside the helper returns only from the helper. This wrapper stops the test
    // too, before it uses a store that was not set up.
    ASSERT_NO_FATAL_FAILURE(activateLive());
    // A copy, kept as the reference that the store's list is compared with after the failed scan.
    const QList<XsanLUN> listed = store->luns();
    ASSERT_FALSE(listed.isEmpty());
    // A local view goes away at the end of the test body, before TearDown deals with the store it
    // points to.
    LUNsView view(store.get(), &LanguageManager::shared());
    view.resize(1200, 600);
    view.show();
    ViewTest::settle();
    auto* note = ViewTest::child<QLabel>(&view, QStringLiteral("lunsStaleNote"));
    ASSERT_NE(note, nullptr);
    EXPECT_FALSE(note->isVisible());

    // From here on the cvlabel tool exits with code 1 and prints this line to its error output,
    // until the faults are cleared.
    root->addFault({{"tool", "cvlabel"}, {"exit", 1}, {"stderr", "cvlabel: no devices found\n"}});
    QCoro::waitFor(store->refresh());
    ASSERT_EQ(store->lunQueryStatus().kind(), LUNQueryStatus::Kind::failed);
    EXPECT_EQ(store->luns(), listed);
    EXPECT_EQ(view.model()->rowCount(), listed.size());
    // The table must stay in front: a failed scan switches to the failure page only when there is
    // no earlier list to show.
    EXPECT_EQ(view.findChild<QStackedWidget*>()->currentWidget(), view.findChild<QTableView*>());
    EXPECT_TRUE(note->isVisible());
    // Only the start is compared, because the reason for the failure follows it.
    EXPECT_TRUE(note->text().startsWith(QStringLiteral("The last LUN list is shown; the latest scan failed: ")))
        << note->text().toStdString();

    LanguageManager::shared().setLanguage(AppLanguage::zhHans);
    EXPECT_TRUE(note->text().startsWith(QStringLiteral("显示的是上次的 LUN 列表；最近一次扫描失败：")))
        << note->text().toStdString();
    LanguageManager::shared().setLanguage(AppLanguage::english);

    // With the tool working again, one successful refresh is enough to hide the note.
    root->clearFaults();
    QCoro::waitFor(store->refresh());
    EXPECT_EQ(store->lunQueryStatus().kind(), LUNQueryStatus::Kind::ok);
    EXPECT_FALSE(note->isVisible());
}
