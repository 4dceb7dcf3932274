// Ending the application while writes run: SIGTERM to this process, handled by the application's own handler, waits
// for an ACL write to land whole; a write that cannot finish has its tools ended at the limit, which ends it: nothing
// runs after that, no retry as root, and the finishing sheet says what did not finish before the application ends.
#include "AppDelegate.h"
#include "Auth/AuthSession.h"
#include "BrimhallApp.h"
#include "Localization/LanguageManager.h"
#include "Platform/SystemRoot.h"
#include "Services/SystemDiscovery.h"
#include "SimRoot.h"
#include "Store/RadaVuvod.h"
#include "Store/RadaVuvodDirectoryActions.h"
#include "Store/RadaVuvodFileActions.h"
#include "TryWait.h"
#include "ViewTestSupport.h"

#include <QDialog>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>

#include <csignal>
#include <unistd.h>

namespace {

constexpr int kSlow = 90000;

void touch(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

// Whether a run of the tool had `word` among its arguments or in the commands it read on its input.
bool journalHas(const SimRoot& root, const QString& toolSuffix, const QString& word) {
    for (const JournalEntry& e : root.journalFor(toolSuffix))
        if (e.argv.contains(word) || e.stdinText.contains(word))
            return true;
    return false;
}

bool directoryHolds(const SimRoot& root, const QByteArray& name) {
    QFile directory(root.file(QStringLiteral("/.simhost/state/directory.json")));
    return directory.open(QIODevice::ReadOnly) && directory.readAll().contains("\"" + name + "\"");
}

// The application, signed in to a laid-out demo host with the directory administrator, and the file whose ACL the
// tests write.
class QuitTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.ok());
        LanguageManager::shared().setLanguage(AppLanguage::english);
        AppDelegate::setVisibleFrameForTesting(QRect(0, 0, 2560, 1440));
        BrimhallApp::setFinishingLimits(std::chrono::milliseconds(3000), std::chrono::milliseconds(30000),
                                        std::chrono::milliseconds(1000));
        app = std::make_unique<BrimhallApp>();
        app->launch();
        QObject::connect(app.get(), &BrimhallApp::readyToQuit, [this] { quitAllowed = true; });
        store = app->store();
        QCoro::waitFor(app->auth()->login(root.adminPassword()));
        ASSERT_TRUE(app->auth()->sudoReady());
        TRY_VERIFY_WITH_TIMEOUT(!store->fileRoots().isEmpty() && !store->isBusy(), kSlow);
        QFile adminFile(root.file(QStringLiteral("/.simhost/state/diradmin.json")));
        ASSERT_TRUE(adminFile.open(QIODevice::ReadOnly));
        const QJsonObject dirAdmin = QJsonDocument::fromJson(adminFile.readAll()).object();
        QCoro::waitFor(store->directoryActions()->authenticateDirectoryAdmin(
            dirAdmin.value(QStringLiteral("account")).toString(),
            dirAdmin.value(QStringLiteral("password")).toString()));
        ASSERT_TRUE(store->dirAdminAuthenticated());
        TRY_VERIFY_WITH_TIMEOUT(!store->isBusy(), kSlow);
        root.clearJournal();
    }

    void TearDown() override {
        app.reset();
        ViewTest::settle();
        BrimhallApp::setFinishingLimits(std::chrono::milliseconds(30000), std::chrono::milliseconds(20000));
        AppDelegate::setVisibleFrameForTesting(std::nullopt);
    }

    // Starts the ACL write of README.txt; its chmod waits for `releaseFile`.
    QCoro::Task<> writeReadmeACL(const QString& releaseFile) {
        const QUuid readmeID = SystemDiscovery::stableID(QStringLiteral("file:") + readme);
        QCoro::waitFor(store->fileActions()->reloadFileACL(readmeID));
        ACLEntry entry;
        entry.principal = root.adminUser();
        entry.permissions = {ACLPermission::readData, ACLPermission::writeData};
        QCoro::waitFor(store->fileActions()->updateFileACL(readmeID, {entry}));
        root.addFault({{"tool", "chmod"}, {"waitForFile", releaseFile}, {"times", 1}});
        return store->fileActions()->applyFileACL(readmeID);
    }

    QString finishingItems() const {
        QDialog* sheet = app->finishingWindow();
        return sheet ? ViewTest::child<QLabel>(sheet, QStringLiteral("finishingItems"))->text() : QString();
    }

    SimRoot root{{QStringLiteral("--profile"), QStringLiteral("demo")}};
    std::unique_ptr<BrimhallApp> app;
    RadaVuvod* store = nullptr;
    bool quitAllowed = false;
    const QString readme = QStringLiteral("/Volumes/Media/Shared/README.txt");
};

TEST_F(QuitTest, SigtermWaitsForTheACLWriteAndReportsAUserCreateThatCannotFinish) {
    // A user create held at its second step (the record exists by then), then an ACL write held inside chmod.
    root.addFault({{"tool", "dscl"}, {"contains", "RealName"}, {"waitForFile", "/release-never"}, {"times", 1}});
    auto creating = store->directoryActions()->createDirectoryUser(
        QStringLiteral("halfmade"), QStringLiteral("Half Made"), QStringLiteral("pw1"),
        QStringLiteral("/Users/halfmade"), QStringLiteral("20"));
    TRY_VERIFY_WITH_TIMEOUT(journalHas(root, QStringLiteral("dscl"), QStringLiteral("RealName")), kSlow);
    ASSERT_TRUE(directoryHolds(root, "halfmade"));
    auto applying = writeReadmeACL(QStringLiteral("/release-acl"));
    TRY_VERIFY_WITH_TIMEOUT(!root.journalFor(QStringLiteral("/bin/chmod")).isEmpty(), kSlow);

    ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
    TRY_VERIFY(app->finishingWindow() && app->finishingWindow()->isVisible());
    EXPECT_EQ(ViewTest::child<QLabel>(app->finishingWindow(), QStringLiteral("finishingMessage"))->text(),
              QStringLiteral("Waiting for the writes in progress; Tolvane quits when they have ended…"));
    EXPECT_TRUE(finishingItems().contains(QStringLiteral("Creating halfmade in the directory")));
    EXPECT_TRUE(finishingItems().contains(QStringLiteral("Writing the ACL of ") + readme));
    EXPECT_FALSE(quitAllowed);

    // The ACL write finishes whole; the create cannot, so its tools are ended at the limit, which ends it, and the
    // sheet names it before the application ends.
    touch(root.file(QStringLiteral("/release-acl")));
    TRY_VERIFY_WITH_TIMEOUT(
        finishingItems().contains(QStringLiteral("Creating halfmade in the directory: ")) || quitAllowed, kSlow);
    EXPECT_TRUE(finishingItems().contains(QStringLiteral("Creating halfmade in the directory: ")))
        << finishingItems().toStdString();
    EXPECT_FALSE(finishingItems().contains(QStringLiteral("Writing the ACL")));
    TRY_VERIFY_WITH_TIMEOUT(quitAllowed, kSlow);
    EXPECT_EQ(root.listedACL(readme), QStringList{QStringLiteral("user:%1 allow read,write").arg(root.adminUser())});
    EXPECT_FALSE(app->finishingWindow());
}

// An ACL write whose unprivileged chmod is ended at the finishing limit has ended: it is not run again as root, so
// the item keeps what it held, and the sheet says the write did not finish.
TEST_F(QuitTest, AWriteWhoseToolWasEndedIsNotRetriedAsRoot) {
    const QStringList before = root.listedACL(readme);
    auto applying = writeReadmeACL(QStringLiteral("/release-never"));
    TRY_VERIFY_WITH_TIMEOUT(!root.journalFor(QStringLiteral("/bin/chmod")).isEmpty(), kSlow);

    app->requestQuit();
    TRY_VERIFY(app->finishingWindow() && app->finishingWindow()->isVisible());
    const QString failed = QStringLiteral("Writing the ACL of ") + readme + QStringLiteral(": ");
    TRY_VERIFY_WITH_TIMEOUT(finishingItems().contains(failed) || quitAllowed, kSlow);
    EXPECT_TRUE(finishingItems().contains(failed)) << finishingItems().toStdString();
    TRY_VERIFY_WITH_TIMEOUT(quitAllowed, kSlow);
    QCoro::waitFor(std::move(applying));

    const QList<JournalEntry> chmods = root.journalFor(QStringLiteral("/bin/chmod"));
    ASSERT_EQ(chmods.size(), 1);
    EXPECT_FALSE(chmods.first().root);
    EXPECT_EQ(root.listedACL(readme), before);
}

} // namespace
