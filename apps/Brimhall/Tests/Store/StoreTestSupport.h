// Shared fixture of the store's tests: a laid-out root, a store, a session, and a scripted or the live command layer.
#pragma once

#include "Auth/AuthSession.h"
#include "ChineseText.h"
#include "FakeXsanBackend.h"
#include "Localization/LocalizedError.h"
#include "Services/LiveXsanBackend.h"
#include "Services/SystemDiscovery.h"
#include "SimRoot.h"
#include "Store/RadaVuvod.h"
#include "StoreOnRoot.h"
#include "TestLUN.h"

#include <QSettings>
#include <QTest>
#include <QTextBoundaryFinder>
#include <gtest/gtest.h>
#include <memory>
#include <qcoro/qcorotask.h>

// Readable QString values in test failures.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace StoreTestSupport {

// What an awaited action threw, described as a sheet would show it; nothing when it succeeded.
// (QCoro::waitFor never returns from a task that throws, so every throwing action goes through here.)
template <typename T> QCoro::Task<std::optional<QString>> errorOfTask(QCoro::Task<T> task) {
    std::optional<QString> error;
    try {
        co_await task;
    } catch (...) {
        error = zh(describeError(std::current_exception()));
    }
    co_return error;
}

template <typename T> std::optional<QString> thrownBy(QCoro::Task<T>&& task) {
    return QCoro::waitFor(errorOfTask(std::move(task)));
}

// A path-returning action's result or error.
struct PathOutcome {
    std::optional<QString> path;
    std::optional<QString> error;
};

inline QCoro::Task<PathOutcome> pathOutcomeOfTask(QCoro::Task<QString> task) {
    PathOutcome outcome;
    try {
        outcome.path = co_await task;
    } catch (...) {
        outcome.error = zh(describeError(std::current_exception()));
    }
    co_return outcome;
}

inline PathOutcome pathOutcome(QCoro::Task<QString>&& task) {
    return QCoro::waitFor(pathOutcomeOfTask(std::move(task)));
}

// Characters as a reader counts them (grapheme clusters), not UTF-16 units.
inline int characterCount(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() >= 0)
        ++count;
    return count;
}

inline XsanVolume makeVolume(const QString& name, VolumeState state = VolumeState::online) {
    XsanVolume v;
    v.id = SystemDiscovery::stableID(QStringLiteral("volume:") + name);
    v.name = name;
    v.state = state;
    return v;
}

inline XsanLUN makeLUN(const QString& devicePath, const QString& label, std::optional<QString> volumeName = {},
                       std::optional<UiText> note = {}) {
    XsanLUN l = testLUN(SystemDiscovery::stableID(QStringLiteral("lun:") + devicePath), devicePath, label);
    l.volumeName = volumeName;
    l.note = note;
    return l;
}

inline HostDeploymentStatus notDeployed() {
    HostDeploymentStatus d;
    d.mds = HostDeploymentStatus::MDSStatus::notDeployed;
    d.od = HostDeploymentStatus::ODStatus::notDeployed;
    return d;
}

inline HostDeploymentStatus controller(const std::optional<QString>& sanName) {
    HostDeploymentStatus d;
    d.mds = HostDeploymentStatus::MDSStatus::controller;
    d.od = HostDeploymentStatus::ODStatus::master;
    d.listedSanName = sanName;
    return d;
}

// A fresh root, a store created in it, and the command layer the store is activated with on request: a fake one,
// or the live one against the root's stand-ins.
class StoreFixture : public ::testing::Test, public StoreOnRoot {
protected:
    // A fake snapshot arrives at once; the live one gets the application's limit.
    static constexpr double kFakeSnapshotTimeout = 10;
    static constexpr double kLiveSnapshotTimeout = 45;

    explicit StoreFixture(const QString& profile = QStringLiteral("demo"),
                          double snapshotTimeoutSeconds = kFakeSnapshotTimeout)
        : m_profile(profile), m_snapshotTimeoutSeconds(snapshotTimeoutSeconds) {}

    void SetUp() override {
        QSettings().remove(RadaVuvod::dirAdminAccountKey);
        ASSERT_NO_FATAL_FAILURE(layOutRootAndStore(m_profile, {.snapshotTimeoutSeconds = m_snapshotTimeoutSeconds,
                                                               .backendFactory = &LiveXsanBackend::create}));
        fake = std::make_shared<FakeXsanBackend>();
        fake->snapshot.deployment = notDeployed();
    }

    void TearDown() override { releaseStoreAndRoot(); }

    // Activates with the fake, after signing the local administrator in when asked to (else in a session no one
    // signed in to).
    void activateFake(bool signedIn = true) {
        if (signedIn) {
            ASSERT_NO_FATAL_FAILURE(signIn());
        } else {
            auth = std::make_unique<AuthSession>();
        }
        store->activate(auth.get(), fake);
    }

    // Signs the local administrator in (with the root's password unless given another) and activates the store
    // with the live command layer; then refreshes, unless asked not to.
    void activateLive(const std::optional<QString>& password = std::nullopt, bool refresh = true) {
        ASSERT_NO_FATAL_FAILURE(signIn(password));
        store->activate(auth.get());
        if (refresh)
            QCoro::waitFor(store->refresh());
    }

    QString status() const { return zh(store->lastOperationMessage().value_or(UiText::raw(QStringLiteral("<none>")))); }

    std::shared_ptr<FakeXsanBackend> fake;

private:
    QString m_profile;
    double m_snapshotTimeoutSeconds;
};

} // namespace StoreTestSupport
