/*
 * Holds the application's state and tells views about it by signals. The constructor builds the
 * runner first, then the parts that act through it, and binds services that need no session; a
 * later activation binds the session, its backend and services, and then words the status line
 * from them. Parts and views change state through the small handle classes, which end in the
 * private setters here. Those store the new value before they emit, so a slot that reads the store
 * back finds it current.
 */
#include "Store/RadaVuvod.h"

#include "Auth/AuthSession.h"
#include "Localization/LanguageManager.h"
#include "Models/FirstWithID.h"
#include "Services/LiveDNSService.h"
#include "Services/LiveHostServices.h"
#include "Services/SystemDiscovery.h"
#include "Services/XsanCLI.h"
#include "Store/DNSActions.h"
#include "Store/QuotaActions.h"
#include "Store/RadaVuvodDeploymentActions.h"
#include "Store/RadaVuvodDirectoryActions.h"
#include "Store/RadaVuvodFileActions.h"
#include "Store/RadaVuvodVolumeActions.h"

#include <QSettings>

namespace {

// The way most setters publish: an equal value emits nothing, so writing back what a slot has just
// read cannot start a loop. The signal comes as a member pointer, which lets one template serve
// fields of different types.
template <typename T, typename Signal> void assign(RadaVuvod* store, T& field, const T& value, Signal signal) {
    if (field == value)
        return;
    field = value;
    emit(store->*signal)();
}

QString storedDirAdminAccount() {
    const QVariant stored = QSettings().value(RadaVuvod::dirAdminAccountKey);
    // A missing entry or one of another type, such as a number, gives the default name; a stored
    // empty string is still a string and is returned as it is.
    if (stored.isValid() && stored.typeId() == QMetaType::QString)
        return stored.toString();
    return QStringLiteral("diradmin");
}

} // namespace

// ---- Creation and activation -----------------------------------------------------------------------------

RadaVuvod::RadaVuvod(QObject* parent) : RadaVuvod(Options{}, parent) {}

// Members are initialised in the order the header declares them, not the order written here.
// m_options therefore has to stay declared ahead of the parts, since the DNS part reads it, and
// m_runner ahead of everything that is handed *m_runner. The parts receive a store whose
// constructor body has not run yet: the toolchain fields, the account and the SAN identity are
// still unset at that point.
RadaVuvod::RadaVuvod(Options options, QObject* parent)
    : QObject(parent), m_deployment(HostDeploymentStatus::probing()),
      m_directorySourceDescription(UiText("directory.source.notRefreshed")), m_options(std::move(options)),
      m_runner(new OperationRunner([this] { return readBack(); }, this)), m_sheets(new RadaVuvodSheets(this)),
      m_volumeActions(new RadaVuvodVolumeActions(*this, *m_runner, *m_sheets, StatusLine(this), this)),
      m_directoryActions(new RadaVuvodDirectoryActions(*this, *m_runner, *m_sheets, DirectoryState(this), this)),
      m_deploymentActions(
          new RadaVuvodDeploymentActions(*this, *m_runner, *m_directoryActions, DeploymentState(this), this)),
      m_fileActions(new RadaVuvodFileActions(*this, *m_runner, FilesState(this), this)),
      m_quotaActions(new QuotaActions(*this, *m_runner, this)),
      m_dnsActions(new DNSActions(*this, *m_runner, m_options.dns ? *m_options.dns : *new LiveDNSService(this),
                                  m_options.language ? *m_options.language : LanguageManager::shared(), this)) {
    // The busy state lives in the runner; passing its signals on lets views connect to the store
    // alone.
    connect(m_runner, &OperationRunner::isBusyChanged, this, &RadaVuvod::isBusyChanged);
    connect(m_runner, &OperationRunner::writesEnded, this, &RadaVuvod::writesEnded);
    connect(m_runner, &OperationRunner::operationSucceeded, this, &RadaVuvod::operationSucceeded);
    // What an operation comes to is newer than any failure shown: one it says shows, even in the same words.
    connect(m_runner, &OperationRunner::operationStarted, this, [this] { m_lastOperationFailed = false; });
    // No tool runs before the sign-in window shows: the host name and the SAN identity's probed values come with
    // the first refresh, off the main thread. Until then the identity holds what files and settings say.
    m_toolchainDescription = XsanCLI::describeToolchain();
    // The fields are written directly, not through the setters: nobody outside can be connected to
    // the store before its constructor ends.
    m_toolchainAvailable = XsanCLI::isToolchainAvailable();
    m_dirAdminAccount = storedDirAdminAccount();
    m_san = SystemDiscovery::defaultSANInfo(SystemDiscovery::noToolRunner());
    // A copy from before any probe, kept to tell later which values of the identity are still the
    // ones found here.
    m_unprobedSan = m_san;
    // Files can be read and written as the user before anyone signs in.
    m_runner->bind(nullptr, nullptr, servicesFor(nullptr));
}

HostServices RadaVuvod::servicesFor(AuthSession* auth) const {
    // The factory is also called with a null session, from the constructor, so it must be able to
    // build services without one.
    return m_options.servicesFactory ? m_options.servicesFactory(auth) : LiveHostServices::create(auth);
}

RadaVuvod::~RadaVuvod() = default;

void RadaVuvod::activate(AuthSession* auth) {
    // The three overloads form a chain, each filling in one more argument. Without a backend
    // factory a null backend is bound, and hasBackend() then answers false.
    activate(auth, m_options.backendFactory ? m_options.backendFactory(auth) : nullptr);
}

void RadaVuvod::activate(AuthSession* auth, std::shared_ptr<XsanBackend> backend) {
    activate(auth, std::move(backend), servicesFor(auth));
}

void RadaVuvod::activate(SudoCredentials* session, std::shared_ptr<XsanBackend> backend, HostServices services) {
    // Binding comes first, and the toolchain is read again before the status is written:
    // writeActivationStatus takes the session from the runner and the availability from the field.
    m_runner->bind(session, std::move(backend), std::move(services));
    setToolchainDescription(XsanCLI::describeToolchain());
    setToolchainAvailable(XsanCLI::isToolchainAvailable());
    writeActivationStatus();
}

void RadaVuvod::writeActivationStatus() {
    const SudoCredentials* session = m_runner->session();
    // A null session counts as one without sudo. The missing sudo is named first: with neither
    // sudo nor the tools, the line says status.connectedNoSudo and does not mention the tools.
    const bool sudoReady = session && session->sudoReady();
    if (!sudoReady)
        setStatus(UiText("status.connectedNoSudo"));
    else if (m_toolchainAvailable)
        setStatus(UiText("status.connectedSan"));
    else
        setStatus(UiText("status.connectedNoXsan"));
}

// ---- Selection and lookups -------------------------------------------------------------------------------

bool RadaVuvod::inspectorSelectionBelongs(SANAsset asset) const {
    return m_inspectorSelection.belongsTo(asset);
}

void RadaVuvod::resetInspectorForAssetChange() {
    // Compares with the section already stored, so the new section has to be set before this is
    // called; a selection that fits it is kept.
    if (!inspectorSelectionBelongs(m_selectedAsset))
        setInspectorSelection(InspectorSelection::none());
}

std::optional<XsanVolume> RadaVuvod::volume(const QUuid& id) const {
    // This lookup and those below return copies: one held across a refresh keeps its old values,
    // so look it up again by id.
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
    // The count has no signal of its own; its property notifies through logsChanged.
    return int(std::count_if(m_logs.cbegin(), m_logs.cend(), [](const SANLogEntry& e) { return e.isAlert(); }));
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
void RadaVuvod::setHostNameValue(const QString& value) {
    assign(this, m_hostName, value, &RadaVuvod::hostNameChanged);
}
void RadaVuvod::setDeployment(const HostDeploymentStatus& value) {
    assign(this, m_deployment, value, &RadaVuvod::deploymentChanged);
}
void RadaVuvod::setToolchainDescription(const UiText& value) {
    assign(this, m_toolchainDescription, value, &RadaVuvod::toolchainDescriptionChanged);
}
void RadaVuvod::setToolchainAvailable(bool value) {
    assign(this, m_toolchainAvailable, value, &RadaVuvod::toolchainAvailableChanged);
}
void RadaVuvod::setLastOperationMessage(const std::optional<UiText>& value) {
    // Remembered before the flag is cleared, because the flag is part of what views show but has
    // no signal of its own.
    const bool wasFailure = m_lastOperationFailed;
    m_lastOperationFailed = false;
    // Every status line is made here, so each gets the one cut.
    const std::optional<UiText> cut = value ? std::optional<UiText>(value->asMessage()) : std::nullopt;
    // Same words, but no longer a failure: after fail("X"), set("X") leaves the text equal, so
    // assign would stay silent and views would go on showing a failure.
    if (cut == m_lastOperationMessage && wasFailure) {
        emit lastOperationMessageChanged();
        return;
    }
    assign(this, m_lastOperationMessage, cut, &RadaVuvod::lastOperationMessageChanged);
}
void RadaVuvod::setFailedOperationMessage(const UiText& value) {
    const UiText cut = value.asMessage();
    // Compared after the cut, as the stored text is cut too. A repeated failure is silent only
    // while the flag stands: once another operation has started and cleared it, the same words are
    // announced again.
    if (m_lastOperationFailed && m_lastOperationMessage == cut)
        return;
    m_lastOperationMessage = cut;
    // Set before the signal, so that a slot asking lastOperationFailed() gets the answer that
    // belongs to the new text.
    m_lastOperationFailed = true;
    emit lastOperationMessageChanged();
}
void RadaVuvod::setDirectorySourceDescription(const UiText& value, bool listed) {
    // Caption and flag share one signal: a change of either emits once, after both are stored, so
    // no slot sees a new caption with the old flag.
    if (m_directorySourceDescription == value && m_directoryListed == listed)
        return;
    m_directorySourceDescription = value;
    m_directoryListed = listed;
    emit directorySourceDescriptionChanged();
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

QCoro::Task<std::optional<QString>> RadaVuvod::readHostNameSetting() {
    // The local pointer keeps the discovery service alive while the read is suspended, even if an
    // activation binds other services to the runner meanwhile. Nothing of the store is touched
    // after the wait.
    const std::shared_ptr<HostDiscovery> discovery = m_runner->services().discovery;
    co_return co_await discovery->hostNameSetting();
}
