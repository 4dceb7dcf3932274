// The start of a test that drives the store on the simulated host: a laid-out root, a store made in it and, on
// request, the local administrator signed in. A fixture inherits it beside ::testing::Test, so its tests name
// `root`, `store` and `auth` as members.
#pragma once

#include "Auth/AuthSession.h"
#include "SimRoot.h"
#include "Store/RadaVuvod.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class StoreOnRoot {
public:
    // Lays out a root of `profile` (TOLVANE_SYSROOT points at it while it lives) and makes a store with `options`.
    // Call it through ASSERT_NO_FATAL_FAILURE: it fails the test, and makes no store, when the root is not laid out.
    void layOutRootAndStore(const QString& profile = QStringLiteral("demo"), RadaVuvod::Options options = {}) {
        root = std::make_unique<SimRoot>(QStringList{QStringLiteral("--profile"), profile});
        ASSERT_TRUE(root->ok());
        store = std::make_unique<RadaVuvod>(std::move(options));
    }

    // Signs the local administrator in, in a new session held in `auth`, with the root's password unless given
    // another; fails the test unless sudo is then ready.
    void signIn(const std::optional<QString>& password = std::nullopt) {
        auth = std::make_unique<AuthSession>();
        QCoro::waitFor(auth->login(password.value_or(root->adminPassword())));
        ASSERT_TRUE(auth->sudoReady());
    }

    // The store goes first, then the session it may name, then the root.
    void releaseStoreAndRoot() {
        store.reset();
        auth.reset();
        root.reset();
    }

    std::unique_ptr<SimRoot> root;
    std::unique_ptr<RadaVuvod> store;
    std::unique_ptr<AuthSession> auth;
};
