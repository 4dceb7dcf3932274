// The store's refresh cycle: the deployment probe, the snapshot within its time limit, and the host facts after it.
#include "Store/RadaVuvod.h"

#include "Localization/LocalizedError.h"
#include "Services/BackendError.h"
#include "Services/Outcome.h"
#include "Services/SystemDiscovery.h"
#include "Services/XsanCLI.h"
#include "Store/RadaVuvodVolumeActions.h"

#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorosignal.h>

namespace {

const UiText kVolumeStateStale("volume.stateStale");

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

// What a refresh reads of this host after its snapshot (files and paths only), in this order.
struct HostFacts {
    std::optional<SystemDiscovery::LocalXsanConfig> config;
    UiText toolchainDescription;
    bool toolchainAvailable = false;

    static HostFacts read() {
        HostFacts facts;
        facts.config = SystemDiscovery::readLocalXsanConfig();
        facts.toolchainDescription = XsanCLI::describeToolchain();
        facts.toolchainAvailable = XsanCLI::isToolchainAvailable();
        return facts;
    }
};

// The race between the snapshot and its time limit; whichever settles first wins, the other is ignored.
struct SnapshotRace {
    std::optional<Outcome<SnapshotData>> outcome;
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

QCoro::Task<> runSnapshot(std::shared_ptr<XsanReads> backend, std::shared_ptr<SnapshotRace> race) {
    Outcome<SnapshotData> outcome = co_await settle(backend->refreshSnapshot());
    if (!race->settled) {
        race->outcome = std::move(outcome);
        race->settle();
    }
}

} // namespace

QCoro::Task<> RadaVuvod::refresh() {
    // A read that starts while a write runs would show the disks half-written; the write's own read-back comes
    // first, and this one after it.
    const QPointer<RadaVuvod> self(this);
    while (self && m_runner->writesHeld())
        co_await qCoro(m_runner, &OperationRunner::writesEnded);
    if (self)
        co_await refreshNow();
}

QCoro::Task<> RadaVuvod::readBack() {
    m_writeFence = m_refreshesStarted;
    co_await refreshNow();
}

QCoro::Task<> RadaVuvod::refreshNow() {
    const std::shared_ptr<XsanReads> backend = m_runner->backend();
    if (!backend) {
        setStatus(UiText("status.refreshNotSignedIn"));
        co_return;
    }
    OperationRunner::BusyHold busy(m_runner);
    const quint64 ticket = ++m_refreshesStarted;
    // A refresh that started earlier never overwrites what a later one has already applied, nor what a write
    // changed after it started.
    const auto superseded = [this, ticket] {
        return m_lastAppliedRefresh > ticket || (m_writeFence && ticket <= *m_writeFence);
    };
    // Nor the deployment a later one has probed while its snapshot is still on the way.
    const auto deploymentSuperseded = [this, ticket] { return m_deploymentRefresh > ticket; };

    // Futures and awaiters are named before the await: g++ 12 destroys a lambda or braced temporary of a
    // co_await operand twice.
    const std::shared_ptr<HostDiscovery> discovery = m_runner->services().discovery;
    const HostDeploymentStatus probed = co_await discovery->probeDeployment();
    if (!deploymentSuperseded()) {
        m_deploymentRefresh = ticket;
        setDeployment(probed);
        applyListedSanName(probed);
        // The host name, once per refresh, and on the first one what the SAN identity's probes give: the tools run
        // off the main thread, which stays free to paint while it waits.
        const bool probeIdentity = m_unprobedSan.has_value();
        const QString hostName = co_await discovery->hostName();
        std::optional<SANInfo> probedIdentity;
        if (probeIdentity)
            probedIdentity = co_await discovery->sanIdentity();
        if (!deploymentSuperseded())
            setHostNameValue(hostName);
        if (probedIdentity && m_unprobedSan)
            applyProbedIdentity(*probedIdentity);
    }

    const quint64 rootsRead = beginFileRootsRead();
    const Outcome<SnapshotData> snapshot = co_await withTimeout(m_options.snapshotTimeoutSeconds, backend);
    const std::optional<UiText> failure = snapshot.failure();
    if (superseded())
        co_return;
    if (failure) {
        // What was listed last stays, marked as possibly stale, and nothing is started or stopped on it.
        m_volumeListingFailure = failure;
        setVolumes(withLastKnownVolumeStates(m_volumes));
        setStatus(UiText("status.refreshPartlyFailed", *failure));
        co_return;
    }
    // The host facts read after the snapshot (a command and files) are gathered off the main thread, so the
    // data is applied in one go without a wait in between.
    QFuture<HostFacts> gathering = QtConcurrent::run([] { return HostFacts::read(); });
    const HostFacts host = co_await gathering;
    if (superseded())
        co_return;
    m_lastAppliedRefresh = ticket;

    applySnapshot(snapshot.value(), rootsRead);
    if (!deploymentSuperseded()) {
        m_deploymentRefresh = ticket;
        setDeployment(snapshot.value().deployment);
        applyListedSanName(snapshot.value().deployment);
    }
    if (const auto& config = host.config; config && !config->configURLs.isEmpty())
        applyConfiguredODMaster(odMasterFromConfigURL(config->configURLs.first()));
    setToolchainDescription(host.toolchainDescription);
    setToolchainAvailable(host.toolchainAvailable);
    reportRefresh();
}

bool RadaVuvod::applyFileRoots(quint64 read, const QList<FileNode>& roots) {
    if (read < m_fileRootsApplied)
        return false;
    m_fileRootsApplied = read;
    setFileRoots(roots);
    return true;
}

void RadaVuvod::applySnapshot(const SnapshotData& snapshot, quint64 rootsRead) {
    m_volumeListingFailure = snapshot.volumeListingFailure;
    setVolumes(m_volumeListingFailure ? withLastKnownVolumeStates(snapshot.volumes) : snapshot.volumes);
    // A failed scan lists nothing: the last list stays, and the failed status marks it as possibly stale.
    if (snapshot.lunQueryStatus.kind() != LUNQueryStatus::Kind::failed || !snapshot.luns.isEmpty())
        setLuns(snapshot.luns);
    setComputers(snapshot.computers);
    setLogs(snapshot.logs);
    applyFileRoots(rootsRead, snapshot.fileRoots);
    setLunQueryStatus(snapshot.lunQueryStatus);
}

void RadaVuvod::applyProbedIdentity(const SANInfo& probed) {
    // Only what still holds the value known before any tool ran: an edit made since stays.
    const SANInfo& before = *m_unprobedSan;
    SANInfo info = m_san;
    if (info.name == before.name)
        info.name = probed.name;
    if (info.metadataNetwork == before.metadataNetwork)
        info.metadataNetwork = probed.metadataNetwork;
    if (info.odMaster == before.odMaster)
        info.odMaster = probed.odMaster;
    if (info.odSearchPath == before.odSearchPath)
        info.odSearchPath = probed.odSearchPath;
    m_unprobedSan.reset();
    setSan(info);
}

void RadaVuvod::applyListedSanName(const HostDeploymentStatus& deployment) {
    if (!deployment.listedSanName || deployment.listedSanName->isEmpty())
        return;
    SANInfo info = m_san;
    info.name = *deployment.listedSanName;
    setSan(info);
}

void RadaVuvod::applyConfiguredODMaster(const std::optional<QString>& master) {
    if (!master)
        return;
    SANInfo info = m_san;
    info.odMaster = *master;
    setSan(info);
}

QList<XsanVolume> RadaVuvod::withLastKnownVolumeStates(QList<XsanVolume> volumes) const {
    for (XsanVolume& v : volumes) {
        for (const XsanVolume& known : std::as_const(m_volumes))
            if (known.name == v.name)
                v.state = known.state;
        v.failureReason = kVolumeStateStale;
    }
    return volumes;
}

void RadaVuvod::reportRefresh() {
    const LUNQueryStatus& status = m_lunQueryStatus;
    switch (status.kind()) {
    case LUNQueryStatus::Kind::failed:
        setStatus(UiText("status.lunQueryFailed", status.text()));
        break;
    case LUNQueryStatus::Kind::ok:
        setStatus(status.count() > 0 ? UiText("status.lunsLoaded", status.count()) : UiText("status.lunsNone"));
        break;
    case LUNQueryStatus::Kind::toolMissing:
        setStatus(UiText("status.lunsToolMissing"));
        break;
    case LUNQueryStatus::Kind::sudoRequired:
        setStatus(UiText("status.lunsNeedSudo"));
        break;
    case LUNQueryStatus::Kind::idle:
        if (m_volumes.isEmpty() && !m_toolchainAvailable)
            setStatus(UiText("status.xsanNotDeployed"));
        break;
    }
    if (m_deployment.mds == HostDeploymentStatus::MDSStatus::controller) {
        const QString name = m_deployment.listedSanName ? *m_deployment.listedSanName : m_san.name;
        setStatus(UiText("status.controllerDeployed", name, UiText::fromKey(chipTitleKey(m_deployment.od))));
    }
    if (m_volumeListingFailure)
        setStatus(UiText("status.volumeListingStale", *m_volumeListingFailure));
}

QCoro::Task<Outcome<SnapshotData>> RadaVuvod::withTimeout(double seconds, std::shared_ptr<XsanReads> backend) {
    auto race = std::make_shared<SnapshotRace>();
    race->timer.setSingleShot(true);
    // A coarse timer may fire up to 5 % early and drop a snapshot that arrived within the limit.
    race->timer.setTimerType(Qt::PreciseTimer);
    SnapshotRace* raw = race.get();
    QObject::connect(&race->timer, &QTimer::timeout, [raw, seconds] {
        if (raw->settled)
            return;
        raw->outcome = Outcome<SnapshotData>::failed(
            std::make_exception_ptr(BackendError::operationFailed(UiText("status.refreshTimedOut", qint64(seconds)))));
        raw->settle();
    });
    race->timer.start(std::chrono::milliseconds(qint64(seconds * 1000.0)));
    // Not awaited: a snapshot that loses the race ends on its own and its result is dropped.
    runSnapshot(backend, race);
    SnapshotRaceAwaiter settled{race};
    co_await settled;
    co_return std::move(*race->outcome);
}
