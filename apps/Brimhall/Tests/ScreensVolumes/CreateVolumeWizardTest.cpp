// The Create Volume wizard driven through its widgets: the steps, the label preview, the pools, and what a Create
// shows; the draft's own rules are tested without a widget.
#include "Views/Wizards/CreateVolumeWizard.h"
#include "RadaVuvodTestSeed.h"
#include "ScreensVolumesSupport.h"
#include "Theme/XsanTheme.h"
#include "TryWait.h"
#include "Views/Wizards/CreateVolumeWizardAffinityDropTarget.h"
#include "Views/Wizards/CreateVolumeWizardAvailableLUNRow.h"
#include "Views/Wizards/CreateVolumeWizardStepPips.h"

#include <QAbstractItemModel>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QVBoxLayout>

using namespace ScreensVolumes;

namespace {

const QString kMetadata = QStringLiteral("Metadata");
const QString kJournal = QStringLiteral("Journal");
const QString kData = QStringLiteral("Data");

using Step = CreateVolumeDraft::Step;
using namespace ScreensVolumes::Wizard;

class CreateVolumeWizardTest : public Fixture {
protected:
    // Four free labelled LUNs, one labelled on a volume, one with a blank volume name (free, as everywhere else),
    // two unlabelled free ones and one unlabelled on a volume.
    XsanLUN a = lun(QStringLiteral("/dev/disk1"), QStringLiteral("A"));
    XsanLUN b = lun(QStringLiteral("/dev/disk2"), QStringLiteral("B"));
    XsanLUN c = lun(QStringLiteral("/dev/disk3"), QStringLiteral("C"));
    XsanLUN d = lun(QStringLiteral("/dev/disk4"), QStringLiteral("D"));
    XsanLUN onVolume = lun(QStringLiteral("/dev/disk5"), QStringLiteral("Media_D1"), QStringLiteral("Media"));
    XsanLUN emptyVolumeName = lun(QStringLiteral("/dev/disk6"), QStringLiteral("E"), QString());
    XsanLUN blank1 = lun(QStringLiteral("/dev/disk7"), QString());
    XsanLUN blank2 = lun(QStringLiteral("/dev/disk8"), QString());
    XsanLUN blankOwned = lun(QStringLiteral("/dev/disk9"), QString(), QStringLiteral("Archive"));
    std::unique_ptr<CreateVolumeWizard> wizard;

    QList<XsanLUN> all() const { return {a, b, c, d, onVolume, emptyVolumeName, blank1, blank2, blankOwned}; }

    void SetUp() override {
        Fixture::SetUp();
        seed(store).setLuns(all());
    }
    void TearDown() override {
        wizard.reset();
        Fixture::TearDown();
    }
    void open() {
        wizard = std::make_unique<CreateVolumeWizard>(store.get(), &lang());
        wizard->resize(900, 700);
        wizard->show();
        ViewTest::settle();
    }
    const CreateVolumeDraft& draft() const { return wizard->draft(); }
    QStringList labelsOf(const QList<XsanLUN>& luns) const {
        QStringList out;
        for (const XsanLUN& l : luns)
            out.append(l.label);
        return out;
    }
    QList<QUuid> pool(const QString& tag) const { return draft().affinityAssignments().value(tag); }
    void place(const QUuid& id, const QString& tag) { drop(wizard.get(), tag, {id}); }
    bool shown(const char* labelName) const { return label(wizard.get(), labelName)->isVisibleTo(wizard.get()); }
    void fillPools() {
        walkTo(wizard.get(), Step::affinities);
        place(a.id, kMetadata);
        place(b.id, kJournal);
        place(c.id, kData);
    }
    void goToSummary() {
        fillPools();
        walkTo(wizard.get(), Step::summary);
    }
};

} // namespace

TEST_F(CreateVolumeWizardTest, OpensFreshAndWalksTheSteps) {
    open();
    EXPECT_EQ(draft().step(), Step::nameAndOptions);
    EXPECT_EQ(draft().volumeName(), QStringLiteral("NewVolume"));
    EXPECT_TRUE(draft().acls() && draft().caseInsensitive() && draft().autoLabel());
    EXPECT_EQ(draft().labelPrefix(), QStringLiteral("LUN"));
    for (const QString& tag : {kMetadata, kJournal, kData})
        EXPECT_TRUE(pool(tag).isEmpty());
    EXPECT_FALSE(draft().selectedAvailableLUNID().has_value());
    QLabel* stepLabel = label(wizard.get(), "wizardStepLabel");
    QPushButton* back = button(wizard.get(), "wizardBack");
    QPushButton* next = button(wizard.get(), "wizardContinue");
    EXPECT_EQ(stepLabel->text(), QStringLiteral("Step 1/5: Name & options"));
    EXPECT_FALSE(back->isEnabled());

    // A blank name holds Continue on every step; the summary shows the name as typed.
    auto* name = field(wizard.get(), "wizardVolumeName");
    name->clear();
    QTest::keyClicks(name, QStringLiteral("   "));
    EXPECT_FALSE(next->isEnabled());
    name->clear();
    QTest::keyClicks(name, QStringLiteral("  Vol1 "));
    EXPECT_TRUE(next->isEnabled());

    QTest::mouseClick(next, Qt::LeftButton);
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(draft().step(), Step::affinities);
    EXPECT_EQ(stepLabel->text(), QStringLiteral("Step 3/5: Configure pools"));
    auto* pips = named<CreateVolumeWizardStepPips>(wizard.get(), QStringLiteral("wizardStepPips"));
    EXPECT_EQ(pips->current(), 2);
    EXPECT_GT(pips->pipRect(2).width(), pips->pipRect(1).width());
    EXPECT_EQ(pips->pipColor(2), XsanTheme::accent());
    EXPECT_NE(pips->pipColor(3), XsanTheme::accent());
    lang().setLanguage(AppLanguage::zhHans);
    EXPECT_EQ(stepLabel->text(), QStringLiteral("步骤 3/5：配置存储池"));
    lang().setLanguage(AppLanguage::english);

    // The pools check holds the step; Back keeps the message until the check passes.
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(draft().step(), Step::affinities);
    EXPECT_EQ(shownError(wizard.get()), QStringLiteral("Assign at least one LUN to Metadata."));
    place(a.id, kMetadata);
    place(b.id, kJournal);
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(shownError(wizard.get()), QStringLiteral("Assign at least one LUN to Data."));
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_EQ(draft().step(), Step::labelLUNs);
    EXPECT_TRUE(shownError(wizard.get()).has_value());
    QTest::mouseClick(next, Qt::LeftButton);
    place(c.id, kData);
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(draft().step(), Step::failover);
    EXPECT_EQ(shownError(wizard.get()), std::nullopt);

    // No controllers: the empty state, and Continue still works.
    EXPECT_NE(named(wizard.get(), QStringLiteral("wizardPage.failover"))
                  ->findChild<QWidget*>(QStringLiteral("wizardNoController")),
              nullptr);
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(draft().step(), Step::summary);
    EXPECT_EQ(next->text(), QStringLiteral("Create"));
    const auto rows = draft().summaryRows();
    EXPECT_EQ(rows[0][0].second, QStringLiteral("  Vol1 "));
    EXPECT_EQ(rows[0][1].second, QStringLiteral("On"));
    // Each pool is named by its role in the interface language.
    EXPECT_EQ(rows[1][0], (std::pair<QString, QString>{QStringLiteral("Metadata"), QStringLiteral("A")}));
    EXPECT_EQ(rows[1][1].first, QStringLiteral("Journal"));
    lang().setLanguage(AppLanguage::zhHans);
    EXPECT_EQ(draft().summaryRows()[1][1].first, QStringLiteral("日志"));
    lang().setLanguage(AppLanguage::english);
    EXPECT_EQ(rows[2][1].second, QStringLiteral("—"));
    // Back goes one step with nothing lost.
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_EQ(draft().step(), Step::failover);
    EXPECT_EQ(pool(kData), QList<QUuid>{c.id});
    EXPECT_EQ(draft().volumeName(), QStringLiteral("  Vol1 "));
}

TEST_F(CreateVolumeWizardTest, LabelStepPreviewsExactlyWhatCreateWrites) {
    open();
    pressContinue(wizard.get());
    auto* table = named<QTableView>(wizard.get(), QStringLiteral("wizardLabelTable"));
    const auto column = [table] {
        QStringList out;
        for (int r = 0; r < table->model()->rowCount(); ++r)
            out.append(table->model()->index(r, 0).data().toString());
        return out;
    };
    auto* toggle = named<QAbstractButton>(wizard.get(), QStringLiteral("wizardAutoLabel"));
    EXPECT_EQ(toggle->text(), QStringLiteral("Label the unlabeled LUNs placed in this volume's pools with a prefix"));
    // Labelled LUNs on a volume are left out (a blank volume name is none), the unlabelled one on Archive is listed.
    // Only a blank LUN placed in a pool is marked as new, with the label Create writes on it; one placed nowhere
    // shows the label it would get once placed. Typing the prefix changes them at once.
    EXPECT_EQ(column(), (QStringList{"A", "B", "C", "D", "E", "LUN01 once placed in a pool",
                                     "LUN02 once placed in a pool", "—"}));
    walkTo(wizard.get(), Step::affinities);
    place(blank2.id, kData);
    walkTo(wizard.get(), Step::labelLUNs);
    EXPECT_EQ(column().mid(5), (QStringList{"LUN01 once placed in a pool", "LUN02 (new)", "—"}));
    // The prefix opens selected: what is typed replaces it.
    auto* prefix = field(wizard.get(), "wizardLabelPrefix");
    QPushButton* next = button(wizard.get(), "wizardContinue");
    prefix->selectAll();
    QTest::keyClicks(prefix, QStringLiteral("X"));
    EXPECT_EQ(column().mid(5), (QStringList{"X01 once placed in a pool", "X02 (new)", "—"}));
    EXPECT_FALSE(shown("wizardPrefixError"));
    EXPECT_TRUE(next->isEnabled());

    // A prefix whose labels the labelling would refuse is refused here, and offers no label.
    const struct {
        QString prefix;
        const char* firstLabel;
    } refused[] = {{QString(), "01"},
                   {QStringLiteral("  "), "01"},
                   {QStringLiteral("My LUN"), "My LUN01"},
                   {QStringLiteral("-x"), "-x01"}};
    for (const auto& c : refused) {
        SCOPED_TRACE(c.prefix.toStdString());
        retype(prefix, c.prefix);
        EXPECT_EQ(draft().labelPrefix(), c.prefix);
        EXPECT_TRUE(shown("wizardPrefixError"));
        EXPECT_EQ(label(wizard.get(), "wizardPrefixError")->text(),
                  QStringLiteral("Invalid label “") + QString::fromUtf8(c.firstLabel) +
                      QStringLiteral("”. It must start with a letter and contain only letters, digits, hyphens and "
                                     "underscores."));
        EXPECT_FALSE(next->isEnabled());
        QTest::mouseClick(next, Qt::LeftButton);
        EXPECT_EQ(draft().step(), Step::labelLUNs);
        EXPECT_EQ(column().mid(5), (QStringList{"—", "—", "—"}));
    }

    toggle->click();
    EXPECT_FALSE(draft().autoLabel());
    EXPECT_FALSE(prefix->isEnabled());
    EXPECT_EQ(prefix->text(), QStringLiteral("-x"));
    EXPECT_FALSE(shown("wizardPrefixError"));
    EXPECT_TRUE(next->isEnabled());
    EXPECT_EQ(column().mid(5), (QStringList{"—", "—", "—"}));
}

TEST_F(CreateVolumeWizardTest, PoolAssignmentRules) {
    open();
    walkTo(wizard.get(), Step::affinities);
    // LUNs on no volume (a blank volume name is none, as in the store and the LUN table): the labelled ones, and
    // the unlabelled ones under the labels they will get, marked as not written yet.
    EXPECT_EQ(labelsOf(draft().availableLUNs()), (QStringList{"A", "B", "C", "D", "E", "LUN01 (new)", "LUN02 (new)"}));

    place(a.id, kJournal);
    place(b.id, kJournal);
    EXPECT_EQ(pool(kJournal), QList<QUuid>{b.id});
    EXPECT_EQ(labelsOf(draft().availableLUNs()), (QStringList{"A", "C", "D", "E", "LUN01 (new)", "LUN02 (new)"}));

    place(c.id, kData);
    place(d.id, kData);
    place(c.id, kData);
    EXPECT_EQ(pool(kData), (QList<QUuid>{d.id, c.id}));
    place(d.id, kMetadata);
    EXPECT_EQ(pool(kData), QList<QUuid>{c.id});
    EXPECT_EQ(pool(kMetadata), QList<QUuid>{d.id});

    // Several identifiers dropped at once onto the journal pool leave the last one.
    ASSERT_TRUE(drop(wizard.get(), kJournal, {a.id, c.id, d.id}));
    EXPECT_EQ(pool(kJournal), QList<QUuid>{d.id});
    EXPECT_TRUE(pool(kMetadata).isEmpty());
    EXPECT_TRUE(pool(kData).isEmpty());

    // Identifiers of LUNs that may not go into this volume are never taken: unknown ones, LUNs on a volume, an
    // unlabelled LUN of another volume.
    for (const QUuid& id : {QUuid::createUuid(), onVolume.id, blankOwned.id}) {
        EXPECT_TRUE(drop(wizard.get(), kData, {id}));
        place(id, kMetadata);
    }
    EXPECT_TRUE(pool(kMetadata).isEmpty());
    EXPECT_TRUE(pool(kData).isEmpty());
    // Without auto-label an unlabelled LUN is neither offered nor taken.
    auto* autoLabel = named<QAbstractButton>(wizard.get(), QStringLiteral("wizardAutoLabel"));
    walkTo(wizard.get(), Step::labelLUNs);
    autoLabel->click();
    walkTo(wizard.get(), Step::affinities);
    EXPECT_EQ(labelsOf(draft().availableLUNs()), (QStringList{"A", "B", "C", "E"}));
    place(blank1.id, kMetadata);
    EXPECT_TRUE(pool(kMetadata).isEmpty());
    walkTo(wizard.get(), Step::labelLUNs);
    autoLabel->click();
    walkTo(wizard.get(), Step::affinities);

    // A placed unlabelled LUN counts for the check; it enters the request once Create has labelled it, and the
    // summary already lists it under that label.
    place(blank1.id, kMetadata);
    place(a.id, kData);
    EXPECT_FALSE(draft().affinityValidationError().has_value());
    const VolumeCreateSpec spec = draft().makeVolumeCreateSpec();
    ASSERT_EQ(spec.pools.size(), 2);
    EXPECT_EQ(spec.pools[0].name, kJournal);
    EXPECT_EQ(spec.pools[0].role, VolumePoolRole::journal);
    EXPECT_EQ(spec.pools[1].lunLabels, QStringList{"A"});
    EXPECT_EQ(draft().summaryRows()[1][0].second, QStringLiteral("LUN01 (new)"));
    EXPECT_EQ(labelsOf(Wizard::pool(wizard.get(), kMetadata)->luns()), QStringList{"LUN01 (new)"});

    // The drop zone and the summary list only the LUNs the store still knows; the placing stays.
    seed(store).setLuns({a, b, c, d, onVolume, emptyVolumeName, blank2, blankOwned});
    ViewTest::settle();
    EXPECT_TRUE(Wizard::pool(wizard.get(), kMetadata)->luns().isEmpty());
    EXPECT_EQ(pool(kMetadata), QList<QUuid>{blank1.id});
    EXPECT_EQ(draft().summaryRows()[1][0].second, QStringLiteral("—"));
    seed(store).setLuns(all());
    ViewTest::settle();
    auto* remove = Wizard::pool(wizard.get(), kData)->findChild<QAbstractButton*>(QStringLiteral("affinityRemove"));
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(remove->toolTip(), QStringLiteral("Move back to available list"));
    QTest::mouseClick(remove, Qt::LeftButton);
    ViewTest::settle();
    EXPECT_TRUE(pool(kData).isEmpty());
    EXPECT_EQ(labelsOf(draft().availableLUNs()), (QStringList{"A", "B", "C", "E", "LUN02 (new)"}));
    EXPECT_EQ(draft().affinityAssignments().size(), 3);
}

TEST_F(CreateVolumeWizardTest, DropZoneKeepsOnlyIdentifiers) {
    const QUuid id = a.id;
    const QString upper = AvailableLUNRow::dragText(id);
    EXPECT_EQ(upper.size(), 36);
    EXPECT_EQ(upper, upper.toUpper());
    EXPECT_EQ(AffinityDropTarget::parseDroppedStrings(
                  {QStringLiteral("hello"), upper.toLower(), QStringLiteral("{") + upper + QStringLiteral("}"), upper}),
              (QList<QUuid>{id, id}));
    EXPECT_EQ(AffinityDropTarget::itemsOfDroppedText(upper + QStringLiteral("\r\nword")),
              (QStringList{upper, QStringLiteral("word")}));

    QList<QList<QUuid>> drops;
    AffinityDropTarget target(
        kData, QStringLiteral("sub"), QStringLiteral("Drop LUNs here"), QStringLiteral("help"),
        [&drops](const QList<QUuid>& ids) { drops.append(ids); }, [](const QUuid&) {});
    EXPECT_FALSE(target.dropStrings({QStringLiteral("Media_D1")}));
    EXPECT_TRUE(drops.isEmpty());
    EXPECT_TRUE(target.dropStrings({upper, QStringLiteral("x"), upper}));
    EXPECT_EQ(drops, (QList<QList<QUuid>>{{id, id}}));
    EXPECT_NE(target.findChild<QWidget*>(QStringLiteral("affinityEmptyText")), nullptr);
    target.setTargeted(true);
    EXPECT_TRUE(target.isTargeted());
}

TEST_F(CreateVolumeWizardTest, AddButtonsFollowTheClickedRow) {
    open();
    pressContinue(wizard.get());
    pressContinue(wizard.get());
    QWidget* buttons = named(wizard.get(), QStringLiteral("wizardAddButtons"));
    EXPECT_FALSE(buttons->isVisibleTo(wizard.get()));

    const auto rows = [this] {
        QList<AvailableLUNRow*> out;
        for (AvailableLUNRow* r : wizard->findChildren<AvailableLUNRow*>())
            if (r->isVisibleTo(wizard.get()))
                out.append(r);
        std::sort(out.begin(), out.end(), [](auto* x, auto* y) { return x->y() < y->y(); });
        return out;
    };
    ASSERT_EQ(rows().size(), 7);
    QTest::mouseClick(rows()[1], Qt::LeftButton);
    ViewTest::settle();
    EXPECT_EQ(draft().selectedAvailableLUNID(), b.id);
    EXPECT_TRUE(buttons->isVisibleTo(wizard.get()));
    EXPECT_TRUE(rows()[1]->isSelected());
    EXPECT_FALSE(rows()[0]->isSelected());
    EXPECT_EQ(rows()[1]->detailText(), QStringLiteral("2 TB · /dev/disk2"));

    auto* addToJournal = button(wizard.get(), "wizardAddTo.Journal");
    EXPECT_EQ(addToJournal->text(), QStringLiteral("Add to Journal"));
    QTest::mouseClick(addToJournal, Qt::LeftButton);
    ViewTest::settle();
    EXPECT_EQ(pool(kJournal), QList<QUuid>{b.id});
    EXPECT_FALSE(draft().selectedAvailableLUNID().has_value());
    EXPECT_FALSE(buttons->isVisibleTo(wizard.get()));
    EXPECT_EQ(rows().size(), 6);
}

TEST_F(CreateVolumeWizardTest, CreateInASheetHoldsItsButtonsThenCloses) {
    XsanComputer mdc;
    mdc.id = QUuid::createUuid();
    mdc.name = QStringLiteral("mdc1.demo.lan");
    mdc.role = RoleKind::primaryMDC;
    QList<XsanLUN> labelled = all();
    labelled[7].label = QStringLiteral("LUN02");
    labelled[7].isLabeled = true;
    fake->snapshot.luns = labelled;
    fake->snapshot.computers = {mdc};
    activateFake(false);
    seed(store).setLuns(all());

    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* content = new CreateVolumeWizard(store.get(), &lang());
    layout->addWidget(content);
    QSignalSpy dismissed(content, &CreateVolumeWizard::dismissed);
    dialog.open();
    ViewTest::settle();
    retype(field(content, "wizardVolumeName"), QStringLiteral("  Vol1 "));
    walkTo(content, Step::affinities);
    drop(content, kMetadata, {a.id});
    drop(content, kJournal, {b.id});
    drop(content, kData, {c.id, blank2.id});
    walkTo(content, Step::summary);
    ASSERT_EQ(content->draft().step(), Step::summary);

    // While Create runs, every button of the sheet is held.
    pressContinue(content);
    EXPECT_TRUE(isWorking(content));
    EXPECT_FALSE(button(content, "wizardBack")->isEnabled());
    EXPECT_FALSE(button(content, "wizardContinue")->isEnabled());
    TRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), 10000);
    EXPECT_EQ(dismissed.count(), 1);
    EXPECT_FALSE(isWorking(content));
    EXPECT_EQ(fake->calls, (QStringList{"labelLUNs", "createVolume Vol1"}));
    EXPECT_EQ(store->lastOperationMessage(), QStringLiteral("已创建卷 Vol1"));
}

TEST_F(CreateVolumeWizardTest, CreateFailuresKeepTheWizardOpen) {
    // Unlabelled LUNs outside the volume, free or on another volume, never block Create: with only labelled LUNs
    // placed nothing is labelled.
    fake->snapshot.luns = all();
    activateFake(false);
    open();
    goToSummary();
    create(wizard.get());
    EXPECT_EQ(shownError(wizard.get()), std::nullopt);
    EXPECT_EQ(fake->calls, QStringList{"createVolume NewVolume"});

    // Auto-label off never labels; the command layer's refusal is shown as it is.
    fake->calls.clear();
    walkTo(wizard.get(), Step::labelLUNs);
    named<QAbstractButton>(wizard.get(), QStringLiteral("wizardAutoLabel"))->click();
    fake->failures.insert(QStringLiteral("createVolume"),
                          FakeXsanBackend::failure(UiText("volume.error.journalPoolCount")));
    QSignalSpy dismissed(wizard.get(), &CreateVolumeWizard::dismissed);
    create(wizard.get());
    EXPECT_EQ(shownError(wizard.get()), UiText("volume.error.journalPoolCount").render());
    EXPECT_EQ(fake->calls, QStringList{"createVolume NewVolume"});
    EXPECT_EQ(dismissed.count(), 0);
    EXPECT_EQ(draft().step(), Step::summary);
    EXPECT_TRUE(button(wizard.get(), "wizardContinue")->isEnabled());
    EXPECT_TRUE(button(wizard.get(), "wizardCancel")->isEnabled());

    // A placed LUN that has left the store since stops Create before anything is written, naming the LUN.
    fake->calls.clear();
    seed(store).setLuns({a, b, onVolume, blank1});
    create(wizard.get());
    EXPECT_EQ(
        shownError(wizard.get()),
        QStringLiteral("LUN “C” is no longer available (removed, unlabeled or assigned to a volume); no volume was "
                       "created. Adjust it in the storage pool step."));
    EXPECT_TRUE(fake->calls.isEmpty());

    // Not signed in: the store's refusal.
    RadaVuvod unsigned_;
    seed(unsigned_).setLuns({a, b, c});
    CreateVolumeWizard other(&unsigned_, &lang());
    other.show();
    walkTo(&other, Step::affinities);
    drop(&other, kMetadata, {a.id});
    drop(&other, kJournal, {b.id});
    drop(&other, kData, {c.id});
    create(&other);
    EXPECT_EQ(shownError(&other), QStringLiteral("Not signed in"));
}

TEST_F(CreateVolumeWizardTest, TheNameIsCheckedOnTheFirstStep) {
    open();
    auto* name = field(wizard.get(), "wizardVolumeName");
    QPushButton* next = button(wizard.get(), "wizardContinue");
    seed(store).setVolumes({StoreTestSupport::makeVolume(QStringLiteral("Media"))});
    const char* const rule =
        "Invalid volume name: it must start with a letter and may contain only letters, digits, dots, "
        "underscores and hyphens";
    const struct {
        QString name;
        const char* refusal; // nullptr: taken
    } cases[] = {
        {QStringLiteral("Vol\n1"), rule},
        {QStringLiteral("50%"), rule},
        {QStringLiteral("Vol 1"), rule},
        {QStringLiteral("1Vol"), rule},
        {QStringLiteral("Média"), rule},
        {QStringLiteral("-rf"), rule},
        {QString(71, QLatin1Char('V')), "The volume name is too long: at most 70 characters"},
        {QStringLiteral("Media"), "A volume named “Media” already exists"},
        {QStringLiteral(" media "), "A volume named “Media” already exists"},
        {QString(70, QLatin1Char('V')), nullptr},
        {QStringLiteral(" Vol-1.a_b "), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        retype(name, c.name);
        EXPECT_EQ(draft().volumeName(), c.name);
        EXPECT_EQ(next->isEnabled(), !c.refusal);
        EXPECT_EQ(shown("wizardNameError"), c.refusal != nullptr);
        if (c.refusal) {
            // The interface is English: the store's refusal reaches the sheet translated.
            EXPECT_EQ(label(wizard.get(), "wizardNameError")->text(), QString::fromUtf8(c.refusal));
            QTest::mouseClick(next, Qt::LeftButton);
            EXPECT_EQ(draft().step(), Step::nameAndOptions);
        }
    }
    // A blank name holds Continue without a message; typing fixes it.
    name->clear();
    QTest::keyClicks(name, QStringLiteral("  "));
    EXPECT_FALSE(next->isEnabled());
    EXPECT_FALSE(shown("wizardNameError"));
    QTest::keyClicks(name, QStringLiteral("Projects"));
    EXPECT_TRUE(next->isEnabled());
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(draft().step(), Step::labelLUNs);
}

TEST_F(CreateVolumeWizardTest, ARefusalAtCreateGoesBackToTheStepThatShowsIt) {
    fake->snapshot.luns = all();
    activateFake(false);
    seed(store).setLuns(all());
    open();
    fillPools();
    place(blank2.id, kData);
    walkTo(wizard.get(), Step::summary);
    // The prefix changes behind the summary (its field is on an earlier page) to one the labelling refuses.
    retype(field(wizard.get(), "wizardLabelPrefix"), QStringLiteral("My LUN"));
    ASSERT_TRUE(button(wizard.get(), "wizardContinue")->isEnabled());
    pressContinue(wizard.get());
    TRY_VERIFY(!isWorking(wizard.get()));
    EXPECT_EQ(draft().step(), Step::labelLUNs);
    EXPECT_TRUE(named(wizard.get(), QStringLiteral("wizardPage.labelLUNs"))->isVisible());
    EXPECT_TRUE(shown("wizardPrefixError"));
    EXPECT_EQ(shownError(wizard.get()), std::nullopt);
    EXPECT_TRUE(fake->calls.isEmpty()) << fake->calls.join(QLatin1Char(',')).toStdString();
}

TEST_F(CreateVolumeWizardTest, TabReadsEachStepBeforeTheButtons) {
    const ViewTest::AppStyle style;
    open();
    ASSERT_EQ(QApplication::focusWidget(), wizard->findChild<QWidget*>(QStringLiteral("wizardVolumeName")));
    // Back is disabled on the first step, so Tab passes it.
    EXPECT_EQ(ViewTest::tabWalk(5), "wizardAcl wizardCase wizardCancel wizardContinue wizardVolumeName");
    EXPECT_EQ(ViewTest::tabWalk(5, true), "wizardContinue wizardCancel wizardCase wizardAcl wizardVolumeName");

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(draft().step(), Step::labelLUNs);
    // The preview table is one stop, not a trap that walks its cells.
    EXPECT_EQ(ViewTest::tabWalk(6),
              "wizardLabelTable wizardCancel wizardBack wizardContinue wizardAutoLabel wizardLabelPrefix");
    EXPECT_EQ(ViewTest::tabWalk(6, true),
              "wizardAutoLabel wizardContinue wizardBack wizardCancel wizardLabelTable wizardLabelPrefix");

    // Pools without a pointer: Space picks the focused LUN, Tab reaches an Add button, Space places it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(draft().step(), Step::affinities);
    auto* row = qobject_cast<AvailableLUNRow*>(QApplication::focusWidget());
    ASSERT_TRUE(row);
    const QUuid picked = row->lun().id;
    QTest::keyClick(row, Qt::Key_Space);
    ViewTest::settle();
    EXPECT_EQ(draft().selectedAvailableLUNID(), picked);
    row = qobject_cast<AvailableLUNRow*>(QApplication::focusWidget());
    ASSERT_TRUE(row);
    EXPECT_EQ(row->lun().id, picked);
    // The rows after the first, then the Add buttons that the choice brought up.
    std::string rest;
    for (qsizetype i = 1; i < draft().availableLUNs().size(); ++i)
        rest += "availableLUNRow ";
    ASSERT_EQ(ViewTest::tabWalk(int(draft().availableLUNs().size())), rest + "wizardAddTo.Metadata");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(pool(kMetadata), QList<QUuid>{picked});
    // Back in the list for the next one.
    ViewTest::settle();
    EXPECT_TRUE(qobject_cast<AvailableLUNRow*>(QApplication::focusWidget()));
}
