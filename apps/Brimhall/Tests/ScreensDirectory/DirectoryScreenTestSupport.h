// Shared fixture of the Users & Groups tests: a laid-out root, a store, and directory records to show.
#pragma once

#include "Auth/AuthSession.h"
#include "Localization/LanguageManager.h"
#include "Localization/LocalizedError.h"
#include "Services/SystemDiscovery.h"
#include "SimRoot.h"
#include "Store/FakeXsanBackend.h"
#include "Store/RadaVuvod.h"
#include "Views/ViewTestSupport.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace DirectoryScreenTest {

// Runs the event loop until `done` holds or the time is up. (Qt's QTRY macros only return on failure, which a
// gtest test does not see, so every wait here is asserted.)
template <typename F> bool waitUntil(F done, int timeoutMs = 10000) {
    return QTest::qWaitFor(done, timeoutMs);
}

inline DirectoryUser user(const QString& name, const QString& fullName = {}, qint64 uid = 1025,
                          const QString& primaryGroup = QStringLiteral("20"), const QString& email = {},
                          DirectoryAccountState state = DirectoryAccountState::active) {
    DirectoryUser u;
    u.id = SystemDiscovery::stableID(QStringLiteral("user:") + name);
    u.shortName = name;
    u.fullName = fullName;
    u.uid = uid;
    u.primaryGroup = primaryGroup;
    u.shell = QStringLiteral("/bin/zsh");
    u.home = QStringLiteral("/Users/") + name;
    u.email = email;
    u.state = state;
    return u;
}

inline DirectoryGroup group(const QString& name, qint64 gid, const QStringList& members = {},
                            const QString& fullName = {}) {
    DirectoryGroup g;
    g.id = SystemDiscovery::stableID(QStringLiteral("group:") + name);
    g.shortName = name;
    g.fullName = fullName.isEmpty() ? name : fullName;
    g.gid = gid;
    for (const QString& m : members)
        g.memberUserIDs.append(SystemDiscovery::stableID(QStringLiteral("user:") + m));
    return g;
}

// A fresh root and a store on it, in English, with no directory administrator stored.
class Fixture : public ::testing::Test {
protected:
    void SetUp() override {
        root = std::make_unique<SimRoot>(QStringList{QStringLiteral("--profile"), QStringLiteral("demo")});
        ASSERT_TRUE(root->ok());
        QSettings().remove(RadaVuvod::dirAdminAccountKey);
        lang->setLanguage(AppLanguage::english);
        store = std::make_unique<RadaVuvod>();
    }

    void TearDown() override {
        if (store) {
            EXPECT_TRUE(waitUntil([&] { return !store->isBusy(); }, 60000));
        }
        ViewTest::settle();
        store.reset();
        auth.reset();
        ViewTest::settle();
        root.reset();
    }

    // Signs the local administrator in and binds the store to a scripted command layer.
    void activate() {
        auth = std::make_unique<AuthSession>();
        QCoro::waitFor(auth->login(root->adminPassword()));
        ASSERT_TRUE(auth->sudoReady());
        auto fake = std::make_shared<FakeXsanBackend>();
        HostDeploymentStatus d;
        d.mds = HostDeploymentStatus::MDSStatus::notDeployed;
        d.od = HostDeploymentStatus::ODStatus::notDeployed;
        fake->snapshot.deployment = d;
        store->activate(auth.get(), fake);
    }

    QString dirAdminPassword() const {
        QFile f(root->file(QStringLiteral("/.simhost/state/diradmin.json")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("password")).toString();
    }

    std::unique_ptr<SimRoot> root;
    std::unique_ptr<RadaVuvod> store;
    std::unique_ptr<AuthSession> auth;
    LanguageManager* lang = &LanguageManager::shared();
};

} // namespace DirectoryScreenTest
