// The Create Volume wizard against the demo SAN of a laid-out root, with the live command layer: which disks a
// Create labels, and what reaches xsanctl.
#include "ScreensVolumesSupport.h"
#include "Store/RadaVuvodVolumeActions.h"
#include "TryWait.h"
#include "Views/Wizards/CreateVolumeWizard.h"
#include "Views/Wizards/CreateVolumeWizardAffinityDropTarget.h"
#include "Views/Wizards/CreateVolumeWizardAvailableLUNRow.h"

#include <QAbstractItemModel>
#include <QDialog>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QVBoxLayout>

using namespace ScreensVolumes;
using namespace ScreensVolumes::Wizard;
using Step = CreateVolumeDraft::Step;

namespace {

// These names serve as drop targets, as keys into affinityAssignments() and as the --storagePool
// values expected in the xsanctl arguments, so all three uses must agree.
const QString kMetadata = QStringLiteral("Metadata");
const QString kJournal = QStringLiteral("Journal");
const QString kData = QStringLiteral("Data");

// The demo SAN (Media, Archive, the free Spare_01, blank disk8 and disk9) with two more blank disks, 13 and 23,
// signed in with the live command layer.
class LiveWizardTest : public StoreTestSupport::StoreFixture {
protected:
    LiveWizardTest() : StoreFixture(QStringLiteral("demo"), kLiveSnapshotTimeout) {}

    void SetUp() override {
        StoreFixture::SetUp();
        LanguageManager::shared().setLanguage(AppLanguage::english);
        // The disks go into the simulator's state before the live layer is activated, so that the
        // store's listing already contains them: eight demo disks plus these two make the ten
        // checked below.
        addBlankDisks({13, 23});
        activateLive();
        ASSERT_EQ(store->luns().size(), 10);
    }
    void TearDown() override {
        // The dialog goes first because its wizard holds a plain pointer to the store. Running
        // work is then waited for before the base fixture takes the store and root down.
        dialog.reset();
        // The store may be null here if SetUp stopped early.
        if (store) {
            TRY_VERIFY_WITH_TIMEOUT(!store->isBusy(), 20000);
        }
        ViewTest::settle();
        StoreFixture::TearDown();
    }

    QString stateFile(const QString& name) const { return root->file(QStringLiteral("/.simhost/state/") + name); }
    // A file that cannot be opened or parsed yields an empty object, so callers see a state
    // without disks and not an error.
    QJsonObject cvlabelState() const {
        QFile f(stateFile(QStringLiteral("cvlabel.json")));
        return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
    }
    void writeCvlabelState(const QJsonObject& state) const {
        QFile f(stateFile(QStringLiteral("cvlabel.json")));
        // Truncating matters when the new state is shorter than the old one, as after a disk is
        // removed; leftover bytes would spoil the JSON.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QJsonDocument(state).toJson());
    }
    // Reads the whole state, appends to its disk list and writes it all back, so the existing
    // disks and other keys survive. The empty label is what makes a disk blank, and the number in
    // the serial keeps serials distinct. 7814037168 sectors of 512 bytes come to about 4 TB.
    void addBlankDisks(const QList<int>& numbers) const {
        QJsonObject state = cvlabelState();
        QJsonArray luns = state.value(QStringLiteral("luns")).toArray();
        for (int n : numbers)
            luns.append(QJsonObject{{QStringLiteral("disk"), n},
                                    {QStringLiteral("label"), QString()},
                                    {QStringLiteral("sectors"), 7814037168.0},
                                    {QStringLiteral("sectorSize"), 512},
                                    {QStringLiteral("vendor"), QStringLiteral("SEAGATE")},
                                    {QStringLiteral("product"), QStringLiteral("ST4000NM0023")},
                                    {QStringLiteral("revision"), QStringLiteral("0004")},
                                    {QStringLiteral("serial"), QStringLiteral("Z1Z0X%1").arg(n)},
                                    {QStringLiteral("configLabel"), QString()}});
        state.insert(QStringLiteral("luns"), luns);
        writeCvlabelState(state);
    }
    // Disk number to label, as the simulated disks carry them.
    QMap<int, QString> diskLabels() const {
        QMap<int, QString> out;
        // Read from the simulator's file and not from the store, so it shows what was really
        // written. Looking up a number that is not listed gives an empty string, the same as a
        // blank disk.
        for (const QJsonValue& v : cvlabelState().value(QStringLiteral("luns")).toArray())
            out.insert(v.toObject().value(QStringLiteral("disk")).toInt(),
                       v.toObject().value(QStringLiteral("label")).toString());
        return out;
    }
    // Searches the store's current list and returns a copy, so a LUN fetched before a Create does
    // not show its effects; fetch it again afterwards. An unknown path fails the test but lets it
    // run on with a default LUN.
    XsanLUN lunAt(const QString& devicePath) const {
        for (const XsanLUN& l : store->luns())
            if (l.devicePath == devicePath)
                return l;
        ADD_FAILURE() << devicePath.toStdString();
        return {};
    }
    // The argument lists leave out the program itself, so index 0 is the first argument, such as
    // addVolume or -f.
    QList<QStringList> runsOf(const QString& toolSuffix) const {
        QList<QStringList> out;
        for (const JournalEntry& e : root->journalFor(toolSuffix))
            out.append(e.argv);
        return out;
    }
    // The label writes (cvlabel -f ... FILE) since the journal was cleared.
    int labelWrites() const {
        int n = 0;
        // Each matching run adds one. Runs with -U or -u also begin with -f but are not label
        // writes, so they are left out. value(0) gives an empty string for a run without
        // arguments, where indexing would be out of range.
        for (const QStringList& argv : runsOf(QStringLiteral("/cvlabel")))
            n += argv.value(0) == QLatin1String("-f") && !argv.contains(QStringLiteral("-U")) &&
                 !argv.contains(QStringLiteral("-u"));
        return n;
    }
    QList<QStringList> addVolumeRuns() const {
        QList<QStringList> out;
        for (const QStringList& argv : runsOf(QStringLiteral("/xsanctl")))
            if (argv.value(0) == QLatin1String("addVolume"))
                out.append(argv);
        return out;
    }

    // Adding the wizard to the layout makes it a child of the dialog, so the returned pointer is
    // valid only until dialog is reset or replaced. open() returns at once, unlike exec(), which
    // leaves the test free to drive the wizard.
    CreateVolumeWizard* openWizard() {
        dialog = std::make_unique<QDialog>();
        auto* layout = new QVBoxLayout(dialog.get());
        auto* wizard = new CreateVolumeWizard(store.get(), &LanguageManager::shared());
        layout->addWidget(wizard);
        dialog->open();
        ViewTest::settle();
        return wizard;
    }
    // Joins column 2, the device path, and column 0, the label text, into rows such as
    // "/dev/rdisk13=LUN03 (new)".
    QStringList labelColumn(CreateVolumeWizard* wizard) const {
        auto* table = wizard->findChild<QTableView*>(QStringLiteral("wizardLabelTable"));
        QStringList out;
        for (int r = 0; r < table->model()->rowCount(); ++r)
            out.append(table->model()->index(r, 2).data().toString() + QLatin1Char('=') +
                       table->model()->index(r, 0).data().toString());
        return out;
    }

    std::unique_ptr<QDialog> dialog;
};

TEST_F(LiveWizardTest, DefaultCreateLabelsOnlyThePlacedDisks) {
    // The administrator first labels disk8 LUN01 in the Label LUN sheet; the wizard's numbering passes over it.
    ASSERT_EQ(StoreTestSupport::thrownBy(store->volumeActions()->labelLUNAssignments(
                  {{QStringLiteral("/dev/rdisk8"), QStringLiteral("LUN01")}}, false)),
              std::nullopt);
    // Opened only after disk8 has its label, so that the numbering finds LUN01 taken and starts
    // the blank disks at LUN02.
    CreateVolumeWizard* wizard = openWizard();
    const XsanLUN spare = lunAt(QStringLiteral("/dev/rdisk7"));
    const XsanLUN lun01 = lunAt(QStringLiteral("/dev/rdisk8"));
    const XsanLUN disk9 = lunAt(QStringLiteral("/dev/rdisk9"));
    const XsanLUN disk13 = lunAt(QStringLiteral("/dev/rdisk13"));
    const XsanLUN disk23 = lunAt(QStringLiteral("/dev/rdisk23"));

    // Disks of Media and Archive are never offered, Archive's data disk with its drifted label included; every
    // free one is, the blank ones under their coming labels, marked as new.
    QStringList offered;
    for (const XsanLUN& l : wizard->draft().availableLUNs())
        offered.append(l.devicePath + QLatin1Char('=') + l.label);
    // The numbers follow the order of the blank disks: 9 gets LUN02, 13 gets LUN03 and 23 gets
    // LUN04. Disks that already carry a label appear without the mark.
    EXPECT_EQ(offered, (QStringList{"/dev/rdisk7=Spare_01", "/dev/rdisk8=LUN01", "/dev/rdisk9=LUN02 (new)",
                                    "/dev/rdisk13=LUN03 (new)", "/dev/rdisk23=LUN04 (new)"}));

    walkTo(wizard, Step::affinities);
    drop(wizard, kMetadata, {disk13.id});
    drop(wizard, kJournal, {disk23.id});
    drop(wizard, kData, {lun01.id, spare.id});
    // The label step marks as new exactly the labels Create writes, those of the placed blank disks 13 and 23; the
    // blank disk 9, placed nowhere, shows the label it would get once placed, not one promised.
    walkTo(wizard, Step::labelLUNs);
    const QStringList preview = labelColumn(wizard);
    QStringList marked;
    for (const QString& row : preview)
        if (row.endsWith(QStringLiteral(" (new)")))
            marked.append(row);
    // Leaving disk 9 out does not move the others up: 13 keeps LUN03 and 23 keeps LUN04, so the
    // labels seen while placing disks are those written later.
    EXPECT_EQ(marked, (QStringList{"/dev/rdisk13=LUN03 (new)", "/dev/rdisk23=LUN04 (new)"}));
    EXPECT_TRUE(preview.contains(QStringLiteral("/dev/rdisk9=LUN02 once placed in a pool")))
        << preview.join('\n').toStdString();
    walkTo(wizard, Step::summary);
    // The second group of the summary lists the pools in the order metadata, journal, data.
    const auto pools = wizard->draft().summaryRows()[1];
    EXPECT_EQ(pools[0].second, QStringLiteral("LUN03 (new)"));
    EXPECT_EQ(pools[1].second, QStringLiteral("LUN04 (new)"));
    EXPECT_EQ(pools[2].second, QStringLiteral("LUN01, Spare_01"));

    // Drops the runs made so far, so the labelling of disk8 at the start is not counted among
    // Create's label writes.
    root->clearJournal();
    // The spy has to exist before Continue is pressed, or an early signal would be missed.
    QSignalSpy dismissed(wizard, &CreateVolumeWizard::dismissed);
    pressContinue(wizard);
    TRY_VERIFY_WITH_TIMEOUT(!dialog->isVisible(), 60000);
    EXPECT_EQ(dismissed.count(), 1);
    // The store's message is in Chinese even though the interface language is set to English.
    EXPECT_EQ(store->lastOperationMessage(), QStringLiteral("已创建卷 NewVolume"));

    // One label write, naming the two placed disks only, with the labels the preview showed.
    EXPECT_EQ(labelWrites(), 1);
    QFile list(stateFile(QStringLiteral("cvlabel-last-list.txt")));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    QStringList written;
    // Comment lines and blank lines are passed over. Of each remaining line only the first two
    // fields, label and device path, are kept, so the other columns do not matter here.
    for (const QString& line : QString::fromUtf8(list.readAll()).split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty() && !line.startsWith(QLatin1Char('#')))
            written.append(line.section(QLatin1Char(' '), 0, 1, QString::SectionSkipEmpty));
    EXPECT_EQ(written, (QStringList{"LUN03 /dev/rdisk13", "LUN04 /dev/rdisk23"}));
    const QMap<int, QString> labels = diskLabels();
    // Disk 9 was offered LUN02 but never placed, so it must still be blank. Disks 2 and 6 show
    // that the labels of Media and Archive were left alone, the drifted one included.
    EXPECT_EQ(labels.value(9), QString());
    EXPECT_EQ(labels.value(13), QStringLiteral("LUN03"));
    EXPECT_EQ(labels.value(23), QStringLiteral("LUN04"));
    EXPECT_EQ(labels.value(2), QStringLiteral("Media_MD"));
    EXPECT_EQ(labels.value(6), QStringLiteral("Archive_D1_old"));

    const QList<QStringList> added = addVolumeRuns();
    ASSERT_EQ(added.size(), 1);
    // Each pool is followed by its role and then its LUNs. The labels are passed bare, as LUN03
    // and not "LUN03 (new)", since the mark is for display only.
    EXPECT_EQ(added[0], (QStringList{"addVolume",     "NewVolume",     "--enableACLs",  "--caseInsensitive",
                                     "--storagePool", "Metadata",      "--metadata",    "--addLUN",
                                     "LUN03",         "--storagePool", "Journal",       "--journal",
                                     "--addLUN",      "LUN04",         "--storagePool", "Data",
                                     "--data",        "--addLUN",      "LUN01",         "--addLUN",
                                     "Spare_01"}));
    // Fetched afresh from the store, which must already know the new volume by the time the dialog
    // has closed.
    EXPECT_EQ(lunAt(QStringLiteral("/dev/rdisk13")).volumeName, QStringLiteral("NewVolume"));
    EXPECT_FALSE(lunAt(QStringLiteral("/dev/rdisk9")).isLabeled);
}

TEST_F(LiveWizardTest, WithOnlyLabelledDisksPlacedNothingIsLabelled) {
    // Free blank disks abound, yet the volume goes on labelled disks only: no label is written at all.
    ASSERT_EQ(StoreTestSupport::thrownBy(store->volumeActions()->labelLUNAssignments(
                  {{QStringLiteral("/dev/rdisk13"), QStringLiteral("Fast_1")},
                   {QStringLiteral("/dev/rdisk23"), QStringLiteral("Fast_2")}},
                  false)),
              std::nullopt);
    // By now disks 13 and 23 count as labelled, which leaves 8 and 9 as the only blank ones.
    CreateVolumeWizard* wizard = openWizard();
    retype(field(wizard, "wizardVolumeName"), QStringLiteral("Fast"));
    walkTo(wizard, Step::affinities);
    drop(wizard, kMetadata, {lunAt(QStringLiteral("/dev/rdisk7")).id});
    drop(wizard, kJournal, {lunAt(QStringLiteral("/dev/rdisk13")).id});
    drop(wizard, kData, {lunAt(QStringLiteral("/dev/rdisk23")).id});
    // Without this the two labels written above would be counted against the expected zero.
    root->clearJournal();
    create(wizard);
    EXPECT_EQ(shownError(wizard), std::nullopt);
    EXPECT_EQ(labelWrites(), 0);
    EXPECT_EQ(addVolumeRuns().size(), 1);
    // The disks' own state is checked too, so a label that reached them by another route than a
    // counted run would still show.
    EXPECT_EQ(diskLabels().value(8), QString());
    EXPECT_EQ(diskLabels().value(9), QString());
}

TEST_F(LiveWizardTest, ForeignOrStaleIdentifiersNeverReachAddVolume) {
    CreateVolumeWizard* wizard = openWizard();
    const XsanLUN mediaData = lunAt(QStringLiteral("/dev/rdisk3"));
    const XsanLUN archiveMetadata = lunAt(QStringLiteral("/dev/rdisk5"));
    // Identifiers dropped from elsewhere: a disk of Media, a disk of Archive, one that names no disk.
    walkTo(wizard, Step::affinities);
    // The drop itself is accepted, yet the pool stays empty: the identifiers are filtered out
    // afterwards, so the return value alone says nothing about what was placed.
    ASSERT_TRUE(drop(wizard, kData, {mediaData.id, archiveMetadata.id, QUuid::createUuid()}));
    EXPECT_TRUE(wizard->draft().affinityAssignments().value(kData).isEmpty());

    // A placed disk that is gone by Create (pulled, or its label cleared elsewhere) stops it, named.
    drop(wizard, kMetadata, {lunAt(QStringLiteral("/dev/rdisk7")).id});
    drop(wizard, kJournal, {lunAt(QStringLiteral("/dev/rdisk13")).id});
    drop(wizard, kData, {lunAt(QStringLiteral("/dev/rdisk23")).id});
    // Disk 7 is removed behind the store's back, after it was placed. The wizard still holds
    // Spare_01 as a valid choice, so only a check made during Create can notice the loss.
    QJsonObject state = cvlabelState();
    QJsonArray luns;
    for (const QJsonValue& v : state.value(QStringLiteral("luns")).toArray())
        if (v.toObject().value(QStringLiteral("disk")).toInt() != 7)
            luns.append(v);
    state.insert(QStringLiteral("luns"), luns);
    writeCvlabelState(state);
    root->clearJournal();
    create(wizard);
    EXPECT_EQ(shownError(wizard),
              QStringLiteral(
                  "LUN “Spare_01” is no longer available (removed, unlabeled or assigned to a volume); no volume was "
                  "created. Adjust it in the storage pool step."));
    EXPECT_TRUE(addVolumeRuns().isEmpty());
    // The placed blank disks were labelled first; no other disk was touched.
    EXPECT_EQ(diskLabels().value(13), QStringLiteral("LUN03"));
    // Here disk 8 is still blank and takes LUN01 in the numbering, with LUN02 going to disk 9, so
    // 13 and 23 again come out as LUN03 and LUN04. Their labels stay on although no volume was
    // made.
    EXPECT_EQ(diskLabels().value(23), QStringLiteral("LUN04"));
    EXPECT_EQ(diskLabels().value(8), QString());
}

TEST_F(LiveWizardTest, ADriftedDiskOfArchiveIsNeverFree) {
    const XsanLUN drifted = lunAt(QStringLiteral("/dev/rdisk6"));
    ASSERT_EQ(drifted.label, QStringLiteral("Archive_D1_old"));
    // Its label matches no volume member, so it does not count as assigned. It is held back only
    // because Archive's configuration expects this disk under another label, which is why both
    // properties have to be looked at.
    ASSERT_FALSE(drifted.isAssignedToVolume());
    EXPECT_TRUE(drifted.isExpectedByVolume());
    CreateVolumeWizard* wizard = openWizard();
    walkTo(wizard, Step::affinities);
    EXPECT_TRUE(drop(wizard, kData, {drifted.id}));
    EXPECT_TRUE(wizard->draft().affinityAssignments().value(kData).isEmpty());

    // Nor does the store let a request name it.
    root->clearJournal();
    // Built by hand to go round the wizard's filter and reach the store directly. LUN_J is not the
    // label of a free disk either, yet the refusal expected below speaks only of Archive's disk.
    const VolumeCreateSpec spec{QStringLiteral("Data2"),
                                true,
                                true,
                                {{kMetadata, VolumePoolRole::metadata, {QStringLiteral("Spare_01")}},
                                 {kJournal, VolumePoolRole::journal, {QStringLiteral("LUN_J")}},
                                 {kData, VolumePoolRole::data, {QStringLiteral("Archive_D1_old")}}}};
    // thrownBy() hands back the message of the refusal, or nullopt when nothing was thrown. The
    // text names both the label found and the one Archive expects.
    EXPECT_EQ(StoreTestSupport::thrownBy(store->volumeActions()->createVolume(spec)),
              QStringLiteral("以下 LUN 已被其他卷的配置使用，禁止用于新卷：Archive_D1_old（配置期望 Archive_D1）"));
    // No xsanctl run of any kind is allowed, not just no addVolume: the refusal has to come before
    // the tool is started.
    EXPECT_TRUE(root->journalFor(QStringLiteral("/xsanctl")).isEmpty());
}

TEST_F(LiveWizardTest, RefusedNamesAndPrefixesWriteNoLabel) {
    // The wizard holds Continue on such a value; Create's own check, met first, is the draft's.
    for (const RefusedCreate& c : refusedCreates()) {
        SCOPED_TRACE((c.name + QLatin1Char('/') + c.prefix).toStdString());
        // A fresh draft for each case, so that a refused name or prefix does not carry over into
        // the next one.
        CreateVolumeDraft draft(store.get(), &LanguageManager::shared());
        // Both of these disks are blank, so a Create that got past the checks would have labels to
        // write and the assertions below would catch it.
        draft.assign(lunAt(QStringLiteral("/dev/rdisk13")).id, kMetadata);
        draft.assign(lunAt(QStringLiteral("/dev/rdisk23")).id, kJournal);
        draft.assign(lunAt(QStringLiteral("/dev/rdisk7")).id, kData);
        draft.setVolumeName(c.name);
        draft.setLabelPrefix(c.prefix);
        root->clearJournal();
        QObject context;
        // waitFor() keeps the event loop running until the coroutine has finished, so the journal
        // and the disk state read below are final.
        const CreateVolumeDraft::CreateOutcome outcome = QCoro::waitFor(CreateVolumeDraft::create(draft, &context));
        // The outcome names the step that holds the bad value, which differs between a refused
        // name and a refused prefix.
        EXPECT_EQ(outcome.refusedOn, c.step);
        EXPECT_EQ(labelWrites(), 0);
        EXPECT_TRUE(addVolumeRuns().isEmpty());
        EXPECT_EQ(diskLabels().value(13), QString());
        EXPECT_EQ(diskLabels().value(23), QString());
    }
}

} // namespace
