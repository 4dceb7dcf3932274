// Shared fixture of the Quotas screen's tests: the demo SAN's root with its quota tool, a signed-in session and a
// store whose volumes each test sets.
#pragma once

#include "Auth/AuthSession.h"
#include "Localization/LanguageManager.h"
#include "SimRoot.h"
#include "Store/RadaVuvod.h"
#include "StoreOnRoot.h"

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

class SignedInFixture : public ::testing::Test, public StoreOnRoot {
protected:
    void SetUp() override {
        LanguageManager::shared().setLanguage(AppLanguage::english);
        ASSERT_NO_FATAL_FAILURE(layOutRootAndStore());
        ASSERT_NO_FATAL_FAILURE(signIn());
        // As the application does at sign-in: the quota actions run through the store's services for the session.
        store->activate(auth.get());
    }

    void TearDown() override { releaseStoreAndRoot(); }
};

} // namespace QuotaTest
