// The quota actions without a pane: one listing path for a reload and for the listing after a change, and what a
// failure leaves behind.
#include "Store/QuotaActions.h"
#include "RadaVuvodTestSeed.h"

#include "QuotaTestSupport.h"

#include <QSignalSpy>

using namespace QuotaTest;

namespace {

class QuotaActionsTest : public SignedInFixture {
protected:
    void SetUp() override {
        SignedInFixture::SetUp();
        seed(store).setVolumes({volume("Archive", VolumeState::stopped), volume("Media", VolumeState::started)});
        actions = store->quotaActions();
    }

    void TearDown() override {
        EXPECT_TRUE(settled());
        SignedInFixture::TearDown();
    }

    bool settled() const {
        return waitUntil([&] { return !actions->isLoading(); });
    }
    QStringList names() const {
        QStringList out;
        for (const QuotaEntry& e : actions->entries())
            out << e.name;
        return out;
    }
    QString status() const { return actions->statusMessage().value_or(UiText()).render(); }
    // The snquota runs since the journal was last cleared, each as what it did: "-L" lists, "-S" sets, "-z" clears.
    QStringList runs() const {
        QStringList out;
        for (const JournalEntry& j : root->journalFor(kSnquota))
            out << (j.argv.contains(QStringLiteral("-z"))   ? QStringLiteral("-z")
                    : j.argv.contains(QStringLiteral("-S")) ? QStringLiteral("-S")
                                                            : QStringLiteral("-L"));
        return out;
    }
    QuotaEntry entryNamed(const QString& name) const {
        for (const QuotaEntry& e : actions->entries())
            if (e.name == name)
                return e;
        return {};
    }

    QuotaActions* actions = nullptr;
};

TEST_F(QuotaActionsTest, AppearingListsThePreferredVolumeOnce) {
    QSignalSpy entries(actions, &QuotaActions::entriesChanged);
    actions->appear();
    ASSERT_TRUE(settled());
    EXPECT_EQ(actions->selectedVolumeName(), QStringLiteral("Media"));
    EXPECT_EQ(actions->listedVolumeName(), QStringLiteral("Media"));
    EXPECT_EQ(names(), (QStringList{"alice", "bob", "editors", "/Projects/Feature_Film"}));
    EXPECT_EQ(status(), QStringLiteral("Loaded 4 quotas · volume Media"));
    EXPECT_EQ(runs(), QStringList{"-L"});
    EXPECT_GE(entries.count(), 1);
}

TEST_F(QuotaActionsTest, AReloadAndEveryChangeListThroughTheSameListing) {
    actions->setSelectedVolumeName(QStringLiteral("Media"));
    ASSERT_TRUE(settled());
    root->clearJournal();

    QCoro::waitFor(actions->reload());
    QCoro::waitFor(actions->save(QStringLiteral("Media"), QuotaEntityKind::user, QStringLiteral("root"),
                                 QStringLiteral("1G"), QStringLiteral("2G"), QStringLiteral("1d")));
    EXPECT_EQ(status(), QStringLiteral("Updated quota for User “root” on Media"));
    EXPECT_TRUE(names().contains(QStringLiteral("root"))) << names().join(',').toStdString();
    QCoro::waitFor(actions->clear(entryNamed(QStringLiteral("bob"))));
    EXPECT_EQ(status(), QStringLiteral("Cleared limits for User “bob” on Media"));
    EXPECT_FALSE(names().contains(QStringLiteral("bob")));

    // Each change is followed by the one listing a reload runs, with the same arguments.
    EXPECT_EQ(runs(), (QStringList{"-L", "-S", "-L", "-z", "-L"}));
    QStringList listings;
    for (const JournalEntry& j : root->journalFor(kSnquota))
        if (j.argv.contains(QStringLiteral("-L")))
            listings << j.argv.join(' ');
    ASSERT_EQ(listings.size(), 3);
    EXPECT_EQ(listings.count(listings.first()), 3) << listings.join('\n').toStdString();
    EXPECT_FALSE(actions->isLoading());
    EXPECT_FALSE(store->isBusy());
}

TEST_F(QuotaActionsTest, AFailedChangeOrListingAfterItKeepsTheRowsShown) {
    actions->setSelectedVolumeName(QStringLiteral("Media"));
    ASSERT_TRUE(settled());
    const QStringList before = names();
    QSignalSpy saved(actions, &QuotaActions::saveFinished);

    // The tool refuses the limits: nothing is listed again, the rows stay, the reason is on the status line.
    root->addFault(
        {{"tool", "snquota"}, {"contains", "-S"}, {"exit", 1}, {"stderr", "quota rejected\n"}, {"times", 1}});
    root->clearJournal();
    QCoro::waitFor(actions->save(QStringLiteral("Media"), QuotaEntityKind::user, QStringLiteral("root"), {}, {}, {}));
    ASSERT_EQ(saved.count(), 1);
    EXPECT_FALSE(saved.at(0).at(0).toBool());
    EXPECT_EQ(names(), before);
    EXPECT_TRUE(status().contains(QStringLiteral("quota rejected"))) << status().toStdString();
    EXPECT_EQ(runs(), QStringList{"-S"});
    EXPECT_FALSE(actions->isSaving());

    // The clear is done but the listing after it fails: the rows listed last stay, with the listing's reason.
    root->addFault({{"tool", "snquota"}, {"contains", "-L"}, {"exit", 1}, {"stderr", "volume offline\n"}});
    QCoro::waitFor(actions->clear(entryNamed(QStringLiteral("bob"))));
    EXPECT_EQ(names(), before);
    EXPECT_EQ(actions->listedVolumeName(), QStringLiteral("Media"));
    EXPECT_TRUE(status().contains(QStringLiteral("volume offline"))) << status().toStdString();

    // A reload that fails empties the rows: none of them is known to be on the volume any more.
    QCoro::waitFor(actions->reload());
    EXPECT_TRUE(actions->entries().isEmpty());
    EXPECT_TRUE(actions->listedVolumeName().isEmpty());
    EXPECT_TRUE(status().contains(QStringLiteral("volume offline"))) << status().toStdString();
}

TEST_F(QuotaActionsTest, OnlyTheLatestChoiceOfVolumeLands) {
    actions->setSelectedVolumeName(QStringLiteral("Media"));
    ASSERT_TRUE(settled());
    const QuotaEntry bob = entryNamed(QStringLiteral("bob"));
    root->addFault({{"tool", "snquota"}, {"contains", "Archive"}, {"sleep", 1.0}});
    root->clearJournal();

    actions->setSelectedVolumeName(QStringLiteral("Archive"));
    // The rows of the volume before leave at once, and nothing acts on them meanwhile.
    EXPECT_TRUE(actions->entries().isEmpty());
    EXPECT_TRUE(actions->isLoading());
    QCoro::waitFor(actions->clear(bob));
    actions->setSelectedVolumeName(QStringLiteral("Media"));
    ASSERT_TRUE(settled());
    EXPECT_EQ(actions->listedVolumeName(), QStringLiteral("Media"));
    EXPECT_EQ(names(), (QStringList{"alice", "bob", "editors", "/Projects/Feature_Film"}));
    EXPECT_EQ(status(), QStringLiteral("Loaded 4 quotas · volume Media"));
    EXPECT_FALSE(runs().contains(QStringLiteral("-z")));
}

// No failure is dropped: a clear that fails after the user chose another volume still says so, naming the volume,
// and a second save while one runs is refused aloud.
TEST_F(QuotaActionsTest, AFailedClearAfterAVolumeSwitchAndASecondSaveAreReported) {
    actions->setSelectedVolumeName(QStringLiteral("Media"));
    ASSERT_TRUE(settled());
    root->addFault(
        {{"tool", "snquota"}, {"contains", "-z"}, {"sleep", 0.5}, {"exit", 1}, {"stderr", "snquota: volume busy\n"}});
    QCoro::Task<> clearing = actions->clear(entryNamed(QStringLiteral("bob")));
    actions->setSelectedVolumeName(QStringLiteral("Archive"));
    QCoro::waitFor(std::move(clearing));
    ASSERT_TRUE(settled());
    EXPECT_TRUE(status().startsWith(QStringLiteral("Limits for User “bob” on Media were not cleared: ")))
        << status().toStdString();
    EXPECT_TRUE(status().contains(QStringLiteral("volume busy"))) << status().toStdString();

    root->addFault({{"tool", "snquota"}, {"contains", "-S"}, {"sleep", 0.5}, {"times", 1}});
    QCoro::Task<> saving =
        actions->save(QStringLiteral("Archive"), QuotaEntityKind::user, QStringLiteral("root"), {}, {}, {});
    ASSERT_TRUE(actions->isSaving());
    QCoro::waitFor(actions->save(QStringLiteral("Archive"), QuotaEntityKind::user, QStringLiteral("kai"), {}, {}, {}));
    EXPECT_EQ(status(), QStringLiteral("A quota is being saved; try again when it has finished"));
    QCoro::waitFor(std::move(saving));
}

// What a set came to names its volume and stays over the listing of another volume, which fails on its own (the
// stopped Archive has no mount point) and says so in the pane; a listing of the same volume replaces it.
TEST_F(QuotaActionsTest, AResultNamesItsVolumeAndOutlastsAnotherVolumesListing) {
    actions->setSelectedVolumeName(QStringLiteral("Media"));
    ASSERT_TRUE(settled());
    root->addFault(
        {{"tool", "snquota"}, {"contains", "-S"}, {"exit", 1}, {"stderr", "quota rejected\n"}, {"times", 1}});
    QCoro::waitFor(actions->save(QStringLiteral("Media"), QuotaEntityKind::user, QStringLiteral("root"), {}, {}, {}));
    const QString failed = status();
    EXPECT_TRUE(failed.startsWith(QStringLiteral("Quota for User “root” on Media was not saved: ")))
        << failed.toStdString();

    actions->setSelectedVolumeName(QStringLiteral("Archive"));
    ASSERT_TRUE(settled());
    ASSERT_TRUE(actions->listingFailure().has_value());
    EXPECT_EQ(status(), failed);

    // A save that names no volume is refused in words that do not leave a gap for one.
    QSignalSpy saved(actions, &QuotaActions::saveFinished);
    root->clearJournal();
    QCoro::waitFor(actions->save(QString(), QuotaEntityKind::user, QStringLiteral("root"), {}, {}, {}));
    EXPECT_EQ(status(), QStringLiteral("No volume is chosen; the quota was not saved"));
    EXPECT_EQ(actions->saveFailure()->render(), status());
    ASSERT_EQ(saved.count(), 1);
    EXPECT_FALSE(saved.at(0).at(0).toBool());
    EXPECT_TRUE(runs().isEmpty());

    actions->setSelectedVolumeName(QStringLiteral("Media"));
    ASSERT_TRUE(settled());
    EXPECT_EQ(status(), QStringLiteral("Loaded 4 quotas · volume Media"));
    root->addFault({{"tool", "snquota"}, {"contains", "-L"}, {"exit", 1}, {"stderr", "volume offline\n"}});
    QCoro::waitFor(actions->reload());
    EXPECT_TRUE(status().startsWith(QStringLiteral("Quotas on Media could not be listed: "))) << status().toStdString();
}

// A clear asked while the volume is being listed runs once the listing has ended, on the row as then listed; when
// the row is gone by then, it says so instead of doing nothing without a word.
TEST_F(QuotaActionsTest, AClearAskedDuringAListingRunsAfterItOrSaysWhyNot) {
    actions->setSelectedVolumeName(QStringLiteral("Media"));
    ASSERT_TRUE(settled());
    root->addFault({{"tool", "snquota"}, {"contains", "-L"}, {"sleep", 0.5}, {"times", 1}});
    root->clearJournal();
    QCoro::Task<> listing = actions->reload();
    ASSERT_TRUE(actions->isLoading());
    QCoro::waitFor(actions->clear(entryNamed(QStringLiteral("bob"))));
    QCoro::waitFor(std::move(listing));
    ASSERT_TRUE(settled());
    EXPECT_EQ(runs(), (QStringList{"-L", "-z", "-L"}));
    EXPECT_EQ(status(), QStringLiteral("Cleared limits for User “bob” on Media"));
    EXPECT_FALSE(names().contains(QStringLiteral("bob")));

    // Another volume chosen while the clear waits: Media's rows are no longer listed, and nothing is cleared.
    const QuotaEntry alice = entryNamed(QStringLiteral("alice"));
    root->addFault({{"tool", "snquota"}, {"contains", "Media"}, {"sleep", 0.5}, {"times", 1}});
    listing = actions->reload();
    QCoro::Task<> clearing = actions->clear(alice);
    actions->setSelectedVolumeName(QStringLiteral("Archive"));
    root->clearJournal();
    QCoro::waitFor(std::move(clearing));
    QCoro::waitFor(std::move(listing));
    ASSERT_TRUE(settled());
    EXPECT_FALSE(runs().contains(QStringLiteral("-z")));
    EXPECT_EQ(status(),
              QStringLiteral("Limits for User “alice” on Media were not cleared: the quota is no longer listed"));
}

// A sign-out ends everything of the session: the chosen volume, the rows, the status and failures go at once, and a
// save still running lands nothing, neither its status nor its listing, in the next session.
TEST_F(QuotaActionsTest, ASignOutClearsTheSessionAndARunningSaveLandsNothing) {
    seed(store).setVolumes({volume("Media", VolumeState::stopped), volume("Scratch", VolumeState::online)});
    actions->setSelectedVolumeName(QStringLiteral("Media"));
    ASSERT_TRUE(settled());
    ASSERT_FALSE(actions->entries().isEmpty());
    // Slow enough that the save ends after the next sign-in.
    root->addFault({{"tool", "snquota"}, {"contains", "-S"}, {"sleep", 1.5}, {"times", 1}});
    QSignalSpy finished(actions, &QuotaActions::saveFinished);
    QCoro::Task<> saving =
        actions->save(QStringLiteral("Media"), QuotaEntityKind::user, QStringLiteral("root"), {}, {}, {});
    ASSERT_TRUE(actions->isSaving());

    auth->logout();
    const auto expectCleared = [&] {
        EXPECT_TRUE(actions->selectedVolumeName().isEmpty());
        EXPECT_TRUE(actions->listedVolumeName().isEmpty());
        EXPECT_TRUE(actions->entries().isEmpty());
        EXPECT_FALSE(actions->statusMessage().has_value());
        EXPECT_FALSE(actions->saveFailure().has_value());
        EXPECT_FALSE(actions->isSaving());
        EXPECT_FALSE(actions->isLoading());
    };
    expectCleared();
    QCoro::waitFor(auth->login(root->adminPassword()));
    ASSERT_TRUE(auth->sudoReady());
    QCoro::waitFor(std::move(saving));
    ASSERT_TRUE(waitUntil([&] { return !store->isBusy(); }));
    expectCleared();
    EXPECT_EQ(finished.count(), 0);

    // The new session starts as the first did: on the preferred volume, not the one chosen before.
    actions->appear();
    ASSERT_TRUE(settled());
    EXPECT_EQ(actions->selectedVolumeName(), QStringLiteral("Scratch"));
}

} // namespace
