// Shared fixture of the Quotas screen's tests: the demo SAN's root with its quota tool, a signed-in session and a
// store whose volumes each test sets.
#pragma once

#include "Auth/AuthSession.h"
#include "Localization/LanguageManager.h"
#include "SimRoot.h"
#include "Store/RadaVuvod.h"

#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace QuotaTest {

inline const QString kSnquota = QStringLiteral("/System/Library/Filesystems/acfs.fs/Contents/bin/snquota");

inline XsanVolume volume(const char* name, VolumeState state) {
    XsanVolume v;
    v.id = QUuid::createUuid();
    v.name = QString::fromLatin1(name);
    v.state = state;
    return v;
}

template <typename F> bool waitUntil(F done, int timeoutMs = 15000) {
    return QTest::qWaitFor(done, timeoutMs);
}

class SignedInFixture : public ::testing::Test {
protected:
    void SetUp() override {
        root = std::make_unique<SimRoot>(QStringList{QStringLiteral("--profile"), QStringLiteral("demo")});
        ASSERT_TRUE(root->ok());
        LanguageManager::shared().setLanguage(AppLanguage::english);
        auth = std::make_unique<AuthSession>();
        QCoro::waitFor(auth->login(root->adminPassword()));
        ASSERT_TRUE(auth->sudoReady());
        store = std::make_unique<RadaVuvod>();
    }

    void TearDown() override {
        store.reset();
        auth.reset();
        root.reset();
    }

    std::unique_ptr<SimRoot> root;
    std::unique_ptr<AuthSession> auth;
    std::unique_ptr<RadaVuvod> store;
};

} // namespace QuotaTest
