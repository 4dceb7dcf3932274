#include "Store/RadaVuvod.h"

#include "Auth/AuthSession.h"
#include "Models/FirstWithID.h"
#include "Services/LiveHostServices.h"
#include "Services/SystemDiscovery.h"
#include "Services/XsanCLI.h"
#include "Store/RadaVuvodDeploymentActions.h"
#include "Store/RadaVuvodDirectoryActions.h"
#include "Store/RadaVuvodFileActions.h"
#include "Store/RadaVuvodVolumeActions.h"

#include <QSettings>

#include <exception>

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

} // namespace

// ---- Busy flag -------------------------------------------------------------------------------------------

RadaVuvod::BusyHold::BusyHold(RadaVuvod* store) : m_store(store) {
    store->setBusyCount(store->m_busyCount + 1);
}

RadaVuvod::BusyHold::~BusyHold() {
    if (m_store)
        m_store->setBusyCount(m_store->m_busyCount - 1);
}

RadaVuvod::WriteHold::WriteHold(RadaVuvod* store) : m_store(store) {
    ++store->m_writesRunning;
}

RadaVuvod::WriteHold::~WriteHold() {
    if (m_store && --m_store->m_writesRunning == 0)
        emit m_store->writesEnded();
}

RadaVuvod::Operation::Operation(RadaVuvod* store, OperationKind kind, const QString& subject)
    : m_kind(kind), m_exceptionsAtStart(std::uncaught_exceptions()), m_store(store),
      m_quit(operationTitle(kind, subject)) {
    if (store) {
        ++store->m_operationsRunning;
        // What this operation comes to is newer than any failure shown: one it says shows, even in the same words.
        store->m_lastOperationFailed = false;
    }
    const OperationRules rules = operationRules(kind);
    if (rules.busy && store)
        m_busy.emplace(store);
    if (rules.fence == ReadFence::snapshot && store)
        m_fence.reset(new WriteHold(store));
}

RadaVuvod::Operation::~Operation() {
    if (!m_store)
        return;
    --m_store->m_operationsRunning;
    if (!m_failed && std::uncaught_exceptions() <= m_exceptionsAtStart)
        emit m_store->operationSucceeded(m_kind);
}

void RadaVuvod::setBusyCount(int count) {
    const bool wasBusy = isBusy();
    m_busyCount = std::max(0, count);
    if (wasBusy != isBusy())
        emit isBusyChanged();
}

// ---- Creation and activation -----------------------------------------------------------------------------

RadaVuvod::RadaVuvod(QObject* parent) : RadaVuvod(Options{}, parent) {}

RadaVuvod::RadaVuvod(Options options, QObject* parent)
    : QObject(parent), m_deployment(HostDeploymentStatus::probing()),
      m_directorySourceDescription(UiText("directory.source.notRefreshed")), m_options(std::move(options)),
      m_sheets(new RadaVuvodSheets(this)),
      m_volumeActions(std::make_unique<RadaVuvodVolumeActions>(*this, StatusLine(this))),
      m_deploymentActions(std::make_unique<RadaVuvodDeploymentActions>(*this, StatusLine(this))),
      m_directoryActions(std::make_unique<RadaVuvodDirectoryActions>(*this, DirectoryState(this))),
      m_fileActions(std::make_unique<RadaVuvodFileActions>(*this, FilesState(this))) {
    // No tool runs before the sign-in window shows: the host name and the SAN identity's probed values come with
    // the first refresh, off the main thread. Until then the identity holds what files and settings say.
    m_toolchainDescription = XsanCLI::describeToolchain();
    m_toolchainAvailable = XsanCLI::isToolchainAvailable();
    m_dirAdminAccount = storedDirAdminAccount();
    m_san = SystemDiscovery::defaultSANInfo(SystemDiscovery::noToolRunner());
    m_unprobedSan = m_san;
    // Files can be read and written as the user before anyone signs in.
    m_services = servicesFor(nullptr);
}

HostServices RadaVuvod::servicesFor(AuthSession* auth) const {
    return m_options.servicesFactory ? m_options.servicesFactory(auth) : LiveHostServices::create(auth);
}

// The directory actions zero the administrator's password as they go.
RadaVuvod::~RadaVuvod() = default;

void RadaVuvod::activate(AuthSession* auth) {
    activate(auth, m_options.backendFactory ? m_options.backendFactory(auth) : nullptr);
}

void RadaVuvod::activate(AuthSession* auth, std::shared_ptr<XsanBackend> backend) {
    activate(auth, std::move(backend), servicesFor(auth));
}

void RadaVuvod::activate(SudoCredentials* session, std::shared_ptr<XsanBackend> backend, HostServices services) {
    m_session = session;
    m_backend = std::move(backend);
    m_services = std::move(services);
    setToolchainDescription(XsanCLI::describeToolchain());
    setToolchainAvailable(XsanCLI::isToolchainAvailable());
    writeActivationStatus();
}

AuthSession* RadaVuvod::auth() const {
    return qobject_cast<AuthSession*>(m_session.data());
}

SudoCredentials* RadaVuvod::session() const {
    return m_session.data();
}

void RadaVuvod::writeActivationStatus() {
    const bool sudoReady = m_session && m_session->sudoReady();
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
std::optional<FileNode> RadaVuvod::fileNode(const QUuid& id) const {
    return m_fileActions->fileNode(id);
}

int RadaVuvod::alertLogCount() const {
    return int(std::count_if(m_logs.cbegin(), m_logs.cend(), [](const SANLogEntry& e) { return e.isAlert(); }));
}

// ---- Volumes and LUNs ------------------------------------------------------------------------------------

QCoro::Task<> RadaVuvod::startVolume(QUuid id) {
    return m_volumeActions->startOrStopVolume(id, true);
}
QCoro::Task<> RadaVuvod::stopVolume(QUuid id) {
    return m_volumeActions->startOrStopVolume(id, false);
}
QCoro::Task<> RadaVuvod::startSelectedOrFirstVolume() {
    return m_volumeActions->startSelectedOrFirstVolume();
}
QCoro::Task<> RadaVuvod::stopSelectedOrFirstVolume() {
    return m_volumeActions->stopSelectedOrFirstVolume();
}
bool RadaVuvod::canStartVolume(const QUuid& id) const {
    return m_volumeActions->canStartVolume(id);
}
bool RadaVuvod::canStopVolume(const QUuid& id) const {
    return m_volumeActions->canStopVolume(id);
}
bool RadaVuvod::canStartSelectedOrFirstVolume() const {
    return m_volumeActions->canStartSelectedOrFirstVolume();
}
bool RadaVuvod::canStopSelectedOrFirstVolume() const {
    return m_volumeActions->canStopSelectedOrFirstVolume();
}
QCoro::Task<> RadaVuvod::createVolume(VolumeCreateSpec spec) {
    return m_volumeActions->createVolume(std::move(spec));
}
std::optional<UiText> RadaVuvod::newVolumeNameRefusal(const QString& name) const {
    return m_volumeActions->newVolumeNameRefusal(name);
}
std::optional<UiText> RadaVuvod::volumeCreateRefusal(const VolumeCreateSpec& spec) const {
    return m_volumeActions->volumeCreateRefusal(spec);
}
std::optional<UiText> RadaVuvod::labelPrefixRefusal(const QString& prefix) {
    return RadaVuvodVolumeActions::labelPrefixRefusal(prefix);
}
void RadaVuvod::openLabelLUNSheet(const QSet<QUuid>& focusIDs) {
    m_volumeActions->openLabelLUNSheet(focusIDs);
}
QCoro::Task<> RadaVuvod::labelLUNAssignments(QList<LUNLabelAssignment> assignments, bool thoroughly) {
    return m_volumeActions->labelLUNAssignments(std::move(assignments), thoroughly);
}
QCoro::Task<> RadaVuvod::restoreExpectedLabel(QUuid lunID) {
    return m_volumeActions->restoreExpectedLabel(lunID);
}
QCoro::Task<> RadaVuvod::restoreExpectedLabelReportingFailure(QUuid lunID) {
    return m_volumeActions->restoreExpectedLabelReportingFailure(lunID);
}
QList<RadaVuvod::ProposedLabel> RadaVuvod::proposedLabels(const QString& prefix, bool autoIncrement) const {
    return m_volumeActions->proposedLabels(prefix, autoIncrement);
}
QCoro::Task<> RadaVuvod::labelLUNs(QString prefix, bool autoIncrement, std::optional<QSet<QUuid>> onlyIDs) {
    return m_volumeActions->labelLUNs(std::move(prefix), autoIncrement, std::move(onlyIDs));
}
std::optional<QString> RadaVuvod::otherLUNHoldingLabel(const QString& label, const QString& devicePath) const {
    return m_volumeActions->otherLUNHoldingLabel(label, devicePath);
}
bool RadaVuvod::labelOrVolumeActionRunning() const {
    return m_volumeActions->labelOrVolumeActionRunning();
}

// ---- SAN deployment and maintenance ----------------------------------------------------------------------

QCoro::Task<> RadaVuvod::createSan(CreateSanMasterSpec spec) {
    return m_deploymentActions->createSan(std::move(spec));
}
QCoro::Task<> RadaVuvod::joinSan(JoinSanReplicaSpec spec) {
    return m_deploymentActions->joinSan(std::move(spec));
}
QCoro::Task<QString> RadaVuvod::exportClientProfile(std::optional<QString> outputDirectory) {
    return m_deploymentActions->exportClientProfile(std::move(outputDirectory));
}
QCoro::Task<QString> RadaVuvod::backupSANConfig(QString zipPath) {
    return m_deploymentActions->backupSANConfig(std::move(zipPath));
}
QCoro::Task<QString> RadaVuvod::backupODConfig(QString sparseImagePath, QString imagePassword) {
    return m_deploymentActions->backupODConfig(std::move(sparseImagePath), std::move(imagePassword));
}
QCoro::Task<> RadaVuvod::setHostName(QString name) {
    return m_deploymentActions->setHostName(std::move(name));
}

// ---- Directory -------------------------------------------------------------------------------------------

void RadaVuvod::rememberDirectoryAdmin(const QString& account, const QString& password,
                                       const std::optional<QString>& nodePath) {
    m_directoryActions->rememberDirectoryAdmin(account, password, nodePath);
}
QCoro::Task<> RadaVuvod::refreshDirectory() {
    return m_directoryActions->refreshDirectory();
}
QCoro::Task<> RadaVuvod::authenticateDirectoryAdmin(QString account, QString password) {
    return m_directoryActions->authenticateDirectoryAdmin(std::move(account), std::move(password));
}
void RadaVuvod::clearDirectoryAdminCredentials() {
    m_directoryActions->clearDirectoryAdminCredentials();
}
QCoro::Task<> RadaVuvod::loadACLPrincipals() {
    return m_directoryActions->loadACLPrincipals();
}
QCoro::Task<> RadaVuvod::createDirectoryUser(QString shortName, QString fullName, QString password, QString home,
                                             QString primaryGroup) {
    return m_directoryActions->createDirectoryRecord(false, std::move(shortName), std::move(fullName),
                                                     std::move(password), std::move(home), std::move(primaryGroup));
}
QCoro::Task<> RadaVuvod::createDirectoryGroup(QString shortName, QString fullName) {
    return m_directoryActions->createDirectoryRecord(true, std::move(shortName), std::move(fullName), {}, {}, {});
}
void RadaVuvod::openEditDirectoryUser(const QUuid& id) {
    m_directoryActions->openEditDirectoryUser(id);
}
void RadaVuvod::openEditGroupMembers(const QUuid& id) {
    m_directoryActions->openEditGroupMembers(id);
}
QCoro::Task<> RadaVuvod::setDirectoryUserEnabled(QUuid id, bool enabled) {
    return m_directoryActions->setDirectoryUserEnabled(id, enabled);
}
bool RadaVuvod::isDirectoryAdministrator(const DirectoryUser& user) const {
    return m_directoryActions->isDirectoryAdministrator(user);
}
QCoro::Task<> RadaVuvod::updateDirectoryUser(QUuid id, QString fullName, QString home, QString shell,
                                             QString primaryGroupID, std::optional<QString> newPassword) {
    return m_directoryActions->updateDirectoryUser(id, std::move(fullName), std::move(home), std::move(shell),
                                                   std::move(primaryGroupID), std::move(newPassword));
}
QCoro::Task<> RadaVuvod::updateDirectoryGroupMembers(QUuid id, QStringList memberShortNames) {
    return m_directoryActions->updateDirectoryGroupMembers(id, std::move(memberShortNames));
}

// ---- Files and ACLs --------------------------------------------------------------------------------------

QCoro::Task<> RadaVuvod::refreshFileRoots() {
    return m_fileActions->refreshFileRoots();
}
void RadaVuvod::reloadFileACL(const QUuid& id) {
    m_fileActions->reloadFileACL(id);
}
void RadaVuvod::updateFileACL(const QUuid& id, const QList<ACLEntry>& entries) {
    m_fileActions->updateFileACL(id, entries);
}
QCoro::Task<> RadaVuvod::applyFileACL(QUuid id) {
    return m_fileActions->applyFileACL(id);
}
QCoro::Task<> RadaVuvod::addFileACLEntry(QUuid id, ACLEntry entry) {
    return m_fileActions->addFileACLEntry(id, std::move(entry));
}
bool RadaVuvod::isWritingFileACL(const QUuid& id) const {
    return m_fileActions->isWritingFileACL(id);
}
bool RadaVuvod::isFileACLShownAsRead(const QUuid& id) const {
    return m_fileActions->isFileACLShownAsRead(id);
}
QCoro::Task<> RadaVuvod::propagateFileACL(QUuid id, PropagationConfirmation confirm) {
    return m_fileActions->propagateFileACL(id, std::move(confirm));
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
    const bool wasFailure = m_lastOperationFailed;
    m_lastOperationFailed = false;
    // Every status line is made here, so each gets the one cut.
    const std::optional<UiText> cut = value ? std::optional<UiText>(value->asMessage()) : std::nullopt;
    if (cut == m_lastOperationMessage && wasFailure) {
        emit lastOperationMessageChanged();
        return;
    }
    assign(this, m_lastOperationMessage, cut, &RadaVuvod::lastOperationMessageChanged);
}
void RadaVuvod::setFailedOperationMessage(const UiText& value) {
    const UiText cut = value.asMessage();
    if (m_lastOperationFailed && m_lastOperationMessage == cut)
        return;
    m_lastOperationMessage = cut;
    m_lastOperationFailed = true;
    emit lastOperationMessageChanged();
}
void RadaVuvod::setDirectorySourceDescription(const UiText& value) {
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

QCoro::Task<std::optional<QString>> RadaVuvod::readHostNameSetting() {
    const std::shared_ptr<HostDiscovery> discovery = m_services.discovery;
    co_return co_await discovery->hostNameSetting();
}
