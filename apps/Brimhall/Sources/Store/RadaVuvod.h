// The application's one observable state: the SAN as last seen, selection, busy flag and status line, the
// directory as listed and its administrator's login. Which sheet is up lives in `RadaVuvodSheets`; the actions live
// in one part each (volumes, the deployment, the directory, file ACLs, quotas, DNS), which the store owns and hands
// to the views that use them.
#pragma once

#include "Models/Models.h"
#include "Services/HostServices.h"
#include "Services/XsanBackend.h"
#include "Store/Operation.h"
#include "Store/OperationRunner.h"
#include "Store/RadaVuvodSheets.h"
#include "Store/UnfinishedWrites.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class AuthSession;
class SudoCredentials;
template <typename T> class Outcome;
class RadaVuvodDeploymentActions;
class RadaVuvodDirectoryActions;
class RadaVuvodFileActions;
class RadaVuvodVolumeActions;
class QuotaActions;
class DNSActions;
class DNSService;
class LanguageManager;

// Lives on the main thread for the whole run; every member is read and written there. Actions interleave at
// their suspension points; the busy flag is an indicator, not a lock.
class RadaVuvod : public QObject {
    Q_OBJECT
    Q_PROPERTY(SANInfo san READ san NOTIFY sanChanged)
    Q_PROPERTY(QList<XsanVolume> volumes READ volumes NOTIFY volumesChanged)
    Q_PROPERTY(QList<XsanLUN> luns READ luns NOTIFY lunsChanged)
    Q_PROPERTY(QList<XsanComputer> computers READ computers NOTIFY computersChanged)
    Q_PROPERTY(QList<DirectoryUser> directoryUsers READ directoryUsers NOTIFY directoryUsersChanged)
    Q_PROPERTY(QList<DirectoryGroup> directoryGroups READ directoryGroups NOTIFY directoryGroupsChanged)
    Q_PROPERTY(QList<FileNode> fileRoots READ fileRoots NOTIFY fileRootsChanged)
    Q_PROPERTY(QList<SANLogEntry> logs READ logs NOTIFY logsChanged)
    Q_PROPERTY(SANAsset selectedAsset READ selectedAsset NOTIFY selectedAssetChanged)
    Q_PROPERTY(InspectorSelection inspectorSelection READ inspectorSelection NOTIFY inspectorSelectionChanged)
    Q_PROPERTY(bool showInspector READ showInspector NOTIFY showInspectorChanged)
    Q_PROPERTY(QString hostName READ hostName NOTIFY hostNameChanged)
    Q_PROPERTY(HostDeploymentStatus deployment READ deployment NOTIFY deploymentChanged)
    Q_PROPERTY(UiText toolchainDescription READ toolchainDescription NOTIFY toolchainDescriptionChanged)
    Q_PROPERTY(bool toolchainAvailable READ toolchainAvailable NOTIFY toolchainAvailableChanged)
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY isBusyChanged)
    Q_PROPERTY(std::optional<UiText> lastOperationMessage READ lastOperationMessage NOTIFY lastOperationMessageChanged)
    Q_PROPERTY(
        UiText directorySourceDescription READ directorySourceDescription NOTIFY directorySourceDescriptionChanged)
    Q_PROPERTY(LUNQueryStatus lunQueryStatus READ lunQueryStatus NOTIFY lunQueryStatusChanged)
    Q_PROPERTY(QString dirAdminAccount READ dirAdminAccount NOTIFY dirAdminAccountChanged)
    Q_PROPERTY(bool dirAdminAuthenticated READ dirAdminAuthenticated NOTIFY dirAdminAuthenticatedChanged)
    Q_PROPERTY(std::optional<QString> resolvedLDAPNodePath READ resolvedLDAPNodePath NOTIFY resolvedLDAPNodePathChanged)
    Q_PROPERTY(QStringList aclPickerUsers READ aclPickerUsers NOTIFY aclPickerUsersChanged)
    Q_PROPERTY(QStringList aclPickerGroups READ aclPickerGroups NOTIFY aclPickerGroupsChanged)
    Q_PROPERTY(int alertLogCount READ alertLogCount NOTIFY logsChanged)

public:
    // The defaults key of the directory administrator's account name.
    static inline const QString dirAdminAccountKey = QStringLiteral("san.dirAdminAccount");
    // Where directory writes go when no node of the directory master was resolved.
    static inline const QString defaultLDAPNodePath = QStringLiteral("/LDAPv3/127.0.0.1");

    // Builds the command layer for a signed-in session.
    using BackendFactory = std::function<std::shared_ptr<XsanBackend>(AuthSession*)>;
    // Builds the other services for a session, or for none before the first sign-in.
    using ServicesFactory = std::function<HostServices(AuthSession*)>;
    struct Options {
        // The snapshot's time limit within a refresh.
        double snapshotTimeoutSeconds = 45.0;
        // What `activate(auth)` binds the store to; without one the store stays without a backend.
        BackendFactory backendFactory = {};
        // Without one, the live services (LiveHostServices).
        ServicesFactory servicesFactory = {};
        // The DNS service's manager, which outlives the store (the shell keeps it past sign-outs); without one the
        // store makes its own.
        DNSService* dns = nullptr;
        // The language the DNS part names seeded records in; without one, the application's.
        LanguageManager* language = nullptr;
    };

    // Runs no tool: reads the Xsan tools' paths, the stored directory administrator and the SAN identity as files and
    // settings give it.
    explicit RadaVuvod(QObject* parent = nullptr);
    explicit RadaVuvod(Options options, QObject* parent = nullptr);
    ~RadaVuvod() override;

    // --- Published state -------------------------------------------------------------------------------
    SANInfo san() const { return m_san; }
    QList<XsanVolume> volumes() const { return m_volumes; }
    QList<XsanLUN> luns() const { return m_luns; }
    QList<XsanComputer> computers() const { return m_computers; }
    QList<DirectoryUser> directoryUsers() const { return m_directoryUsers; }
    QList<DirectoryGroup> directoryGroups() const { return m_directoryGroups; }
    QList<FileNode> fileRoots() const { return m_fileRoots; }
    QList<SANLogEntry> logs() const { return m_logs; }
    SANAsset selectedAsset() const { return m_selectedAsset; }
    InspectorSelection inspectorSelection() const { return m_inspectorSelection; }
    bool showInspector() const { return m_showInspector; }
    QString hostName() const { return m_hostName; }
    HostDeploymentStatus deployment() const { return m_deployment; }
    UiText toolchainDescription() const { return m_toolchainDescription; }
    bool toolchainAvailable() const { return m_toolchainAvailable; }
    bool isBusy() const { return m_runner->isBusy(); }
    std::optional<UiText> lastOperationMessage() const { return m_lastOperationMessage; }
    UiText directorySourceDescription() const { return m_directorySourceDescription; }
    // The lists come from a read of the directory: the last one, or the one kept after a read that failed. Changes
    // with the source description.
    bool directoryListed() const { return m_directoryListed; }
    LUNQueryStatus lunQueryStatus() const { return m_lunQueryStatus; }
    QString dirAdminAccount() const { return m_dirAdminAccount; }
    bool dirAdminAuthenticated() const { return m_dirAdminAuthenticated; }
    std::optional<QString> resolvedLDAPNodePath() const { return m_resolvedLDAPNodePath; }
    QStringList aclPickerUsers() const { return m_aclPickerUsers; }
    QStringList aclPickerGroups() const { return m_aclPickerGroups; }

    // Entries of `logs` that are warnings or errors; counted at each read.
    int alertLogCount() const;

    // What the views write: the SAN identity (the settings form edits it), the section, the selection and the
    // inspector. Everything else a part of the store writes through its own apply path.
    class ViewInput {
    public:
        void setSan(const SANInfo& value) const { m_store->setSan(value); }
        void setSelectedAsset(SANAsset value) const { m_store->setSelectedAsset(value); }
        void setInspectorSelection(const InspectorSelection& value) const { m_store->setInspectorSelection(value); }
        void setShowInspector(bool value) const { m_store->setShowInspector(value); }
        // A section change: a selection that belongs to another section goes.
        void resetInspectorForAssetChange() const { m_store->resetInspectorForAssetChange(); }

    private:
        friend class RadaVuvod;
        explicit ViewInput(RadaVuvod* store) : m_store(store) {}
        RadaVuvod* m_store;
    };
    ViewInput input() { return ViewInput(this); }
    // Whether the status line reports a failure (see StatusLine::fail).
    bool lastOperationFailed() const { return m_lastOperationFailed; }

    // The status line, as each part of the store writes it; only the store makes one, and hands it to its parts.
    class StatusLine {
    public:
        void set(const UiText& text) const { m_store->setLastOperationMessage(text); }
        // An action that failed, or did only part of what was asked: the screen it was started on shows it too,
        // until the next message.
        void fail(const UiText& text) const { m_store->setFailedOperationMessage(text); }

    private:
        friend class RadaVuvod;
        explicit StatusLine(RadaVuvod* store) : m_store(store) {}
        RadaVuvod* m_store;
    };
    // The directory part's own state: the lists, their caption, the administrator and the ACL picker's names.
    class DirectoryState {
    public:
        void setUsers(const QList<DirectoryUser>& value) const { m_store->setDirectoryUsers(value); }
        void setGroups(const QList<DirectoryGroup>& value) const { m_store->setDirectoryGroups(value); }
        // The lists' caption, and whether they come from a read of the directory.
        void setSource(const UiText& caption, bool listed) const {
            m_store->setDirectorySourceDescription(caption, listed);
        }
        void setAdminAccount(const QString& value) const { m_store->setDirAdminAccount(value); }
        void setAdminAuthenticated(bool value) const { m_store->setDirAdminAuthenticated(value); }
        void setResolvedNodePath(const std::optional<QString>& value) const { m_store->setResolvedLDAPNodePath(value); }
        void setPickerNames(const QStringList& users, const QStringList& groups) const {
            m_store->setAclPickerUsers(users);
            m_store->setAclPickerGroups(groups);
        }
        // The SAN identity with the directory master and search path the directory was read with.
        void setSanIdentity(const SANInfo& value) const { m_store->setSan(value); }
        // A record just created is shown selected.
        void select(const InspectorSelection& value) const { m_store->setInspectorSelection(value); }
        StatusLine status() const { return StatusLine(m_store); }

    private:
        friend class RadaVuvod;
        explicit DirectoryState(RadaVuvod* store) : m_store(store) {}
        RadaVuvod* m_store;
    };
    // The file part's own state: the file trees with the ACLs it read or wrote.
    class FilesState {
    public:
        void setFileRoots(const QList<FileNode>& value) const { m_store->setFileRoots(value); }
        // A read of the mounted roots takes a number when it starts; its roots apply only when no read started
        // after it has applied already (the refresh's snapshot reads them too).
        quint64 beginRootsRead() const { return m_store->beginFileRootsRead(); }
        bool applyReadRoots(quint64 read, const QList<FileNode>& roots) const {
            return m_store->applyFileRoots(read, roots);
        }
        // An item's write began or ended: what the views offer on it changes with the busy state.
        void writingChanged() const { emit m_store->isBusyChanged(); }
        StatusLine status() const { return StatusLine(m_store); }

    private:
        friend class RadaVuvod;
        explicit FilesState(RadaVuvod* store) : m_store(store) {}
        RadaVuvod* m_store;
    };
    // The deployment part's own state: the SAN identity of a SAN it created or joined, or of a renamed host.
    class DeploymentState {
    public:
        void setSanIdentity(const SANInfo& value) const { m_store->setSan(value); }
        StatusLine status() const { return StatusLine(m_store); }

    private:
        friend class RadaVuvod;
        explicit DeploymentState(RadaVuvod* store) : m_store(store) {}
        RadaVuvod* m_store;
    };

    // --- Sheets ----------------------------------------------------------------------------------------
    // Which sheet is up and on what: views raise and lower sheets there, and the presenters follow it.
    RadaVuvodSheets* sheets() const { return m_sheets; }

    // --- Session and backend ---------------------------------------------------------------------------
    // Binds the store to a signed-in session with a backend built for it; the status line tells what works.
    // The host's own HostName setting, read off the GUI thread; none when it is unset or cannot be read. The
    // Configure SAN wizard shows it as a hint.
    QCoro::Task<std::optional<QString>> readHostNameSetting();

    void activate(AuthSession* auth);
    // The same with a backend of the caller's choice (tests use a fake one).
    void activate(AuthSession* auth, std::shared_ptr<XsanBackend> backend);
    // The same with every service of the caller's choice, for a session that need not be an AuthSession (tests).
    void activate(SudoCredentials* session, std::shared_ptr<XsanBackend> backend, HostServices services);
    bool hasBackend() const { return m_runner->backend() != nullptr; }

    // --- Parts -----------------------------------------------------------------------------------------
    // Each action lives in its part, which the store owns for its whole life and hands to the views that use it.
    RadaVuvodVolumeActions* volumeActions() const { return m_volumeActions; }
    RadaVuvodDeploymentActions* deploymentActions() const { return m_deploymentActions; }
    RadaVuvodDirectoryActions* directoryActions() const { return m_directoryActions; }
    RadaVuvodFileActions* fileActions() const { return m_fileActions; }
    QuotaActions* quotaActions() const { return m_quotaActions; }
    DNSActions* dnsActions() const { return m_dnsActions; }

    // --- Selection and lookups -------------------------------------------------------------------------
    bool inspectorSelectionBelongs(SANAsset asset) const;
    std::optional<XsanVolume> volume(const QUuid& id) const;
    std::optional<XsanLUN> lun(const QUuid& id) const;
    std::optional<XsanComputer> computer(const QUuid& id) const;
    std::optional<SANLogEntry> log(const QUuid& id) const;
    std::optional<DirectoryUser> directoryUser(const QUuid& id) const;
    std::optional<DirectoryGroup> directoryGroup(const QUuid& id) const;

    using BusyHold = OperationRunner::BusyHold;
    using Operation = OperationRunner::Operation;

    // --- Refresh ---------------------------------------------------------------------------------------
    // Never throws; the outcome is the status line. Asked for while a write runs, it waits for the write and its
    // read-back to end.
    QCoro::Task<> refresh();
    // An operation of the path runs now (a refresh is not one).
    bool writeRunning() const { return m_runner->writeRunning(); }
    // True when a read started after the last write ended has been applied.
    bool writesReadBack() const { return !m_writeFence || m_lastAppliedRefresh > *m_writeFence; }

    // Why the last volume listing failed, or nothing: the volumes then show their last known state, marked as
    // possibly stale, and none can be started or stopped.
    std::optional<UiText> volumeListingFailure() const { return m_volumeListingFailure; }

signals:
    void sanChanged();
    void volumesChanged();
    void lunsChanged();
    void computersChanged();
    void directoryUsersChanged();
    void directoryGroupsChanged();
    void fileRootsChanged();
    void logsChanged();
    void selectedAssetChanged();
    void inspectorSelectionChanged();
    void showInspectorChanged();
    void hostNameChanged();
    void deploymentChanged();
    void toolchainDescriptionChanged();
    void toolchainAvailableChanged();
    void isBusyChanged();
    void lastOperationMessageChanged();
    void directorySourceDescriptionChanged();
    void lunQueryStatusChanged();
    void dirAdminAccountChanged();
    void dirAdminAuthenticatedChanged();
    void resolvedLDAPNodePathChanged();
    void aclPickerUsersChanged();
    void aclPickerGroupsChanged();
    // The last write held meanwhile has ended, with its read-back.
    void writesEnded();
    // An operation of the path ended without failing: a result newer than any failure shown.
    void operationSucceeded(OperationKind kind);

private:
    // Written by the views through `input()`, and by the parts through their state.
    void setSan(const SANInfo& value);
    void setSelectedAsset(SANAsset value);
    void setInspectorSelection(const InspectorSelection& value);
    void setShowInspector(bool value);
    void resetInspectorForAssetChange();
    // Each written only by the part that owns it (the refresh for the snapshot and host facts).
    void setVolumes(const QList<XsanVolume>& value);
    void setLuns(const QList<XsanLUN>& value);
    void setComputers(const QList<XsanComputer>& value);
    void setDirectoryUsers(const QList<DirectoryUser>& value);
    void setDirectoryGroups(const QList<DirectoryGroup>& value);
    void setFileRoots(const QList<FileNode>& value);
    void setLogs(const QList<SANLogEntry>& value);
    void setHostNameValue(const QString& value);
    void setDeployment(const HostDeploymentStatus& value);
    void setToolchainDescription(const UiText& value);
    void setToolchainAvailable(bool value);
    void setLastOperationMessage(const std::optional<UiText>& value);
    void setFailedOperationMessage(const UiText& value);
    void setDirectorySourceDescription(const UiText& value, bool listed);
    void setLunQueryStatus(const LUNQueryStatus& value);
    void setDirAdminAccount(const QString& value);
    void setDirAdminAuthenticated(bool value);
    void setResolvedLDAPNodePath(const std::optional<QString>& value);
    void setAclPickerUsers(const QStringList& value);
    void setAclPickerGroups(const QStringList& value);
    // Tests lay state out through this seam (Tests/Support); no source file names it.
    friend class RadaVuvodTestSeed;

    void setStatus(const UiText& text) { setLastOperationMessage(text); }
    void writeActivationStatus();
    HostServices servicesFor(AuthSession* auth) const;
    // Steps of a refresh, in RadaVuvodRefresh.cpp.
    QCoro::Task<Outcome<SnapshotData>> withTimeout(double seconds, std::shared_ptr<XsanReads> backend);
    void applyListedSanName(const HostDeploymentStatus& deployment);
    void applyProbedIdentity(const SANInfo& probed);
    void applySnapshot(const SnapshotData& snapshot, quint64 rootsRead);
    quint64 beginFileRootsRead() { return ++m_fileRootsReads; }
    bool applyFileRoots(quint64 read, const QList<FileNode>& roots);
    void applyConfiguredODMaster(const std::optional<QString>& master);
    void reportRefresh();
    QCoro::Task<> refreshNow();
    // The read-back of a write behind the fence: reads started before it can no longer be applied.
    QCoro::Task<> readBack();
    // The volumes of a snapshot whose listing failed keep the states the store last knew, marked as stale.
    QList<XsanVolume> withLastKnownVolumeStates(QList<XsanVolume> volumes) const;

    SANInfo m_san;
    QList<XsanVolume> m_volumes;
    QList<XsanLUN> m_luns;
    QList<XsanComputer> m_computers;
    QList<DirectoryUser> m_directoryUsers;
    QList<DirectoryGroup> m_directoryGroups;
    QList<FileNode> m_fileRoots;
    QList<SANLogEntry> m_logs;
    SANAsset m_selectedAsset = SANAsset::overview;
    InspectorSelection m_inspectorSelection;
    bool m_showInspector = true;
    QString m_hostName;
    HostDeploymentStatus m_deployment;
    UiText m_toolchainDescription;
    bool m_toolchainAvailable = false;
    std::optional<UiText> m_lastOperationMessage;
    bool m_lastOperationFailed = false;
    UiText m_directorySourceDescription;
    bool m_directoryListed = false;
    LUNQueryStatus m_lunQueryStatus;
    QString m_dirAdminAccount;
    bool m_dirAdminAuthenticated = false;
    std::optional<QString> m_resolvedLDAPNodePath;
    QStringList m_aclPickerUsers;
    QStringList m_aclPickerGroups;

    Options m_options;

    // Overlapping refreshes: each takes a number when it starts; one applies its results only when no refresh
    // started after it has applied already.
    quint64 m_refreshesStarted = 0;
    quint64 m_lastAppliedRefresh = 0;
    // Reads numbered up to this one started before the last write ended: none of them is applied.
    std::optional<quint64> m_writeFence;
    // The refresh whose probe or snapshot gave the deployment, host name and listed SAN name shown.
    quint64 m_deploymentRefresh = 0;
    // Reads of the mounted roots, by the refresh or the file screen's own, numbered as they start.
    quint64 m_fileRootsReads = 0;
    quint64 m_fileRootsApplied = 0;
    std::optional<UiText> m_volumeListingFailure;
    // The SAN identity as known without running a tool; the first refresh fills in what probes of this host give,
    // where the identity still holds these values.
    std::optional<SANInfo> m_unprobedSan;

    // Children of the store, made in this order and so deleted in it: the runner goes first, and a part's task
    // that resumes later finds its part gone.
    OperationRunner* m_runner;
    RadaVuvodSheets* m_sheets;
    RadaVuvodVolumeActions* m_volumeActions;
    RadaVuvodDirectoryActions* m_directoryActions;
    RadaVuvodDeploymentActions* m_deploymentActions;
    RadaVuvodFileActions* m_fileActions;
    QuotaActions* m_quotaActions;
    DNSActions* m_dnsActions;
};
