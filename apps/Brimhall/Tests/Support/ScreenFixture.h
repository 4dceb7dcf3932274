// The screen tests' fixture: a laid-out demo root and a store in English with no directory administrator stored;
// on request the local administrator signed in and the store bound to a scripted command layer.
#pragma once

#include "../Store/FakeXsanBackend.h"
#include "../Views/ViewTestSupport.h"
#include "Auth/AuthSession.h"
#include "Localization/LanguageManager.h"
#include "QtText.h"
#include "SimRoot.h"
#include "Store/RadaVuvod.h"
#include "StoreOnRoot.h"

#include <QSettings>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <qcoro/qcorotask.h>

namespace ScreenTest {

// Runs the event loop until `done` holds or the time is up; callers assert the result. (Qt's QTRY macros only
// return on failure, which a gtest test does not see.)
template <typename F> bool waitUntil(F done, int timeoutMs = 10000) {
    return QTest::qWaitFor(done, timeoutMs);
}

// A scripted command layer whose host has neither an Xsan controller nor a directory deployed.
template <typename Backend = FakeXsanBackend> std::shared_ptr<Backend> nothingDeployed() {
    auto fake = std::make_shared<Backend>();
    fake->snapshot.deployment.mds = HostDeploymentStatus::MDSStatus::notDeployed;
    fake->snapshot.deployment.od = HostDeploymentStatus::ODStatus::notDeployed;
    return fake;
}

} // namespace ScreenTest

class ScreenFixture : public ::testing::Test, public StoreOnRoot {
protected:
    void SetUp() override {
        QSettings().remove(RadaVuvod::dirAdminAccountKey);
        LanguageManager::shared().setLanguage(AppLanguage::english);
        ASSERT_NO_FATAL_FAILURE(layOutRootAndStore());
    }

    void TearDown() override {
        // Actions still running would outlive the store.
        if (store) {
            EXPECT_TRUE(ScreenTest::waitUntil([&] { return !store->isBusy(); }, 60000));
        }
        ViewTest::settle();
        store.reset();
        auth.reset();
        ViewTest::settle();
        LanguageManager::shared().setLanguage(AppLanguage::english);
        root.reset();
    }

    // Signs the local administrator in and binds the store to a scripted command layer with nothing deployed.
    void activate() {
        signIn();
        store->activate(auth.get(), ScreenTest::nothingDeployed());
    }
};
