// Every kind of action that changes the host, through the store's one operation path: a quit (SIGTERM) waits for
// it and the finishing sheet names it, a refresh waits for it or goes on as its kind says, and its failure, even
// one that comes during the finishing wait, reaches the screen it was started on and the finishing sheet.
#include "../Store/FakeXsanBackend.h"
#include "ACLOnDisk.h"
#include "AppDelegate.h"
#include "Auth/AuthSession.h"
#include "BrimhallApp.h"
#include "FakeServices.h"
#include "Localization/LanguageManager.h"
#include "RadaVuvodTestSeed.h"
#include "Services/DNSService.h"
#include "Services/Outcome.h"
#include "Services/SystemDiscovery.h"
#include "SimRoot.h"
#include "Store/DNSActions.h"
#include "Store/Operation.h"
#include "Store/QuotaActions.h"
#include "Store/RadaVuvod.h"
#include "Store/RadaVuvodDeploymentActions.h"
#include "Store/RadaVuvodDirectoryActions.h"
#include "Store/RadaVuvodFileActions.h"
#include "Store/RadaVuvodVolumeActions.h"
#include "Store/UnfinishedWrites.h"
#include "TestLUN.h"
#include "TryWait.h"
#include "ViewTestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QJsonObject>
#include <QLabel>
#include <QTimer>

#include <csignal>
#include <unistd.h>

namespace {

// Milliseconds, so 90 seconds. It is an upper limit for the slow waits, which end as soon as their
// condition holds.
constexpr int kSlow = 90000;

// A missing text becomes an empty string, so a check for an expected message fails with a readable
// result instead of reading an empty optional. The language is fixed to English whatever the
// interface shows.
QString english(const std::optional<UiText>& text) {
    return text ? text->render(AppLanguage::english) : QString();
}

XsanVolume volumeNamed(const QString& name, VolumeState state) {
    XsanVolume v;
    // The id is derived from the name, and the tests compute it again to address the volume, so
    // the "volume:" prefix has to be the same in both places.
    v.id = SystemDiscovery::stableID(QStringLiteral("volume:") + name);
    v.name = name;
    v.state = state;
    return v;
}

DirectoryUser userNamed(const QString& name, qint64 uid) {
    DirectoryUser u;
    // As with volumes, the tests find the user by recomputing this id from "user:" and the short
    // name.
    u.id = SystemDiscovery::stableID(QStringLiteral("user:") + name);
    u.shortName = name;
    u.fullName = name;
    u.uid = uid;
    u.primaryGroup = QStringLiteral("20");
    return u;
}

// One application signed in to a laid-out host; the store's command layer and services are fakes that hold and
// fail on request, the DNS service manager is the live one on the laid-out host.
class OperationPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.ok());
        LanguageManager::shared().setLanguage(AppLanguage::english);
        AppDelegate::setVisibleFrameForTesting(QRect(0, 0, 2560, 1440));
        // The first two limits are ten minutes, far above kSlow, so a test's own wait runs out
        // before they do. The setting is static, which is why TearDown sets it again.
        BrimhallApp::setFinishingLimits(std::chrono::milliseconds(600000), std::chrono::milliseconds(600000),
                                        std::chrono::milliseconds(1000));
        app = std::make_unique<BrimhallApp>();
        app->launch();
        // The signal is counted and nothing else is done with it, so the test process lives on
        // after a quit and one application can be asked to quit several times.
        QObject::connect(app.get(), &BrimhallApp::readyToQuit, [this] { ++quits; });
        store = app->store();
        QCoro::waitFor(app->auth()->login(root.adminPassword()));
        ASSERT_TRUE(app->auth()->sudoReady());
        // The file roots are copied into the fake's snapshot just below; copying them before the
        // first load has ended would give the fake an empty list.
        TRY_VERIFY_WITH_TIMEOUT(!store->fileRoots().isEmpty() && !store->isBusy(), kSlow);

        // What every refresh reads from now on, so a read-back keeps the laid-out state.
        backend->snapshot.fileRoots = store->fileRoots();
        // One volume in each state, because the store refuses to start a running volume or stop a
        // stopped one, and both operations need a target they may run on.
        backend->snapshot.volumes = {volumeNamed(QStringLiteral("Stopped"), VolumeState::stopped),
                                     volumeNamed(QStringLiteral("Running"), VolumeState::online)};
        // The label cases write to disk9. disk8 carries the label Spare_01, which the pools of the
        // volume to be created refer to.
        XsanLUN blank =
            testLUN(SystemDiscovery::stableID(QStringLiteral("lun:/dev/disk9")), QStringLiteral("/dev/disk9"));
        blank.status = LUNStatus::online;
        XsanLUN spare = testLUN(SystemDiscovery::stableID(QStringLiteral("lun:/dev/disk8")),
                                QStringLiteral("/dev/disk8"), QStringLiteral("Spare_01"));
        spare.status = LUNStatus::online;
        backend->snapshot.luns = {blank, spare};
        // From here the store works through the fake backend and services. The snapshot has to be
        // filled by now, because the refresh that follows loads the store from it.
        store->activate(app->auth(), backend, fakes.services());
        QCoro::waitFor(store->refresh());
        seed(store).setDirectoryUsers({userNamed(QStringLiteral("zoe"), 1030)});
        DirectoryGroup editors;
        editors.id = SystemDiscovery::stableID(QStringLiteral("group:editors"));
        editors.shortName = QStringLiteral("editors");
        seed(store).setDirectoryGroups({editors});
        // The fake directory gets the same users and groups as the store, so a directory read
        // after one of the writes still finds zoe and editors.
        fakes.directory->listing.users = store->directoryUsers();
        fakes.directory->listing.groups = store->directoryGroups();
        // The directory cases pass no administrator name or password when they start, so the store
        // has to hold them beforehand.
        store->directoryActions()->rememberDirectoryAdmin(QStringLiteral("diradmin"), QStringLiteral("pw"),
                                                          QStringLiteral("/LDAPv3/127.0.0.1"));
        app->store()->quotaActions()->setSelectedVolumeName(QStringLiteral("Running"));
        TRY_VERIFY(!app->store()->quotaActions()->isLoading());
    }

    void TearDown() override {
        // The application goes first, while the limits and the screen frame set for the test still
        // hold. Both are static and would otherwise carry over into the next test.
        app.reset();
        ViewTest::settle();
        BrimhallApp::setFinishingLimits(std::chrono::milliseconds(30000), std::chrono::milliseconds(20000));
        AppDelegate::setVisibleFrameForTesting(std::nullopt);
    }

    QString finishingText() const {
        // Without a sheet the text is empty, so a check or a wait for some wording is simply false
        // and no null pointer is followed.
        QDialog* sheet = app->finishingWindow();
        return sheet ? ViewTest::child<QLabel>(sheet, QStringLiteral("finishingItems"))->text() : QString();
    }

    // A file of the laid-out volume, with the entries it holds as the fake ACL service reads them.
    QUuid fileOnVolume(const QString& path) {
        fakes.acls->onDisk.insert(path, ACLOnDisk::entries(path));
        return SystemDiscovery::stableID(QStringLiteral("file:") + path);
    }

    SimRoot root{{QStringLiteral("--profile"), QStringLiteral("demo")}};
    std::unique_ptr<BrimhallApp> app;
    // Obtained from app and not to be used once TearDown has reset it.
    RadaVuvod* store = nullptr;
    // Shared with the store through activate(), so the tests can set holds and failures and read
    // the calls while the store is using it.
    std::shared_ptr<FakeXsanBackend> backend = std::make_shared<FakeXsanBackend>();
    FakeServices::All fakes;
    int quits = 0;
};

// Takes each row of the table through the same steps: arm a held failure, start the operation, ask
// for a refresh, send SIGTERM, release, then look for the failure on the finishing sheet and in
// the place the kind's rules name. The rows share one application and one host, so a row has to
// end with both idle before the next begins.
TEST_F(OperationPathTest, EveryKindIsWaitedForByQuitAndRefreshAndReportsItsFailureWhereItStarted) {
    const QString boom = QStringLiteral("the tool failed: boom");
    const QString readme = QStringLiteral("/Volumes/Media/Shared/README.txt");
    const QString shared = QStringLiteral("/Volumes/Media/Shared");
    ACLEntry entry;
    entry.principal = root.adminUser();
    entry.permissions = {ACLPermission::readData};
    const VolumeCreateSpec volumeSpec{QStringLiteral("Projects"),
                                      true,
                                      true,
                                      {{QStringLiteral("M"), VolumePoolRole::metadata, {QStringLiteral("Spare_01")}},
                                       {QStringLiteral("J"), VolumePoolRole::journal, {QStringLiteral("Spare_01")}},
                                       {QStringLiteral("D"), VolumePoolRole::data, {QStringLiteral("Spare_01")}}}};

    // How each kind is held and made to fail, and how it starts; what the finishing sheet calls it.
    struct Case {
        OperationKind kind;
        // Compared with the exact English text of the running write, and used again as the start
        // of its failure line on the finishing sheet.
        QString title;
        // Runs before the operation starts and may do real work first: the DNS stop row has to
        // bring the service up here.
        std::function<void()> holdAndFail;
        std::function<void()> release;
        // A function rather than a task, because a QCoro task begins running when it is created;
        // the operations would otherwise start while the table is being built, before their holds
        // are set.
        std::function<QCoro::Task<>()> start;
        // What the screen it was started on says of the failure, when not the tool's own words.
        QString failure = {};
    };
    // The fakes keep the address of this flag, so it has to outlive the operations they hold. The
    // loop sets it back to false for each row.
    bool released = false;
    // Returns the arming step instead of doing it, so that nothing is armed until the row's turn
    // comes. op is copied because it is a parameter and is gone when the returned function runs;
    // the rest refers to locals of the test and to the fixture.
    const auto xsan = [&](const char* op) {
        return [&, op] {
            backend->holds.insert(QString::fromLatin1(op), &released);
            backend->failures.insert(QString::fromLatin1(op), FakeXsanBackend::failure(boom));
        };
    };
    // The same for the scripted services, which keep their own holds and failures: the row names
    // the service and the call that is to wait and then fail.
    const auto script = [&](FakeServices::Script& fake, const char* op) {
        return [&, op] {
            fake.holds[QString::fromLatin1(op)] = {&released};
            fake.failures.insert(QString::fromLatin1(op), FakeServices::failure(boom));
        };
    };
    const auto releaseFlag = [&] { released = true; };
    // The DNS service manager is the live one, so its operations are held at the tool they run:
    // the simulated tool waits for a file to appear, then exits with 1 and prints boom to standard
    // error, one time.
    const auto tool = [&](const QString& name, const QString& contains) {
        return [&, name, contains] {
            // An earlier row may have left the release file behind, and with it in place the tool
            // would not wait at all.
            QFile::remove(root.file(QStringLiteral("/release-tool")));
            QJsonObject fault{
                {"tool", name}, {"waitForFile", "/release-tool"}, {"exit", 1}, {"stderr", boom}, {"times", 1}};
            if (!contains.isEmpty())
                fault.insert(QStringLiteral("contains"), contains);
            root.addFault(fault);
        };
    };
    const auto releaseTool = [&] {
        // The file's appearance is what releases the tool; nothing is written to it.
        QFile file(root.file(QStringLiteral("/release-tool")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    };
    // Wraps a plain call as a task for the start field. That task is done as soon as the call
    // returns, while the DNS work goes on, so the loop has to watch the DNS actions' busy state as
    // well.
    const auto later = [](std::function<void()> call) {
        return [call]() -> QCoro::Task<> {
            call();
            co_return;
        };
    };
    const QUuid stopped = SystemDiscovery::stableID(QStringLiteral("volume:Stopped"));
    const QUuid running = SystemDiscovery::stableID(QStringLiteral("volume:Running"));
    const QUuid zoe = SystemDiscovery::stableID(QStringLiteral("user:zoe"));
    const QUuid editors = SystemDiscovery::stableID(QStringLiteral("group:editors"));
    const QList<LUNLabelAssignment> label{{QStringLiteral("/dev/disk9"), QStringLiteral("Data_07")}};

    // The rows stand in the order of allOperationKinds(), because the check after the loop
    // compares the two lists element by element. A new kind needs its row at the matching
    // position.
    const QList<Case> cases{
        {OperationKind::labelLUNs, QStringLiteral("Labeling 1 LUNs"), xsan("labelLUNs"), releaseFlag,
         [&] { return store->volumeActions()->labelLUNAssignments(label, false); }},
        {OperationKind::relabelLUNs, QStringLiteral("Relabeling 1 LUNs thoroughly"), xsan("thoroughlyRelabelLUNs"),
         releaseFlag, [&] { return store->volumeActions()->labelLUNAssignments(label, true); }},
        {OperationKind::createVolume, QStringLiteral("Creating volume Projects"), xsan("createVolume"), releaseFlag,
         [&] { return store->volumeActions()->createVolume(volumeSpec); }},
        {OperationKind::startVolume, QStringLiteral("Starting volume Stopped"), xsan("startVolume"), releaseFlag,
         [&] { return store->volumeActions()->startVolume(stopped); }},
        {OperationKind::stopVolume, QStringLiteral("Stopping volume Running"), xsan("stopVolume"), releaseFlag,
         [&] { return store->volumeActions()->stopVolume(running); }},
        {OperationKind::createSan, QStringLiteral("Creating SAN NewSAN"), xsan("createSan"), releaseFlag,
         [&] {
             return store->deploymentActions()->createSan({QStringLiteral("NewSAN"), QStringLiteral("CA"),
                                                           QStringLiteral("it@demo.lan"), QStringLiteral("Admin"),
                                                           QStringLiteral("diradmin"), QStringLiteral("pw")});
         }},
        {OperationKind::joinSan, QStringLiteral("Joining SAN DemoSAN"), xsan("joinSan"), releaseFlag,
         [&] {
             return store->deploymentActions()->joinSan({QStringLiteral("DemoSAN"), QStringLiteral("mdc1.demo.lan"),
                                                         QStringLiteral("admin"), QStringLiteral("pw"),
                                                         QStringLiteral("mdc1.demo.lan"), QStringLiteral("diradmin"),
                                                         QStringLiteral("pw")});
         }},
        {OperationKind::setHostName, QStringLiteral("Setting the host name to mdc9"), xsan("setHostName"), releaseFlag,
         [&] { return store->deploymentActions()->setHostName(QStringLiteral("mdc9")); }},
        {OperationKind::backupSANConfig, QStringLiteral("Backing up the SAN configuration to /tmp/san.zip"),
         xsan("backupSANConfig"), releaseFlag,
         [&]() -> QCoro::Task<> {
             // The backup's task carries a value and the row's does not, so a small coroutine
             // awaits the one and drops its value; a failure still passes through to settle().
             co_await store->deploymentActions()->backupSANConfig(QStringLiteral("/tmp/san.zip"));
         }},
        {OperationKind::backupODConfig, QStringLiteral("Backing up Open Directory to /tmp/od.sparseimage"),
         xsan("backupODConfig"), releaseFlag,
         [&]() -> QCoro::Task<> {
             co_await store->deploymentActions()->backupODConfig(QStringLiteral("/tmp/od.sparseimage"),
                                                                 QStringLiteral("pw"));
         }},
        {OperationKind::exportClientProfile, QStringLiteral("Exporting the client profile"),
         xsan("exportClientProfile"), releaseFlag,
         [&]() -> QCoro::Task<> { co_await store->deploymentActions()->exportClientProfile(std::nullopt); }},
        {OperationKind::setQuota, QStringLiteral("Setting the quota of zoe"), script(*fakes.quotas, "set"), releaseFlag,
         [&] {
             return app->store()->quotaActions()->save(QStringLiteral("Running"), QuotaEntityKind::user,
                                                       QStringLiteral("zoe"), QStringLiteral("1G"),
                                                       QStringLiteral("2G"), QStringLiteral("7d"));
         }},
        {OperationKind::clearQuota, QStringLiteral("Clearing the quota of zoe"), script(*fakes.quotas, "clear"),
         releaseFlag,
         [&] {
             QuotaEntry row;
             row.id = QUuid::createUuid();
             row.kind = QuotaEntityKind::user;
             row.name = QStringLiteral("zoe");
             // The row has to be in the fake before the reload, so that the quota screen lists the
             // entry it is then asked to clear.
             fakes.quotas->rows = {row};
             // The actions and the row are passed as arguments because this lambda is a temporary:
             // it is gone once the return statement ends, while the held coroutine still runs.
             // Arguments are kept in the coroutine's own frame; captures would dangle.
             return [](QuotaActions* quotas, QuotaEntry row) -> QCoro::Task<> {
                 co_await quotas->reload();
                 co_await quotas->clear(row);
             }(app->store()->quotaActions(), row);
         }},
        {OperationKind::startDNSService, QStringLiteral("Installing and starting the DNS service"),
         tool(QStringLiteral("chmod"), QStringLiteral("755")), releaseTool,
         later([&] { app->store()->dnsActions()->start(); })},
        // A stop of the running service whose launchctl refuses it: the service is still running.
        {OperationKind::stopDNSService, QStringLiteral("Stopping the DNS service"),
         [&] {
             // The service must be up before it can be stopped, and this start has to be over
             // before the launchctl faults are set.
             app->store()->dnsActions()->start();
             TRY_VERIFY_WITH_TIMEOUT(!app->store()->dnsActions()->isBusy() && app->store()->dnsActions()->isRunning(),
                                     kSlow);
             // Both ways of unloading are refused, so the service stays up: bootout waits for the
             // release file and then fails, while unload fails without waiting. The last pair of
             // parentheses arms the first fault right away.
             tool(QStringLiteral("launchctl"), QStringLiteral("bootout"))();
             root.addFault({{"tool", "launchctl"}, {"contains", "unload"}, {"exit", 1}, {"stderr", boom}});
         },
         releaseTool, later([&] { app->store()->dnsActions()->stop(); }),
         QStringLiteral("the service is still running")},
        {OperationKind::createDirectoryRecord, QStringLiteral("Creating amy in the directory"),
         script(*fakes.directory, "createUser"), releaseFlag,
         [&] {
             return store->directoryActions()->createDirectoryUser(QStringLiteral("amy"), QStringLiteral("Amy"),
                                                                   QStringLiteral("pw1"), QStringLiteral("/Users/amy"),
                                                                   QStringLiteral("20"));
         }},
        {OperationKind::editDirectoryUser, QStringLiteral("Editing user zoe"), script(*fakes.directory, "editUser"),
         releaseFlag,
         [&] {
             return store->directoryActions()->updateDirectoryUser(
                 zoe, QStringLiteral("Zoe Z"), QStringLiteral("/Users/zoe"), QStringLiteral("/bin/zsh"),
                 QStringLiteral("20"), std::nullopt);
         }},
        {OperationKind::enableDirectoryUser, QStringLiteral("Enabling or disabling user zoe"),
         script(*fakes.directory, "setUserEnabled"), releaseFlag,
         [&] { return store->directoryActions()->setDirectoryUserEnabled(zoe, false); }},
        {OperationKind::setGroupMembers, QStringLiteral("Changing the members of group editors"),
         script(*fakes.directory, "setGroupMembers"), releaseFlag,
         [&] { return store->directoryActions()->updateDirectoryGroupMembers(editors, {QStringLiteral("zoe")}); }},
        {OperationKind::writeFileACL, QStringLiteral("Writing the ACL of ") + readme, script(*fakes.acls, "apply"),
         releaseFlag,
         [&] {
             const QUuid id = fileOnVolume(readme);
             // Reading and editing the entries are finished here, before the task is returned, so
             // the write is the one part left pending. The scripted failure is on "apply" and does
             // not touch these two steps.
             QCoro::waitFor(store->fileActions()->reloadFileACL(id));
             QCoro::waitFor(store->fileActions()->updateFileACL(id, {entry}));
             return store->fileActions()->applyFileACL(id);
         }},
        {OperationKind::propagateFileACL, QStringLiteral("Propagating the ACL of ") + shared,
         script(*fakes.acls, "apply"), releaseFlag,
         [&] {
             const QUuid id = fileOnVolume(shared);
             QCoro::waitFor(store->fileActions()->reloadFileACL(id));
             QCoro::waitFor(store->fileActions()->updateFileACL(id, {entry}));
             // Answers the "propagate to N items?" question with yes whatever the number, so that
             // the operation goes on to its write.
             return store->fileActions()->propagateFileACL(id, [](int) -> QCoro::Task<bool> { co_return true; });
         }},
    };

    QList<OperationKind> covered;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        covered.append(c.kind);
        const OperationRules rules = operationRules(c.kind);
        released = false;
        // The previous row may still be reading back. Starting before that ends could have the new
        // operation refused or disturb the counts taken below.
        TRY_VERIFY_WITH_TIMEOUT(!store->isBusy() && !app->store()->dnsActions()->isBusy(), kSlow);
        const int quitsBefore = quits;
        c.holdAndFail();
        // Taken after arming, because the DNS stop row runs a whole service start there, which
        // must not be mistaken for the write under test.
        const int writesBefore = UnfinishedWrites::shared().count();
        // settle() turns a failure into an Outcome, so it can be read later instead of being
        // thrown when the task is awaited.
        QCoro::Task<Outcome<void>> started = settle(c.start());
        // If no write is registered, the later steps would wait for something that cannot come.
        // The task's own failure is then the best explanation, so it is printed and the test ends.
        if (!QTest::qWaitFor([&] { return UnfinishedWrites::shared().count() == writesBefore + 1; }, kSlow)) {
            ADD_FAILURE() << "never started: " << english(QCoro::waitFor(std::move(started)).failure()).toStdString();
            return;
        }
        EXPECT_EQ(UnfinishedWrites::shared().running().last().render(AppLanguage::english), c.title);

        // A refresh asked for meanwhile: behind the write fence it waits, else it goes on.
        const int snapshotsBefore = backend->snapshotsFinished;
        // Left pending on purpose: a fenced refresh cannot finish before the write is released, so
        // awaiting it here would hang the test. It is awaited after the release.
        QCoro::Task<> refreshing = store->refresh();
        if (rules.fence == ReadFence::snapshot) {
            QCoreApplication::processEvents();
            EXPECT_EQ(backend->snapshotsFinished, snapshotsBefore);
        } else {
            QCoro::waitFor(std::move(refreshing));
            EXPECT_GT(backend->snapshotsFinished, snapshotsBefore);
        }

        // SIGTERM: the finishing sheet names the write, and the application waits for it.
        ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
        TRY_VERIFY(app->finishingWindow() && app->finishingWindow()->isVisible());
        EXPECT_TRUE(finishingText().contains(c.title)) << finishingText().toStdString();
        EXPECT_TRUE(app->finishingWindow()->isModal());
        EXPECT_EQ(quits, quitsBefore);

        // It fails: the sheet says so before the application ends, and so does the screen it was started on.
        c.release();
        // The title alone is on the sheet while the write still runs; the colon after it marks the
        // failure, as in "Starting volume Stopped: ".
        const QString failedLine = c.title + QStringLiteral(": ");
        // The second condition ends the wait early if the application quits without showing the
        // failure; the check below then reports what the sheet held.
        TRY_VERIFY_WITH_TIMEOUT(finishingText().contains(failedLine) || quits > quitsBefore, kSlow);
        EXPECT_TRUE(finishingText().contains(failedLine)) << finishingText().toStdString();
        EXPECT_EQ(quits, quitsBefore);
        TRY_VERIFY_WITH_TIMEOUT(quits == quitsBefore + 1, kSlow);
        EXPECT_FALSE(app->finishingWindow());

        const Outcome<void> outcome = QCoro::waitFor(std::move(started));
        if (rules.fence == ReadFence::snapshot)
            QCoro::waitFor(std::move(refreshing));
        // For the DNS rows the awaited task ended long before the work did, so their message is
        // final when the actions are no longer busy.
        TRY_VERIFY_WITH_TIMEOUT(!app->store()->dnsActions()->isBusy(), kSlow);
        const QString failure = c.failure.isEmpty() ? boom : c.failure;
        // The kind's rules decide where the failure must be read: from the task's own outcome when
        // a sheet shows it, otherwise from the message of the store, the quota actions or the DNS
        // actions. The DNS branch compares with failure because the stop row expects the service's
        // wording instead of boom.
        switch (rules.shownIn) {
        case OutcomePlace::sheet:
            EXPECT_TRUE(english(outcome.failure()).contains(boom)) << english(outcome.failure()).toStdString();
            break;
        case OutcomePlace::statusLine:
            EXPECT_TRUE(english(store->lastOperationMessage()).contains(boom))
                << english(store->lastOperationMessage()).toStdString();
            break;
        case OutcomePlace::quotaScreen:
            EXPECT_TRUE(english(app->store()->quotaActions()->statusMessage()).contains(boom));
            break;
        case OutcomePlace::dnsScreen:
            EXPECT_TRUE(english(app->store()->dnsActions()->lastMessage()).contains(failure))
                << english(app->store()->dnsActions()->lastMessage()).toStdString();
            break;
        }
        // Removed so that a failure armed for this row cannot reach a later one; the two ACL rows,
        // for example, both go through "apply".
        backend->failures.clear();
        for (FakeServices::Script* fake :
             std::initializer_list<FakeServices::Script*>{fakes.directory.get(), fakes.acls.get(), fakes.quotas.get()})
            fake->failures.clear();
    }
    EXPECT_EQ(covered, allOperationKinds());
}

// A quit asked for while sign-out waits for a write is kept: once the write ends the application signs out and
// ends.
TEST_F(OperationPathTest, AQuitDuringTheSignOutWaitEndsTheApplicationWhenTheWritesEnd) {
    bool released = false;
    backend->holds.insert(QStringLiteral("backupSANConfig"), &released);
    QCoro::Task<Outcome<QString>> backup =
        settle(store->deploymentActions()->backupSANConfig(QStringLiteral("/tmp/san.zip")));
    // The task has run up to its hold without being awaited, so the write is already registered
    // here.
    ASSERT_EQ(UnfinishedWrites::shared().count(), 1);

    // Inside the sign-out's wait: a SIGTERM, then, once the sheet says the application will quit, the write ends.
    QTimer steps;
    bool signalled = false;
    // logout() returns when its wait is over, so whatever happens during the wait has to come from
    // this timer. The first tick that finds the sheet sends the signal; later ticks watch for the
    // sheet's message to change.
    QObject::connect(&steps, &QTimer::timeout, [&] {
        QDialog* sheet = app->finishingWindow();
        if (!sheet)
            return;
        if (!signalled) {
            signalled = true;
            ::kill(::getpid(), SIGTERM);
            return;
        }
        // The write is released on this text and not right after the signal, which proves that the
        // quit was taken in while sign-out was still waiting.
        if (ViewTest::child<QLabel>(sheet, QStringLiteral("finishingMessage"))->text() ==
            QStringLiteral("Waiting for the writes in progress; Tolvane quits when they have ended…"))
            released = true;
    });
    steps.start(10);
    app->auth()->logout();
    steps.stop();
    // Still false if the sheet did not announce the quit, so this tells that case from a write
    // that ended by other means.
    EXPECT_TRUE(released);
    EXPECT_FALSE(app->auth()->isAuthenticated());
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(QCoro::waitFor(std::move(backup)).ok());
}

// Ctrl+Q reaches the application while a sheet is open: the finishing sheet waits for the running backup, and the
// application ends when it has.
TEST_F(OperationPathTest, CtrlQWithASheetOpenQuitsOnceTheRunningWriteEnds) {
    bool released = false;
    backend->holds.insert(QStringLiteral("backupSANConfig"), &released);
    store->sheets()->present(Sheet::backupSAN);
    // The key press has to go to the open sheet, since a modal widget keeps input from the main
    // window.
    TRY_VERIFY(QApplication::activeModalWidget() != nullptr);
    QWidget* sheet = QApplication::activeModalWidget();
    QCoro::Task<Outcome<QString>> backup =
        settle(store->deploymentActions()->backupSANConfig(QStringLiteral("/tmp/san.zip")));

    QTest::keyClick(sheet, Qt::Key_Q, Qt::ControlModifier);
    TRY_VERIFY(app->finishingWindow() && app->finishingWindow()->isVisible());
    EXPECT_TRUE(finishingText().contains(QStringLiteral("Backing up the SAN configuration to /tmp/san.zip")));
    EXPECT_EQ(quits, 0);
    // Escape does not put the finishing sheet away while the write runs.
    QTest::keyClick(app->finishingWindow(), Qt::Key_Escape);
    EXPECT_TRUE(app->finishingWindow() && app->finishingWindow()->isVisible());

    released = true;
    TRY_VERIFY(quits == 1);
    EXPECT_TRUE(QCoro::waitFor(std::move(backup)).ok());

    // With nothing running, Ctrl+Q on a sheet ends the application at once.
    TRY_VERIFY(QApplication::activeModalWidget() != nullptr);
    // The backup sheet is still open, because the first quit was merely counted and did not close
    // the application.
    QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Q, Qt::ControlModifier);
    TRY_VERIFY(quits == 2);
    EXPECT_FALSE(app->finishingWindow());
}

// While "propagate to N items?" is asked, nothing is held: a quit then ends the application at once.
TEST_F(OperationPathTest, ThePropagationQuestionHoldsNothing) {
    const QString shared = QStringLiteral("/Volumes/Media/Shared");
    const QUuid id = fileOnVolume(shared);
    ACLEntry entry;
    entry.principal = root.adminUser();
    entry.permissions = {ACLPermission::readData};
    QCoro::waitFor(store->fileActions()->reloadFileACL(id));
    QCoro::waitFor(store->fileActions()->updateFileACL(id, {entry}));
    // Both start with the value the checks reject, so the test also fails if the question is not
    // asked at all.
    int writesWhileAsked = -1;
    bool busyWhileAsked = true;
    QCoro::waitFor(store->fileActions()->propagateFileACL(id, [&](int) -> QCoro::Task<bool> {
        writesWhileAsked = UnfinishedWrites::shared().count();
        busyWhileAsked = store->isBusy() || store->fileActions()->isWritingFileACL(id);
        // The quit comes in the middle of the question, and the answer that follows is no, so
        // there is no write for it to wait for.
        app->requestQuit();
        co_return false;
    }));
    EXPECT_EQ(writesWhileAsked, 0);
    EXPECT_FALSE(busyWhileAsked);
    EXPECT_EQ(quits, 1);
    EXPECT_FALSE(app->finishingWindow());
    // The fake records its calls by name; none for "apply" means that the refused propagation
    // wrote nothing.
    EXPECT_TRUE(fakes.acls->calls.filter(QStringLiteral("apply")).isEmpty());
}

// The store keeps its own rules whoever asks: a start of a volume already running, or a stop of a stopped one, is
// refused with a message and runs nothing; so is a second start while the first runs.
TEST_F(OperationPathTest, TheStoreRefusesAStartOfARunningVolume) {
    const QUuid running = SystemDiscovery::stableID(QStringLiteral("volume:Running"));
    const QUuid stopped = SystemDiscovery::stableID(QStringLiteral("volume:Stopped"));
    QCoro::waitFor(store->volumeActions()->startVolume(running));
    EXPECT_TRUE(store->lastOperationFailed());
    EXPECT_EQ(english(store->lastOperationMessage()),
              QStringLiteral("Volume Running is already started; nothing was run"));
    QCoro::waitFor(store->volumeActions()->stopVolume(stopped));
    EXPECT_EQ(english(store->lastOperationMessage()),
              QStringLiteral("Volume Stopped is already stopped; nothing was run"));

    bool released = false;
    backend->holds.insert(QStringLiteral("startVolume"), &released);
    QCoro::Task<> first = store->volumeActions()->startVolume(stopped);
    // This wait returns although the first start is still held, because the second is refused
    // before it gets to the backend.
    QCoro::waitFor(store->volumeActions()->startVolume(stopped));
    EXPECT_TRUE(store->lastOperationFailed());
    EXPECT_TRUE(english(store->lastOperationMessage()).startsWith(QStringLiteral("Another LUN labeling")));
    released = true;
    // Finished before the test ends, since the backend holds the address of the local flag.
    QCoro::waitFor(std::move(first));
    // One call for four requests: the two refused by volume state and the second start left no
    // trace in the backend.
    EXPECT_EQ(backend->calls, QStringList{QStringLiteral("startVolume Stopped")});
}

} // namespace
