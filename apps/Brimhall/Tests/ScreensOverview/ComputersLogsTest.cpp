/*
 * Drives the computers table and the logs table against a seeded store and checks what a user
 * would see and what the store is told. Data goes one way: seed(store) fills the store, a view
 * built on that store and the shared language manager turns it into rows, and the tests read those
 * back through model roles, column widths, tooltips or drawn pixels. Control goes the other way:
 * selected rows, chip clicks and menu actions must end up in the view's filter, the store's
 * inspector selection or its selected section. Tests that measure geometry first show the view,
 * size it and let pending events run, because widths and row heights are settled by the layout.
 */
#include "ChineseText.h"
#include "RadaVuvodTestSeed.h"
#include "ScreensOverviewSupport.h"
#include "Theme/TextStyles.h"
#include "Theme/XsanTheme.h"
#include "Views/Components/CutCellToolTip.h"
#include "Views/Components/FilterChipBar.h"
#include "Views/Computers/ComputersTableModel.h"
#include "Views/Computers/ComputersView.h"
#include "Views/Computers/RoleBadge.h"
#include "Views/Logs/LogsTableModel.h"
#include "Views/Logs/LogsView.h"

#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QImage>
#include <QMenu>
#include <QSet>
#include <QTableView>
#include <QToolTip>

#include <algorithm>

using namespace ScreensTest;

namespace {

// Reads the titles from the model in its own column order, so moving or hiding a section in a
// header view would not change the result.
QStringList headerTitles(const QAbstractItemModel* model) {
    QStringList titles;
    for (int i = 0; i < model->columnCount(); ++i)
        titles.append(model->headerData(i, Qt::Horizontal).toString());
    return titles;
}

// Replaces the current selection: every row becomes a range from the first to the last column, and
// all ranges go in with a single select call, so the view hears of one change, not one per row. An
// empty list clears the selection. Tests that depend on the order of picking select row by row
// instead.
void selectRows(QTableView* table, const QList<int>& rows) {
    QItemSelection selection;
    for (int row : rows)
        selection.select(table->model()->index(row, 0), table->model()->index(row, table->model()->columnCount() - 1));
    table->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

// --- Computers ---------------------------------------------------------------------------------------------------

class ComputersViewTest : public Fixture {};

// Three computers cover the cases a cell can take: row 0 with its probes passed, row 1 with a
// fabric detail and a note, row 2 with nothing set beyond name, status and role.
TEST_F(ComputersViewTest, RowsColumnsAndTooltips) {
    XsanComputer mdc = computer(QStringLiteral("mdc1.demo.lan"), ComputerStatus::online, RoleKind::primaryMDC);
    mdc.address = QStringLiteral("10.0.1.10");
    mdc.metadataAddress = QStringLiteral("10.0.10.10");
    mdc.osVersion = UiText::raw(QStringLiteral("Version 14.5"));
    mdc.xsanVersion = UiText::raw(QString());
    mdc.fibreChannelOK = true;
    mdc.authenticated = true;
    XsanComputer client = computer(QStringLiteral("edit01.demo.lan"), ComputerStatus::warning);
    client.storageFabricDetail = UiText("fabric.fcTimeout");
    client.note = UiText("computer.note.fromXsanConfig");
    XsanComputer bare = computer(QStringLiteral("edit02.demo.lan"), ComputerStatus::offline, RoleKind::undeployed);

    // The view is built while the store is still empty, so the rows below can only come from the
    // view following the store's change. The model tester is attached before that change as well;
    // in Fatal mode it aborts the run as soon as the model announces its rows inconsistently.
    ComputersView view(store.get(), &lang());
    QAbstractItemModelTester tester(view.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(view.model()->rowCount(), 0);
    EXPECT_EQ(headerTitles(view.model()),
              (QStringList{"Status", "Computer", "Role", "Public IP", "Metadata IP", "Auth", "Link", "OS / Xsan"}));

    seed(store).setComputers({mdc, client, bare});
    ComputersTableModel* model = view.model();
    ASSERT_EQ(model->rowCount(), 3);
    using C = ComputersTableModel::Column;
    // The system cell joins the two version texts with a middle dot, and the dot stays even when
    // nothing follows it.
    EXPECT_EQ(model->index(0, C::system).data().toString(), QStringLiteral("Version 14.5 · "));
    EXPECT_EQ(model->index(0, C::publicIP).data().toString(), QStringLiteral("10.0.1.10"));
    EXPECT_EQ(model->index(0, C::link).data(Qt::ToolTipRole).toString(), QStringLiteral("Storage link OK"));
    // The symbol sits in a role of its own, apart from the display text: the open lock stands for
    // an authenticated computer, and row 2, where the flag was not set, shows the closed one.
    EXPECT_EQ(model->index(0, C::auth).data(ComputersTableModel::SymbolRole).toString(),
              QStringLiteral("lock.open.fill"));
    // A fabric detail takes the place of the general link tooltip. Row 2 has no detail and falls
    // back to the general wording.
    EXPECT_EQ(model->index(1, C::link).data(Qt::ToolTipRole).toString(),
              QStringLiteral("Fibre Channel probe timed out"));
    EXPECT_EQ(model->index(1, C::link).data(ComputersTableModel::SymbolRole).toString(),
              QStringLiteral("exclamationmark.triangle.fill"));
    EXPECT_EQ(model->index(1, C::name).data(ComputersTableModel::NoteRole).toString(),
              QStringLiteral("From the Xsan configuration"));
    // Without a note the role gives an invalid QVariant, not an empty text, so a caller can test
    // isValid() to learn whether there is a second line.
    EXPECT_FALSE(model->index(0, C::name).data(ComputersTableModel::NoteRole).isValid());
    EXPECT_EQ(model->index(2, C::link).data(Qt::ToolTipRole).toString(),
              QStringLiteral("Storage link faulty or not probed"));
    EXPECT_EQ(model->index(2, C::auth).data(ComputersTableModel::SymbolRole).toString(), QStringLiteral("lock.fill"));
    EXPECT_EQ(RoleBadge::color(RoleKind::primaryMDC), XsanTheme::accent());
    EXPECT_EQ(RoleBadge::color(RoleKind::undeployed), XsanTheme::statusWarning());
    EXPECT_EQ(RoleBadge::color(RoleKind::client), QColor::fromRgbF(0.30f, 0.65f, 0.70f));

    // Tooltips and column titles follow the language.
    lang().setLanguage(AppLanguage::zhHans);
    // The store is not seeded again here: the same model has to answer in the new language, so a
    // translated text kept from before the switch would fail.
    EXPECT_EQ(model->index(0, C::link).data(Qt::ToolTipRole).toString(), QStringLiteral("存储链路正常"));
    // Column 7 is the last of the eight titles. value() gives an empty string for a missing column
    // where at() would assert.
    EXPECT_EQ(headerTitles(model).value(7), lang().t(QStringLiteral("computers.col.system")));
}

// The inspector follows a new selection but not the loss of one: clearing the table leaves the
// last computer showing there.
TEST_F(ComputersViewTest, ANewSelectionIsShownAndClearingItKeepsTheInspector) {
    const XsanComputer a = computer(QStringLiteral("a"), ComputerStatus::online);
    const XsanComputer b = computer(QStringLiteral("b"), ComputerStatus::online);
    seed(store).setComputers({a, b});
    ComputersView view(store.get(), &lang());
    EXPECT_EQ(store->inspectorSelection(), InspectorSelection::none());

    selectRows(view.findChild<QTableView*>(), {1});
    EXPECT_EQ(store->inspectorSelection(), InspectorSelection::computer(b.id));
    selectRows(view.findChild<QTableView*>(), {0, 1});
    // Either computer is accepted at this point; which of several rows leads is pinned down by
    // SeveralSelectedRowsShowTheFirstInTableOrder.
    const auto both = store->inspectorSelection();
    EXPECT_TRUE(both == InspectorSelection::computer(a.id) || both == InspectorSelection::computer(b.id));
    EXPECT_EQ(view.selection(), (QSet<QUuid>{a.id, b.id}));
    view.findChild<QTableView*>()->clearSelection();
    EXPECT_TRUE(view.selection().isEmpty());
    EXPECT_EQ(store->inspectorSelection(), both);

    // A refresh keeps a selected row selected without writing the inspector again.
    selectRows(view.findChild<QTableView*>(), {0});
    // The inspector is emptied behind the table's back, so if the refresh wrote the selection
    // again it would show up as computer a instead of none.
    store->input().setInspectorSelection(InspectorSelection::none());
    // The new order moves a from row 0 to row 1. The selection has to follow the computer's id;
    // one kept by row number would now hold b.
    seed(store).setComputers({b, a});
    EXPECT_EQ(view.selection(), QSet<QUuid>{a.id});
    EXPECT_EQ(store->inspectorSelection(), InspectorSelection::none());
}

// The lowest selected row leads, whatever the order of the clicks. For {3, 1} the inspector has to
// move from d to b on the second pick; for {1, 3} it has to stay on b when d joins.
TEST_F(ComputersViewTest, SeveralSelectedRowsShowTheFirstInTableOrder) {
    const QList<XsanComputer> computers{
        computer(QStringLiteral("a"), ComputerStatus::online), computer(QStringLiteral("b"), ComputerStatus::online),
        computer(QStringLiteral("c"), ComputerStatus::online), computer(QStringLiteral("d"), ComputerStatus::online)};
    seed(store).setComputers(computers);
    ComputersView view(store.get(), &lang());
    // Rows picked one by one, in this order: the selection model keeps the order they were picked in.
    const QList<QList<int>> picks{{3, 1}, {1, 3}, {2, 0, 3}, {3, 2, 1, 0}};
    for (const QList<int>& rows : picks) {
        // Clearing the table keeps the inspector as it was, so the inspector is reset separately.
        // Otherwise the result of the previous pick could satisfy the check for this one.
        view.findChild<QTableView*>()->clearSelection();
        store->input().setInspectorSelection(InspectorSelection::none());
        // Select without Clear adds to what is already selected, so the selection grows by one row
        // at a time and the view reacts after every step.
        for (int row : rows)
            view.findChild<QTableView*>()->selectionModel()->select(
                view.model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        const int first = *std::min_element(rows.cbegin(), rows.cend());
        EXPECT_EQ(store->inspectorSelection(), InspectorSelection::computer(computers.at(first).id)) << rows.size();
    }
}

TEST_F(ComputersViewTest, ANarrowTableKeepsRoleBadgesWholeAndShowsCutTextsWholeOnHover) {
    XsanComputer standby = computer(QStringLiteral("mdc2.demo.lan"), ComputerStatus::warning, RoleKind::standbyMDC);
    standby.address = QStringLiteral("mdc2.demo.lan");
    standby.metadataAddress = QStringLiteral("mdc2.demo.lan");
    standby.osVersion = UiText::raw(QStringLiteral("Debian GNU/Linux 12 (bookworm) 6.1.0-18-amd64"));
    standby.note = UiText("computer.note.fromXsanConfig");
    seed(store).setComputers({standby});
    ComputersView view(store.get(), &lang());
    // The table's width beside the sidebar and the inspector at the window's minimum size.
    view.resize(680, 400);
    // Column widths are read only after the view is shown and its pending events have run; before
    // that they would not reflect the 680 pixels.
    view.show();
    ViewTest::settle();
    QTableView* table = view.findChild<QTableView*>();
    using C = ComputersTableModel::Column;
    // The 12 pixels are the room beside the badge, 6 on either side. The badge's size depends on
    // its translated title, so it is computed and not written as a number.
    EXPECT_GE(table->columnWidth(C::role), RoleBadge::badgeSize(lang().t(titleKey(RoleKind::standbyMDC))).width() + 12);

    // Sends the tooltip event straight to the viewport, where item views receive it, aimed at the
    // middle of the cell in row 0. The local position picks the cell and the global one places the
    // tip. An empty result means that no tip is showing.
    const auto hover = [table](int column) {
        QToolTip::hideText();
        const QPoint at = table->visualRect(table->model()->index(0, column)).center();
        QHelpEvent help(QEvent::ToolTip, at, table->viewport()->mapToGlobal(at));
        QApplication::sendEvent(table->viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    // A precondition for the hover check: the text must be wider than its column. If it fitted,
    // the hover would say nothing about cut texts, so the test stops here.
    ASSERT_LT(table->columnWidth(C::system),
              table->fontMetrics().horizontalAdvance(table->model()->index(0, C::system).data().toString()));
    const QString system = table->model()->index(0, C::system).data().toString();
    EXPECT_TRUE(system.startsWith(en(standby.osVersion)));
    EXPECT_EQ(hover(C::system), system);
    // The host name is read whole; only the note under it may give way, and the cell then shows both on hover.
    EXPECT_GE(table->columnWidth(C::name), table->fontMetrics().horizontalAdvance(standby.name));
    // Whether the note fits under the name depends on the fonts of the machine, so the hover text
    // is checked only when the cell is in fact cut. The name and the note are then joined by a
    // line break.
    if (CutCellToolTip::isCut(table, table->model()->index(0, C::name))) {
        EXPECT_EQ(hover(C::name), QStringLiteral("mdc2.demo.lan\nFrom the Xsan configuration"));
    }
    // The link column keeps its own tooltip.
    EXPECT_EQ(hover(C::link), QStringLiteral("Storage link faulty or not probed"));
    QToolTip::hideText();
}

// The two addresses, side by side, stand as far apart as the other drawn cells keep their texts (6 either side), at
// the widths the table has beside the inspector at the narrowest window and at a wide one.
TEST_F(ComputersViewTest, ThePublicAndMetadataAddressesDoNotTouch) {
    XsanComputer client = computer(QStringLiteral("edit01.demo.lan"), ComputerStatus::online);
    // Wider than the columns' titles: the columns are as wide as the addresses.
    client.address = QStringLiteral("edit01.studio.example.lan");
    client.metadataAddress = QStringLiteral("edit01-meta.studio.example.lan");
    seed(store).setComputers({client});
    ComputersView view(store.get(), &lang());
    view.show();
    using C = ComputersTableModel::Column;
    for (const int width : {680, 1100, 1640}) {
        view.resize(width, 300);
        ViewTest::settle();
        QTableView* table = view.findChild<QTableView*>();
        // The check works on the drawn pixels, because column widths alone would not show where a
        // delegate puts its text or whether it shortened it.
        const QImage image = table->viewport()->grab().toImage();
        // The first and last column of pixels in the cell that differ from its background: where its text is.
        const auto inked = [&](int column) {
            // The cell is clipped to the grabbed image, since a column may reach past the viewport
            // and pixels outside the image cannot be read.
            const QRect cell = table->visualRect(table->model()->index(0, column)) & image.rect();
            // The background is sampled one pixel inside the cell's corner. A pixel counts as ink
            // when its grey value, from 0 to 255, differs by more than 60, which leaves out faint
            // edges and tints.
            const int background = qGray(image.pixel(cell.left() + 1, cell.top() + 1));
            // The bounds start swapped and close in on the ink: in a cell from 100 to 199 with
            // text from 106 to 180 they end as 106 and 180. A cell without ink keeps them swapped,
            // its width comes out negative, and the checks for whole addresses fail.
            int first = cell.right(), last = cell.left();
            for (int y = cell.top(); y <= cell.bottom(); ++y)
                for (int x = cell.left(); x <= cell.right(); ++x)
                    if (qAbs(qGray(image.pixel(x, y)) - background) > 60) {
                        first = qMin(first, x);
                        last = qMax(last, x);
                    }
            return std::pair{first, last};
        };
        const auto [publicStart, publicEnd] = inked(C::publicIP);
        const auto [metadataStart, metadataEnd] = inked(C::metaIP);
        // Twelve pixels are the two margins of 6 that meet at the column border.
        EXPECT_GE(metadataStart - publicEnd, 12) << width;
        // Each whole, not cut short at its end.
        const QFontMetrics mono(table->model()->index(0, C::publicIP).data(Qt::FontRole).value<QFont>());
        // The ink is slightly narrower than the font's advance, as the first and last glyphs carry
        // blank space at their sides; the 3 pixels allow for that. A shortened address would miss
        // by more.
        EXPECT_GE(publicEnd - publicStart, mono.horizontalAdvance(client.address) - 3) << width;
        EXPECT_GE(metadataEnd - metadataStart, mono.horizontalAdvance(client.metadataAddress) - 3) << width;
    }
}

// --- Logs --------------------------------------------------------------------------------------------------------

class LogsViewTest : public Fixture {
protected:
    // A fixed start time. Entries are placed at offsets in seconds from it, so their order in the
    // table does not depend on the clock.
    QDateTime base{QDate(2026, 1, 2), QTime(3, 4, 5)};
};

// Checks the sorting and filtering without a view. tie1 and tie2 share the time t0 + 60 and have
// to keep the order of the input, so an unstable sort could swap them.
TEST(LogsOrderTest, NewestFirstStableAndFiltered) {
    const QDateTime t0(QDate(2026, 1, 1), QTime(0, 0));
    const QList<SANLogEntry> logs = {
        logEntry(QStringLiteral("old"), t0, SANLogSeverity::info, QStringLiteral("old")),
        logEntry(QStringLiteral("tie1"), t0.addSecs(60), SANLogSeverity::error, QStringLiteral("tie1")),
        logEntry(QStringLiteral("new"), t0.addSecs(120), SANLogSeverity::warning, QStringLiteral("new")),
        logEntry(QStringLiteral("tie2"), t0.addSecs(60), SANLogSeverity::info, QStringLiteral("tie2")),
    };
    auto titles = [](const QList<SANLogEntry>& entries) {
        QStringList out;
        for (const auto& e : entries)
            out.append(zh(e.title));
        return out;
    };
    // nullopt means no filter. With a severity the order stays newest first: for info, tie2 at 60
    // seconds comes before old at 0.
    EXPECT_EQ(titles(LogsTableModel::filteredLogs(logs, std::nullopt)), (QStringList{"new", "tie1", "tie2", "old"}));
    EXPECT_EQ(titles(LogsTableModel::filteredLogs(logs, SANLogSeverity::info)), (QStringList{"tie2", "old"}));
    EXPECT_EQ(titles(LogsTableModel::filteredLogs(logs, SANLogSeverity::error)), QStringList{"tie1"});
    EXPECT_TRUE(LogsTableModel::filteredLogs({}, SANLogSeverity::warning).isEmpty());
    // Month, day and hour parts are padded to two digits and the clock runs to 24 hours, so the
    // texts line up and sort like the times.
    EXPECT_EQ(LogsTableModel::timeText(QDateTime(QDate(2026, 7, 8), QTime(21, 5, 9))),
              QStringLiteral("2026-07-08 21:05:09"));
}

// Uses real clicks on the chips, so the path from chip to filter to rows is covered; the later
// tests call setFilter directly.
TEST_F(LogsViewTest, ChipsFilterTheTableAndSelectionShowsTheEntry) {
    const SANLogEntry info = logEntry(QStringLiteral("i"), base, SANLogSeverity::info, UiText("log.volumes.refreshed"));
    const SANLogEntry error = logEntry(QStringLiteral("e"), base.addSecs(5), SANLogSeverity::error,
                                       QStringLiteral("boom"), SANAsset::volumes);
    seed(store).setLogs({info, error});
    LogsView view(store.get(), &lang());
    QAbstractItemModelTester tester(view.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(headerTitles(view.model()), (QStringList{"Level", "Time", "Source", "Summary"}));
    // The store was given the older entry first, but the table puts the newest on top: the error
    // is row 0 and the info entry row 1.
    ASSERT_EQ(view.model()->rowCount(), 2);
    using C = LogsTableModel::Column;
    EXPECT_EQ(view.model()->index(0, C::summary).data().toString(), QStringLiteral("boom"));
    EXPECT_EQ(view.model()->index(0, C::level).data().toString(), QStringLiteral("Error"));
    // A title the app made shows in the interface language.
    EXPECT_EQ(view.model()->index(1, C::summary).data().toString(), QStringLiteral("Volume list refreshed"));

    FilterChipBar* chips = view.findChild<FilterChipBar*>(QStringLiteral("logsFilter"));
    ASSERT_EQ(chips->count(), 4);
    EXPECT_EQ(chips->chip(0)->text(), QStringLiteral("All"));
    // The chips are addressed by position: 0 is All, 2 warning and 3 info. With no warning in the
    // store the table must go empty, and the following clicks must bring the rows back, all under
    // the eye of the model tester.
    QTest::mouseClick(chips->chip(2), Qt::LeftButton); // warning
    EXPECT_EQ(view.filter(), LogsView::LogFilter::warning);
    EXPECT_EQ(view.model()->rowCount(), 0);
    QTest::mouseClick(chips->chip(3), Qt::LeftButton); // info
    EXPECT_EQ(view.model()->rowCount(), 1);
    QTest::mouseClick(chips->chip(0), Qt::LeftButton);
    EXPECT_EQ(view.model()->rowCount(), 2);

    selectRows(view.findChild<QTableView*>(), {1});
    EXPECT_EQ(store->inspectorSelection(), InspectorSelection::log(info.id));
    view.findChild<QTableView*>()->clearSelection();
    // As with the computers, clearing the selection leaves the last entry in the inspector.
    EXPECT_EQ(store->inspectorSelection(), InspectorSelection::log(info.id));
}

TEST_F(LogsViewTest, ChipsShowExactlyTheirRowsAcrossChangesAndRefreshes) {
    using F = LogsView::LogFilter;
    seed(store).setLogs({
        logEntry(QStringLiteral("a"), base, SANLogSeverity::info, QStringLiteral("a")),
        logEntry(QStringLiteral("b"), base.addSecs(1), SANLogSeverity::error, QStringLiteral("b")),
        logEntry(QStringLiteral("c"), base.addSecs(2), SANLogSeverity::info, QStringLiteral("c")),
        logEntry(QStringLiteral("d"), base.addSecs(3), SANLogSeverity::warning, QStringLiteral("d")),
    });
    LogsView view(store.get(), &lang());
    QAbstractItemModelTester tester(view.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Joins the title with the first letter of the level, so "cI" is entry c at level Info. A row
    // that took over one column but not the other would show as a wrong pair.
    const auto shown = [&view] {
        QStringList titles;
        for (int row = 0; row < view.model()->rowCount(); ++row)
            titles << view.model()->index(row, LogsTableModel::summary).data().toString() +
                          view.model()->index(row, LogsTableModel::level).data().toString().left(1);
        return titles;
    };
    // The order of the cases matters, as one view runs through them all and each filter starts
    // from the rows the last one left. Info to error swaps every row, error to warning does so
    // again, and all to info has to drop rows from between those that stay.
    const struct {
        F filter;
        QStringList rows;
    } cases[] = {
        {F::info, {"cI", "aI"}}, {F::error, {"bE"}},
        {F::warning, {"dW"}},    {F::all, {"dW", "cI", "bE", "aI"}},
        {F::info, {"cI", "aI"}}, {F::all, {"dW", "cI", "bE", "aI"}},
    };
    for (const auto& c : cases) {
        view.setFilter(c.filter);
        EXPECT_EQ(shown(), c.rows) << LogsView::rawValue(c.filter).toStdString();
    }
    // A refresh under a filter shows the new entries under that filter, and a kept selection stays on its entry.
    view.setFilter(F::info);
    // Under the info filter c is row 0 and the older a is row 1.
    selectRows(view.findChild<QTableView*>(), {1}); // a
    // Entry a returns with the same id while b, c and d are gone. The new e is newer than a and
    // takes row 0; f is an error and must stay hidden until the filter changes.
    seed(store).setLogs({
        logEntry(QStringLiteral("a"), base, SANLogSeverity::info, QStringLiteral("a")),
        logEntry(QStringLiteral("e"), base.addSecs(4), SANLogSeverity::info, QStringLiteral("e")),
        logEntry(QStringLiteral("f"), base.addSecs(5), SANLogSeverity::error, QStringLiteral("f")),
    });
    EXPECT_EQ(shown(), (QStringList{"eI", "aI"}));
    // The view's own set of ids and the table's selection model are checked separately, since they
    // could drift apart when the rows are replaced.
    EXPECT_EQ(view.selection(), QSet<QUuid>{idOf(QStringLiteral("op:a"))});
    EXPECT_TRUE(view.findChild<QTableView*>()->selectionModel()->isRowSelected(1));
    view.setFilter(F::error);
    EXPECT_EQ(shown(), QStringList{"fE"});
}

TEST_F(LogsViewTest, RowsFitTheirWrappedTitleAtEveryWidth) {
    const QString longTitle = QStringLiteral("mdc1.demo.lan SL_EVT_LUN_CHANGE [Media] path count of Media_D2 changed "
                                             "from 2 to 1 after the controller failed over to its partner; the "
                                             "stripe group Data stays degraded until the second path returns, and "
                                             "clients see slower reads from Media until then");
    seed(store).setLogs({
        logEntry(QStringLiteral("s"), base, SANLogSeverity::info, QStringLiteral("short")),
        logEntry(QStringLiteral("l"), base.addSecs(1), SANLogSeverity::warning, longTitle),
    });
    LogsView view(store.get(), &lang());
    view.resize(760, 400);
    view.show();
    QCoreApplication::processEvents();
    const QFont titleFont = TextStyles::font(TextStyles::Style::body, QFont::Medium);
    // Works out the height the long title needs at the present column width and compares it with
    // the real rows. It returns the long row's height, so that different moments can be compared.
    const auto check = [&](const char* when) {
        QTableView* table = view.findChild<QTableView*>();
        // The text has 6 pixels less on either side than the column. The rectangle below is made
        // far taller than needed, so that only the width decides where lines break.
        const int width = table->columnWidth(LogsTableModel::summary) - 12;
        const int wrapped = QFontMetrics(titleFont)
                                .boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap | Qt::AlignLeft, longTitle)
                                .height();
        const int oneLine = QFontMetrics(titleFont).height();
        // The long title (row 0, newest) takes its wrapped height; the short one a single line.
        EXPECT_GE(table->rowHeight(0), wrapped + 6) << when;
        EXPECT_LT(table->rowHeight(1), table->rowHeight(0)) << when;
        EXPECT_GE(table->rowHeight(1), oneLine + 6) << when;
        return table->rowHeight(0);
    };
    const int narrow = check("narrow");
    // The info filter removes the long row and puts the short one at row 0; going back to all must
    // restore the old height. A height tied to the row number and not to the entry would fail
    // here.
    view.setFilter(LogsView::LogFilter::info);
    view.setFilter(LogsView::LogFilter::all);
    EXPECT_EQ(check("after the chips"), narrow);
    view.resize(1400, 400);
    // Work that the first round leaves queued, for instance by a layout, is handled in the second.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_LT(check("wide"), narrow);
}

// The summary is what the table is read for: it has its minimum before the source grows past its title, and all the
// room left once the source is whole, wrapping its title where that is less than one line; the source never holds
// more than it needs.
TEST_F(LogsViewTest, TheSummaryHasItsMinimumFirstAndTheRoomLeft) {
    SANLogEntry entry = logEntry(QStringLiteral("l"), base, SANLogSeverity::warning,
                                 QStringLiteral("mount_acfs: Archive mount failed: volume not started here on mdc1"));
    entry.source = UiText::raw(QStringLiteral("Xsan/mount-debug.log"));
    seed(store).setLogs({entry});
    LogsView view(store.get(), &lang());
    // The rows are measured before the pane is laid out, as when the main window builds it.
    ViewTest::settle();
    QTableView* table = view.findChild<QTableView*>();
    QHeaderView* header = table->horizontalHeader();
    // The width at which the title fits on one line, with the cell's 12 pixels of margin. The
    // title is measured in the medium weight and the source below in the regular one, as a wrong
    // weight would shift the limits.
    const int oneLine =
        QFontMetrics(TextStyles::font(TextStyles::Style::body, QFont::Medium)).horizontalAdvance(entry.title.render()) +
        12;
    const int source = QFontMetrics(TextStyles::font(TextStyles::Style::body))
                           .horizontalAdvance(QStringLiteral("Xsan/mount-debug.log")) +
                       12;
    const auto width = [&](int column) { return table->columnWidth(column); };
    const int sourceTitle = header->sectionSizeHint(LogsTableModel::source);
    view.show();
    // Walks from the narrowest width the view asks for up to 1400 in steps of 45, so the rules are
    // also checked at the widths where one column stops growing and the other starts.
    for (int w = view.minimumSizeHint().width(); w <= 1400; w += 45) {
        view.resize(w, 400);
        ViewTest::settle();
        // What the source and the summary have to share once level and time have taken their part.
        // With 400 left and a source title of 70, the summary must reach 220; with 250 left, 180.
        // One pixel is allowed for rounding.
        const int room = table->viewport()->width() - width(LogsTableModel::level) - width(LogsTableModel::time);
        const int summary = width(LogsTableModel::summary);
        // The summary's minimum comes before the source grows past its title.
        EXPECT_GE(summary, qMin(220, room - sourceTitle) - 1) << w;
        if (summary < oneLine) {
            // The source never holds more than it needs while the summary wraps, and is whole before the summary
            // grows past its minimum.
            EXPECT_LE(width(LogsTableModel::source), qMax(source, sourceTitle) + 2) << w;
            // One pixel above the minimum of 220, so that rounding alone does not count as growth.
            if (summary > 221) {
                EXPECT_GE(width(LogsTableModel::source), source) << w;
            }
        }
    }
    // At the widest step the title must fit on one line, which shows that the summary does get the
    // spare room.
    EXPECT_GE(width(LogsTableModel::summary), oneLine);
}

// Every pick contains row 0, the newest entry, so that entry has to lead whether it was picked
// first, last or along with all the others.
TEST_F(LogsViewTest, SeveralSelectedRowsLeadWithTheFirstInTableOrder) {
    const SANLogEntry older = logEntry(QStringLiteral("o"), base, SANLogSeverity::info, QStringLiteral("older"));
    const SANLogEntry middle =
        logEntry(QStringLiteral("m"), base.addSecs(5), SANLogSeverity::warning, QStringLiteral("middle"));
    const SANLogEntry newest = logEntry(QStringLiteral("n"), base.addSecs(9), SANLogSeverity::error,
                                        QStringLiteral("newest"), SANAsset::volumes);
    seed(store).setLogs({older, middle, newest});
    LogsView view(store.get(), &lang());
    ASSERT_EQ(view.model()->index(0, 0).data(LogsTableModel::IdRole).toUuid(), newest.id);
    const QList<QList<int>> picks{{2, 0}, {0, 2}, {1, 2, 0}};
    for (const QList<int>& rows : picks) {
        view.findChild<QTableView*>()->clearSelection();
        for (int row : rows)
            view.findChild<QTableView*>()->selectionModel()->select(
                view.model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        EXPECT_EQ(store->inspectorSelection(), InspectorSelection::log(newest.id)) << rows.size();
        // The context menu speaks of the same entry: the newest one has a related section.
        std::unique_ptr<QMenu> menu(view.makeContextMenu(nullptr));
        // Of the three entries only the newest was given a section, so a menu built for another
        // selected row would have no action.
        EXPECT_EQ(menu->actions().size(), 1);
    }
}

// Covers the menu's three cases: nothing selected, an entry without a section, and one with a
// section.
TEST_F(LogsViewTest, TheContextMenuGoesToTheRelatedSection) {
    const SANLogEntry plain = logEntry(QStringLiteral("p"), base, SANLogSeverity::info, QStringLiteral("plain"));
    const SANLogEntry related =
        logEntry(QStringLiteral("r"), base.addSecs(5), SANLogSeverity::warning, QStringLiteral("r"), SANAsset::volumes);
    seed(store).setLogs({plain, related});
    // Starts from the logs section, so that the move to volumes at the end is a visible change.
    store->input().setSelectedAsset(SANAsset::logs);
    LogsView view(store.get(), &lang());

    // With nothing to offer the menu comes back empty, not null, so callers test isEmpty(). The
    // unique_ptr owns the menu and deletes it at the end of the test.
    std::unique_ptr<QMenu> none(view.makeContextMenu(nullptr));
    EXPECT_TRUE(none->isEmpty());
    selectRows(view.findChild<QTableView*>(), {1}); // the plain entry, second by time
    std::unique_ptr<QMenu> unrelated(view.makeContextMenu(nullptr));
    EXPECT_TRUE(unrelated->isEmpty());

    selectRows(view.findChild<QTableView*>(), {0});
    std::unique_ptr<QMenu> menu(view.makeContextMenu(nullptr));
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Go to Related Section"));
    // Runs the action without opening the menu on screen; the store's selected section must have
    // changed by the time the call returns.
    menu->actions()[0]->trigger();
    EXPECT_EQ(store->selectedAsset(), SANAsset::volumes);
}

} // namespace
