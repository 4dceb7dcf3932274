/*
 * Runs the long operations that create, join, back up or rename this host's SAN, each as a
 * coroutine. Each one first refuses when the runner has no backend, then keeps one Operation alive
 * for its whole length and awaits the backend through settle, whose Outcome carries a failure as a
 * value. A failed backend call is recorded on the operation and then thrown to the caller, while
 * success ends in a status text. Creating and joining share one ending that stores the new
 * identity, remembers the directory administrator, writes the identity file and reads the host
 * back.
 */
#include "Store/RadaVuvodDeploymentActions.h"

#include "Localization/LocalizedError.h"
#include "Services/BackendError.h"
#include "Services/Outcome.h"
#include "Store/RadaVuvodDirectoryActions.h"

#include <exception>

// Called before an Operation is built, so a refusal leaves none behind. The callers are
// coroutines, so the exception reaches whoever awaits their task.
void RadaVuvodDeploymentActions::refuseWithoutBackend() const {
    if (!m_runner.backend())
        throw BackendError::operationFailed(UiText("status.notSignedIn"));
}

QCoro::Task<> RadaVuvodDeploymentActions::createSan(CreateSanMasterSpec spec) {
    refuseWithoutBackend();
    // A refresh asked for meanwhile waits for the create and its read-back.
    OperationRunner::Operation operation(&m_runner, OperationKind::createSan, spec.sanName);
    // Settled into a value because the failure path has to await a read-back, and C++ allows no
    // co_await inside a catch handler.
    const Outcome<void> done = co_await settle(operation.xsan()->createSan(spec));
    // A create that failed part-way may still have changed this host: what it holds now is read either way.
    if (!done.ok()) {
        co_await m_runner.readBack(operation);
        operation.fail(*done.failure());
        done.rethrowIfFailed();
    }

    // Starts from the identity the store already holds, so fields the spec does not carry keep
    // their values.
    SANInfo info = m_store.san();
    info.name = spec.sanName;
    info.adminName = spec.directoryAdminFullName;
    info.adminEmail = spec.certAdminEmail;
    const std::shared_ptr<HostDiscovery> discovery = m_runner.services().discovery;
    // The creating host is itself the directory master; joinSan takes the master from its spec
    // instead.
    info.odMaster = co_await discovery->hostName();
    const std::optional<UiText> identityFailure =
        co_await adoptDeployedSan(info, spec.directoryAdminAccount, spec.directoryAdminPassword, operation);
    // The create itself succeeded and is not undone here, so the failure has its own text with the
    // SAN name and the reason.
    if (identityFailure) {
        const UiText failure("san.error.createdWithoutIdentity", spec.sanName, *identityFailure);
        operation.fail(failure);
        throw BackendError::operationFailed(failure);
    }
    setStatus(UiText("status.sanCreated", spec.sanName));
}

QCoro::Task<> RadaVuvodDeploymentActions::joinSan(JoinSanReplicaSpec spec) {
    refuseWithoutBackend();
    OperationRunner::Operation operation(&m_runner, OperationKind::joinSan, spec.sanName);
    const Outcome<void> done = co_await settle(operation.xsan()->joinSan(spec));
    if (!done.ok()) {
        // Read back first, so the store shows what a half-finished join left behind; the rethrow
        // below ends the coroutine.
        co_await m_runner.readBack(operation);
        operation.fail(*done.failure());
        done.rethrowIfFailed();
    }

    SANInfo info = m_store.san();
    info.name = spec.sanName;
    info.odMaster = spec.odMaster;
    const std::optional<UiText> identityFailure =
        co_await adoptDeployedSan(info, spec.directoryAdminAccount, spec.directoryAdminPassword, operation);
    if (identityFailure) {
        const UiText failure("san.error.joinedWithoutIdentity", spec.sanName, *identityFailure);
        operation.fail(failure);
        throw BackendError::operationFailed(failure);
    }
    setStatus(UiText("status.sanJoined", spec.sanName));
}

QCoro::Task<std::optional<UiText>>
RadaVuvodDeploymentActions::writeSanIdentity(const OperationRunner::Operation& operation) {
    // Writes whatever identity the store holds at this moment, so callers must hand the new one to
    // setSanIdentity first.
    co_return (co_await settle(operation.xsan()->applySANInfo(m_store.san()))).failure();
}

QCoro::Task<std::optional<UiText>>
RadaVuvodDeploymentActions::adoptDeployedSan(SANInfo info, QString account, QString password,
                                             const OperationRunner::Operation& operation) {
    m_state.setSanIdentity(info);
    m_directory.rememberDirectoryAdmin(account, password, std::nullopt);
    // The reason is held rather than thrown, so a failed write still gets its read-back.
    const std::optional<UiText> failure = co_await writeSanIdentity(operation);
    co_await m_runner.readBack(operation);
    co_return failure;
}

QCoro::Task<QString> RadaVuvodDeploymentActions::exportClientProfile(std::optional<QString> outputDirectory) {
    refuseWithoutBackend();
    OperationRunner::Operation operation(&m_runner, OperationKind::exportClientProfile,
                                         outputDirectory.value_or(QString()));
    Outcome<QString> path = co_await settle(operation.xsan()->exportClientProfile(outputDirectory));
    // Recorded before the rethrow, which leaves the coroutine; path.value() is therefore reached
    // only on success.
    if (const std::optional<UiText> failure = path.failure())
        operation.fail(*failure);
    path.rethrowIfFailed();
    setStatus(UiText("status.profileExported"));
    co_return path.value();
}

QCoro::Task<QString> RadaVuvodDeploymentActions::backupSANConfig(QString zipPath) {
    refuseWithoutBackend();
    OperationRunner::Operation operation(&m_runner, OperationKind::backupSANConfig, zipPath);
    Outcome<QString> path = co_await settle(operation.xsan()->backupSANConfig(zipPath));
    if (const std::optional<UiText> failure = path.failure())
        operation.fail(*failure);
    path.rethrowIfFailed();
    setStatus(UiText("status.sanBackedUp"));
    co_return path.value();
}

QCoro::Task<QString> RadaVuvodDeploymentActions::backupODConfig(QString sparseImagePath, QString imagePassword) {
    refuseWithoutBackend();
    // The operation is given the image path only; the password goes to the backend call alone.
    OperationRunner::Operation operation(&m_runner, OperationKind::backupODConfig, sparseImagePath);
    Outcome<QString> path = co_await settle(operation.xsan()->backupODConfig(sparseImagePath, imagePassword));
    if (const std::optional<UiText> failure = path.failure())
        operation.fail(*failure);
    path.rethrowIfFailed();
    setStatus(UiText("status.odBackedUp"));
    co_return path.value();
}

QCoro::Task<> RadaVuvodDeploymentActions::setHostName(QString name) {
    refuseWithoutBackend();
    const QString requested = name.trimmed();
    const QString previousHostName = m_store.hostName();
    const std::shared_ptr<HostDiscovery> discovery = m_runner.services().discovery;
    // Taken before the first await, so no refresh slips in between the names read here and the change.
    OperationRunner::Operation operation(&m_runner, OperationKind::setHostName, requested);
    const QString previousComputerName = co_await discovery->computerName();
    const Outcome<void> set = co_await settle(operation.xsan()->setHostName(requested));
    // Each name is set by a step of its own: after a failure some may be set and some not, so the names are read
    // back either way, and the failure says what this Mac is called now.
    if (!set.ok()) {
        co_await m_runner.readBack(operation);
        // Joins the backend's reason and the current host name as two lines. The name comes from
        // the store, so the read-back has to come first.
        const UiText failure =
            UiText::list({*set.failure(), UiText("hostName.error.nowNamed", m_store.hostName())}, UiText::Join::lines);
        operation.fail(failure);
        throw BackendError::operationFailed(failure);
    }

    const QString sanName = m_store.san().name;
    // An empty SAN name, one equal to either old name of this Mac, or one containing "macbook" in
    // any case follows the rename. If both old names were "studio", a SAN called "studio" is
    // renamed too, while "Archive" keeps its name.
    const bool follows = sanName.isEmpty() || sanName == previousHostName || sanName == previousComputerName ||
                         sanName.contains(QStringLiteral("macbook"), Qt::CaseInsensitive);
    std::optional<UiText> identityFailure;
    if (follows) {
        SANInfo info = m_store.san();
        info.name = requested;
        m_state.setSanIdentity(info);
        identityFailure = co_await writeSanIdentity(operation);
    }
    // The read-back reads the new host name, off the main thread.
    co_await m_runner.readBack(operation);
    // The name is set, but the SAN goes on without its identity file: a failure, shown as one.
    if (identityFailure) {
        const UiText failure("status.hostNameSetWithoutIdentity", m_store.hostName(), *identityFailure);
        operation.fail(failure);
        // Shown but not thrown: the host name did change, so the caller's await ends normally.
        m_state.status().fail(failure);
    } else {
        setStatus(UiText("status.hostNameSet", m_store.hostName()));
    }
}
