// Shared fixture of the File Management tests: a laid-out demo root with /Volumes/Media, a signed-in store.
#pragma once

#include "Auth/AuthSession.h"
#include "Localization/LanguageManager.h"
#include "Services/SystemDiscovery.h"
#include "SimRoot.h"
#include "Store/FakeXsanBackend.h"
#include "Store/RadaVuvod.h"
#include "Views/ViewTestSupport.h"

#include <QSettings>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace FilesScreenTest {

// Runs the event loop until `done` holds or the time is up; callers assert the result.
template <typename F> bool waitUntil(F done, int timeoutMs = 10000) {
    return QTest::qWaitFor(done, timeoutMs);
}

inline QUuid fileID(const QString& path) {
    return SystemDiscovery::stableID(QStringLiteral("file:") + path);
}

inline QStringList principalsOnDisk(const QString& path) {
    QStringList names;
    for (const ACLEntry& e : SystemDiscovery::readACLEntries(path))
        names << e.principal;
    return names;
}

class Fixture : public ::testing::Test {
protected:
    void SetUp() override {
        root = std::make_unique<SimRoot>(QStringList{QStringLiteral("--profile"), QStringLiteral("demo")});
        ASSERT_TRUE(root->ok());
        QSettings().remove(RadaVuvod::dirAdminAccountKey);
        lang->setLanguage(AppLanguage::english);
        store = std::make_unique<RadaVuvod>();
        auth = std::make_unique<AuthSession>();
        QCoro::waitFor(auth->login(root->adminPassword()));
        ASSERT_TRUE(auth->sudoReady());
        auto fake = std::make_shared<FakeXsanBackend>();
        HostDeploymentStatus d;
        d.mds = HostDeploymentStatus::MDSStatus::notDeployed;
        d.od = HostDeploymentStatus::ODStatus::notDeployed;
        fake->snapshot.deployment = d;
        store->activate(auth.get(), fake);
        ASSERT_TRUE(waitUntil([&] { return !store->isBusy(); }, 30000));
    }

    void TearDown() override {
        if (store) {
            EXPECT_TRUE(waitUntil([&] { return !store->isBusy(); }, 30000));
        }
        ViewTest::settle();
        store.reset();
        auth.reset();
        ViewTest::settle();
        root.reset();
    }

    std::unique_ptr<SimRoot> root;
    std::unique_ptr<RadaVuvod> store;
    std::unique_ptr<AuthSession> auth;
    LanguageManager* lang = &LanguageManager::shared();
};

} // namespace FilesScreenTest
