/*
 * Checks the sheet that gives labels to LUNs, from the rows it offers to the pairs it sends. The
 * LUN ids to label, or an empty set for all that can be labelled, are presented in the store
 * before the sheet is made, because it builds its rows once. Tests then tick, type and fill
 * through the widgets or the sheet's setters, and submit to a fake backend that can be told to
 * fail or delay. Success closes the sheet and empties the presented set, while a failure or Cancel
 * keeps it. The last tests cover layout in the fixed frame and the Tab order.
 */
#include "Views/Sheets/LabelLUNSheet.h"
#include "ChineseText.h"
#include "RadaVuvodTestSeed.h"
#include "ScreensVolumesSupport.h"
#include "Theme/SymbolImage.h"
#include "TryWait.h"
#include "Views/Sheets/LabelLUNSheetRow.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QVBoxLayout>

using namespace ScreensVolumes;

namespace {

// Rows are found by object name, counted from 0 in the order shown. The result is null for a row
// that does not exist, and the two helpers below use it unchecked, so ask them only for rows the
// sheet has.
LabelLUNSheetRow* rowView(const QWidget& sheet, int row) {
    return sheet.findChild<LabelLUNSheetRow*>(QStringLiteral("labelRow%1").arg(row));
}
QCheckBox* rowInclude(const QWidget& sheet, int row) {
    return rowView(sheet, row)->findChild<QCheckBox*>("labelRowInclude");
}
QLineEdit* rowField(const QWidget& sheet, int row) {
    return rowView(sheet, row)->findChild<QLineEdit*>("labelRowField");
}

// Of the five LUNs, disk2, disk4 and disk6 are open to labelling without being asked for by id.
// disk3 already has a label and disk5 belongs to a volume.
class LabelLUNSheetTest : public Fixture {
protected:
    XsanLUN free1 = lun(QStringLiteral("/dev/disk2"), QString());
    // DATA7 does not follow the LUN01 pattern, so it uses up none of the numbers the sheet
    // proposes.
    XsanLUN labelled = lun(QStringLiteral("/dev/disk3"), QStringLiteral("DATA7"));
    XsanLUN free2 = lun(QStringLiteral("/dev/disk4"), QString());
    XsanLUN owned = lun(QStringLiteral("/dev/disk5"), QString(), QStringLiteral("Media"));
    XsanLUN free3 = lun(QStringLiteral("/dev/disk6"), QString());
    std::unique_ptr<LabelLUNSheet> sheet;

    void SetUp() override {
        Fixture::SetUp();
        // The padding checks that vendor and product are trimmed before being joined: the row must
        // read "ACME Disk".
        free2.vendor = QStringLiteral("  ACME");
        free2.product = QStringLiteral("Disk  ");
        seed(store).setLuns({free1, labelled, free2, owned, free3});
    }
    void TearDown() override {
        // The sheet holds a plain pointer to the store, so it has to go before the base class
        // tears down.
        sheet.reset();
        Fixture::TearDown();
    }
    // Presents the ids first, since the sheet reads them when it builds its rows. An empty set
    // means every unlabelled LUN on no volume. Reset an earlier sheet before changing the store
    // for the next one.
    void open(const QSet<QUuid>& focus) {
        store->sheets()->present(Sheet::labelLUN, focus);
        sheet = std::make_unique<LabelLUNSheet>(store.get(), &lang());
        sheet->resize(640, 420);
        sheet->show();
        ViewTest::settle();
    }
    // Reads the labels from the sheet's own rows, not from the text fields, so tests compare a
    // field separately where the two must agree.
    QStringList labels() const {
        QStringList out;
        for (const auto& row : sheet->rows())
            out.append(row.label);
        return out;
    }
};

} // namespace

TEST_F(LabelLUNSheetTest, RowsComeFromTheFocusOrFromEveryUnlabelledFreeLUN) {
    open({});
    // disk3 and disk5 are skipped and leave no gap, so disk2, disk4 and disk6 get 01 to 03.
    EXPECT_EQ(labels(), (QStringList{"LUN01", "LUN02", "LUN03"}));
    EXPECT_EQ(sheet->rows()[1].product, QStringLiteral("ACME Disk"));
    EXPECT_EQ(sheet->headerSubtitle(), QStringLiteral("All 3 labelable LUNs"));
    EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("labelSheetSubtitle"))->text(), sheet->headerSubtitle());
    // Headed as the other sheets, with the sheet's symbol beside the title.
    auto* header = sheet->findChild<QWidget*>(QStringLiteral("sheetHeader"));
    ASSERT_NE(header, nullptr);
    EXPECT_NE(header->findChild<SymbolImage*>(), nullptr);
    sheet.reset();
    // With one candidate left, the subtitle has to switch to its singular wording.
    seed(store).setLuns({free1, labelled, owned});
    open({});
    EXPECT_EQ(sheet->headerSubtitle(), QStringLiteral("1 labelable LUN"));
    sheet.reset();
    seed(store).setLuns({free1, labelled, free2, owned, free3});
    open({});
    EXPECT_TRUE(sheet->findChild<QPushButton*>("labelSheetSubmit")->isEnabled());
    EXPECT_EQ(sheet->findChild<QPushButton*>("labelSheetSubmit")->text(), QStringLiteral("Label Selected"));

    // A labelled LUN in the focus keeps its label, and positions count every candidate.
    sheet.reset();
    open({labelled.id, free2.id});
    // disk3 holds position 1 with its own label, so disk4 is proposed LUN02 and not LUN01.
    EXPECT_EQ(labels(), (QStringList{"DATA7", "LUN02"}));
    EXPECT_EQ(sheet->headerSubtitle(), QStringLiteral("2 selected"));

    // Focus on LUNs that are all on a volume by now.
    sheet.reset();
    // One id is on a volume and the other matches no LUN. Neither gives a row, yet the subtitle
    // still says 2, because it counts the ids asked for.
    open({owned.id, QUuid::createUuid()});
    EXPECT_TRUE(sheet->rows().isEmpty());
    EXPECT_TRUE(sheet->findChild<QLabel*>(QStringLiteral("labelSheetNone"))->isVisibleTo(sheet.get()));
    EXPECT_EQ(sheet->headerSubtitle(), QStringLiteral("2 selected"));
    EXPECT_FALSE(sheet->findChild<QPushButton*>("labelSheetSubmit")->isEnabled());

    // The rows are built once: a later change of the store's LUNs leaves them.
    seed(store).setLuns({});
    EXPECT_TRUE(sheet->rows().isEmpty());
}

TEST_F(LabelLUNSheetTest, FillAndTogglesActOnTheTickedRows) {
    open({});
    QLineEdit* prefix = sheet->findChild<QLineEdit*>(QStringLiteral("labelSheetPrefix"));
    ASSERT_NE(prefix, nullptr);

    // Unticking disables the field but keeps its text, so the label is still there if the row is
    // ticked again.
    QTest::mouseClick(rowInclude(*sheet, 1), Qt::LeftButton);
    EXPECT_FALSE(sheet->rows()[1].included);
    EXPECT_FALSE(rowField(*sheet, 1)->isEnabled());
    EXPECT_EQ(rowField(*sheet, 1)->text(), QStringLiteral("LUN02"));

    // Cleared first, because typed keys are added to the prefix already in the field.
    prefix->clear();
    QTest::keyClicks(prefix, QStringLiteral("  Edit  "));
    QTest::mouseClick(sheet->findChild<QPushButton*>("labelSheetFill"), Qt::LeftButton);
    // The spaces around the prefix are dropped. Numbers are given to ticked rows alone, so the
    // third row gets 02 and the unticked one between keeps LUN02.
    EXPECT_EQ(labels(), (QStringList{"Edit01", "LUN02", "Edit02"}));
    EXPECT_EQ(rowField(*sheet, 2)->text(), QStringLiteral("Edit02"));

    sheet->findChild<QCheckBox*>(QStringLiteral("labelSheetAutoNumber"))->click();
    EXPECT_FALSE(sheet->autoIncrement());
    QTest::mouseClick(sheet->findChild<QPushButton*>("labelSheetFill"), Qt::LeftButton);
    // Without numbering each ticked row gets the bare prefix, even though the two labels are then
    // equal.
    EXPECT_EQ(labels(), (QStringList{"Edit", "LUN02", "Edit"}));

    prefix->clear();
    // A prefix of spaces counts as blank, so there is nothing to fill with.
    QTest::keyClicks(prefix, QStringLiteral("   "));
    EXPECT_FALSE(sheet->findChild<QPushButton*>("labelSheetFill")->isEnabled());

    // Thorough relabelling changes the hint and the button.
    EXPECT_EQ(sheet->findChild<QLabel*>("labelSheetHint")->text(), lang().t(QStringLiteral("wiz.label.normalHint")));
    sheet->findChild<QCheckBox*>(QStringLiteral("labelSheetThorough"))->click();
    EXPECT_EQ(sheet->findChild<QLabel*>("labelSheetHint")->text(), lang().t(QStringLiteral("wiz.label.thoroughHint")));
    EXPECT_EQ(sheet->findChild<QPushButton*>("labelSheetSubmit")->text(), QStringLiteral("Thorough Relabel"));

    // Nothing to send: every ticked row blank, then every row unticked.
    rowField(*sheet, 0)->clear();
    QTest::keyClicks(rowField(*sheet, 0), QStringLiteral(" "));
    sheet->setRowLabel(2, QString());
    EXPECT_FALSE(sheet->findChild<QPushButton*>("labelSheetSubmit")->isEnabled());
    // One ticked row with a label is enough to submit, although row 2 is still blank.
    sheet->setRowLabel(0, QStringLiteral("A"));
    EXPECT_TRUE(sheet->findChild<QPushButton*>("labelSheetSubmit")->isEnabled());
    // Now row 2 is the only ticked one and its label is blank, so the button goes off again.
    QTest::mouseClick(rowInclude(*sheet, 0), Qt::LeftButton);
    EXPECT_FALSE(sheet->findChild<QPushButton*>("labelSheetSubmit")->isEnabled());

    // With a prefix but no ticked row, there is nothing to fill.
    QTest::keyClicks(prefix, QStringLiteral("Edit"));
    EXPECT_TRUE(sheet->findChild<QPushButton*>("labelSheetFill")->isEnabled());
    // Rows 0 and 1 were unticked above, so this removes the last tick.
    QTest::mouseClick(rowInclude(*sheet, 2), Qt::LeftButton);
    EXPECT_FALSE(sheet->findChild<QPushButton*>("labelSheetFill")->isEnabled());
    QTest::mouseClick(rowInclude(*sheet, 2), Qt::LeftButton);
    EXPECT_TRUE(sheet->findChild<QPushButton*>("labelSheetFill")->isEnabled());
}

TEST_F(LabelLUNSheetTest, FillDoesNotCountTheRowsOwnLabelsAsTaken) {
    // Two LUNs labelled LUN01 and LUN02, opened for relabelling, beside a third LUN that holds LUN03.
    XsanLUN first = lun(QStringLiteral("/dev/disk7"), QStringLiteral("LUN01"));
    XsanLUN second = lun(QStringLiteral("/dev/disk8"), QStringLiteral("LUN02"));
    XsanLUN other = lun(QStringLiteral("/dev/disk9"), QStringLiteral("LUN03"));
    seed(store).setLuns({first, second, other});
    open({first.id, second.id});
    EXPECT_EQ(labels(), (QStringList{"LUN01", "LUN02"}));
    // Both rows must get their own labels back. If those counted as taken, the numbering would
    // have to move past LUN03, which the third LUN holds.
    QTest::mouseClick(sheet->findChild<QPushButton*>("labelSheetFill"), Qt::LeftButton);
    EXPECT_EQ(labels(), (QStringList{"LUN01", "LUN02"}));

    // An unticked row keeps its label, which stays taken; a label held outside the sheet stays taken too.
    QTest::mouseClick(rowInclude(*sheet, 0), Qt::LeftButton);
    QTest::mouseClick(sheet->findChild<QPushButton*>("labelSheetFill"), Qt::LeftButton);
    EXPECT_EQ(labels(), (QStringList{"LUN01", "LUN02"}));
    // The reverse case: row 1 is unticked and keeps LUN02, and row 0 gets LUN01 back.
    QTest::mouseClick(rowInclude(*sheet, 0), Qt::LeftButton);
    QTest::mouseClick(rowInclude(*sheet, 1), Qt::LeftButton);
    QTest::mouseClick(sheet->findChild<QPushButton*>("labelSheetFill"), Qt::LeftButton);
    EXPECT_EQ(labels(), (QStringList{"LUN01", "LUN02"}));
}

TEST_F(LabelLUNSheetTest, FillProposesOnlyWhatSubmitAccepts) {
    // Rows labelled LUN02 and LUN01, in that order: neither may be given the label the other disk holds.
    const XsanLUN first = lun(QStringLiteral("/dev/disk7"), QStringLiteral("LUN02"));
    const XsanLUN second = lun(QStringLiteral("/dev/disk8"), QStringLiteral("LUN01"));
    // The backend and the store are given the same LUNs, so the ids and device paths agree when
    // the labels are sent.
    fake->snapshot.luns = {first, second};
    activateFake(false);
    seed(store).setLuns({first, second});
    open({first.id, second.id});
    QTest::mouseClick(sheet->findChild<QPushButton*>("labelSheetFill"), Qt::LeftButton);
    // For the first row LUN01 is held by the other disk, so it keeps its own LUN02. Numbering only
    // moves upward, so the second row gets LUN03 and not the LUN01 it has now.
    EXPECT_EQ(labels(), (QStringList{"LUN02", "LUN03"}));

    QTest::mouseClick(sheet->findChild<QPushButton*>("labelSheetSubmit"), Qt::LeftButton);
    TRY_VERIFY_WITH_TIMEOUT(!sheet->isWorking(), 10000);
    // No error means that the filled labels passed whatever submit checks before sending.
    EXPECT_EQ(sheet->errorMessage(), std::nullopt);
    EXPECT_EQ(fake->lastLabels, (QList<LUNLabelAssignment>{{first.devicePath, QStringLiteral("LUN02")},
                                                           {second.devicePath, QStringLiteral("LUN03")}}));
}

TEST_F(LabelLUNSheetTest, SubmitSendsTickedPairsAndClosesOnlyOnSuccess) {
    // Taken from the store as SetUp seeded it, so the fake returns LUNs with the ids the focus
    // names.
    fake->snapshot.luns = store->luns();
    activateFake(false);
    seed(store).setLuns({free1, labelled, free2, owned, free3});
    const QSet<QUuid> focus{free1.id, free2.id, free3.id};

    // Presented as the main window does: inside a window-modal dialog.
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    store->sheets()->present(Sheet::labelLUN, focus);
    // Adding it to the layout makes the dialog its parent and owner, so the test must not delete
    // it.
    auto* content = new LabelLUNSheet(store.get(), &lang());
    layout->addWidget(content);
    QSignalSpy dismissed(content, &LabelLUNSheet::dismissed);
    dialog.open();
    ViewTest::settle();
    ASSERT_EQ(content->rows().size(), 3);
    content->setRowIncluded(1, false);
    // Thorough mode uses a different backend call, and the failure set up below is registered
    // under that call's name.
    content->setThoroughly(true);

    const QSize frame = dialog.size();
    // The 400 letters have no space to break at, the hardest case for wrapping a message without
    // widening the frame.
    fake->failures.insert(QStringLiteral("thoroughlyRelabelLUNs"),
                          FakeXsanBackend::failure(QStringLiteral("cvlabel 失败：") + QString(400, QLatin1Char('x'))));
    QTest::mouseClick(content->findChild<QPushButton*>("labelSheetSubmit"), Qt::LeftButton);
    TRY_VERIFY_WITH_TIMEOUT(!content->isWorking(), 10000);
    ASSERT_TRUE(content->errorMessage().has_value());
    EXPECT_TRUE(content->errorMessage()->render(AppLanguage::zhHans).startsWith(QStringLiteral("cvlabel 失败：")));
    EXPECT_TRUE(content->findChild<QWidget*>("labelSheetErrorArea")->isVisibleTo(content));
    // A long message wraps under the rows; the frame keeps its size.
    EXPECT_EQ(dialog.size(), frame);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dismissed.count(), 0);
    // The ids stay presented after a failure, so the user can try again with the same LUNs.
    EXPECT_EQ(store->sheets()->subject(Sheet::labelLUN), focus);
    // The third row keeps LUN03: unticking a row leaves a gap and does not renumber the rest.
    EXPECT_EQ(fake->lastLabels, (QList<LUNLabelAssignment>{{free1.devicePath, QStringLiteral("LUN01")},
                                                           {free3.devicePath, QStringLiteral("LUN03")}}));

    fake->failures.clear();
    QTest::mouseClick(content->findChild<QPushButton*>("labelSheetSubmit"), Qt::LeftButton);
    // The second submit clears the message as it starts.
    EXPECT_FALSE(content->errorMessage().has_value());
    // Nothing in the test connects dismissed to the dialog, so the sheet has to bring about the
    // closing of the window around it.
    TRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), 10000);
    EXPECT_EQ(dismissed.count(), 1);
    EXPECT_TRUE(store->sheets()->subject(Sheet::labelLUN).isEmpty());
    EXPECT_TRUE(fake->calls.endsWith(QStringLiteral("thoroughlyRelabelLUNs")));
}

TEST_F(LabelLUNSheetTest, CancelLeavesTheFocusAndIsBlockedWhileWorking) {
    fake->snapshot.luns = store->luns();
    // The plan copies the snapshot set just above, with a delay of 400 ms.
    fake->plans.push_back({fake->snapshot, std::chrono::milliseconds(400), nullptr});
    activateFake(false);
    seed(store).setLuns({free1, labelled, free2, owned, free3});
    open({free1.id});
    QSignalSpy dismissed(sheet.get(), &LabelLUNSheet::dismissed);

    // The store refreshes after labelling; the delayed snapshot keeps the submit running for a while.
    QTest::mouseClick(sheet->findChild<QPushButton*>("labelSheetSubmit"), Qt::LeftButton);
    // Read straight after the click, before events run, so the sheet must block its buttons as the
    // submit starts. A late block would let Cancel or a second submit through.
    EXPECT_TRUE(sheet->isWorking());
    EXPECT_FALSE(sheet->findChild<QPushButton*>("labelSheetCancel")->isEnabled());
    EXPECT_FALSE(sheet->findChild<QPushButton*>("labelSheetSubmit")->isEnabled());
    EXPECT_EQ(sheet->findChild<QPushButton*>("labelSheetSubmit")->text(), QStringLiteral("Working…"));
    TRY_VERIFY_WITH_TIMEOUT(!sheet->isWorking(), 10000);
    // The success path must report dismissal once, not again when the refresh ends.
    EXPECT_EQ(dismissed.count(), 1);

    sheet.reset();
    open({free1.id});
    // A new spy is needed because the first one watched the sheet that has just been destroyed.
    QSignalSpy cancelled(sheet.get(), &LabelLUNSheet::dismissed);
    QTest::mouseClick(sheet->findChild<QPushButton*>("labelSheetCancel"), Qt::LeftButton);
    EXPECT_EQ(cancelled.count(), 1);
    // Cancel leaves the presented ids alone, where a successful submit empties them.
    EXPECT_EQ(store->sheets()->subject(Sheet::labelLUN), (QSet<QUuid>{free1.id}));
}

TEST_F(LabelLUNSheetTest, TheRowsStayInSightWhenAnErrorShows) {
    fake->snapshot.luns = store->luns();
    activateFake(false);
    seed(store).setLuns({free1, labelled, free2, owned, free3});
    // In the main window's fixed frame.
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    store->sheets()->present(Sheet::labelLUN);
    auto* content = new LabelLUNSheet(store.get(), &lang());
    layout->addWidget(content);
    // The dialog cannot grow, so the error area has to take its room from inside the sheet. That
    // is what could push the rows out of sight.
    dialog.setFixedSize(LabelLUNSheet::frameSize());
    dialog.open();
    ViewTest::settle();
    // Thorough mode is off here, so the submit goes through the plain labelling call.
    fake->failures.insert(QStringLiteral("labelLUNs"),
                          FakeXsanBackend::failure(QStringLiteral("cvlabel 失败：") + QString(400, QLatin1Char('x'))));
    QTest::mouseClick(content->findChild<QPushButton*>("labelSheetSubmit"), Qt::LeftButton);
    TRY_VERIFY_WITH_TIMEOUT(!content->isWorking(), 10000);
    // The layout moves only after pending events have run, so positions are read after this.
    ViewTest::settle();
    ASSERT_TRUE(content->findChild<QWidget*>("labelSheetErrorArea")->isVisibleTo(content));
    // The first row's label field can be seen and edited without scrolling.
    QWidget* field = rowField(*content, 0);
    ASSERT_NE(field, nullptr);
    // The visible region leaves out what ancestors clip, so a field scrolled out of the list would
    // give an empty one.
    EXPECT_FALSE(field->visibleRegion().isEmpty());
    EXPECT_TRUE(content->findChild<QPushButton*>("labelSheetSubmit")->isVisible());
}

// In the fixed frame the batch fields never scroll away: only the LUN list scrolls, and two LUNs fit without it.
TEST_F(LabelLUNSheetTest, OnlyTheListScrollsAndTwoLUNsFitWhole) {
    // disk3 is labelled and so not offered, which leaves the two rows the test needs.
    seed(store).setLuns({free1, labelled, free2});
    store->sheets()->present(Sheet::labelLUN);
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* content = new LabelLUNSheet(store.get(), &lang());
    layout->addWidget(content);
    dialog.setFixedSize(LabelLUNSheet::frameSize());
    dialog.open();
    ViewTest::settle();
    ASSERT_EQ(content->rows().size(), 2);
    auto* prefix = ViewTest::child<QWidget>(content, QStringLiteral("labelSheetPrefix"));
    ASSERT_NE(prefix, nullptr);
    // Climbs from the prefix field to the sheet. A scroll area among the parents would mean that
    // the batch fields can scroll away.
    for (QWidget* w = prefix; w && w != content; w = w->parentWidget())
        EXPECT_EQ(qobject_cast<QScrollArea*>(w), nullptr) << "the batch fields sit in a scrolling area";
    for (int i = 0; i < 2; ++i) {
        QWidget* field = rowField(*content, i);
        ASSERT_NE(field, nullptr);
        // Equal sizes mean the whole field shows; a field cut at the edge of the list would have a
        // smaller visible region.
        EXPECT_EQ(field->visibleRegion().boundingRect().size(), field->size()) << "row " << i;
    }
    auto* list = ViewTest::child<QScrollArea>(content, QStringLiteral("labelSheetRowsScroll"));
    ASSERT_NE(list, nullptr);
    // A scroll bar whose maximum is 0 has nowhere to go, so the list fits.
    EXPECT_EQ(list->verticalScrollBar()->maximum(), 0);
}

TEST_F(LabelLUNSheetTest, TabReadsTheRowsBeforeTheButtons) {
    const ViewTest::AppStyle style;
    open({});
    // Three rows, each a tick and a label field, built as the sheet is shown.
    const std::string rows =
        "labelRowInclude labelRowField labelRowInclude labelRowField labelRowInclude labelRowField";
    // The walk starts on the prefix field and takes 12 steps: 3 batch controls, 6 in the rows, 2
    // buttons, then the prefix again. Ending where it began shows that the circle is complete. Tab
    // skips disabled widgets, so submit and fill have to be enabled here.
    EXPECT_EQ(ViewTest::tabWalk(12), "labelSheetAutoNumber labelSheetFill labelSheetThorough " + rows +
                                         " labelSheetCancel labelSheetSubmit labelSheetPrefix");
    // Backwards the same 12 stops must come in reverse, so each row's field is met before its
    // tick.
    EXPECT_EQ(ViewTest::tabWalk(12, true),
              "labelSheetSubmit labelSheetCancel labelRowField labelRowInclude labelRowField labelRowInclude "
              "labelRowField labelRowInclude labelSheetThorough labelSheetFill labelSheetAutoNumber labelSheetPrefix");
}
