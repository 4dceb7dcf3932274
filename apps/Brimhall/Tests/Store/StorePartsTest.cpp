// The store's directory, quota and ACL parts against fake services: no simulated host, no tool; what the parts do
// with an answer, a failure and an answer that comes late.
#include "FakeServices.h"
#include "FakeXsanBackend.h"
#include "QtText.h"
#include "RadaVuvodTestSeed.h"
#include "Services/OpenDirectoryService.h"
#include "Services/Outcome.h"
#include "Store/QuotaActions.h"
#include "Store/RadaVuvod.h"
#include "Store/RadaVuvodDirectoryActions.h"
#include "Store/RadaVuvodFileActions.h"
#include "Store/UnfinishedWrites.h"
#include "TryWait.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using OpenDirectoryService::ListedDirectory;
using OpenDirectoryService::ServiceError;

QString english(const std::optional<UiText>& text) {
    return text ? text->asMessage().render(AppLanguage::english) : QStringLiteral("<none>");
}

DirectoryUser user(const QString& name, const QString& fullName, qint64 uid) {
    DirectoryUser u;
    u.id = QUuid::createUuid();
    u.shortName = name;
    u.fullName = fullName;
    u.uid = uid;
    u.primaryGroup = QStringLiteral("20");
    return u;
}

ListedDirectory listingOf(QList<DirectoryUser> users) {
    return ListedDirectory{std::move(users), {}, QStringLiteral("/LDAPv3/127.0.0.1 · diradmin"), 0, {}};
}

QStringList fullNames(const QList<DirectoryUser>& users) {
    QStringList names;
    for (const DirectoryUser& u : users)
        names << u.shortName + QLatin1Char('=') + u.fullName;
    return names;
}

// What an action came to: its failure as the user reads it, or nothing.
std::optional<QString> failureOf(QCoro::Task<>&& action) {
    const std::optional<UiText> failure = QCoro::waitFor(settle(std::move(action))).failure();
    return failure ? std::optional<QString>(failure->render(AppLanguage::english)) : std::nullopt;
}

// A store signed in with fake services, over an empty system root: nothing of this computer is read.
class StorePartsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        m_previousRoot = qgetenv("TOLVANE_SYSROOT");
        qputenv("TOLVANE_SYSROOT", root.path().toLocal8Bit());
        QSettings().remove(RadaVuvod::dirAdminAccountKey);
        store = std::make_unique<RadaVuvod>(
            RadaVuvod::Options{.servicesFactory = [this](AuthSession*) { return fakes.services(); }});
        store->activate(&session, nullptr, fakes.services());
    }
    void TearDown() override {
        store.reset();
        qputenv("TOLVANE_SYSROOT", m_previousRoot);
    }

    void signInDirectoryAdmin() {
        store->directoryActions()->rememberDirectoryAdmin(QStringLiteral("diradmin"), QStringLiteral("pw"),
                                                          QStringLiteral("/LDAPv3/127.0.0.1"));
    }

    QTemporaryDir root;
    FakeServices::All fakes;
    FakeServices::Session session;
    std::unique_ptr<RadaVuvod> store;

private:
    QByteArray m_previousRoot;
};

// ---- Directory -------------------------------------------------------------------------------------------

// Reads land in the order they started: one overtaken by a newer read, or started before a write ended, is
// dropped whole, and the list keeps what the newer read found.
TEST_F(StorePartsTest, ADirectoryReadOvertakenByANewerReadOrAWriteIsDropped) {
    signInDirectoryAdmin();
    bool releaseFirst = false;
    fakes.directory->listings = {listingOf({user("alice", "Alice Older", 1025)}),
                                 listingOf({user("alice", "Alice Newer", 1025)})};
    fakes.directory->holds[QStringLiteral("fetchListing")] = {&releaseFirst};
    const auto listingsAsked = [&] { return fakes.directory->calls.filter(QStringLiteral("fetchListing")).size(); };
    QCoro::Task<> older = store->directoryActions()->refreshDirectory();
    // The configuration is read off the main thread first: the older read is under way once it asks for the listing.
    TRY_COMPARE(listingsAsked(), 1);
    QCoro::waitFor(store->directoryActions()->refreshDirectory());
    EXPECT_EQ(fullNames(store->directoryUsers()), QStringList{QStringLiteral("alice=Alice Newer")});
    releaseFirst = true;
    QCoro::waitFor(std::move(older));
    EXPECT_EQ(fullNames(store->directoryUsers()), QStringList{QStringLiteral("alice=Alice Newer")});

    // A read started before a write and landing after it, before the write's own read-back: dropped, so the list
    // keeps the write's change until the read-back shows the node.
    bool releaseBeforeWrite = false;
    bool releaseReadBack = false;
    const QUuid alice = store->directoryUsers().first().id;
    fakes.directory->listings = {listingOf({user("alice", "Alice Before Write", 1025)}),
                                 listingOf({user("alice", "Alice Read Back", 1025)})};
    fakes.directory->holds[QStringLiteral("fetchListing")] = {&releaseBeforeWrite, &releaseReadBack};
    QCoro::Task<> beforeWrite = store->directoryActions()->refreshDirectory();
    TRY_COMPARE(listingsAsked(), 3);
    QCoro::Task<> write = store->directoryActions()->setDirectoryUserEnabled(alice, false);
    const std::optional<UiText> statusOfWrite = store->lastOperationMessage();
    releaseBeforeWrite = true;
    QCoro::waitFor(std::move(beforeWrite));
    EXPECT_EQ(fullNames(store->directoryUsers()), QStringList{QStringLiteral("alice=Alice Newer")});
    EXPECT_EQ(store->directoryUsers().first().state, DirectoryAccountState::disabled);
    // Nor does it speak over the write on the status line.
    EXPECT_EQ(store->lastOperationMessage(), statusOfWrite);
    releaseReadBack = true;
    QCoro::waitFor(std::move(write));
    EXPECT_EQ(fullNames(store->directoryUsers()), QStringList{QStringLiteral("alice=Alice Read Back")});
    EXPECT_EQ(fakes.directory->calls.filter(QStringLiteral("setUserEnabled")),
              QStringList{QStringLiteral("setUserEnabled alice")});
    EXPECT_FALSE(store->isBusy());
}

// A read that fails keeps what was listed (marked in the status as the last result) and says why; with nothing
// listed there is no last result to speak of.
TEST_F(StorePartsTest, AFailedDirectoryReadKeepsTheLastListing) {
    const UiText why = UiText::raw(QStringLiteral("reading /Groups failed"));
    struct Case {
        const char* name;
        QList<DirectoryUser> listedBefore;
        UiText status;
        std::optional<UiText> caption; // none: the caption of the last listing stays
        bool listed;                   // the lists shown still come from a read
    };
    const QList<Case> cases = {
        {"listed before",
         {user("bob", "Bob Martin", 1026)},
         UiText("status.directory.unreadableKeptLast", why),
         UiText("directory.source.stale", UiText::raw(QStringLiteral("last listing"))),
         true},
        {"nothing listed",
         {},
         UiText("status.directory.unreadableBecause", why),
         UiText("directory.source.readFailed"),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        signInDirectoryAdmin();
        seed(store).setDirectoryUsers(c.listedBefore);
        seed(store).setDirectorySource(UiText::raw(QStringLiteral("last listing")), true);
        fakes.directory->failures.insert(QStringLiteral("fetchListing"),
                                         std::make_exception_ptr(ServiceError::readFailed(why)));
        QCoro::waitFor(store->directoryActions()->refreshDirectory());
        EXPECT_EQ(english(store->lastOperationMessage()), english(c.status));
        EXPECT_EQ(store->directoryUsers(), c.listedBefore);
        EXPECT_EQ(english(store->directorySourceDescription()),
                  english(c.caption.value_or(UiText::raw(QStringLiteral("last listing")))));
        EXPECT_EQ(store->directoryListed(), c.listed);
        EXPECT_FALSE(store->isBusy());
    }
    // A read that lists nothing is a read all the same: the lists are known to be empty.
    fakes.directory->failures.remove(QStringLiteral("fetchListing"));
    fakes.directory->listings = {listingOf({})};
    QCoro::waitFor(store->directoryActions()->refreshDirectory());
    EXPECT_TRUE(store->directoryUsers().isEmpty());
    EXPECT_TRUE(store->directoryListed());
}

// A create the service fails is reported to whoever asked, the node is read again (the create may have left a
// record half-made), and the next create is not held up by it.
TEST_F(StorePartsTest, AFailedCreateIsReportedAndTheDirectoryReadAgain) {
    struct Case {
        bool isGroup;
        const char* operation;
    };
    for (const Case& c : {Case{false, "createUser"}, Case{true, "createGroup"}}) {
        SCOPED_TRACE(c.operation);
        signInDirectoryAdmin();
        fakes.directory->calls.clear();
        fakes.directory->usedIDs = {{1030}, {1030}};
        fakes.directory->failures.insert(QString::fromLatin1(c.operation),
                                         FakeServices::failure(QStringLiteral("dscl: eDSPermissionError")));
        const auto create = [&] {
            return c.isGroup ? store->directoryActions()->createDirectoryGroup(QStringLiteral("zoe"), QString())
                             : store->directoryActions()->createDirectoryUser(
                                   QStringLiteral("zoe"), QString(), QStringLiteral("pw1"),
                                   QStringLiteral("/Users/zoe"), QStringLiteral("20"));
        };
        const std::optional<QString> failure = failureOf(create());
        ASSERT_TRUE(failure.has_value());
        EXPECT_TRUE(failure->contains(QStringLiteral("eDSPermissionError"))) << failure->toStdString();
        EXPECT_EQ(fakes.directory->calls, (QStringList{QStringLiteral("listUsedIDs /LDAPv3/127.0.0.1"),
                                                       QString::fromLatin1(c.operation) + QStringLiteral(" zoe 1031"),
                                                       QStringLiteral("fetchListing /LDAPv3/127.0.0.1")}));
        EXPECT_FALSE(store->isBusy());

        fakes.directory->failures.clear();
        EXPECT_EQ(failureOf(create()), std::nullopt);
    }
}

// Quitting waits for a directory change while it writes: each of them holds the application's unfinished
// writes until its service call has ended, however it ends.
TEST_F(StorePartsTest, QuittingWaitsForADirectoryChangeWhileItWrites) {
    signInDirectoryAdmin();
    DirectoryUser alice = user("alice", "Alice", 1025);
    DirectoryGroup staff;
    staff.id = QUuid::createUuid();
    staff.shortName = QStringLiteral("editors");
    staff.gid = 1040;
    fakes.directory->listing = ListedDirectory{{alice}, {staff}, QStringLiteral("/LDAPv3/127.0.0.1 · diradmin"), 0, {}};
    QCoro::waitFor(store->directoryActions()->refreshDirectory());
    struct Case {
        const char* operation;
        std::function<QCoro::Task<>()> change;
    };
    const Case cases[] = {
        {"setUserEnabled", [&] { return store->directoryActions()->setDirectoryUserEnabled(alice.id, false); }},
        {"editUser",
         [&] {
             return store->directoryActions()->updateDirectoryUser(
                 alice.id, QStringLiteral("Alice B"), QStringLiteral("/Users/alice"), QStringLiteral("/bin/zsh"),
                 QStringLiteral("20"), std::nullopt);
         }},
        {"setGroupMembers",
         [&] { return store->directoryActions()->updateDirectoryGroupMembers(staff.id, {QStringLiteral("alice")}); }},
    };
    for (const bool fails : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.operation) + (fails ? " failing" : ""));
            const QString operation = QString::fromLatin1(c.operation);
            fakes.directory->failures.clear();
            if (fails)
                fakes.directory->failures.insert(operation, FakeServices::failure(QStringLiteral("dscl: failed")));
            bool release = false;
            fakes.directory->holds[operation] = {&release};
            const int before = UnfinishedWrites::shared().count();
            QCoro::Task<> running = c.change();
            // Tasks start at once: the change is at its service call by now.
            ASSERT_FALSE(fakes.directory->calls.filter(operation).isEmpty());
            EXPECT_EQ(UnfinishedWrites::shared().count(), before + 1);
            release = true;
            QCoro::waitFor(settle(std::move(running)));
            EXPECT_EQ(UnfinishedWrites::shared().count(), before);
        }
    }
}

// ---- Refresh ---------------------------------------------------------------------------------------------

// The host's facts come from discovery: its name at every refresh, and on the first one the SAN
// identity's probed values, only where the identity still holds what was known before any probe (an edit stays).
TEST_F(StorePartsTest, TheFirstRefreshFillsInTheProbedIdentityWhereNothingWasEdited) {
    const auto backend = std::make_shared<FakeXsanBackend>();
    store->activate(&session, backend, fakes.services());
    fakes.discovery->host = QStringLiteral("mdc1.demo.lan");
    fakes.discovery->identity.name = QStringLiteral("Probed SAN");
    fakes.discovery->identity.metadataNetwork = QStringLiteral("10.0.0.0/24");
    SANInfo edited = store->san();
    edited.name = QStringLiteral("Typed SAN");
    store->input().setSan(edited);

    QCoro::waitFor(store->refresh());
    EXPECT_EQ(store->hostName(), QStringLiteral("mdc1.demo.lan"));
    EXPECT_EQ(store->san().name, QStringLiteral("Typed SAN"));
    EXPECT_EQ(store->san().metadataNetwork, QStringLiteral("10.0.0.0/24"));

    // Probed once: a later refresh leaves the identity to the user.
    fakes.discovery->identity.metadataNetwork = QStringLiteral("192.168.7.0/24");
    fakes.discovery->host = QStringLiteral("mdc2.demo.lan");
    QCoro::waitFor(store->refresh());
    EXPECT_EQ(store->san().metadataNetwork, QStringLiteral("10.0.0.0/24"));
    EXPECT_EQ(store->hostName(), QStringLiteral("mdc2.demo.lan"));
    EXPECT_EQ(backend->snapshotCalls, 2);
}

// The mounted roots are read by the refresh's snapshot and by the file screen's own refresh; whichever read started
// last wins, however the two land.
TEST_F(StorePartsTest, TheMountedRootsReadLastAreTheOnesShown) {
    const auto backend = std::make_shared<FakeXsanBackend>();
    store->activate(&session, backend, fakes.services());
    const auto rootsNamed = [](const QString& name) {
        FileNode root;
        root.id = QUuid::createUuid();
        root.name = name;
        root.absolutePath = QStringLiteral("/Volumes/") + name;
        root.isDirectory = true;
        return QList<FileNode>{root};
    };
    const auto shownName = [&] { return store->fileRoots().isEmpty() ? QString() : store->fileRoots().first().name; };

    // The file screen's read started first and lands last: the refresh's newer roots stay.
    bool releaseFiles = false;
    fakes.discovery->roots = rootsNamed(QStringLiteral("Older"));
    fakes.discovery->rootsRelease = &releaseFiles;
    QCoro::Task<> files = store->fileActions()->refreshFileRoots();
    backend->snapshot.fileRoots = rootsNamed(QStringLiteral("Newer"));
    QCoro::waitFor(store->refresh());
    EXPECT_EQ(shownName(), QStringLiteral("Newer"));
    releaseFiles = true;
    QCoro::waitFor(std::move(files));
    EXPECT_EQ(shownName(), QStringLiteral("Newer"));
    EXPECT_EQ(english(store->lastOperationMessage()), QStringLiteral("File tree refreshed (1 volume roots)"));

    // The refresh's snapshot started first and lands last: the file screen's newer roots stay.
    bool releaseSnapshot = false;
    FakeXsanBackend::SnapshotPlan stale;
    stale.data.fileRoots = rootsNamed(QStringLiteral("Stale"));
    stale.release = &releaseSnapshot;
    backend->plans.push_back(stale);
    QCoro::Task<> refresh = store->refresh();
    fakes.discovery->roots = rootsNamed(QStringLiteral("Fresh"));
    QCoro::waitFor(store->fileActions()->refreshFileRoots());
    EXPECT_EQ(shownName(), QStringLiteral("Fresh"));
    releaseSnapshot = true;
    QCoro::waitFor(std::move(refresh));
    EXPECT_EQ(shownName(), QStringLiteral("Fresh"));
}

// ---- Quotas ----------------------------------------------------------------------------------------------

// A save or clear that fails is said on the status line with the volume it was meant for, even when another
// volume is shown by the time it fails.
TEST_F(StorePartsTest, AFailedQuotaChangeNamesItsVolume) {
    XsanVolume archive;
    archive.name = QStringLiteral("Archive");
    XsanVolume media;
    media.name = QStringLiteral("Media");
    seed(store).setVolumes({archive, media});
    QuotaEntry alice;
    alice.id = QUuid::createUuid();
    alice.name = QStringLiteral("alice");
    fakes.quotas->rows = {alice};
    const std::exception_ptr refused = FakeServices::failure(QStringLiteral("snquota: permission denied"));
    const UiText why = UiText::raw(QStringLiteral("snquota: permission denied"));
    const UiText kindTitle = UiText::fromKey(titleKey(QuotaEntityKind::user));

    struct Case {
        const char* operation;
        UiText status;
    };
    const QList<Case> cases = {
        {"set", UiText("quotas.status.saveFailed", kindTitle, QStringLiteral("alice"), QStringLiteral("Media"), why)},
        {"clear",
         UiText("quotas.status.clearFailed", kindTitle, QStringLiteral("alice"), QStringLiteral("Media"), why)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        QuotaActions& actions = *store->quotaActions();
        QSignalSpy finished(&actions, &QuotaActions::saveFinished);
        actions.setSelectedVolumeName(QStringLiteral("Media"));
        ASSERT_EQ(actions.listedVolumeName(), QStringLiteral("Media"));
        const QString operation = QString::fromLatin1(c.operation);
        bool release = false;
        fakes.quotas->holds[operation] = {&release};
        fakes.quotas->failures.insert(operation, refused);

        QCoro::Task<> change =
            operation == QStringLiteral("set")
                ? actions.save(QStringLiteral("Media"), QuotaEntityKind::user, QStringLiteral("alice"),
                               QStringLiteral("1G"), QStringLiteral("2G"), QStringLiteral("7d"))
                : actions.clear(actions.entries().first());
        EXPECT_TRUE(store->isBusy());
        actions.setSelectedVolumeName(QStringLiteral("Archive"));
        release = true;
        QCoro::waitFor(std::move(change));

        EXPECT_EQ(english(actions.statusMessage()), english(c.status));
        EXPECT_FALSE(store->isBusy());
        if (operation == QStringLiteral("set")) {
            EXPECT_EQ(english(actions.saveFailure()), english(why));
            ASSERT_EQ(finished.size(), 1);
            EXPECT_FALSE(finished.first().first().toBool());
        }
        fakes.quotas->failures.clear();
    }
}

// The ACL picker's names land only from the newest load, and only while the administrator who asked is signed in:
// an older load arriving late, or one arriving after sign-out, shows nothing.
TEST_F(StorePartsTest, ACLPrincipalsOvertakenOrReadBeforeSignOutAreNotShown) {
    signInDirectoryAdmin();
    const auto principalsAsked = [&] {
        return fakes.directory->calls.filter(QStringLiteral("fetchACLPrincipals")).size();
    };
    bool releaseOlder = false;
    fakes.directory->principals =
        OpenDirectoryService::ACLPrincipals{{QStringLiteral("older")}, {QStringLiteral("staff")}};
    fakes.directory->holds[QStringLiteral("fetchACLPrincipals")] = {&releaseOlder};
    QCoro::Task<> older = store->directoryActions()->loadACLPrincipals();
    TRY_COMPARE(principalsAsked(), 1);
    fakes.directory->principals =
        OpenDirectoryService::ACLPrincipals{{QStringLiteral("newer")}, {QStringLiteral("staff")}};
    QCoro::waitFor(store->directoryActions()->loadACLPrincipals());
    EXPECT_EQ(store->aclPickerUsers(), QStringList{QStringLiteral("newer")});
    releaseOlder = true;
    QCoro::waitFor(std::move(older));
    EXPECT_EQ(store->aclPickerUsers(), QStringList{QStringLiteral("newer")});

    bool releaseSignedOut = false;
    fakes.directory->principals = OpenDirectoryService::ACLPrincipals{{QStringLiteral("before sign-out")}, {}};
    fakes.directory->holds[QStringLiteral("fetchACLPrincipals")] = {&releaseSignedOut};
    QCoro::Task<> signedOut = store->directoryActions()->loadACLPrincipals();
    TRY_COMPARE(principalsAsked(), 3);
    store->directoryActions()->clearDirectoryAdminCredentials();
    releaseSignedOut = true;
    QCoro::waitFor(std::move(signedOut));
    EXPECT_EQ(store->aclPickerUsers(), QStringList{QStringLiteral("newer")});
    EXPECT_EQ(english(store->lastOperationMessage()), english(UiText("status.directory.principalsNeedSignIn")));
}

// The directory master is named by the newest read of the Xsan configuration: an older read held up (here by a
// configuration that is a pipe nobody writes yet) and landing after a newer one names nothing.
TEST_F(StorePartsTest, AnOlderConfigurationReadLandingLateDoesNotNameTheMaster) {
    const QString folder = root.path() + QStringLiteral("/Library/Preferences/Xsan");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString config = folder + QStringLiteral("/config.plist");
    const QString pipe = folder + QStringLiteral("/held");
    const auto plist = [](const char* url) {
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                              "<key>sanName</key><string>DemoSAN</string><key>sanConfigURLs</key><array>"
                              "<string>%1</string></array></dict></plist>\n")
            .arg(QLatin1String(url))
            .toUtf8();
    };
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    ASSERT_EQ(::link(QFile::encodeName(pipe).constData(), QFile::encodeName(config).constData()), 0);

    QCoro::Task<> older = store->directoryActions()->refreshDirectory();
    // A writer can open the pipe once the older read waits on it.
    int writer = -1;
    TRY_VERIFY((writer = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK)) >= 0);
    QFile newer(folder + QStringLiteral("/newer.plist"));
    ASSERT_TRUE(newer.open(QIODevice::WriteOnly));
    newer.write(plist("ldap://newer.demo.lan"));
    newer.close();
    ASSERT_TRUE(QFile::remove(config));
    ASSERT_TRUE(newer.rename(config));
    QCoro::waitFor(store->directoryActions()->refreshDirectory());
    EXPECT_EQ(store->san().odMaster, QStringLiteral("newer.demo.lan"));

    const QByteArray stale = plist("ldap://older.demo.lan");
    ASSERT_EQ(::write(writer, stale.constData(), size_t(stale.size())), stale.size());
    ::close(writer);
    QCoro::waitFor(std::move(older));
    EXPECT_EQ(store->san().odMaster, QStringLiteral("newer.demo.lan"));
}

// ---- File ACLs -------------------------------------------------------------------------------------------

class StoreACLTest : public StorePartsTest {
protected:
    void SetUp() override {
        StorePartsTest::SetUp();
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("Volumes/Media")));
        QFile file(root.path() + QStringLiteral("/Volumes/Media/plan.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        FileNode plan;
        plan.id = QUuid::createUuid();
        plan.name = QStringLiteral("plan.txt");
        plan.absolutePath = QStringLiteral("/Volumes/Media/plan.txt");
        FileNode media;
        media.id = QUuid::createUuid();
        media.name = QStringLiteral("Media");
        media.absolutePath = QStringLiteral("/Volumes/Media");
        media.isDirectory = true;
        media.children = {plan};
        seed(store).setFileRoots({media});
        planID = plan.id;
        entry.principal = QStringLiteral("alice");
        entry.permissions = {ACLPermission::readData};
    }

    std::optional<FileNode> plan() const { return store->fileActions()->fileNode(planID); }

    QUuid planID;
    ACLEntry entry;
};

// A list that is what the item held is not written again.
TEST_F(StoreACLTest, AnUnchangedListWritesNothing) {
    QCoro::waitFor(store->fileActions()->applyFileACL(planID));
    EXPECT_EQ(english(store->lastOperationMessage()),
              english(UiText("files.status.unchanged", QStringLiteral("/Volumes/Media/plan.txt"))));
    EXPECT_EQ(fakes.acls->calls, QStringList{QStringLiteral("readEntries /Volumes/Media/plan.txt")});
}

// A write that fails says so with the writer's words, and shows what the item holds now, read again; the
// edit is not shown as if it had landed.
TEST_F(StoreACLTest, AFailedWriteSaysNothingWasWrittenAndShowsWhatTheItemHolds) {
    const QString path = QStringLiteral("/Volumes/Media/plan.txt");
    QCoro::waitFor(store->fileActions()->updateFileACL(planID, {entry}));
    const UiText refused("files.error.nothingWritten", UiText::raw(QStringLiteral("chmod: Operation not permitted")));
    fakes.acls->failures.insert(QStringLiteral("apply"),
                                std::make_exception_ptr(BackendError::operationFailed(refused)));
    fakes.acls->held = UiText::raw(QStringLiteral("no explicit entries"));

    QCoro::waitFor(store->fileActions()->applyFileACL(planID));
    // What the item held when the edit began, what it holds just before the write, and after it.
    EXPECT_EQ(fakes.acls->calls,
              (QStringList{QStringLiteral("readEntries ") + path, QStringLiteral("readEntries ") + path,
                           QStringLiteral("apply ") + path, QStringLiteral("readEntries ") + path}));
    const QString status = english(store->lastOperationMessage());
    EXPECT_EQ(status, english(UiText("files.status.nowHolds", refused, fakes.acls->held)));
    EXPECT_TRUE(status.contains(QStringLiteral("Nothing was written"))) << status.toStdString();
    ASSERT_TRUE(plan().has_value());
    EXPECT_TRUE(plan()->aclEntries.isEmpty());
    EXPECT_FALSE(store->fileActions()->isWritingFileACL(planID));
    EXPECT_FALSE(store->isBusy());
}

// After a failed write the item is read again, partly on a worker thread; a read of the item shown while that runs
// is newer, and the late result does not replace it.
TEST_F(StoreACLTest, AFailedWritesLateReadDoesNotReplaceANewerReload) {
    const QString path = QStringLiteral("/Volumes/Media/plan.txt");
    QCoro::waitFor(store->fileActions()->updateFileACL(planID, {entry}));
    fakes.acls->failures.insert(QStringLiteral("apply"), FakeServices::failure(QStringLiteral("chmod: refused")));
    // The read after the failure finds an entry someone else wrote; the user reloads the item before the rest of
    // that read lands, and by then the entry is gone again.
    std::optional<QCoro::Task<>> reload;
    bool reloadAsked = false;
    fakes.acls->onRead = [&](const QString& read) {
        if (!fakes.acls->calls.contains(QStringLiteral("apply ") + path))
            return;
        if (!std::exchange(reloadAsked, true)) {
            fakes.acls->onDisk.insert(read, {entry});
            QMetaObject::invokeMethod(
                qApp, [&] { reload.emplace(store->fileActions()->reloadFileACL(planID)); }, Qt::QueuedConnection);
        } else {
            fakes.acls->onDisk.remove(read);
        }
    };

    QCoro::waitFor(store->fileActions()->applyFileACL(planID));
    TRY_VERIFY(reload.has_value());
    QCoro::waitFor(std::move(*reload));
    EXPECT_EQ(fakes.acls->calls.filter(QStringLiteral("apply")), QStringList{QStringLiteral("apply ") + path});
    ASSERT_TRUE(plan().has_value());
    EXPECT_TRUE(plan()->aclEntries.isEmpty());
    EXPECT_TRUE(store->fileActions()->isFileACLShownAsRead(planID));
    EXPECT_FALSE(store->isBusy());
}

// A slow read of an item's ACL runs off the GUI thread: the event loop turns while it waits, and the node shows
// what it read once it lands.
TEST_F(StoreACLTest, ASlowACLReadLeavesTheEventLoopTurning) {
    fakes.acls->onDisk.insert(plan()->absolutePath, {entry});
    bool released = false;
    fakes.acls->holds[QStringLiteral("readEntries")] = {&released};
    QCoro::Task<> reading = store->fileActions()->reloadFileACL(planID);
    bool turned = false;
    QTimer::singleShot(0, qApp, [&] { turned = true; });
    TRY_VERIFY(turned);
    EXPECT_FALSE(reading.isReady());
    EXPECT_TRUE(plan()->aclEntries.isEmpty());

    released = true;
    QCoro::waitFor(std::move(reading));
    EXPECT_EQ(plan()->aclEntries, QList<ACLEntry>{entry});
    EXPECT_TRUE(store->fileActions()->isFileACLShownAsRead(planID));
}

// A reload that lands after a newer reload, an edit or a write on the item shows nothing: the node keeps the
// newest.
TEST_F(StoreACLTest, AReloadOvertakenByANewerReadEditOrWriteShowsOnlyTheNewest) {
    const QString path = plan()->absolutePath;
    ACLEntry other = entry;
    other.id = QUuid::createUuid();
    other.principal = QStringLiteral("bob");
    struct Case {
        const char* name;
        std::function<void()> meanwhile;
        QList<ACLEntry> newest;
    };
    const QList<Case> cases{
        {"newer reload",
         [&] {
             fakes.acls->onDisk.insert(path, {other});
             QCoro::waitFor(store->fileActions()->reloadFileACL(planID));
         },
         {other}},
        {"edit", [&] { QCoro::waitFor(store->fileActions()->updateFileACL(planID, {other})); }, {other}},
        {"write", [&] { QCoro::waitFor(store->fileActions()->addFileACLEntry(planID, other)); }, {other}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fakes.acls->onDisk.insert(path, {});
        QCoro::waitFor(store->fileActions()->reloadFileACL(planID));
        // The late read saw the item holding `entry`, which has gone by the time the newer act runs.
        fakes.acls->onDisk.insert(path, {entry});
        bool released = false;
        fakes.acls->holds[QStringLiteral("readEntries")] = {&released};
        QCoro::Task<> late = store->fileActions()->reloadFileACL(planID);
        fakes.acls->onDisk.insert(path, {});
        c.meanwhile();
        ASSERT_EQ(plan()->aclEntries, c.newest);

        released = true;
        QCoro::waitFor(std::move(late));
        EXPECT_EQ(plan()->aclEntries, c.newest);
        EXPECT_TRUE(store->fileActions()->isFileACLShownAsRead(planID));
    }
}

// A write refused by its last look at the item (gone, unreadable, changed since it was read) wrote nothing: the
// operation does not end as a success, which would clear the failure it showed.
TEST_F(StoreACLTest, AWriteRefusedByItsLastReadIsNoSuccess) {
    const QString path = QStringLiteral("/Volumes/Media/plan.txt");
    struct Case {
        const char* name;
        std::function<void()> plant;
        bool failureShown;
    };
    const QList<Case> cases{
        {"unreadable",
         [&] { fakes.acls->unreadable.insert(path, UiText::raw(QStringLiteral("ls: Permission denied"))); }, true},
        {"changed", [&] { fakes.acls->onDisk.insert(path, {entry}); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fakes.acls->unreadable.clear();
        fakes.acls->onDisk.clear();
        QCoro::waitFor(store->fileActions()->reloadFileACL(planID));
        ACLEntry other = entry;
        other.principal = QStringLiteral("bob");
        QCoro::waitFor(store->fileActions()->updateFileACL(planID, {other}));
        c.plant();
        QSignalSpy succeeded(store.get(), &RadaVuvod::operationSucceeded);
        QCoro::waitFor(store->fileActions()->applyFileACL(planID));
        EXPECT_TRUE(fakes.acls->calls.filter(QStringLiteral("apply")).isEmpty());
        EXPECT_EQ(succeeded.size(), 0);
        EXPECT_EQ(store->lastOperationFailed(), c.failureShown);
        EXPECT_FALSE(store->isBusy());
    }
}

} // namespace
