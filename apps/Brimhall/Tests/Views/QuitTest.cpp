// Ending the application while writes run: SIGTERM to this process, handled by the application's own handler, waits
// for an ACL write to land whole and has a user being created undone before the application may end.
#include "AppDelegate.h"
#include "Auth/AuthSession.h"
#include "BrimhallApp.h"
#include "Localization/LanguageManager.h"
#include "Platform/SystemRoot.h"
#include "Services/SystemDiscovery.h"
#include "SimRoot.h"
#include "Store/RadaVuvod.h"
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

TEST(QuitTest, SigtermWaitsForTheACLWriteAndUndoesAUserThatCannotBeFinished) {
    SimRoot root{{QStringLiteral("--profile"), QStringLiteral("demo")}};
    ASSERT_TRUE(root.ok());
    LanguageManager::shared().setLanguage(AppLanguage::english);
    AppDelegate::setVisibleFrameForTesting(QRect(0, 0, 2560, 1440));
    BrimhallApp::setFinishingLimits(std::chrono::milliseconds(3000), std::chrono::milliseconds(30000));
    auto app = std::make_unique<BrimhallApp>();
    app->launch();
    bool quitAllowed = false;
    QObject::connect(app.get(), &BrimhallApp::readyToQuit, [&] { quitAllowed = true; });

    RadaVuvod* store = app->store();
    QCoro::waitFor(app->auth()->login(root.adminPassword()));
    ASSERT_TRUE(app->auth()->sudoReady());
    TRY_VERIFY_WITH_TIMEOUT(!store->fileRoots().isEmpty() && !store->isBusy(), kSlow);
    QFile adminFile(root.file(QStringLiteral("/.simhost/state/diradmin.json")));
    ASSERT_TRUE(adminFile.open(QIODevice::ReadOnly));
    const QJsonObject dirAdmin = QJsonDocument::fromJson(adminFile.readAll()).object();
    QCoro::waitFor(store->authenticateDirectoryAdmin(dirAdmin.value(QStringLiteral("account")).toString(),
                                                     dirAdmin.value(QStringLiteral("password")).toString()));
    ASSERT_TRUE(store->dirAdminAuthenticated());
    TRY_VERIFY_WITH_TIMEOUT(!store->isBusy(), kSlow);

    // A user create held at its second step (the record exists by then), then an ACL write held inside chmod.
    root.clearJournal();
    root.addFault({{"tool", "dscl"}, {"contains", "RealName"}, {"waitForFile", "/release-never"}, {"times", 1}});
    auto creating =
        store->createDirectoryUser(QStringLiteral("halfmade"), QStringLiteral("Half Made"), QStringLiteral("pw1"),
                                   QStringLiteral("/Users/halfmade"), QStringLiteral("20"));
    TRY_VERIFY_WITH_TIMEOUT(journalHas(root, QStringLiteral("dscl"), QStringLiteral("RealName")), kSlow);
    ASSERT_TRUE(directoryHolds(root, "halfmade"));
    const QString readme = QStringLiteral("/Volumes/Media/Shared/README.txt");
    const QUuid readmeID = SystemDiscovery::stableID(QStringLiteral("file:") + readme);
    store->reloadFileACL(readmeID);
    ACLEntry entry;
    entry.principal = root.adminUser();
    entry.permissions = {ACLPermission::readData, ACLPermission::writeData};
    store->updateFileACL(readmeID, {entry});
    root.addFault({{"tool", "chmod"}, {"waitForFile", "/release-acl"}, {"times", 1}});
    auto applying = store->applyFileACL(readmeID);
    TRY_VERIFY_WITH_TIMEOUT(!root.journalFor(QStringLiteral("/bin/chmod")).isEmpty(), kSlow);

    ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
    TRY_VERIFY(app->finishingWindow() && app->finishingWindow()->isVisible());
    EXPECT_EQ(ViewTest::child<QLabel>(app->finishingWindow(), QStringLiteral("app.finishing.message"))->text(),
              QStringLiteral("Finishing the write in progress; Tolvane quits when it has finished or undone it…"));
    EXPECT_FALSE(quitAllowed);

    // The ACL write finishes whole; the create cannot, so its tools are ended at the limit and the record deleted.
    touch(root.file(QStringLiteral("/release-acl")));
    TRY_VERIFY_WITH_TIMEOUT(quitAllowed, kSlow);
    EXPECT_EQ(root.listedACL(readme), QStringList{QStringLiteral("user:%1 allow read,write").arg(root.adminUser())});
    EXPECT_TRUE(journalHas(root, QStringLiteral("dscl"), QStringLiteral("delete /Users/halfmade")));
    EXPECT_FALSE(directoryHolds(root, "halfmade"));
    EXPECT_FALSE(app->finishingWindow());

    app.reset();
    ViewTest::settle();
    BrimhallApp::setFinishingLimits(std::chrono::milliseconds(30000), std::chrono::milliseconds(20000));
    AppDelegate::setVisibleFrameForTesting(std::nullopt);
}

} // namespace
