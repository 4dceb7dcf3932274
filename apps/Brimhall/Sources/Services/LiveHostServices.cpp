/*
 * Answers questions about the host and builds the set of live services for one session. Every
 * LiveHostDiscovery method starts a blocking probe on Qt's global thread pool, keeps the future in
 * a local variable and suspends until the result is there, so the calling thread stays free
 * meanwhile.
 */
#include "Services/LiveHostServices.h"

#include "Platform/SystemRoot.h"
#include "Runner/ProcessTimeout.h"
#include "Runner/TextRules.h"
#include "Services/SystemDiscovery.h"

#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

// ---- Discovery ---------------------------------------------------------------------------------------------

namespace {

QString localizedComputerName() {
    const ProcessTimeout::Result result =
        ProcessTimeout::run(Platform::systemPath(QStringLiteral("/usr/sbin/scutil")),
                            {QStringLiteral("--get"), QStringLiteral("ComputerName")}, 2);
    // No answer and a name with a control character both end as an empty string, so a caller has
    // one case to handle.
    const std::optional<QString> name = SystemDiscovery::readScutilAnswer(result);
    if (!name || TextRules::hasControlCharacter(*name))
        return {};
    return *name;
}

} // namespace

QCoro::Task<HostDeploymentStatus> LiveHostDiscovery::probeDeployment() {
    // The two empty arguments say that no answers from root runs are at hand; LiveXsanBackend
    // fills them when sudo is ready.
    QFuture<HostDeploymentStatus> probing =
        QtConcurrent::run([] { return SystemDiscovery::probeDeployment(std::nullopt, std::nullopt); });
    co_return co_await probing;
}

QCoro::Task<QString> LiveHostDiscovery::hostName() {
    QFuture<QString> naming = QtConcurrent::run([] { return SystemDiscovery::scutilHostName(); });
    co_return co_await naming;
}

QCoro::Task<std::optional<QString>> LiveHostDiscovery::hostNameSetting() {
    // scutil may take its full two seconds.
    QFuture<std::optional<QString>> reading = QtConcurrent::run([] { return SystemDiscovery::hostNameSetting(); });
    co_return co_await reading;
}

QCoro::Task<SANInfo> LiveHostDiscovery::sanIdentity() {
    QFuture<SANInfo> probing = QtConcurrent::run([] { return SystemDiscovery::defaultSANInfo(); });
    co_return co_await probing;
}

QCoro::Task<QString> LiveHostDiscovery::computerName() {
    QFuture<QString> naming = QtConcurrent::run([] { return localizedComputerName(); });
    co_return co_await naming;
}

QCoro::Task<QList<FileNode>> LiveHostDiscovery::mountedVolumeRoots() {
    QFuture<QList<FileNode>> discovering =
        QtConcurrent::run([] { return SystemDiscovery::discoverMountedVolumeRoots(2, 30); });
    co_return co_await discovering;
}

HostServices LiveHostServices::create(AuthSession* auth) {
    // The three services that may need root share the one session, each holding it weakly;
    // discovery takes none.
    return HostServices{std::make_shared<LiveDirectoryService>(auth), std::make_shared<LiveACLService>(auth),
                        std::make_shared<LiveVolumeQuotaService>(auth), std::make_shared<LiveHostDiscovery>()};
}
