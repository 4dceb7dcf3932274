#include "Views/Wizards/CreateVolumeWizard.h"
#include "Localization/L10nFormat.h"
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
    QStringList labelsOf(const QList<XsanLUN>& luns) const {
        QStringList out;
        for (const XsanLUN& l : luns)
            out.append(l.label);
        return out;
    }
    QList<QUuid> pool(const QString& tag) const { return wizard->affinityAssignments().value(tag); }
    void fillPools() {
        wizard->assign(a.id, kMetadata);
        wizard->assign(b.id, kJournal);
        wizard->assign(c.id, kData);
    }
    void goToSummary() {
        fillPools();
        while (wizard->step() != CreateVolumeWizard::Step::summary)
            QTest::mouseClick(wizard->continueButton(), Qt::LeftButton);
    }
};

} // namespace

TEST_F(CreateVolumeWizardTest, OpensFreshAndWalksTheSteps) {
    open();
    EXPECT_EQ(wizard->step(), CreateVolumeWizard::Step::nameAndOptions);
    EXPECT_EQ(wizard->volumeName(), QStringLiteral("NewVolume"));
    EXPECT_TRUE(wizard->acls() && wizard->caseInsensitive() && wizard->autoLabel());
    EXPECT_EQ(wizard->labelPrefix(), QStringLiteral("LUN"));
    for (const QString& tag : {kMetadata, kJournal, kData})
        EXPECT_TRUE(pool(tag).isEmpty());
    EXPECT_FALSE(wizard->selectedAvailableLUNID().has_value());
    EXPECT_EQ(wizard->stepLabel()->text(), QStringLiteral("Step 1/5: Name & options"));
    EXPECT_FALSE(wizard->backButton()->isEnabled());

    // A blank name holds Continue on every step; the summary shows the name as typed.
    auto* name = wizard->findChild<QLineEdit*>(QStringLiteral("wizardVolumeName"));
    name->clear();
    QTest::keyClicks(name, QStringLiteral("   "));
    EXPECT_FALSE(wizard->continueButton()->isEnabled());
    name->clear();
    QTest::keyClicks(name, QStringLiteral("  Vol1 "));
    EXPECT_TRUE(wizard->continueButton()->isEnabled());

    QTest::mouseClick(wizard->continueButton(), Qt::LeftButton);
    QTest::mouseClick(wizard->continueButton(), Qt::LeftButton);
    EXPECT_EQ(wizard->step(), CreateVolumeWizard::Step::affinities);
    EXPECT_EQ(wizard->stepLabel()->text(), QStringLiteral("Step 3/5: Configure pools"));
    EXPECT_EQ(wizard->pips()->current(), 2);
    EXPECT_GT(wizard->pips()->pipRect(2).width(), wizard->pips()->pipRect(1).width());
    EXPECT_EQ(wizard->pips()->pipColor(2), XsanTheme::accent());
    EXPECT_NE(wizard->pips()->pipColor(3), XsanTheme::accent());
    lang().setLanguage(AppLanguage::zhHans);
    EXPECT_EQ(wizard->stepLabel()->text(), QStringLiteral("步骤 3/5：配置存储池"));
    lang().setLanguage(AppLanguage::english);

    // The pools check holds the step; Back keeps the message until the check passes.
    QTest::mouseClick(wizard->continueButton(), Qt::LeftButton);
    EXPECT_EQ(wizard->step(), CreateVolumeWizard::Step::affinities);
    EXPECT_EQ(wizard->errorMessage(), QStringLiteral("Assign at least one LUN to Metadata."));
    EXPECT_TRUE(wizard->errorLabel()->isVisibleTo(wizard.get()));
    wizard->assign(a.id, kMetadata);
    wizard->assign(b.id, kJournal);
    QTest::mouseClick(wizard->continueButton(), Qt::LeftButton);
    EXPECT_EQ(wizard->errorMessage(), QStringLiteral("Assign at least one LUN to Data."));
    QTest::mouseClick(wizard->backButton(), Qt::LeftButton);
    EXPECT_EQ(wizard->step(), CreateVolumeWizard::Step::labelLUNs);
    EXPECT_TRUE(wizard->errorMessage().has_value());
    QTest::mouseClick(wizard->continueButton(), Qt::LeftButton);
    wizard->assign(c.id, kData);
    QTest::mouseClick(wizard->continueButton(), Qt::LeftButton);
    EXPECT_EQ(wizard->step(), CreateVolumeWizard::Step::failover);
    EXPECT_FALSE(wizard->errorMessage().has_value());
    EXPECT_FALSE(wizard->errorLabel()->isVisibleTo(wizard.get()));

    // No controllers: the empty state, and Continue still works.
    EXPECT_NE(
        wizard->stepPage(CreateVolumeWizard::Step::failover)->findChild<QWidget*>(QStringLiteral("wizardNoController")),
        nullptr);
    QTest::mouseClick(wizard->continueButton(), Qt::LeftButton);
    EXPECT_EQ(wizard->step(), CreateVolumeWizard::Step::summary);
    EXPECT_EQ(wizard->continueButton()->text(), QStringLiteral("Create"));
    const auto rows = wizard->summaryRows();
    EXPECT_EQ(rows[0][0].second, QStringLiteral("  Vol1 "));
    EXPECT_EQ(rows[0][1].second, QStringLiteral("On"));
    // Each pool is named by its role in the interface language.
    EXPECT_EQ(rows[1][0], (std::pair<QString, QString>{QStringLiteral("Metadata"), QStringLiteral("A")}));
    EXPECT_EQ(rows[1][1].first, QStringLiteral("Journal"));
    lang().setLanguage(AppLanguage::zhHans);
    EXPECT_EQ(wizard->summaryRows()[1][1].first, QStringLiteral("日志"));
    lang().setLanguage(AppLanguage::english);
    EXPECT_EQ(rows[2][1].second, QStringLiteral("—"));
    // Back goes one step with nothing lost.
    QTest::mouseClick(wizard->backButton(), Qt::LeftButton);
    EXPECT_EQ(wizard->step(), CreateVolumeWizard::Step::failover);
    EXPECT_EQ(pool(kData), QList<QUuid>{c.id});
    EXPECT_EQ(wizard->volumeName(), QStringLiteral("  Vol1 "));
}

TEST_F(CreateVolumeWizardTest, LabelStepPreviewsExactlyWhatCreateWrites) {
    open();
    QTest::mouseClick(wizard->continueButton(), Qt::LeftButton);
    auto* table = wizard->findChild<QTableView*>(QStringLiteral("wizardLabelTable"));
    ASSERT_NE(table, nullptr);
    const auto column = [table] {
        QStringList out;
        for (int r = 0; r < table->model()->rowCount(); ++r)
            out.append(table->model()->index(r, 0).data().toString());
        return out;
    };
    auto* toggle = wizard->findChild<QAbstractButton*>(QStringLiteral("wizardAutoLabel"));
    EXPECT_EQ(toggle->text(), QStringLiteral("Label the unlabeled LUNs placed in this volume's pools with a prefix"));
    // Labelled LUNs on a volume are left out (a blank volume name is none), the unlabelled one on Archive is listed.
    // Every free blank LUN shows, marked as new, the label Create writes once it is placed; typing the prefix
    // changes them at once.
    EXPECT_EQ(column(), (QStringList{"A", "B", "C", "D", "E", "LUN01 (new)", "LUN02 (new)", "—"}));
    wizard->assign(blank2.id, kData);
    EXPECT_EQ(column().mid(5), (QStringList{"LUN01 (new)", "LUN02 (new)", "—"}));
    // The prefix opens selected: what is typed replaces it.
    auto* prefix = wizard->findChild<QLineEdit*>(QStringLiteral("wizardLabelPrefix"));
    QTest::keyClicks(prefix, QStringLiteral("X"));
    EXPECT_EQ(column().mid(5), (QStringList{"X01 (new)", "X02 (new)", "—"}));
    EXPECT_FALSE(wizard->prefixErrorLabel()->isVisibleTo(wizard.get()));
    EXPECT_TRUE(wizard->continueButton()->isEnabled());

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
        wizard->setLabelPrefix(c.prefix);
        EXPECT_TRUE(wizard->prefixErrorLabel()->isVisibleTo(wizard.get()));
        EXPECT_EQ(wizard->prefixErrorLabel()->text(),
                  QStringLiteral("Invalid label “") + QString::fromUtf8(c.firstLabel) +
                      QStringLiteral("”. It must start with a letter and contain only letters, digits, hyphens and "
                                     "underscores."));
        EXPECT_FALSE(wizard->continueButton()->isEnabled());
        wizard->continueAction();
        EXPECT_EQ(wizard->step(), CreateVolumeWizard::Step::labelLUNs);
        EXPECT_EQ(column().mid(5), (QStringList{"—", "—", "—"}));
    }

    toggle->click();
    EXPECT_FALSE(wizard->autoLabel());
    EXPECT_FALSE(prefix->isEnabled());
    EXPECT_EQ(prefix->text(), QStringLiteral("-x"));
    EXPECT_FALSE(wizard->prefixErrorLabel()->isVisibleTo(wizard.get()));
    EXPECT_TRUE(wizard->continueButton()->isEnabled());
    EXPECT_EQ(column().mid(5), (QStringList{"—", "—", "—"}));
}

TEST_F(CreateVolumeWizardTest, PoolAssignmentRules) {
    open();
    // LUNs on no volume (a blank volume name is none, as in the store and the LUN table): the labelled ones, and
    // the unlabelled ones under the labels they will get, marked as not written yet.
    EXPECT_EQ(labelsOf(wizard->availableLUNs()), (QStringList{"A", "B", "C", "D", "E", "LUN01 (new)", "LUN02 (new)"}));

    wizard->assign(a.id, kJournal);
    wizard->assign(b.id, kJournal);
    EXPECT_EQ(pool(kJournal), QList<QUuid>{b.id});
    EXPECT_EQ(labelsOf(wizard->availableLUNs()), (QStringList{"A", "C", "D", "E", "LUN01 (new)", "LUN02 (new)"}));

    wizard->assign(c.id, kData);
    wizard->assign(d.id, kData);
    wizard->assign(c.id, kData);
    EXPECT_EQ(pool(kData), (QList<QUuid>{d.id, c.id}));
    wizard->assign(d.id, kMetadata);
    EXPECT_EQ(pool(kData), QList<QUuid>{c.id});
    EXPECT_EQ(pool(kMetadata), QList<QUuid>{d.id});

    // Several identifiers dropped at once onto the journal pool leave the last one.
    ASSERT_TRUE(wizard->dropTarget(kJournal)->dropStrings(
        {AvailableLUNRow::dragText(a.id), AvailableLUNRow::dragText(c.id), AvailableLUNRow::dragText(d.id)}));
    EXPECT_EQ(pool(kJournal), QList<QUuid>{d.id});
    EXPECT_TRUE(pool(kMetadata).isEmpty());
    EXPECT_TRUE(pool(kData).isEmpty());

    // Identifiers of LUNs that may not go into this volume are never taken, by drop or by call: unknown ones,
    // LUNs on a volume, an unlabelled LUN of another volume.
    for (const QUuid& id : {QUuid::createUuid(), onVolume.id, blankOwned.id}) {
        EXPECT_TRUE(wizard->dropTarget(kData)->dropStrings({AvailableLUNRow::dragText(id)}));
        wizard->assign(id, kMetadata);
    }
    EXPECT_TRUE(pool(kMetadata).isEmpty());
    EXPECT_TRUE(pool(kData).isEmpty());
    // Without auto-label an unlabelled LUN is neither offered nor taken.
    wizard->setAutoLabel(false);
    EXPECT_EQ(labelsOf(wizard->availableLUNs()), (QStringList{"A", "B", "C", "E"}));
    wizard->assign(blank1.id, kMetadata);
    EXPECT_TRUE(pool(kMetadata).isEmpty());
    wizard->setAutoLabel(true);

    // A placed unlabelled LUN counts for the check; it enters the request once Create has labelled it, and the
    // summary already lists it under that label.
    wizard->assign(blank1.id, kMetadata);
    wizard->assign(a.id, kData);
    EXPECT_FALSE(wizard->affinityValidationError().has_value());
    const VolumeCreateSpec spec = wizard->makeVolumeCreateSpec();
    ASSERT_EQ(spec.pools.size(), 2);
    EXPECT_EQ(spec.pools[0].name, kJournal);
    EXPECT_EQ(spec.pools[0].role, VolumePoolRole::journal);
    EXPECT_EQ(spec.pools[1].lunLabels, QStringList{"A"});
    EXPECT_EQ(wizard->summaryRows()[1][0].second, QStringLiteral("LUN01 (new)"));
    EXPECT_EQ(labelsOf(wizard->dropTarget(kMetadata)->luns()), QStringList{"LUN01 (new)"});

    // The drop zone and the summary list only the LUNs the store still knows; the placing stays.
    seed(store).setLuns({a, b, c, d, onVolume, emptyVolumeName, blank2, blankOwned});
    ViewTest::settle();
    EXPECT_TRUE(wizard->dropTarget(kMetadata)->luns().isEmpty());
    EXPECT_EQ(pool(kMetadata), QList<QUuid>{blank1.id});
    EXPECT_EQ(wizard->summaryRows()[1][0].second, QStringLiteral("—"));
    seed(store).setLuns(all());
    ViewTest::settle();
    auto* remove = wizard->dropTarget(kData)->findChild<QAbstractButton*>(QStringLiteral("affinityRemove"));
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(remove->toolTip(), QStringLiteral("Move back to available list"));
    QTest::mouseClick(remove, Qt::LeftButton);
    ViewTest::settle();
    EXPECT_TRUE(pool(kData).isEmpty());
    EXPECT_EQ(labelsOf(wizard->availableLUNs()), (QStringList{"A", "B", "C", "E", "LUN02 (new)"}));
    wizard->removeFromPool(a.id, QStringLiteral("Nowhere"));
    EXPECT_EQ(wizard->affinityAssignments().size(), 3);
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
    QTest::mouseClick(wizard->continueButton(), Qt::LeftButton);
    QTest::mouseClick(wizard->continueButton(), Qt::LeftButton);
    QWidget* buttons = wizard->findChild<QWidget*>(QStringLiteral("wizardAddButtons"));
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
    EXPECT_EQ(wizard->selectedAvailableLUNID(), b.id);
    EXPECT_TRUE(buttons->isVisibleTo(wizard.get()));
    EXPECT_TRUE(rows()[1]->isSelected());
    EXPECT_FALSE(rows()[0]->isSelected());
    EXPECT_EQ(rows()[1]->detailText(), QStringLiteral("2 TB · /dev/disk2"));

    auto* addToJournal = wizard->findChild<QPushButton*>(QStringLiteral("wizardAddTo.Journal"));
    EXPECT_EQ(addToJournal->text(), QStringLiteral("Add to Journal"));
    QTest::mouseClick(addToJournal, Qt::LeftButton);
    ViewTest::settle();
    EXPECT_EQ(pool(kJournal), QList<QUuid>{b.id});
    EXPECT_FALSE(wizard->selectedAvailableLUNID().has_value());
    EXPECT_FALSE(buttons->isVisibleTo(wizard.get()));
    EXPECT_EQ(rows().size(), 6);
}

TEST_F(CreateVolumeWizardTest, CreateLabelsOnlyThePlacedUnlabelledLUNs) {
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
    content->setVolumeName(QStringLiteral("  Vol1 "));
    content->assign(a.id, kMetadata);
    content->assign(b.id, kJournal);
    content->assign(c.id, kData);
    content->assign(blank2.id, kData);
    while (content->step() != CreateVolumeWizard::Step::summary)
        QTest::mouseClick(content->continueButton(), Qt::LeftButton);
    EXPECT_EQ(content->summaryRows()[1][2].second, QStringLiteral("C, LUN02 (new)"));

    QTest::mouseClick(content->continueButton(), Qt::LeftButton);
    EXPECT_TRUE(content->isWorking());
    EXPECT_FALSE(content->cancelButton()->isEnabled());
    EXPECT_FALSE(content->backButton()->isEnabled());
    EXPECT_FALSE(content->continueButton()->isEnabled());
    TRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), 10000);
    EXPECT_EQ(dismissed.count(), 1);
    EXPECT_FALSE(content->isWorking());
    // The free unlabelled LUN outside the volume keeps its blank label; the placed one gets the label it showed.
    EXPECT_EQ(fake->lastLabels, (QList<LUNLabelAssignment>{{blank2.devicePath, QStringLiteral("LUN02")}}));
    EXPECT_EQ(fake->calls, (QStringList{"labelLUNs", "createVolume Vol1"}));
    const VolumeCreateSpec expected{QStringLiteral("Vol1"),
                                    true,
                                    true,
                                    {{kMetadata, VolumePoolRole::metadata, {"A"}},
                                     {kJournal, VolumePoolRole::journal, {"B"}},
                                     {kData, VolumePoolRole::data, {"C", "LUN02"}}}};
    EXPECT_EQ(fake->lastVolumeSpec, expected);
    EXPECT_EQ(store->lastOperationMessage(), QStringLiteral("已创建卷 Vol1"));
}

TEST_F(CreateVolumeWizardTest, CreateFailuresKeepTheWizardOpen) {
    // Unlabelled LUNs outside the volume, free or on another volume, never block Create: with only labelled LUNs
    // placed nothing is labelled.
    fake->snapshot.luns = all();
    activateFake(false);
    open();
    goToSummary();
    QCoro::waitFor(wizard->finishCreate());
    EXPECT_EQ(wizard->errorMessage(), std::nullopt);
    EXPECT_EQ(fake->calls, QStringList{"createVolume NewVolume"});

    // Auto-label off never labels; the command layer's refusal is shown as it is.
    fake->calls.clear();
    wizard->setAutoLabel(false);
    fake->failures.insert(QStringLiteral("createVolume"),
                          FakeXsanBackend::failure(UiText("volume.error.journalPoolCount")));
    QSignalSpy dismissed(wizard.get(), &CreateVolumeWizard::dismissed);
    QTest::mouseClick(wizard->continueButton(), Qt::LeftButton);
    TRY_VERIFY_WITH_TIMEOUT(!wizard->isWorking(), 10000);
    EXPECT_EQ(wizard->errorMessage(), UiText("volume.error.journalPoolCount"));
    EXPECT_EQ(fake->calls, QStringList{"createVolume NewVolume"});
    EXPECT_EQ(dismissed.count(), 0);
    EXPECT_TRUE(wizard->errorLabel()->isVisibleTo(wizard.get()));
    EXPECT_EQ(wizard->step(), CreateVolumeWizard::Step::summary);
    EXPECT_TRUE(wizard->continueButton()->isEnabled());
    EXPECT_TRUE(wizard->cancelButton()->isEnabled());

    // A placed LUN that has left the store since stops Create before anything is written, naming the LUN.
    fake->calls.clear();
    seed(store).setLuns({a, b, onVolume, blank1});
    QCoro::waitFor(wizard->finishCreate());
    EXPECT_EQ(wizard->errorMessage(),
              QStringLiteral("LUN「C」已不可用（已移除、未标记或已归属卷），未创建卷；请在存储池步骤中调整"));
    EXPECT_TRUE(fake->calls.isEmpty());
    // So does one that joined another volume.
    XsanLUN taken = c;
    taken.volumeName = QStringLiteral("Media");
    seed(store).setLuns({a, b, taken});
    QCoro::waitFor(wizard->finishCreate());
    EXPECT_EQ(wizard->errorMessage(),
              QStringLiteral("LUN「C」已不可用（已移除、未标记或已归属卷），未创建卷；请在存储池步骤中调整"));
    EXPECT_TRUE(fake->calls.isEmpty());

    // An empty pool at Create: nothing is labelled or created.
    seed(store).setLuns(all());
    wizard->removeFromPool(c.id, kData);
    QCoro::waitFor(wizard->finishCreate());
    EXPECT_EQ(wizard->errorMessage(), QStringLiteral("Assign at least one LUN to Data."));
    EXPECT_TRUE(fake->calls.isEmpty());

    // Not signed in: the store's refusal.
    RadaVuvod unsigned_;
    seed(unsigned_).setLuns({a, b, c});
    CreateVolumeWizard other(&unsigned_, &lang());
    other.setAutoLabel(false);
    other.assign(a.id, kMetadata);
    other.assign(b.id, kJournal);
    other.assign(c.id, kData);
    QCoro::waitFor(other.finishCreate());
    EXPECT_EQ(other.errorMessage(), QStringLiteral("尚未登录"));
}

TEST_F(CreateVolumeWizardTest, TheNameIsCheckedOnTheFirstStep) {
    open();
    auto* name = wizard->findChild<QLineEdit*>(QStringLiteral("wizardVolumeName"));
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
        wizard->setVolumeName(c.name);
        EXPECT_EQ(wizard->continueButton()->isEnabled(), !c.refusal);
        EXPECT_EQ(wizard->nameErrorLabel()->isVisibleTo(wizard.get()), c.refusal != nullptr);
        if (c.refusal) {
            // The interface is English: the store's refusal reaches the sheet translated.
            EXPECT_EQ(wizard->nameErrorLabel()->text(), QString::fromUtf8(c.refusal));
            wizard->continueAction();
            EXPECT_EQ(wizard->step(), CreateVolumeWizard::Step::nameAndOptions);
        }
    }
    // A blank name holds Continue without a message; typing fixes it.
    name->clear();
    QTest::keyClicks(name, QStringLiteral("  "));
    EXPECT_FALSE(wizard->continueButton()->isEnabled());
    EXPECT_FALSE(wizard->nameErrorLabel()->isVisibleTo(wizard.get()));
    QTest::keyClicks(name, QStringLiteral("Projects"));
    EXPECT_TRUE(wizard->continueButton()->isEnabled());
    QTest::mouseClick(wizard->continueButton(), Qt::LeftButton);
    EXPECT_EQ(wizard->step(), CreateVolumeWizard::Step::labelLUNs);
}

TEST_F(CreateVolumeWizardTest, CreateChecksEverythingBeforeTheFirstLabel) {
    // A disk Archive's configuration expects under another label, as the scan reports a drifted label.
    XsanLUN drifted =
        lun(QStringLiteral("/dev/disk10"), QStringLiteral("Archive_D1_old"), std::nullopt,
            UiText("lun.note.labelMismatch", QStringLiteral("Archive_D1"), QStringLiteral("Archive_D1_old")),
            LUNStatus::warning);
    QList<XsanLUN> luns = all();
    luns.append(drifted);
    fake->snapshot.luns = luns;
    activateFake(false);
    seed(store).setLuns(luns);
    seed(store).setVolumes({StoreTestSupport::makeVolume(QStringLiteral("Media"))});
    open();

    // Never offered, never placed, not even by a dropped identifier.
    for (const XsanLUN& l : wizard->availableLUNs())
        EXPECT_NE(l.id, drifted.id);
    EXPECT_TRUE(wizard->dropTarget(kData)->dropStrings({AvailableLUNRow::dragText(drifted.id)}));
    EXPECT_TRUE(pool(kData).isEmpty());

    // Each refusal shows on the step where its value is entered, before any label is written.
    for (const RefusedCreate& c : refusedCreates()) {
        SCOPED_TRACE((c.name + QLatin1Char('/') + c.prefix).toStdString());
        wizard->setVolumeName(QStringLiteral("Vol1"));
        wizard->setLabelPrefix(QStringLiteral("LUN"));
        goToSummary();
        wizard->assign(blank2.id, kData);
        wizard->setVolumeName(c.name);
        wizard->setLabelPrefix(c.prefix);
        QCoro::waitFor(wizard->finishCreate());
        EXPECT_EQ(wizard->step(), c.step);
        QLabel* shown =
            c.step == CreateVolumeWizard::Step::nameAndOptions ? wizard->nameErrorLabel() : wizard->prefixErrorLabel();
        EXPECT_TRUE(shown->isVisibleTo(wizard.get()));
        EXPECT_FALSE(wizard->isWorking());
        EXPECT_TRUE(fake->calls.isEmpty()) << fake->calls.join(QLatin1Char(',')).toStdString();
    }

    // With only labelled disks placed the prefix does not matter; the request then goes through.
    wizard->removeFromPool(blank2.id, kData);
    wizard->setVolumeName(QStringLiteral("Vol1"));
    QCoro::waitFor(wizard->finishCreate());
    EXPECT_EQ(wizard->errorMessage(), std::nullopt);
    EXPECT_EQ(fake->calls, QStringList{"createVolume Vol1"});
}

TEST_F(CreateVolumeWizardTest, TabReadsEachStepBeforeTheButtons) {
    const ViewTest::AppStyle style;
    open();
    ASSERT_EQ(QApplication::focusWidget(), wizard->findChild<QWidget*>(QStringLiteral("wizardVolumeName")));
    // Back is disabled on the first step, so Tab passes it.
    EXPECT_EQ(ViewTest::tabWalk(5), "wizardAcl wizardCase wizardCancel wizardContinue wizardVolumeName");
    EXPECT_EQ(ViewTest::tabWalk(5, true), "wizardContinue wizardCancel wizardCase wizardAcl wizardVolumeName");

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(wizard->step(), CreateVolumeWizard::Step::labelLUNs);
    // The preview table is one stop, not a trap that walks its cells.
    EXPECT_EQ(ViewTest::tabWalk(6),
              "wizardLabelTable wizardCancel wizardBack wizardContinue wizardAutoLabel wizardLabelPrefix");
    EXPECT_EQ(ViewTest::tabWalk(6, true),
              "wizardAutoLabel wizardContinue wizardBack wizardCancel wizardLabelTable wizardLabelPrefix");

    // Pools without a pointer: Space picks the focused LUN, Tab reaches an Add button, Space places it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(wizard->step(), CreateVolumeWizard::Step::affinities);
    auto* row = qobject_cast<AvailableLUNRow*>(QApplication::focusWidget());
    ASSERT_TRUE(row);
    const QUuid picked = row->lun().id;
    QTest::keyClick(row, Qt::Key_Space);
    ViewTest::settle();
    EXPECT_EQ(wizard->selectedAvailableLUNID(), picked);
    row = qobject_cast<AvailableLUNRow*>(QApplication::focusWidget());
    ASSERT_TRUE(row);
    EXPECT_EQ(row->lun().id, picked);
    // The rows after the first, then the Add buttons that the choice brought up.
    std::string rest;
    for (qsizetype i = 1; i < wizard->availableLUNs().size(); ++i)
        rest += "availableLUNRow ";
    ASSERT_EQ(ViewTest::tabWalk(int(wizard->availableLUNs().size())), rest + "wizardAddTo.Metadata");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(pool(kMetadata), QList<QUuid>{picked});
    // Back in the list for the next one.
    ViewTest::settle();
    EXPECT_TRUE(qobject_cast<AvailableLUNRow*>(QApplication::focusWidget()));
}
