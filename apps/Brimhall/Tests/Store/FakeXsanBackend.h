// A scripted command layer for the store's tests: records every call, answers from its fields, fails on request. A
// write made while no operation of the store's path runs fails the test.
#pragma once

#include "ChineseText.h"
#include "Services/BackendError.h"
#include "Services/XsanBackend.h"
#include "Store/UnfinishedWrites.h"

#include <QHash>
#include <QStringList>

#include <chrono>
#include <deque>
#include <exception>
#include <functional>
#include <gtest/gtest.h>
#include <qcoro/qcorotimer.h>

class FakeXsanBackend : public XsanBackend {
public:
    // One answer of refreshSnapshot: the data, or an error, after a delay.
    struct SnapshotPlan {
        SnapshotData data;
        std::chrono::milliseconds delay{0};
        std::exception_ptr error;
        // When set, the answer also waits until the test sets it, so an overlap does not depend on timing.
        const bool* release = nullptr;
    };

    // Answers refreshSnapshot when no plan is queued.
    SnapshotData snapshot;
    std::deque<SnapshotPlan> plans;
    int snapshotCalls = 0;
    int snapshotsFinished = 0;

    // Every other operation by name with its arguments, e.g. "startVolume Media".
    QStringList calls;
    // Operations that fail, by name, with the error to raise.
    QHash<QString, std::exception_ptr> failures;
    // Operations that wait, by name, until the flag is set (cleared once they go on).
    QHash<QString, const bool*> holds;
    // What the path-returning operations return.
    QString returnedPath = QStringLiteral("/Users/admin/Desktop/out");

    QList<LUNLabelAssignment> lastLabels;
    VolumeCreateSpec lastVolumeSpec;
    CreateSanMasterSpec lastCreateSpec;
    JoinSanReplicaSpec lastJoinSpec;
    QList<SANInfo> appliedInfos;
    std::optional<QString> lastOutputDirectory;

    // A failure in a tool's own words, or one of the app's messages.
    static std::exception_ptr failure(const QString& text) { return failure(UiText::raw(text)); }
    static std::exception_ptr failure(const UiText& text) {
        return std::make_exception_ptr(BackendError::operationFailed(text));
    }

    QCoro::Task<SnapshotData> refreshSnapshot() override {
        ++snapshotCalls;
        SnapshotPlan plan{snapshot, std::chrono::milliseconds(0), nullptr};
        if (!plans.empty()) {
            plan = plans.front();
            plans.pop_front();
        }
        if (plan.delay.count() > 0)
            co_await QCoro::sleepFor(plan.delay);
        while (plan.release && !*plan.release)
            co_await QCoro::sleepFor(std::chrono::milliseconds(10));
        ++snapshotsFinished;
        if (plan.error)
            std::rethrow_exception(plan.error);
        co_return plan.data;
    }

    QCoro::Task<void> labelLUNs(QList<LUNLabelAssignment> labels) override {
        lastLabels = labels;
        co_await heldWhileSet(QStringLiteral("labelLUNs"));
        record(QStringLiteral("labelLUNs"));
        co_return;
    }
    QCoro::Task<void> thoroughlyRelabelLUNs(QList<LUNLabelAssignment> labels) override {
        lastLabels = labels;
        co_await heldWhileSet(QStringLiteral("thoroughlyRelabelLUNs"));
        record(QStringLiteral("thoroughlyRelabelLUNs"));
        co_return;
    }
    QCoro::Task<void> startVolume(QString name) override {
        co_await heldWhileSet(QStringLiteral("startVolume"));
        record(QStringLiteral("startVolume"), name);
        co_return;
    }
    QCoro::Task<void> stopVolume(QString name) override {
        co_await heldWhileSet(QStringLiteral("stopVolume"));
        record(QStringLiteral("stopVolume"), name);
        co_return;
    }
    QCoro::Task<void> createVolume(VolumeCreateSpec spec) override {
        lastVolumeSpec = spec;
        co_await heldWhileSet(QStringLiteral("createVolume"));
        record(QStringLiteral("createVolume"), spec.name);
        co_return;
    }
    QCoro::Task<void> createSan(CreateSanMasterSpec spec) override {
        lastCreateSpec = spec;
        co_await heldWhileSet(QStringLiteral("createSan"));
        record(QStringLiteral("createSan"), spec.sanName);
        co_return;
    }
    QCoro::Task<void> applySANInfo(SANInfo info) override {
        appliedInfos.append(info);
        record(QStringLiteral("applySANInfo"), info.name);
        co_return;
    }
    QCoro::Task<void> joinSan(JoinSanReplicaSpec spec) override {
        lastJoinSpec = spec;
        co_await heldWhileSet(QStringLiteral("joinSan"));
        record(QStringLiteral("joinSan"), spec.sanName);
        co_return;
    }
    QCoro::Task<QString> exportClientProfile(std::optional<QString> outputDirectory) override {
        lastOutputDirectory = outputDirectory;
        co_await heldWhileSet(QStringLiteral("exportClientProfile"));
        record(QStringLiteral("exportClientProfile"));
        co_return QString(returnedPath); // a copy: g++ 12 moves a member named in co_return
    }
    QCoro::Task<QString> backupSANConfig(QString zipPath) override {
        co_await heldWhileSet(QStringLiteral("backupSANConfig"));
        record(QStringLiteral("backupSANConfig"), zipPath);
        co_return QString(returnedPath); // a copy: g++ 12 moves a member named in co_return
    }
    QCoro::Task<QString> backupODConfig(QString sparseImagePath, QString imagePassword) override {
        Q_UNUSED(imagePassword);
        co_await heldWhileSet(QStringLiteral("backupODConfig"));
        record(QStringLiteral("backupODConfig"), sparseImagePath);
        co_return QString(returnedPath); // a copy: g++ 12 moves a member named in co_return
    }
    QCoro::Task<void> setHostName(QString hostName) override {
        co_await heldWhileSet(QStringLiteral("setHostName"));
        record(QStringLiteral("setHostName"), hostName);
        co_return;
    }

private:
    QCoro::Task<void> heldWhileSet(QString operation) {
        if (const bool* release = holds.take(operation))
            while (!*release)
                co_await QCoro::sleepFor(std::chrono::milliseconds(10));
    }
    // Every call but refreshSnapshot is a write, which only an operation (holding the quit wait) may make.
    void record(const QString& operation, const QString& argument = {}) {
        if (UnfinishedWrites::shared().count() == 0)
            ADD_FAILURE() << "written outside an operation: " << operation.toStdString();
        calls.append(argument.isNull() ? operation : operation + QLatin1Char(' ') + argument);
        if (const auto it = failures.constFind(operation); it != failures.cend())
            std::rethrow_exception(*it);
    }
};
