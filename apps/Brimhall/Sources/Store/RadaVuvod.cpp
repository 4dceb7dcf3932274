// The store's state, lifecycle, lookups and refresh cycle.
#include "Store/RadaVuvod.h"

#include "Auth/AuthSession.h"
#include "Services/BackendError.h"
#include "Services/LiveXsanBackend.h"
#include "Services/SystemDiscovery.h"
#include "Services/XsanCLI.h"
#include "Store/RadaVuvodSupport.h"

#include <QSettings>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

using namespace RadaVuvodSupport;

namespace {

template <typename T, typename Signal> void assign(RadaVuvod* store, T& field, const T& value, Signal signal) {
    if (field == value)
        return;
    field = value;
    emit(store->*signal)();
}

QString storedDirAdminAccount() {
    const QVariant stored = QSettings().value(RadaVuvod::dirAdminAccountKey);
    if (stored.isValid() && stored.typeId() == QMetaType::QString)
        return stored.toString();
    return QStringLiteral("diradmin");
}

// The host of a configuration URL such as "ldaps://mdc1.demo.lan:636", or the bare host it may be.
std::optional<QString> odMasterFromConfigURL(const QString& url) {
    const QStringList pieces = url.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    const QStringList hostAndPort = pieces.last().split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (hostAndPort.isEmpty())
        return std::nullopt;
    return hostAndPort.first();
}

// What a refresh reads of this host after its snapshot, in this order.
struct HostFacts {
    QString hostName;
    std::optional<SystemDiscovery::LocalXsanConfig> config;
    QString toolchainDescription;
    bool toolchainAvailable = false;

    static HostFacts read() {
        HostFacts facts;
        facts.hostName = SystemDiscovery::scutilHostName();
        facts.config = SystemDiscovery::readLocalXsanConfig();
        facts.toolchainDescription = XsanCLI::describeToolchain();
        facts.toolchainAvailable = XsanCLI::isToolchainAvailable();
        return facts;
    }
};

// The race between the snapshot and its time limit; whichever settles first wins, the other is ignored.
struct SnapshotRace {
    std::optional<SnapshotData> value;
    std::exception_ptr error;
    bool settled = false;
    std::coroutine_handle<> waiter;
    QTimer timer;

    void settle() {
        settled = true;
        timer.stop();
        if (waiter) {
            const std::coroutine_handle<> handle = std::exchange(waiter, {});
            // Resumed from the event loop, never from inside the coroutine that settled the race.
            QTimer::singleShot(0, [handle] { handle.resume(); });
        }
    }
};

struct SnapshotRaceAwaiter {
    std::shared_ptr<SnapshotRace> race;
    bool await_ready() const noexcept { return race->settled; }
    void await_suspend(std::coroutine_handle<> handle) { race->waiter = handle; }
    void await_resume() const noexcept {}
};

QCoro::Task<> runSnapshot(std::shared_ptr<XsanBackend> backend, std::shared_ptr<SnapshotRace> race) {
    try {
        SnapshotData snapshot = co_await backend->refreshSnapshot();
        if (!race->settled) {
            race->value = std::move(snapshot);
            race->settle();
        }
    } catch (...) {
        if (!race->settled) {
            race->error = std::current_exception();
            race->settle();
        }
    }
}

} // namespace

// ---- Busy flag -------------------------------------------------------------------------------------------

RadaVuvod::BusyHold::BusyHold(RadaVuvod* store) : m_store(store) {
    store->setBusyCount(store->m_busyCount + 1);
}

RadaVuvod::BusyHold::~BusyHold() {
    if (m_store)
        m_store->setBusyCount(m_store->m_busyCount - 1);
}

void RadaVuvod::setBusyCount(int count) {
    const bool wasBusy = isBusy();
    m_busyCount = std::max(0, count);
    if (wasBusy != isBusy())
        emit isBusyChanged();
}

// ---- Create gate -----------------------------------------------------------------------------------------

bool RadaVuvod::CreateGate::Awaiter::await_ready() noexcept {
    if (gate->m_held)
        return false;
    gate->m_held = true;
    return true;
}

void RadaVuvod::CreateGate::Awaiter::await_suspend(std::coroutine_handle<> handle) {
    gate->m_waiters.push_back(handle);
}

void RadaVuvod::CreateGate::release() {
    if (m_waiters.empty()) {
        m_held = false;
        return;
    }
    // The gate passes straight to the next waiter, which resumes from the event loop.
    const std::coroutine_handle<> next = m_waiters.front();
    m_waiters.pop_front();
    QTimer::singleShot(0, [next] { next.resume(); });
}

// ---- Creation and activation -----------------------------------------------------------------------------

RadaVuvod::RadaVuvod(QObject* parent)
    : QObject(parent), m_deployment(HostDeploymentStatus::probing()),
      m_directorySourceDescription(QStringLiteral("未刷新")) {
    m_hostName = SystemDiscovery::scutilHostName();
    m_toolchainDescription = XsanCLI::describeToolchain();
    m_toolchainAvailable = XsanCLI::isToolchainAvailable();
    m_dirAdminAccount = storedDirAdminAccount();
    m_san = SystemDiscovery::defaultSANInfo();
}

RadaVuvod::~RadaVuvod() {
    zeroDirAdminPassword();
}

void RadaVuvod::activate(AuthSession* auth) {
    activate(auth, std::make_shared<LiveXsanBackend>(auth));
}

void RadaVuvod::activate(AuthSession* auth, std::shared_ptr<XsanBackend> backend) {
    m_auth = auth;
    m_backend = std::move(backend);
    setToolchainDescription(XsanCLI::describeToolchain());
    setToolchainAvailable(XsanCLI::isToolchainAvailable());
    writeActivationStatus();
}

AuthSession* RadaVuvod::auth() const {
    return m_auth.data();
}

void RadaVuvod::writeActivationStatus() {
    const bool sudoReady = m_auth && m_auth->sudoReady();
    if (!sudoReady)
        setStatus(QStringLiteral("已连接本机数据源；管理员权限未就绪，部分操作将失败"));
    else if (m_toolchainAvailable)
        setStatus(QStringLiteral("已连接本机 SAN 管理"));
    else
        setStatus(QStringLiteral("已连接：磁盘/挂载/目录可用；未检测到 Xsan 组件"));
}

// ---- Selection and lookups -------------------------------------------------------------------------------

bool RadaVuvod::inspectorSelectionBelongs(SANAsset asset) const {
    return m_inspectorSelection.belongsTo(asset);
}

void RadaVuvod::resetInspectorForAssetChange() {
    if (!inspectorSelectionBelongs(m_selectedAsset))
        setInspectorSelection(InspectorSelection::none());
}

std::optional<XsanVolume> RadaVuvod::volume(const QUuid& id) const {
    return firstWithID(m_volumes, id);
}
std::optional<XsanLUN> RadaVuvod::lun(const QUuid& id) const {
    return firstWithID(m_luns, id);
}
std::optional<XsanComputer> RadaVuvod::computer(const QUuid& id) const {
    return firstWithID(m_computers, id);
}
std::optional<SANLogEntry> RadaVuvod::log(const QUuid& id) const {
    return firstWithID(m_logs, id);
}
std::optional<DirectoryUser> RadaVuvod::directoryUser(const QUuid& id) const {
    return firstWithID(m_directoryUsers, id);
}
std::optional<DirectoryGroup> RadaVuvod::directoryGroup(const QUuid& id) const {
    return firstWithID(m_directoryGroups, id);
}

int RadaVuvod::alertLogCount() const {
    return int(std::count_if(m_logs.cbegin(), m_logs.cend(), [](const SANLogEntry& e) { return e.isAlert(); }));
}

// ---- Refresh ---------------------------------------------------------------------------------------------

QCoro::Task<> RadaVuvod::refresh() {
    const std::shared_ptr<XsanBackend> backend = m_backend;
    if (!backend) {
        setStatus(QStringLiteral("尚未登录，无法刷新"));
        co_return;
    }
    BusyHold busy(this);
    const quint64 ticket = ++m_refreshesStarted;
    // A refresh that started earlier never overwrites what a later one has already applied.
    const auto superseded = [this, ticket] { return m_lastAppliedRefresh > ticket; };
    // Nor the deployment a later one has probed while its snapshot is still on the way.
    const auto deploymentSuperseded = [this, ticket] { return m_deploymentRefresh > ticket; };

    // Futures and awaiters are named before the await: g++ 12 destroys a lambda or braced temporary of a
    // co_await operand twice.
    QFuture<HostDeploymentStatus> probing =
        QtConcurrent::run([] { return SystemDiscovery::probeDeployment(std::nullopt, std::nullopt); });
    const HostDeploymentStatus probed = co_await probing;
    if (!deploymentSuperseded()) {
        m_deploymentRefresh = ticket;
        setDeployment(probed);
        if (probed.listedSanName && !probed.listedSanName->isEmpty()) {
            SANInfo info = m_san;
            info.name = *probed.listedSanName;
            setSan(info);
        }
        // scutil runs off the main thread, which stays free to paint while it waits.
        QFuture<QString> naming = QtConcurrent::run([] { return SystemDiscovery::scutilHostName(); });
        const QString hostName = co_await naming;
        if (!deploymentSuperseded())
            setHostNameValue(hostName);
    }

    std::optional<SnapshotData> snapshot;
    std::optional<QString> failure;
    try {
        snapshot = co_await withTimeout(m_snapshotTimeoutSeconds, backend);
    } catch (...) {
        failure = describeError(std::current_exception());
    }
    if (superseded())
        co_return;
    if (failure) {
        setStatus(QStringLiteral("刷新部分失败：") + *failure + QStringLiteral("（已保留 MDS/OD 探测）"));
        co_return;
    }
    // The host facts read after the snapshot (a command and files) are gathered off the main thread, so the
    // data is applied in one go without a wait in between.
    QFuture<HostFacts> gathering = QtConcurrent::run([] { return HostFacts::read(); });
    const HostFacts host = co_await gathering;
    if (superseded())
        co_return;
    m_lastAppliedRefresh = ticket;

    m_disksUnread = false;
    m_volumeListingFailure = snapshot->volumeListingFailure;
    setVolumes(m_volumeListingFailure ? withLastKnownVolumeStates(snapshot->volumes)
                                      : snapshot->volumes);
    setLuns(snapshot->luns);
    setComputers(snapshot->computers);
    setLogs(snapshot->logs);
    setFileRoots(snapshot->fileRoots);
    setLunQueryStatus(snapshot->lunQueryStatus);
    if (!deploymentSuperseded()) {
        m_deploymentRefresh = ticket;
        setDeployment(snapshot->deployment);
        setHostNameValue(host.hostName);
        if (snapshot->deployment.listedSanName && !snapshot->deployment.listedSanName->isEmpty()) {
            SANInfo info = m_san;
            info.name = *snapshot->deployment.listedSanName;
            setSan(info);
        }
    }
    if (const auto& config = host.config; config && !config->configURLs.isEmpty()) {
        if (const auto master = odMasterFromConfigURL(config->configURLs.first())) {
            SANInfo info = m_san;
            info.odMaster = *master;
            setSan(info);
        }
    }
    setToolchainDescription(host.toolchainDescription);
    setToolchainAvailable(host.toolchainAvailable);

    const LUNQueryStatus& status = m_lunQueryStatus;
    switch (status.kind()) {
    case LUNQueryStatus::Kind::failed:
        setStatus(QStringLiteral("LUN 查询失败：") + status.text());
        break;
    case LUNQueryStatus::Kind::ok:
        setStatus(status.count() > 0
                      ? QStringLiteral("已加载 ") + QString::number(status.count()) + QStringLiteral(" 个 LUN")
                      : QStringLiteral("已扫描存储设备，当前未发现 LUN"));
        break;
    case LUNQueryStatus::Kind::toolMissing:
        setStatus(QStringLiteral("LUN 未查询：缺少存储标签组件"));
        break;
    case LUNQueryStatus::Kind::sudoRequired:
        setStatus(QStringLiteral("LUN 未查询：需要管理员权限"));
        break;
    case LUNQueryStatus::Kind::idle:
        if (m_volumes.isEmpty() && !m_toolchainAvailable)
            setStatus(QStringLiteral("本机尚未部署 Xsan：显示本机主机信息，卷为空属正常"));
        break;
    }
    if (m_deployment.mds == HostDeploymentStatus::MDSStatus::controller) {
        const QString name = m_deployment.listedSanName ? *m_deployment.listedSanName : m_san.name;
        setStatus(QStringLiteral("元数据控制器已部署（") + name + QStringLiteral("）· ") + m_deployment.odChipTitle());
    }
    if (m_volumeListingFailure)
        setStatus(QStringLiteral("卷列表读取失败，卷状态为上次已知、可能已过时：") + *m_volumeListingFailure);
}

QCoro::Task<SnapshotData> RadaVuvod::withTimeout(double seconds, std::shared_ptr<XsanBackend> backend) {
    auto race = std::make_shared<SnapshotRace>();
    race->timer.setSingleShot(true);
    // A coarse timer may fire up to 5 % early and drop a snapshot that arrived within the limit.
    race->timer.setTimerType(Qt::PreciseTimer);
    SnapshotRace* raw = race.get();
    QObject::connect(&race->timer, &QTimer::timeout, [raw, seconds] {
        if (raw->settled)
            return;
        raw->error = std::make_exception_ptr(BackendError::operationFailed(
            QStringLiteral("刷新超时（") + QString::number(qint64(seconds)) + QStringLiteral("s），已停止等待")));
        raw->settle();
    });
    race->timer.start(std::chrono::milliseconds(qint64(seconds * 1000.0)));
    // Not awaited: a snapshot that loses the race ends on its own and its result is dropped.
    runSnapshot(backend, race);
    SnapshotRaceAwaiter settled{race};
    co_await settled;
    if (race->error)
        std::rethrow_exception(race->error);
    co_return std::move(*race->value);
}

// ---- Setters ---------------------------------------------------------------------------------------------

void RadaVuvod::setSan(const SANInfo& value) {
    assign(this, m_san, value, &RadaVuvod::sanChanged);
}
void RadaVuvod::setVolumes(const QList<XsanVolume>& value) {
    assign(this, m_volumes, value, &RadaVuvod::volumesChanged);
}
void RadaVuvod::setLuns(const QList<XsanLUN>& value) {
    assign(this, m_luns, value, &RadaVuvod::lunsChanged);
}
void RadaVuvod::setComputers(const QList<XsanComputer>& value) {
    assign(this, m_computers, value, &RadaVuvod::computersChanged);
}
void RadaVuvod::setDirectoryUsers(const QList<DirectoryUser>& value) {
    assign(this, m_directoryUsers, value, &RadaVuvod::directoryUsersChanged);
}
void RadaVuvod::setDirectoryGroups(const QList<DirectoryGroup>& value) {
    assign(this, m_directoryGroups, value, &RadaVuvod::directoryGroupsChanged);
}
void RadaVuvod::setFileRoots(const QList<FileNode>& value) {
    assign(this, m_fileRoots, value, &RadaVuvod::fileRootsChanged);
}
void RadaVuvod::setLogs(const QList<SANLogEntry>& value) {
    assign(this, m_logs, value, &RadaVuvod::logsChanged);
}
void RadaVuvod::setSelectedAsset(SANAsset value) {
    assign(this, m_selectedAsset, value, &RadaVuvod::selectedAssetChanged);
}
void RadaVuvod::setInspectorSelection(const InspectorSelection& value) {
    assign(this, m_inspectorSelection, value, &RadaVuvod::inspectorSelectionChanged);
}
void RadaVuvod::setShowInspector(bool value) {
    assign(this, m_showInspector, value, &RadaVuvod::showInspectorChanged);
}
void RadaVuvod::setShowCreateVolumeWizard(bool value) {
    assign(this, m_showCreateVolumeWizard, value, &RadaVuvod::showCreateVolumeWizardChanged);
}
void RadaVuvod::setShowConfigureSANWizard(bool value) {
    assign(this, m_showConfigureSANWizard, value, &RadaVuvod::showConfigureSANWizardChanged);
}
void RadaVuvod::setShowLabelLUNSheet(bool value) {
    assign(this, m_showLabelLUNSheet, value, &RadaVuvod::showLabelLUNSheetChanged);
}
void RadaVuvod::setLabelLUNFocusIDs(const QSet<QUuid>& value) {
    assign(this, m_labelLUNFocusIDs, value, &RadaVuvod::labelLUNFocusIDsChanged);
}
void RadaVuvod::setShowCreateDirectoryUserSheet(bool value) {
    assign(this, m_showCreateDirectoryUserSheet, value, &RadaVuvod::showCreateDirectoryUserSheetChanged);
}
void RadaVuvod::setShowCreateDirectoryGroupSheet(bool value) {
    assign(this, m_showCreateDirectoryGroupSheet, value, &RadaVuvod::showCreateDirectoryGroupSheetChanged);
}
void RadaVuvod::setShowEditDirectoryUserSheet(bool value) {
    assign(this, m_showEditDirectoryUserSheet, value, &RadaVuvod::showEditDirectoryUserSheetChanged);
}
void RadaVuvod::setEditingDirectoryUserID(const std::optional<QUuid>& value) {
    assign(this, m_editingDirectoryUserID, value, &RadaVuvod::editingDirectoryUserIDChanged);
}
void RadaVuvod::setShowEditGroupMembersSheet(bool value) {
    assign(this, m_showEditGroupMembersSheet, value, &RadaVuvod::showEditGroupMembersSheetChanged);
}
void RadaVuvod::setEditingDirectoryGroupID(const std::optional<QUuid>& value) {
    assign(this, m_editingDirectoryGroupID, value, &RadaVuvod::editingDirectoryGroupIDChanged);
}
void RadaVuvod::setShowSetHostNameSheet(bool value) {
    assign(this, m_showSetHostNameSheet, value, &RadaVuvod::showSetHostNameSheetChanged);
}
void RadaVuvod::setShowBackupSANSheet(bool value) {
    assign(this, m_showBackupSANSheet, value, &RadaVuvod::showBackupSANSheetChanged);
}
void RadaVuvod::setShowBackupODSheet(bool value) {
    assign(this, m_showBackupODSheet, value, &RadaVuvod::showBackupODSheetChanged);
}
void RadaVuvod::setShowExportClientProfileSheet(bool value) {
    assign(this, m_showExportClientProfileSheet, value, &RadaVuvod::showExportClientProfileSheetChanged);
}
void RadaVuvod::setShowDirAdminAuthSheet(bool value) {
    assign(this, m_showDirAdminAuthSheet, value, &RadaVuvod::showDirAdminAuthSheetChanged);
}
void RadaVuvod::setHostNameValue(const QString& value) {
    assign(this, m_hostName, value, &RadaVuvod::hostNameChanged);
}
void RadaVuvod::setDeployment(const HostDeploymentStatus& value) {
    assign(this, m_deployment, value, &RadaVuvod::deploymentChanged);
}
void RadaVuvod::setToolchainDescription(const QString& value) {
    assign(this, m_toolchainDescription, value, &RadaVuvod::toolchainDescriptionChanged);
}
void RadaVuvod::setToolchainAvailable(bool value) {
    assign(this, m_toolchainAvailable, value, &RadaVuvod::toolchainAvailableChanged);
}
void RadaVuvod::setLastOperationMessage(const std::optional<QString>& value) {
    assign(this, m_lastOperationMessage, value, &RadaVuvod::lastOperationMessageChanged);
}
void RadaVuvod::setDirectorySourceDescription(const QString& value) {
    assign(this, m_directorySourceDescription, value, &RadaVuvod::directorySourceDescriptionChanged);
}
void RadaVuvod::setLunQueryStatus(const LUNQueryStatus& value) {
    assign(this, m_lunQueryStatus, value, &RadaVuvod::lunQueryStatusChanged);
}
void RadaVuvod::setDirAdminAccount(const QString& value) {
    assign(this, m_dirAdminAccount, value, &RadaVuvod::dirAdminAccountChanged);
}
void RadaVuvod::setDirAdminAuthenticated(bool value) {
    assign(this, m_dirAdminAuthenticated, value, &RadaVuvod::dirAdminAuthenticatedChanged);
}
void RadaVuvod::setResolvedLDAPNodePath(const std::optional<QString>& value) {
    assign(this, m_resolvedLDAPNodePath, value, &RadaVuvod::resolvedLDAPNodePathChanged);
}
void RadaVuvod::setAclPickerUsers(const QStringList& value) {
    assign(this, m_aclPickerUsers, value, &RadaVuvod::aclPickerUsersChanged);
}
void RadaVuvod::setAclPickerGroups(const QStringList& value) {
    assign(this, m_aclPickerGroups, value, &RadaVuvod::aclPickerGroupsChanged);
}
