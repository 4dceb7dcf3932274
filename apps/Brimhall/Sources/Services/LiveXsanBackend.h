// Carries out every SAN operation by running the Xsan and system tools as the signed-in administrator.
#pragma once

#include "Runner/PrivilegedRunner.h"
#include "Runner/SecretMask.h"
#include "Services/XsanBackend.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class AuthSession;

class LiveXsanBackend : public XsanBackend {
public:
    // Keeps the session for every later operation; holds no other state.
    explicit LiveXsanBackend(AuthSession* auth);
    // A backend for the session, as the application gives the store one at each sign-in.
    static std::shared_ptr<XsanBackend> create(AuthSession* auth);

    AuthSession* auth() const { return m_auth; }

    QCoro::Task<SnapshotData> refreshSnapshot() override;

    QCoro::Task<void> labelLUNs(QList<LUNLabelAssignment> labels) override;
    QCoro::Task<void> thoroughlyRelabelLUNs(QList<LUNLabelAssignment> labels) override;

    QCoro::Task<void> startVolume(QString name) override;
    QCoro::Task<void> stopVolume(QString name) override;
    QCoro::Task<void> createVolume(VolumeCreateSpec spec) override;

    QCoro::Task<void> createSan(CreateSanMasterSpec spec) override;
    QCoro::Task<void> applySANInfo(SANInfo info) override;
    QCoro::Task<void> joinSan(JoinSanReplicaSpec spec) override;

    QCoro::Task<QString> exportClientProfile(std::optional<QString> outputDirectory) override;
    QCoro::Task<QString> backupSANConfig(QString zipPath) override;
    QCoro::Task<QString> backupODConfig(QString sparseImagePath, QString imagePassword) override;
    QCoro::Task<void> setHostName(QString hostName) override;

    // Steps of the refresh, exposed for their tests.
    static QList<XsanComputer> applyDeployment(QList<XsanComputer> computers, const HostDeploymentStatus& deployment);
    // What `xsanctl list` said: the volumes of its valid lines, and every other line, which makes the listing a
    // failure.
    struct VolumeListing {
        QList<XsanVolume> volumes;
        QStringList diagnostics;
    };
    // The volumes of `xsanctl list`'s output with what the host says of them. Blocking: runs scutil for the host
    // name, reads the mount table and file-system sizes.
    static VolumeListing readListedVolumes(const QString& listing);
    static QList<XsanVolume> mergeVolumes(const QList<XsanVolume>& listed, const QList<XsanVolume>& mounted);
    // Each LUN whose label another listed LUN holds too (letter case ignored) gets a note naming the disks: a
    // volume may take either of them.
    static QList<XsanLUN> markSharedLabels(QList<XsanLUN> luns);
    // The LUN scan: sets the snapshot's LUN status, adds one log entry at its front and returns the LUNs; never
    // raises.
    QCoro::Task<QList<XsanLUN>> fetchLUNsFromCvlabel(SnapshotData& snapshot);

    // Time limits in seconds.
    static constexpr double kListTimeout = 4;
    static constexpr double kStyleTimeout = 4;
    static constexpr double kListSanTimeout = 5;
    static constexpr double kScanRunTimeout = 10;
    // A hung cvlabel must leave the refresh well inside the store's 45 seconds.
    static constexpr double kScanBudget = 20;
    static constexpr double kTemplateTimeout = 10;
    static constexpr double kLabelAttemptTimeout = 90;
    static constexpr double kUnlabelTimeout = 60;
    static constexpr double kRecheckTimeout = 10;

protected:
    // Checks shared by the operations, in this order: privileges, then the tool, then the request.
    void requireSudo() const;
    static QString requireTool(const std::optional<QString>& path);
    // Raises operationFailed with the run's failure message when it exited non-zero.
    static void requireSuccess(const PrivilegedRunner::Result& result, const SecretMask& secrets = {});
    // The secrets of an operation: the kept local password and the given ones.
    SecretMask secretsOf(const QStringList& secrets) const;
    QCoro::Task<PrivilegedRunner::Result> runAsRoot(QString executable, QStringList arguments, double timeout,
                                                    std::optional<QByteArray> extraInput = std::nullopt,
                                                    int workingFolder = -1);

private:
    QCoro::Task<HostDeploymentStatus> probeHostDeployment();
    // The volume's state as `xsanctl list` (as root) gives it, or nothing when the listing fails or lacks it.
    QCoro::Task<std::optional<VolumeState>> listedVolumeState(QString xsanctl, QString name);
    // Best effort: asks cvadmin to activate the volume's file system manager; only runner errors escape.
    QCoro::Task<void> activateFSM(QString name);
    QCoro::Task<void> labelLUNs(QList<LUNLabelAssignment> labels, bool forceRelabel, bool treatVerifyMismatchAsError);
    // The export when no folder is given: xsanctl chooses where the profile goes.
    QCoro::Task<QString> exportClientProfileToToolsFolder(QString xsanctl);

    AuthSession* m_auth;
};
