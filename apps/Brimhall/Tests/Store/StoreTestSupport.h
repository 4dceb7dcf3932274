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
    XsanLUN l;
    l.id = SystemDiscovery::stableID(QStringLiteral("lun:") + devicePath);
    l.devicePath = devicePath;
    l.label = label;
    l.isLabeled = !label.isEmpty();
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
class StoreFixture : public ::testing::Test {
protected:
    // A fake snapshot arrives at once; the live one gets the application's limit.
    static constexpr double kFakeSnapshotTimeout = 10;
    static constexpr double kLiveSnapshotTimeout = 45;

    explicit StoreFixture(const QString& profile = QStringLiteral("demo"),
                          double snapshotTimeoutSeconds = kFakeSnapshotTimeout)
        : m_profile(profile), m_snapshotTimeoutSeconds(snapshotTimeoutSeconds) {}

    void SetUp() override {
        root = std::make_unique<SimRoot>(QStringList{QStringLiteral("--profile"), m_profile});
        ASSERT_TRUE(root->ok());
        QSettings().remove(RadaVuvod::dirAdminAccountKey);
        store = std::make_unique<RadaVuvod>(RadaVuvod::Options{.snapshotTimeoutSeconds = m_snapshotTimeoutSeconds,
                                                               .backendFactory = &LiveXsanBackend::create});
        fake = std::make_shared<FakeXsanBackend>();
        fake->snapshot.deployment = notDeployed();
    }

    void TearDown() override {
        store.reset();
        auth.reset();
        root.reset();
    }

    // Activates with the fake, after signing the local administrator in when asked to.
    void activateFake(bool signIn = true) {
        auth = std::make_unique<AuthSession>();
        if (signIn) {
            QCoro::waitFor(auth->login(root->adminPassword()));
            ASSERT_TRUE(auth->sudoReady());
        }
        store->activate(auth.get(), fake);
    }

    // Signs the local administrator in (with the root's password unless given another) and activates the store
    // with the live command layer; then refreshes, unless asked not to.
    void activateLive(const std::optional<QString>& password = std::nullopt, bool refresh = true) {
        auth = std::make_unique<AuthSession>();
        QCoro::waitFor(auth->login(password.value_or(root->adminPassword())));
        ASSERT_TRUE(auth->sudoReady());
        store->activate(auth.get());
        if (refresh)
            QCoro::waitFor(store->refresh());
    }

    QString status() const { return zh(store->lastOperationMessage().value_or(UiText::raw(QStringLiteral("<none>")))); }

    std::unique_ptr<SimRoot> root;
    std::unique_ptr<RadaVuvod> store;
    std::unique_ptr<AuthSession> auth;
    std::shared_ptr<FakeXsanBackend> fake;

private:
    QString m_profile;
    double m_snapshotTimeoutSeconds;
};

} // namespace StoreTestSupport
