// The two wizards' drafts without a widget: where a LUN may be placed, the labels a volume request carries, the
// refusals met before anything is written, and Configure SAN's continue rule, requests and summary.
#include "Localization/LanguageManager.h"
#include "RadaVuvodTestSeed.h"
#include "Store/ConfigureSANDraft.h"
#include "Store/CreateVolumeDraft.h"
#include "StoreTestSupport.h"
#include "TryWait.h"

using namespace StoreTestSupport;

namespace {

// Checks both drafts by setting values, reading back what they offer, preview or request, and
// comparing whole results. The volume tests seed the store by hand, and the drafts read it live,
// so reseeding between calls changes what a later create accepts. Where create runs, the fake
// command layer records each call, and an empty record proves that a refusal came before any
// write. The SAN tests use no store, only a language manager. Expected texts are English, so each
// fixture sets the language before its tests compare anything.
const QString kMetadata = QStringLiteral("Metadata");
const QString kJournal = QStringLiteral("Journal");
const QString kData = QStringLiteral("Data");

// Seeding alone is enough for tests that only read a draft. Tests that run create also activate
// the store with the fake, and must then seed again so that the checks start from these lists.
class CreateVolumeDraftTest : public StoreFixture {
protected:
    // Free labelled LUNs, one on a volume, two free unlabelled ones, one unlabelled that Archive counts as its own,
    // and one that Archive's configuration expects under another label.
    XsanLUN a = makeLUN(QStringLiteral("/dev/disk1"), QStringLiteral("A"));
    XsanLUN b = makeLUN(QStringLiteral("/dev/disk2"), QStringLiteral("B"));
    XsanLUN c = makeLUN(QStringLiteral("/dev/disk3"), QStringLiteral("C"));
    XsanLUN onVolume = makeLUN(QStringLiteral("/dev/disk5"), QStringLiteral("Media_D1"), QStringLiteral("Media"));
    XsanLUN blank1 = makeLUN(QStringLiteral("/dev/disk7"), QString());
    XsanLUN blank2 = makeLUN(QStringLiteral("/dev/disk8"), QString());
    // Unlabelled like blank1 and blank2, but its volume name marks it as Archive's. Archive is not
    // among the seeded volumes, so the LUN's own volume name has to be enough to keep it out.
    XsanLUN blankOwned = makeLUN(QStringLiteral("/dev/disk9"), QString(), QStringLiteral("Archive"));
    // Has a label and no volume name, so it would pass for a free LUN. Only the mismatch note
    // keeps it from being offered.
    XsanLUN drifted =
        makeLUN(QStringLiteral("/dev/disk10"), QStringLiteral("Archive_D1_old"), std::nullopt,
                UiText("lun.note.labelMismatch", QStringLiteral("Archive_D1"), QStringLiteral("Archive_D1_old")));

    // The order is part of the expectations: blank1 comes before blank2, which gives them LUN01
    // and LUN02, and blank2 sits at index 5, which the labelling test uses directly.
    QList<XsanLUN> all() const { return {a, b, c, onVolume, blank1, blank2, blankOwned, drifted}; }

    // The base fixture creates the store, so it has to run before anything is seeded. Seeding
    // fills the lists without a command layer or a refresh.
    void SetUp() override {
        StoreFixture::SetUp();
        LanguageManager::shared().setLanguage(AppLanguage::english);
        seed(store).setLuns(all());
        seed(store).setVolumes({makeVolume(QStringLiteral("Media"))});
    }
    void TearDown() override {
        // A refresh still running would outlive the store.
        TRY_VERIFY_WITH_TIMEOUT(!store->isBusy(), 20000);
        StoreFixture::TearDown();
    }
    // Each call gives a fresh draft over the same store. The draft works through a plain pointer,
    // so it must not be used after TearDown has released the store.
    CreateVolumeDraft draft() { return CreateVolumeDraft(store.get(), &LanguageManager::shared()); }
    // An unlabelled LUN handed out by the draft already carries its preview in the label, such as
    // "LUN01 (new)", so comparing labels checks the choice of LUNs, their order and the previews
    // together.
    static QStringList labelsOf(const QList<XsanLUN>& luns) {
        QStringList out;
        for (const XsanLUN& l : luns)
            out.append(l.label);
        return out;
    }
    // Blocks until the coroutine ends, which keeps the local context object alive for the whole
    // run. The task is awaited directly, not through thrownBy, so the tests count on refusals and
    // failures arriving in the outcome and not as exceptions.
    static CreateVolumeDraft::CreateOutcome create(const CreateVolumeDraft& d) {
        QObject context;
        return QCoro::waitFor(CreateVolumeDraft::create(d, &context));
    }
};

TEST_F(CreateVolumeDraftTest, PlacesOnlyTheLUNsThatMayGoIntoTheVolume) {
    CreateVolumeDraft d = draft();
    // Five of the eight seeded LUNs are offered: onVolume, blankOwned and drifted drop out. The
    // unlabelled ones are numbered in store order.
    EXPECT_EQ(labelsOf(d.availableLUNs()), (QStringList{"A", "B", "C", "LUN01 (new)", "LUN02 (new)"}));

    // Each step places one identifier; the pools after it, in the order Metadata, Journal, Data.
    const struct {
        QUuid id;
        QString tag;
        bool taken;
        // The full state after the step, not just the pool it touched. The steps share one draft,
        // so each row builds on the row above, and a refused row repeats the pools before it to
        // show that nothing moved.
        QList<QList<QUuid>> pools;
    } steps[] = {
        {a.id, kJournal, true, {{}, {a.id}, {}}},
        // The journal holds one LUN: a new one sends the old one back.
        {b.id, kJournal, true, {{}, {b.id}, {}}},
        {c.id, kData, true, {{}, {b.id}, {c.id}}},
        {a.id, kData, true, {{}, {b.id}, {c.id, a.id}}},
        // Placed again, it goes to the end of its pool.
        {c.id, kData, true, {{}, {b.id}, {a.id, c.id}}},
        // Moving to another pool takes it out of the first.
        {c.id, kMetadata, true, {{c.id}, {b.id}, {a.id}}},
        // Never taken: unknown, on a volume, unlabelled of another volume, expected by a configuration.
        {QUuid::createUuid(), kData, false, {{c.id}, {b.id}, {a.id}}},
        {onVolume.id, kData, false, {{c.id}, {b.id}, {a.id}}},
        {blankOwned.id, kData, false, {{c.id}, {b.id}, {a.id}}},
        {drifted.id, kData, false, {{c.id}, {b.id}, {a.id}}},
        {blank2.id, kData, true, {{c.id}, {b.id}, {a.id, blank2.id}}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.tag.toStdString() + " " + s.id.toString().toStdString());
        EXPECT_EQ(d.assign(s.id, s.tag), s.taken);
        const auto& pools = d.affinityAssignments();
        // A tag without an entry reads as an empty list, so the comparison does not depend on
        // whether an empty pool is kept in the map or left out.
        EXPECT_EQ((QList<QList<QUuid>>{pools.value(kMetadata), pools.value(kJournal), pools.value(kData)}), s.pools);
    }
    // Metadata holds c, Journal b and Data a and blank2, which leaves blank1. The numbers do not
    // shift when a LUN is placed: blank1 is still LUN01 and the placed blank2 still LUN02.
    EXPECT_EQ(labelsOf(d.availableLUNs()), QStringList{"LUN01 (new)"});
    EXPECT_EQ(labelsOf(d.placedLUNs(kData)), (QStringList{"A", "LUN02 (new)"}));
    // An unknown pool is refused even though the LUN is placed elsewhere, and a stays in Data,
    // which is why the next removal succeeds.
    EXPECT_FALSE(d.removeFromPool(a.id, QStringLiteral("Nowhere")));
    EXPECT_TRUE(d.removeFromPool(a.id, kData));
    EXPECT_EQ(d.affinityAssignments().value(kData), QList<QUuid>{blank2.id});

    // Without auto-label an unlabelled LUN is neither offered nor taken.
    d.setAutoLabel(false);
    // b and c are still placed and a has just been taken out of Data, so a is the only free LUN
    // with a label of its own.
    EXPECT_EQ(labelsOf(d.availableLUNs()), QStringList{"A"});
    EXPECT_FALSE(d.assign(blank1.id, kData));

    // The selection is handed over once.
    d.selectAvailableLUN(a.id);
    EXPECT_EQ(d.takeSelectedAvailableLUN(), a.id);
    EXPECT_EQ(d.takeSelectedAvailableLUN(), std::nullopt);
}

TEST_F(CreateVolumeDraftTest, TheRequestCarriesWrittenLabelsAndTheSummaryThoseToBeWritten) {
    CreateVolumeDraft d = draft();
    d.setVolumeName(QStringLiteral("  Vol1 "));
    d.setAcls(false);
    d.assign(blank1.id, kMetadata);
    d.assign(b.id, kJournal);
    d.assign(c.id, kData);
    d.assign(blank2.id, kData);

    // Until Create has labelled them, the unlabelled LUNs are not in the request.
    const VolumeCreateSpec expected{QStringLiteral("Vol1"),
                                    false,
                                    true,
                                    {{kJournal, VolumePoolRole::journal, {"B"}}, {kData, VolumePoolRole::data, {"C"}}}};
    // blank1 was the only LUN in Metadata, so that pool is missing from the request altogether,
    // while Data shrinks from two LUNs to C. The name is trimmed here, whereas the summary below
    // shows it with its blanks.
    EXPECT_EQ(d.makeVolumeCreateSpec(), expected);
    const auto rows = d.summaryRows();
    EXPECT_EQ(rows[0][0].second, QStringLiteral("  Vol1 "));
    EXPECT_EQ(rows[0][1].second, QStringLiteral("Off"));
    EXPECT_EQ(rows[1], (QList<std::pair<QString, QString>>{
                           {"Metadata", "LUN01 (new)"}, {"Journal", "B"}, {"Data", "C, LUN02 (new)"}}));
    EXPECT_EQ(rows[2][1].second, QStringLiteral("—"));

    // The label step previews the label each LUN carries or will get; a refused prefix offers none.
    const auto labelColumn = [&d] {
        QStringList out;
        for (const CreateVolumeDraft::LabelStepRow& row : d.labelStepRows())
            out.append(row.label);
        return out;
    };
    // Seven rows for eight LUNs: onVolume has none. The dash belongs to blankOwned, which gets no
    // new label because Archive counts it as its own, and drifted shows the label it carries now.
    EXPECT_EQ(labelColumn(), (QStringList{"A", "B", "C", "LUN01 (new)", "LUN02 (new)", "—", "Archive_D1_old"}));
    d.setLabelPrefix(QStringLiteral("My LUN"));
    // Rows 3 and 4 are blank1 and blank2, the only ones whose label depends on the prefix. The
    // blank inside "My LUN" gets it refused, and blank1's preview disappears from the Metadata
    // summary as well.
    EXPECT_EQ(labelColumn().mid(3, 2), (QStringList{"—", "—"}));
    EXPECT_EQ(d.summaryRows()[1][0].second, QStringLiteral("—"));
}

TEST_F(CreateVolumeDraftTest, RefusalsHoldContinueBackOnTheirStep) {
    const struct {
        QString name;
        QString prefix;
        CreateVolumeDraft::Step step;
        bool canContinue;
        // Kept apart from canContinue because the two can differ: a blank name and a refused
        // prefix both hold Continue back while no name message is shown.
        bool nameShown;
    } cases[] = {
        {QStringLiteral("Vol1"), QStringLiteral("LUN"), CreateVolumeDraft::Step::nameAndOptions, true, false},
        // A blank name holds Continue back without a message.
        {QStringLiteral("   "), QStringLiteral("LUN"), CreateVolumeDraft::Step::nameAndOptions, false, false},
        {QStringLiteral("1Vol"), QStringLiteral("LUN"), CreateVolumeDraft::Step::nameAndOptions, false, true},
        {QStringLiteral(" media "), QStringLiteral("LUN"), CreateVolumeDraft::Step::summary, false, true},
        // A refused prefix holds only the label step.
        {QStringLiteral("Vol1"), QStringLiteral("-x"), CreateVolumeDraft::Step::labelLUNs, false, false},
        {QStringLiteral("Vol1"), QStringLiteral("-x"), CreateVolumeDraft::Step::affinities, true, false},
    };
    // The step is set directly, so a case can reach a later step with values that would have been
    // stopped earlier. " media " relies on this: it clashes with the seeded Media despite its case
    // and blanks, and is still refused on the summary.
    for (const auto& c : cases) {
        SCOPED_TRACE((c.name + QLatin1Char('/') + c.prefix).toStdString());
        CreateVolumeDraft d = draft();
        d.setVolumeName(c.name);
        d.setLabelPrefix(c.prefix);
        d.setStep(c.step);
        EXPECT_EQ(d.canContinue(), c.canContinue);
        EXPECT_EQ(d.shownNameRefusal().has_value(), c.nameShown);
    }

    // The pools check names the first empty pool.
    CreateVolumeDraft d = draft();
    EXPECT_EQ(d.affinityValidationError(), UiText("wiz.vol.err.metadata"));
    d.assign(a.id, kMetadata);
    EXPECT_EQ(d.affinityValidationError(), UiText("wiz.vol.err.journal"));
    d.assign(b.id, kJournal);
    EXPECT_EQ(d.affinityValidationError(), UiText("wiz.vol.err.data"));
    d.assign(c.id, kData);
    EXPECT_EQ(d.affinityValidationError(), std::nullopt);
    // Filling pools does not move the draft, so it is still on the step it started on and has
    // nothing to go back to.
    EXPECT_FALSE(d.canGoBack());
}

TEST_F(CreateVolumeDraftTest, CreateChecksEverythingBeforeTheFirstLabel) {
    // Has to be set before activation, so that a refresh from the fake reports the same LUNs as
    // the seeded lists.
    fake->snapshot.luns = all();
    activateFake(false);
    seed(store).setLuns(all());
    seed(store).setVolumes({makeVolume(QStringLiteral("Media"))});

    // Fills all three pools so that only the name or the prefix can cause a refusal. blank2 is in
    // Data on purpose: without an unlabelled LUN the prefix would not be checked.
    const auto placed = [this](const QString& name, const QString& prefix) {
        CreateVolumeDraft d = draft();
        d.assign(a.id, kMetadata);
        d.assign(b.id, kJournal);
        d.assign(blank2.id, kData);
        // Changed once the unlabelled LUN is placed: a refused prefix would not have offered it.
        d.setVolumeName(name);
        d.setLabelPrefix(prefix);
        return d;
    };
    const struct {
        QString name;
        QString prefix;
        // The step that holds the refused entry. A bad name points to the name step and a bad
        // prefix to the label step, even though create is run for the whole draft at once.
        std::optional<CreateVolumeDraft::Step> refusedOn;
    } refused[] = {
        {QString(80, QLatin1Char('V')), QStringLiteral("LUN"), CreateVolumeDraft::Step::nameAndOptions},
        {QStringLiteral("Media"), QStringLiteral("LUN"), CreateVolumeDraft::Step::nameAndOptions},
        {QStringLiteral("Vol1"), QStringLiteral(" "), CreateVolumeDraft::Step::labelLUNs},
        {QStringLiteral("Vol1"), QStringLiteral("My LUN"), CreateVolumeDraft::Step::labelLUNs},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE((r.name + QLatin1Char('/') + r.prefix).toStdString());
        const CreateVolumeDraft::CreateOutcome outcome = create(placed(r.name, r.prefix));
        EXPECT_FALSE(outcome.created);
        EXPECT_EQ(outcome.refusedOn, r.refusedOn);
        // The one fake serves all cases and its record is not cleared between them, so a write
        // made by any earlier case would show up here too.
        EXPECT_TRUE(fake->calls.isEmpty()) << fake->calls.join(QLatin1Char(',')).toStdString();
    }

    // An empty pool, or a placed LUN the store no longer offers (gone, or on another volume now): a failure,
    // nothing written.
    CreateVolumeDraft d = placed(QStringLiteral("Vol1"), QStringLiteral("LUN"));
    d.removeFromPool(blank2.id, kData);
    // An empty pool is reported as a failure text, unlike a bad name or prefix, which is reported
    // as a step. With blank2 removed, Data is the empty one.
    EXPECT_EQ(create(d).failure, UiText("wiz.vol.err.data"));
    d.assign(c.id, kData);
    // A copy keeps c's identifier, so the draft still finds its placed LUN in the second list, but
    // now on Media. In the first list c is absent. Both lead to the same failure, which names the
    // LUN by its label.
    XsanLUN taken = c;
    taken.volumeName = QStringLiteral("Media");
    for (const QList<XsanLUN>& offered : {QList<XsanLUN>{a, b, blank1, blank2}, QList<XsanLUN>{a, b, taken}}) {
        seed(store).setLuns(offered);
        EXPECT_EQ(create(d).failure, UiText("wiz.vol.err.lunGone", QStringLiteral("C")));
    }
    EXPECT_TRUE(fake->calls.isEmpty());

    // With only labelled LUNs placed the prefix does not matter and nothing is labelled.
    seed(store).setLuns(all());
    d.setLabelPrefix(QStringLiteral("My LUN"));
    const CreateVolumeDraft::CreateOutcome outcome = create(d);
    EXPECT_TRUE(outcome.created);
    EXPECT_EQ(outcome.failure, std::nullopt);
    // The single entry shows that the labelling command is skipped altogether when A, B and C fill
    // the pools, not sent with an empty list.
    EXPECT_EQ(fake->calls, QStringList{"createVolume Vol1"});
}

TEST_F(CreateVolumeDraftTest, CreateLabelsOnlyThePlacedUnlabelledLUNsThenSendsThem) {
    QList<XsanLUN> labelled = all();
    // Index 5 is blank2. The snapshot shows the LUNs as they look once labelled, so a refresh
    // after the labelling step finds LUN02 in place.
    labelled[5].label = QStringLiteral("LUN02");
    labelled[5].isLabeled = true;
    fake->snapshot.luns = labelled;
    activateFake(false);
    // Puts the unlabelled state back into the store after activation. With the snapshot's LUNs,
    // blank2 would already have its label and create would have nothing to write.
    seed(store).setLuns(all());

    CreateVolumeDraft d = draft();
    d.setVolumeName(QStringLiteral("Vol1"));
    d.assign(a.id, kMetadata);
    d.assign(b.id, kJournal);
    d.assign(blank2.id, kData);
    const CreateVolumeDraft::CreateOutcome outcome = create(d);
    EXPECT_TRUE(outcome.created) << (outcome.failure ? outcome.failure->render().toStdString() : std::string());
    // blank1 is not placed, so it gets no label, yet its number is not reused: blank2 is written
    // as LUN02, just as the preview promised.
    EXPECT_EQ(fake->lastLabels, (QList<LUNLabelAssignment>{{blank2.devicePath, QStringLiteral("LUN02")}}));
    EXPECT_EQ(fake->calls, (QStringList{"labelLUNs", "createVolume Vol1"}));
    // The last pool is Data. Its label can only be there because the request was built after
    // labelling; built earlier, it would have left blank2 out.
    EXPECT_EQ(fake->lastVolumeSpec.pools.last().lunLabels, QStringList{"LUN02"});
}

// ---- Configure SAN ------------------------------------------------------------------------------------------

using Field = ConfigureSANDraft::Field;
using Mode = ConfigureSANDraft::Mode;
using Step = ConfigureSANDraft::Step;

// The draft is a member and so is constructed before SetUp chooses English. Its texts therefore
// have to follow the language manager when they are rendered, not when the draft is made.
class ConfigureSANDraftTest : public ::testing::Test {
protected:
    void SetUp() override { LanguageManager::shared().setLanguage(AppLanguage::english); }
    ConfigureSANDraft d{&LanguageManager::shared()};

    void fill(const QList<std::pair<Field, QString>>& values) {
        for (const auto& [field, text] : values)
            d.setValue(field, text);
    }
    // The blanks around the values are deliberate: requests must drop them and summaries must keep
    // them. The full name is left unset because Continue does not require it.
    void fillCreate() {
        fill({{Field::sanName, QStringLiteral("  Studio ")},
              {Field::certAuthName, QStringLiteral("xsan_cert")},
              {Field::certAdminEmail, QStringLiteral(" admin@demo.lan ")},
              {Field::dirAdminAccount, QStringLiteral(" diradmin ")},
              {Field::dirAdminPassword, QStringLiteral(" pw 1")},
              {Field::dirAdminPasswordConfirm, QStringLiteral(" pw 1")}});
    }
    // Leaves the directory account and the directory master untouched, so a draft that went
    // through fillCreate before still holds its " diradmin " afterwards.
    void fillJoin() {
        fill({{Field::sanName, QStringLiteral("DemoSAN")},
              {Field::controllerName, QStringLiteral(" mdc1.demo.lan ")},
              {Field::controllerUser, QStringLiteral("admin")},
              {Field::controllerPassword, QStringLiteral("secret")},
              {Field::dirAdminPassword, QStringLiteral("dirpw")}});
    }
    // One advance leads from the introduction to the settings. The mode is chosen first because it
    // decides which fields the settings step requires.
    void goToSettings(Mode mode) {
        d.setMode(mode);
        d.advance();
        ASSERT_EQ(d.step(), Step::settings);
    }
};

TEST_F(ConfigureSANDraftTest, DefaultsComeFromTheStoredSanOnceAndNeverOverTypedValues) {
    const struct {
        QString sanName;
        QString typedSanName;
        // Derived from the SAN name that holds after the defaults: the stored DemoSAN gives
        // DemoSAN_cert, a typed name wins and gives Typed_cert, and with neither the result is
        // xsan_cert.
        QString certName;
    } cases[] = {
        {QStringLiteral("DemoSAN"), QString(), QStringLiteral("DemoSAN_cert")},
        {QString(), QString(), QStringLiteral("xsan_cert")},
        {QStringLiteral("DemoSAN"), QStringLiteral("Typed"), QStringLiteral("Typed_cert")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sanName.toStdString() + "/" + c.typedSanName.toStdString());
        ConfigureSANDraft draft(&LanguageManager::shared());
        // Runs before the defaults are filled in. Setting an empty text counts as not typed, so
        // the stored name still goes in.
        draft.setValue(Field::sanName, c.typedSanName);
        SANInfo san;
        san.name = c.sanName;
        san.adminEmail = QStringLiteral("ops@demo.lan");
        draft.fillDefaults(san, QStringLiteral("localadmin"));
        EXPECT_EQ(draft.value(Field::sanName), c.typedSanName.isEmpty() ? c.sanName : c.typedSanName);
        EXPECT_EQ(draft.value(Field::certAuthName), c.certName);
        EXPECT_EQ(draft.value(Field::certAdminEmail), QStringLiteral("ops@demo.lan"));
        EXPECT_EQ(draft.value(Field::controllerUser), QStringLiteral("localadmin"));
        EXPECT_EQ(draft.value(Field::dirAdminFullName), QStringLiteral("Directory Administrator"));
        EXPECT_EQ(draft.value(Field::dirAdminAccount), QStringLiteral("diradmin"));
        // Derived once: a later rename leaves the certificate alone.
        draft.setValue(Field::sanName, QStringLiteral("Other"));
        draft.fillDefaults(san, QStringLiteral("localadmin"));
        EXPECT_EQ(draft.value(Field::certAuthName), c.certName);
    }
}

TEST_F(ConfigureSANDraftTest, ContinueFollowsTheRequiredFieldsOfEachMode) {
    // Only the settings step holds Continue back.
    EXPECT_TRUE(d.canContinue());
    // Each case changes one field of a complete form. The confirmation " pw 1 " differs from " pw
    // 1" by one trailing blank and is refused, so passwords are compared untrimmed. Fields of the
    // other mode are ignored: a new SAN needs no controller name.
    const struct {
        Mode mode;
        Field field;
        QString value;
        bool canContinue;
    } cases[] = {
        {Mode::createNew, Field::sanName, QStringLiteral("   "), false},
        {Mode::createNew, Field::certAuthName, QStringLiteral(" "), false},
        {Mode::createNew, Field::certAdminEmail, QString(), false},
        {Mode::createNew, Field::dirAdminAccount, QStringLiteral("  "), false},
        {Mode::createNew, Field::dirAdminPasswordConfirm, QStringLiteral(" pw 1 "), false},
        {Mode::createNew, Field::dirAdminFullName, QString(), true},
        {Mode::createNew, Field::controllerName, QString(), true},
        {Mode::joinBackup, Field::controllerName, QStringLiteral(" "), false},
        {Mode::joinBackup, Field::controllerUser, QStringLiteral(" "), false},
        {Mode::joinBackup, Field::controllerPassword, QString(), false},
        // Passwords of blanks count as typed; the directory master is optional.
        {Mode::joinBackup, Field::controllerPassword, QStringLiteral("  "), true},
        {Mode::joinBackup, Field::odMaster, QString(), true},
        {Mode::joinBackup, Field::dirAdminPassword, QString(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.field));
        // A new draft for each case, since values would otherwise carry over from the case before
        // and hide a missing field.
        d = ConfigureSANDraft(&LanguageManager::shared());
        goToSettings(c.mode);
        c.mode == Mode::createNew ? fillCreate() : fillJoin();
        // Confirms that the filled form passes, so a refusal after the next line can only come
        // from the one changed field.
        EXPECT_TRUE(d.canContinue());
        d.setValue(c.field, c.value);
        EXPECT_EQ(d.canContinue(), c.canContinue);
    }

    // A mismatched confirmation never goes on; the steps go forward to the summary and back to the start.
    d = ConfigureSANDraft(&LanguageManager::shared());
    goToSettings(Mode::createNew);
    fillCreate();
    d.setValue(Field::dirAdminPasswordConfirm, QStringLiteral("other"));
    // advance makes the check itself instead of counting on a disabled Continue: it returns the
    // message and stays on the settings.
    EXPECT_EQ(d.advance(), UiText("wiz.san.passwordMismatch"));
    EXPECT_EQ(d.step(), Step::settings);
    d.setValue(Field::dirAdminPasswordConfirm, QStringLiteral(" pw 1"));
    EXPECT_EQ(d.advance(), std::nullopt);
    EXPECT_EQ(d.advance(), std::nullopt);
    EXPECT_EQ(d.step(), Step::summary);
    // On the last step advance reports no error and does not move, so a missing error alone does
    // not mean that the step changed.
    EXPECT_EQ(d.advance(), std::nullopt);
    EXPECT_EQ(d.step(), Step::summary);
    // Three moves back match the three forward: introduction to settings, one step in between,
    // then the summary. The fourth is refused.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(d.back());
    EXPECT_FALSE(d.back());
    EXPECT_EQ(d.step(), Step::introduction);
}

TEST_F(ConfigureSANDraftTest, RequestsAreTrimmedAndSummariesShowValuesAsTyped) {
    fillCreate();
    d.setValue(Field::dirAdminFullName, QStringLiteral(" Dir Admin "));
    // Everything typed is trimmed except the password, where a leading blank may be part of the
    // secret. No mode is set in this test, so it also relies on a new draft starting in createNew.
    const CreateSanMasterSpec create{QStringLiteral("Studio"),         QStringLiteral("xsan_cert"),
                                     QStringLiteral("admin@demo.lan"), QStringLiteral("Dir Admin"),
                                     QStringLiteral("diradmin"),       QStringLiteral(" pw 1")};
    EXPECT_EQ(d.createRequest(), create);
    EXPECT_EQ(d.operationSummary(),
              QStringLiteral("Will create SAN “  Studio ” with this Mac as primary metadata controller and initialize "
                             "the Open Directory master.\nDirectory admin:  diradmin "));
    EXPECT_EQ(d.summaryRows(), (QList<std::pair<QString, QString>>{{"Mode", "Configure a new SAN"},
                                                                   {"SAN", "  Studio "},
                                                                   {"Certificate", "xsan_cert"},
                                                                   {"Email", " admin@demo.lan "},
                                                                   {"OD account", " diradmin "}}));

    // Joining: a master of blanks is sent, and summarised, as the primary host.
    d.setMode(Mode::joinBackup);
    // Changing the mode keeps the values typed for creating, so the account is overwritten here;
    // otherwise the summary below would show it with its blanks.
    fill({{Field::sanName, QStringLiteral("DemoSAN")}, {Field::dirAdminAccount, QStringLiteral("diradmin")}});
    fillJoin();
    d.setValue(Field::odMaster, QStringLiteral("  "));
    const JoinSanReplicaSpec join{QStringLiteral("DemoSAN"),       QStringLiteral("mdc1.demo.lan"),
                                  QStringLiteral("admin"),         QStringLiteral("secret"),
                                  QStringLiteral("mdc1.demo.lan"), QStringLiteral("diradmin"),
                                  QStringLiteral("dirpw")};
    EXPECT_EQ(d.joinRequest(), join);
    // Both hosts come from the same typed " mdc1.demo.lan ". The primary is shown as typed, hence
    // the double blanks, while the directory master has been resolved and trimmed as in the
    // request.
    EXPECT_EQ(d.operationSummary(),
              QStringLiteral("Will join SAN “DemoSAN”, connect to primary  mdc1.demo.lan , make this Mac a metadata "
                             "replica, and sync directory service mdc1.demo.lan.\nDirectory admin: diradmin"));
    EXPECT_EQ(d.summaryRows().at(3), (std::pair<QString, QString>{"OD Master", "mdc1.demo.lan"}));
    d.setValue(Field::odMaster, QStringLiteral(" od.demo.lan "));
    // A master that is more than blanks replaces the primary host as the fallback, and is trimmed
    // like the other host names.
    EXPECT_EQ(d.joinRequest().odMaster, QStringLiteral("od.demo.lan"));
}

} // namespace
