#include "Views/Quotas/QuotasView.h"
#include "QuotaTestSupport.h"
#include "RadaVuvodTestSeed.h"
#include "Store/QuotaActions.h"
#include "Views/Quotas/QuotaTableModel.h"
#include "Views/ViewTestSupport.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

using ViewTest::child;
using namespace QuotaTest;

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

class QuotasViewTest : public SignedInFixture {
protected:
    void TearDown() override {
        if (view) {
            EXPECT_TRUE(waitUntil([&] { return !actions->isLoading(); }));
        }
        view.reset();
        ViewTest::settle();
        SignedInFixture::TearDown();
    }

    // The quota editor while it is up.
    QDialog* sheet() const { return ViewTest::shownDialog(view.get(), QStringLiteral("quotaEditorDialog")); }

    // Shows the screen and waits for the one listing its appearance starts.
    void show() {
        view = makeView();
        tester = std::make_unique<QAbstractItemModelTester>(view->findChild<QTableView*>()->model(),
                                                            QAbstractItemModelTester::FailureReportingMode::Warning);
        QObject::connect(view->findChild<QTableView*>()->model(), &QAbstractItemModel::modelReset, view.get(),
                         [this] { ++resets; });
        view->resize(1100, 600);
        view->show();
        ASSERT_TRUE(waitUntil([&] { return resets >= 1; }));
        settleListing();
    }

    void settleListing() {
        ASSERT_TRUE(waitUntil([&] { return !actions->isLoading(); }));
        ViewTest::settle();
        ASSERT_TRUE(waitUntil([&] { return !actions->isLoading(); }));
    }

    QString status() const { return child<QLabel>(view.get(), QStringLiteral("quotasStatus"))->text(); }
    QString pane() const {
        auto* title = child<QLabel>(view.get(), QStringLiteral("quotasPaneTitle"));
        return title->isVisibleTo(view.get()) ? title->text() : QString();
    }
    QPushButton* button(const char* name) const { return child<QPushButton>(view.get(), QString::fromLatin1(name)); }
    QStringList names() const {
        QStringList out;
        for (const QuotaEntry& e : actions->entries())
            out << e.name;
        return out;
    }
    void selectRow(int row) { view->findChild<QTableView*>()->selectRow(row); }
    int listings() const {
        int n = 0;
        for (const auto& j : root->journalFor(kSnquota))
            n += j.argv.contains(QStringLiteral("-L"));
        return n;
    }

    // The screen over the store's quota part, as the main view hands it; the part outlives the screen.
    std::unique_ptr<QuotasView> makeView() {
        actions = store->quotaActions();
        return std::make_unique<QuotasView>(actions, store.get(), &LanguageManager::shared());
    }

    QuotaActions* actions = nullptr;
    std::unique_ptr<QuotasView> view;
    std::unique_ptr<QAbstractItemModelTester> tester;
    int resets = 0;
};

TEST_F(QuotasViewTest, ChoosesTheVolumeToShow) {
    struct Case {
        QList<XsanVolume> volumes;
        QString preferred;
    } cases[] = {
        {{volume("Stopped", VolumeState::stopped), volume("Online", VolumeState::online),
          volume("Started", VolumeState::started)},
         QStringLiteral("Online")},
        // A started volume may not be mounted yet; a mounted one later in the list is the one quotas can be read on.
        {{volume("Started", VolumeState::started), volume("Stopped", VolumeState::stopped),
          volume("Online", VolumeState::online)},
         QStringLiteral("Online")},
        {{volume("Stopped", VolumeState::stopped), volume("Started", VolumeState::started)}, QStringLiteral("Started")},
        {{volume("B", VolumeState::stopped), volume("A", VolumeState::stopped)}, QStringLiteral("B")},
        {{}, QString()},
    };
    for (const Case& c : cases) {
        seed(store).setVolumes(c.volumes);
        makeView();
        EXPECT_EQ(actions->preferredVolumeName(), c.preferred);
    }
    seed(store).setVolumes({volume("media", VolumeState::started), volume("Zeta", VolumeState::started),
                            volume("Archive", VolumeState::stopped)});
    const std::unique_ptr<QuotasView> made = makeView();
    QuotasView& screen = *made;
    EXPECT_EQ(actions->volumeNames(), (QStringList{"Archive", "Zeta", "media"}));
    auto* picker = child<QComboBox>(&screen, QStringLiteral("quotasVolumePicker"));
    ASSERT_EQ(picker->count(), 4);
    EXPECT_EQ(picker->itemText(0), QStringLiteral("Select volume"));
    EXPECT_EQ(picker->itemText(3), QStringLiteral("media"));
}

TEST_F(QuotasViewTest, ListsThePreferredVolumeWhenShownAndBackToNoVolume) {
    seed(store).setVolumes({volume("Archive", VolumeState::stopped), volume("Media", VolumeState::started)});
    show();
    EXPECT_EQ(actions->selectedVolumeName(), QStringLiteral("Media"));
    EXPECT_EQ(names(), (QStringList{"alice", "bob", "editors", "/Projects/Feature_Film"}));
    EXPECT_EQ(status(), QStringLiteral("Loaded 4 quotas · volume Media"));
    EXPECT_TRUE(view->findChild<QTableView*>()->isVisibleTo(view.get()));
    EXPECT_TRUE(button("quotasSet")->isEnabled());
    EXPECT_FALSE(button("quotasEdit")->isEnabled());
    EXPECT_FALSE(button("quotasClear")->isEnabled());
    EXPECT_EQ(listings(), 1) << "a screen shown once lists once";
    for (const auto& j : root->journalFor(kSnquota))
        EXPECT_TRUE(j.root);

    // Archive is not mounted, so its listing fails: a pane that says so with the reason, not one that claims there
    // are no quotas; the reason in the status line too.
    child<QComboBox>(view.get(), QStringLiteral("quotasVolumePicker"))->setCurrentIndex(1);
    settleListing();
    EXPECT_EQ(actions->selectedVolumeName(), QStringLiteral("Archive"));
    EXPECT_EQ(pane(), QStringLiteral("The quotas could not be read"));
    ASSERT_TRUE(actions->listingFailure().has_value());
    EXPECT_EQ(child<QLabel>(view.get(), QStringLiteral("quotasPaneDetail"))->text(),
              actions->listingFailure()->summary().render());
    const QString failure = status();
    EXPECT_FALSE(failure.isEmpty());
    EXPECT_FALSE(failure.startsWith(QStringLiteral("Loaded")));

    // Back to no volume: empty table, select pane, status kept, no listing.
    const int before = listings();
    child<QComboBox>(view.get(), QStringLiteral("quotasVolumePicker"))->setCurrentIndex(0);
    ViewTest::settle();
    EXPECT_EQ(pane(), QStringLiteral("Select a volume"));
    EXPECT_EQ(status(), failure);
    EXPECT_EQ(listings(), before);
    EXPECT_FALSE(button("quotasRefresh")->isEnabled());
    EXPECT_FALSE(button("quotasSet")->isEnabled());
}

TEST_F(QuotasViewTest, PanesForAMissingToolAndNoVolumes) {
    show();
    EXPECT_EQ(pane(), QStringLiteral("No volumes"));
    EXPECT_EQ(child<QComboBox>(view.get(), QStringLiteral("quotasVolumePicker"))->count(), 1);
    EXPECT_TRUE(actions->entries().isEmpty());

    // A store refresh brings volumes: the picker follows, no listing starts.
    seed(store).setVolumes({volume("Media", VolumeState::started)});
    ViewTest::settle();
    EXPECT_EQ(child<QComboBox>(view.get(), QStringLiteral("quotasVolumePicker"))->count(), 2);
    EXPECT_EQ(pane(), QStringLiteral("Select a volume"));
    EXPECT_EQ(listings(), 0);

    ASSERT_TRUE(QFile::remove(root->file(kSnquota)));
    actions->setSelectedVolumeName(QStringLiteral("Media"));
    settleListing();
    EXPECT_EQ(pane(), QStringLiteral("Quota tool not found"));
    EXPECT_FALSE(button("quotasSet")->isEnabled());
    EXPECT_TRUE(button("quotasRefresh")->isEnabled());
    EXPECT_FALSE(status().isEmpty());
}

TEST_F(QuotasViewTest, AFailedListingEmptiesTheTableAndReports) {
    seed(store).setVolumes({volume("Media", VolumeState::started)});
    show();
    ASSERT_EQ(actions->entries().size(), 4);
    root->addFault({{"tool", "snquota"}, {"contains", "-L"}, {"exit", 1}, {"stderr", "volume offline\n"}});
    QTest::mouseClick(button("quotasRefresh"), Qt::LeftButton);
    settleListing();
    EXPECT_TRUE(actions->entries().isEmpty());
    // Nothing is known of the quotas: the pane does not claim there are none.
    EXPECT_EQ(pane(), QStringLiteral("The quotas could not be read"));
    EXPECT_EQ(child<QLabel>(view.get(), QStringLiteral("quotasPaneDetail"))->text(),
              QStringLiteral("Quota operation failed"));
    // The tool's own words only behind Details, in the status line as in the pane.
    EXPECT_TRUE(status().contains(QStringLiteral("Quota operation failed"))) << status().toStdString();
    EXPECT_FALSE(status().contains(QStringLiteral("volume offline"))) << status().toStdString();
    // The link is a stop of the keyboard; Space opens the lines in their own area.
    auto* link = child<QPushButton>(view.get(), QStringLiteral("quotasStatusDetails"));
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(link->focusPolicy() & Qt::TabFocus);
    link->setFocus(Qt::TabFocusReason);
    QTest::keyClick(link, Qt::Key_Space);
    auto* area = child<QPlainTextEdit>(view.get(), QStringLiteral("quotasStatusDetailsArea"));
    ASSERT_NE(area, nullptr);
    EXPECT_TRUE(area->isVisibleTo(view.get()));
    EXPECT_TRUE(area->toPlainText().contains(QStringLiteral("volume offline"))) << area->toPlainText().toStdString();

    // A listing that works again brings the table back.
    root->clearFaults();
    QTest::mouseClick(button("quotasRefresh"), Qt::LeftButton);
    settleListing();
    EXPECT_EQ(actions->entries().size(), 4);
    EXPECT_EQ(pane(), QString());
}

TEST_F(QuotasViewTest, ClearActsOnOneSelectedRowAtOnce) {
    seed(store).setVolumes({volume("Media", VolumeState::started)});
    show();
    view->findChild<QTableView*>()->selectionModel()->select(view->findChild<QTableView*>()->model()->index(1, 0),
                                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    view->findChild<QTableView*>()->selectionModel()->select(view->findChild<QTableView*>()->model()->index(2, 0),
                                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ASSERT_TRUE(button("quotasClear")->isEnabled());
    QTest::mouseClick(button("quotasClear"), Qt::LeftButton);
    settleListing();
    EXPECT_EQ(status(), QStringLiteral("Cleared limits for User “bob” on Media"));
    EXPECT_EQ(names(), (QStringList{"alice", "editors", "/Projects/Feature_Film"}));
    EXPECT_TRUE(view->findChild<QTableView*>()->selectionModel()->selectedRows().isEmpty());
    EXPECT_FALSE(button("quotasClear")->isEnabled());

    // The menu on empty space offers both items, and both do nothing.
    std::unique_ptr<QMenu> menu(view->makeContextMenu({}, nullptr));
    ASSERT_EQ(menu->actions().size(), 2);
    for (QAction* a : menu->actions()) {
        EXPECT_TRUE(a->isEnabled());
        a->trigger();
    }
    ViewTest::settle();
    EXPECT_EQ(sheet(), nullptr);
    EXPECT_EQ(names().size(), 3);
}

TEST_F(QuotasViewTest, RowsActOnlyOnTheVolumeTheyWereListedFrom) {
    seed(store).setVolumes({volume("Archive", VolumeState::stopped), volume("Media", VolumeState::started)});
    show();
    auto* picker = child<QComboBox>(view.get(), QStringLiteral("quotasVolumePicker"));
    const QuotaEntry bob = actions->entries().at(1);
    selectRow(1);
    std::unique_ptr<QMenu> menu(view->makeContextMenu({bob.id}, nullptr));
    root->clearJournal();
    root->addFault({{"tool", "snquota"}, {"contains", "Archive"}, {"sleep", 1.0}});

    // Another volume: Media's rows leave at once, and nothing can act on a row while the listing runs.
    picker->setCurrentIndex(picker->findText(QStringLiteral("Archive")));
    EXPECT_TRUE(actions->entries().isEmpty());
    EXPECT_TRUE(actions->isLoading());
    EXPECT_FALSE(button("quotasClear")->isEnabled());
    EXPECT_FALSE(button("quotasEdit")->isEnabled());
    std::unique_ptr<QMenu> during(view->makeContextMenu({bob.id}, nullptr));
    for (QAction* a : during->actions())
        EXPECT_FALSE(a->isEnabled());
    // A menu opened on Media's row before the change finds no row to edit or clear, and nor does a direct request.
    menu->actions().at(0)->trigger();
    menu->actions().at(1)->trigger();
    actions->clear(bob);
    EXPECT_EQ(sheet(), nullptr);

    // Back to Media before Archive's listing ends: the late listing of Archive is dropped.
    picker->setCurrentIndex(picker->findText(QStringLiteral("Media")));
    // The loading state lasts until both listings have ended.
    settleListing();
    EXPECT_EQ(actions->listedVolumeName(), QStringLiteral("Media"));
    EXPECT_EQ(names(), (QStringList{"alice", "bob", "editors", "/Projects/Feature_Film"}));
    EXPECT_EQ(status(), QStringLiteral("Loaded 4 quotas · volume Media"));
    for (const auto& j : root->journalFor(kSnquota))
        EXPECT_FALSE(j.argv.contains(QStringLiteral("-z"))) << j.argv.join(' ').toStdString();

    // A clear from the listing on screen goes to the volume it came from.
    selectRow(1);
    QTest::mouseClick(button("quotasClear"), Qt::LeftButton);
    settleListing();
    QStringList cleared;
    for (const auto& j : root->journalFor(kSnquota))
        if (j.argv.contains(QStringLiteral("-z")))
            cleared << j.argv.join(' ');
    EXPECT_EQ(cleared, QStringList{QStringLiteral("-F Media -S -z -u bob")});
}

TEST_F(QuotasViewTest, SavingClosesTheSheetOnlyWhenTheQuotaWasSet) {
    seed(store).setVolumes({volume("Media", VolumeState::started)});
    show();
    QTest::mouseClick(button("quotasSet"), Qt::LeftButton);
    QPointer<QDialog> sheet = this->sheet();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(waitUntil([&] { return sheet->isVisible(); }));
    child<QLineEdit>(sheet, QStringLiteral("quotaSheetName"))->setText(QStringLiteral(" root "));

    root->addFault(
        {{"tool", "snquota"}, {"contains", "-S"}, {"exit", 1}, {"stderr", "quota rejected\n"}, {"times", 1}});
    QTest::mouseClick(child<QPushButton>(sheet, QStringLiteral("quotaSheetSave")), Qt::LeftButton);
    settleListing();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    // The failure shows in the sheet the user is looking at, its tool's words behind Details.
    auto* error = child<QLabel>(sheet, QStringLiteral("quotaSheetError"));
    EXPECT_TRUE(error->isVisible());
    EXPECT_TRUE(error->text().contains(QStringLiteral("Quota operation failed"))) << error->text().toStdString();
    EXPECT_FALSE(error->text().contains(QStringLiteral("quota rejected"))) << error->text().toStdString();
    EXPECT_TRUE(status().contains(QStringLiteral("Quota operation failed"))) << status().toStdString();
    EXPECT_EQ(names().size(), 4);
    // A refusal before anything runs stays in the sheet too, with the sheet open.
    child<QLineEdit>(sheet, QStringLiteral("quotaSheetSoft"))->setText(QStringLiteral("lots"));
    QTest::mouseClick(child<QPushButton>(sheet, QStringLiteral("quotaSheetSave")), Qt::LeftButton);
    settleListing();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    ASSERT_TRUE(actions->saveFailure().has_value());
    EXPECT_FALSE(actions->saveFailure()->hasDetails());
    EXPECT_FALSE(child<QWidget>(sheet, QStringLiteral("quotaSheetErrorDetails"))->isVisible());
    EXPECT_EQ(error->text(), actions->saveFailure()->render());
    child<QLineEdit>(sheet, QStringLiteral("quotaSheetSoft"))->setText(QString());

    QTest::mouseClick(child<QPushButton>(sheet, QStringLiteral("quotaSheetSave")), Qt::LeftButton);
    settleListing();
    ViewTest::settle();
    EXPECT_TRUE(!sheet || !sheet->isVisible());
    EXPECT_EQ(this->sheet(), nullptr);
    EXPECT_EQ(status(), QStringLiteral("Updated quota for User “root” on Media"));
    EXPECT_TRUE(names().contains(QStringLiteral("root"))) << names().join(',').toStdString();
}

TEST_F(QuotasViewTest, ASaveRunsOnceHoldsTheStoreAndOwnsTheStatusLine) {
    seed(store).setVolumes({volume("Media", VolumeState::started)});
    // The listing that showing the screen starts is slow; a save overtakes it.
    root->addFault({{"tool", "snquota"}, {"contains", "-L"}, {"sleep", 2}, {"times", 1}});
    view = makeView();
    view->resize(1100, 600);
    view->show();
    ASSERT_TRUE(actions->isLoading());
    QTest::mouseClick(button("quotasSet"), Qt::LeftButton);
    QPointer<QDialog> sheet = this->sheet();
    ASSERT_TRUE(sheet);
    child<QLineEdit>(sheet, QStringLiteral("quotaSheetName"))->setText(QStringLiteral("root"));
    auto* save = child<QPushButton>(sheet, QStringLiteral("quotaSheetSave"));
    QTest::mouseClick(save, Qt::LeftButton);
    // While snquota writes, the store is busy (so the language toggle cannot relaunch the application) and
    // Save cannot start a second run.
    EXPECT_TRUE(store->isBusy());
    EXPECT_FALSE(save->isEnabled());
    QTest::mouseClick(save, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !store->isBusy(); }));
    settleListing();
    int sets = 0;
    for (const auto& j : root->journalFor(kSnquota))
        sets += j.argv.contains(QStringLiteral("-S"));
    EXPECT_EQ(sets, 1);
    // The outdated first listing landed last and wrote nothing: the line shows the save's own result.
    EXPECT_EQ(listings(), 2);
    EXPECT_EQ(status(), QStringLiteral("Updated quota for User “root” on Media"));
    EXPECT_TRUE(names().contains(QStringLiteral("root"))) << names().join(',').toStdString();
}

// While a quota is written, another volume cannot be chosen: the result is read beside the volume it was made on,
// and no listing of another volume takes its place on the status line.
TEST_F(QuotasViewTest, ThePickerWaitsWhileAWriteRuns) {
    seed(store).setVolumes({volume("Media", VolumeState::started), volume("Archive", VolumeState::stopped)});
    show();
    ASSERT_EQ(actions->selectedVolumeName(), QStringLiteral("Media"));
    auto* picker = child<QComboBox>(view.get(), QStringLiteral("quotasVolumePicker"));
    ASSERT_TRUE(picker->isEnabled());
    root->addFault({{"tool", "snquota"},
                    {"contains", "-S"},
                    {"sleep", 0.5},
                    {"exit", 1},
                    {"stderr", "quota rejected\n"},
                    {"times", 1}});
    QTest::mouseClick(button("quotasSet"), Qt::LeftButton);
    QPointer<QDialog> sheet = this->sheet();
    ASSERT_TRUE(sheet);
    child<QLineEdit>(sheet, QStringLiteral("quotaSheetName"))->setText(QStringLiteral("root"));
    QTest::mouseClick(child<QPushButton>(sheet, QStringLiteral("quotaSheetSave")), Qt::LeftButton);
    ASSERT_TRUE(store->isBusy());
    EXPECT_FALSE(picker->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return !store->isBusy(); }));
    EXPECT_TRUE(picker->isEnabled());
    const QString failed = status();
    EXPECT_TRUE(failed.startsWith(QStringLiteral("Quota for User “root” on Media was not saved: ")))
        << failed.toStdString();

    // The stopped Archive's listing fails on its own and says so in the pane; the save's failure stays.
    if (sheet)
        sheet->reject();
    picker->setCurrentIndex(picker->findData(QStringLiteral("Archive")));
    settleListing();
    EXPECT_EQ(actions->selectedVolumeName(), QStringLiteral("Archive"));
    EXPECT_EQ(pane(), QStringLiteral("The quotas could not be read"));
    EXPECT_EQ(status(), failed);
}

TEST_F(QuotasViewTest, EditOpensTheSheetForTheChosenRow) {
    seed(store).setVolumes({volume("Media", VolumeState::started)});
    show();
    const QuotaEntry editors = actions->entries().at(2);
    std::unique_ptr<QMenu> menu(view->makeContextMenu({editors.id}, nullptr));
    menu->actions().at(0)->trigger();
    QPointer<QDialog> sheet = this->sheet();
    ASSERT_TRUE(sheet);
    // The row's kind and name, fixed.
    EXPECT_FALSE(child<QWidget>(sheet, QStringLiteral("quotaKind.group"))->isEnabled());
    EXPECT_TRUE(child<QToolButton>(sheet, QStringLiteral("quotaKind.group"))->isChecked());
    EXPECT_EQ(child<QLabel>(sheet, QStringLiteral("quotaSheetFixedName"))->text(), QStringLiteral("editors"));
    QTest::mouseClick(child<QPushButton>(sheet, QStringLiteral("quotaSheetCancel")), Qt::LeftButton);
    ViewTest::settle();
    EXPECT_EQ(this->sheet(), nullptr);

    selectRow(0);
    ASSERT_TRUE(button("quotasEdit")->isEnabled());
    QTest::mouseClick(button("quotasEdit"), Qt::LeftButton);
    ASSERT_TRUE(this->sheet());
    EXPECT_EQ(child<QLabel>(this->sheet(), QStringLiteral("quotaSheetFixedName"))->text(), QStringLiteral("alice"));
}

// The actions outlive the screen: back on it, the volume chosen before is still chosen, its rows show at once, and
// appearing lists that volume again rather than the preferred one.
TEST_F(QuotasViewTest, TheChosenVolumeAndItsRowsOutlastAChangeOfScreen) {
    seed(store).setVolumes({volume("Media", VolumeState::stopped), volume("Scratch", VolumeState::online)});
    show();
    ASSERT_EQ(actions->selectedVolumeName(), QStringLiteral("Scratch"));
    actions->setSelectedVolumeName(QStringLiteral("Media"));
    settleListing();
    const QStringList rows = names();
    ASSERT_FALSE(rows.isEmpty());

    tester.reset();
    view.reset();
    root->clearJournal();
    view = makeView();
    EXPECT_EQ(actions->selectedVolumeName(), QStringLiteral("Media"));
    EXPECT_EQ(view->findChild<QTableView*>()->model()->rowCount(), rows.size());
    view->resize(1100, 600);
    view->show();
    settleListing();
    EXPECT_EQ(actions->selectedVolumeName(), QStringLiteral("Media"));
    EXPECT_EQ(names(), rows);
    EXPECT_EQ(listings(), 1);
}

} // namespace
