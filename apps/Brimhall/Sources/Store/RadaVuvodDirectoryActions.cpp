#include "Store/RadaVuvodDirectoryActions.h"

#include "Localization/LocalizedError.h"
#include "Platform/SecureMemory.h"
#include "Runner/SudoCredentials.h"
#include "Services/BackendError.h"
#include "Services/OpenDirectoryService.h"
#include "Services/Outcome.h"
#include "Services/SystemDiscovery.h"

#include <QDeadlineTimer>
#include <QFuture>
#include <QSettings>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <chrono>
#include <limits>

using OpenDirectoryService::DirAdminCredentials;
using OpenDirectoryService::DirectorySession;
using OpenDirectoryService::ServiceError;

namespace {

const QString kLDAPPrefix = QStringLiteral("/LDAPv3/");
const UiText kSignInNeededCaption("directory.source.signInNeeded");
const UiText kSignInNeededStatus("status.directory.signInNeeded");
constexpr qint64 kFirstNetworkID = 1025;
constexpr qint64 kLargestID = std::numeric_limits<qint32>::max();

[[noreturn]] void refuse(const UiText& text) {
    throw BackendError::operationFailed(text);
}

// One above the largest id in use, never below the first network id and never past the 32-bit range.
std::optional<qint64> nextFreeID(const QList<qint64>& used) {
    qint64 largest = kFirstNetworkID - 1;
    for (qint64 id : used)
        if (id <= kLargestID)
            largest = std::max(largest, id);
    if (largest >= kLargestID)
        return std::nullopt;
    return largest + 1;
}

// A group's create as a user's, which made no fall-back: one outcome type for both.
QCoro::Task<OpenDirectoryService::CreateUserOutcome> createdAsUser(QCoro::Task<void> groupCreate) {
    co_await std::move(groupCreate);
    co_return OpenDirectoryService::CreateUserOutcome{};
}

// The id of the record the fresh listing shows under the new record's name. A listing that does not show it yet
// gets the record as created, first, until the next refresh lists it.
template <class Record, class Publish>
QUuid listedOrProvisional(QList<Record> records, const Record& created, Publish publish) {
    const auto listed = std::find_if(records.cbegin(), records.cend(),
                                     [&](const Record& r) { return r.shortName == created.shortName; });
    if (listed != records.cend())
        return listed->id;
    records.prepend(created);
    publish(records);
    return created.id;
}

} // namespace

// ---- Create gate -----------------------------------------------------------------------------------------

bool RadaVuvodDirectoryActions::CreateGate::Awaiter::await_ready() noexcept {
    if (gate->m_held)
        return false;
    gate->m_held = true;
    return true;
}

void RadaVuvodDirectoryActions::CreateGate::Awaiter::await_suspend(std::coroutine_handle<> handle) {
    gate->m_waiters.push_back(handle);
}

void RadaVuvodDirectoryActions::CreateGate::release() {
    if (m_waiters.empty()) {
        m_held = false;
        return;
    }
    // The gate passes straight to the next waiter, which resumes from the event loop.
    const std::coroutine_handle<> next = m_waiters.front();
    m_waiters.pop_front();
    QTimer::singleShot(0, [next] { next.resume(); });
}

// ---- Directory administrator ------------------------------------------------------------------------------

RadaVuvodDirectoryActions::~RadaVuvodDirectoryActions() {
    zeroDirAdminPassword();
}

void RadaVuvodDirectoryActions::rememberDirectoryAdmin(const QString& account, const QString& password,
                                                       const std::optional<QString>& nodePath) {
    QString trimmedAccount = account.trimmed();
    if (trimmedAccount.isEmpty())
        trimmedAccount = QStringLiteral("diradmin");
    m_state.setAdminAccount(trimmedAccount);
    zeroDirAdminPassword();
    // The store's own buffer; zeroed when the directory administrator's credentials are cleared or replaced and when
    // the store goes, not when the local administrator signs out.
    m_dirAdminPassword = QString(password.constData(), password.size());
    m_state.setAdminAuthenticated(!password.isEmpty());
    if (nodePath && nodePath->startsWith(QStringLiteral("/LDAPv3/")))
        m_state.setResolvedNodePath(*nodePath);
    QSettings().setValue(RadaVuvod::dirAdminAccountKey, trimmedAccount);
}

DirectorySession RadaVuvodDirectoryActions::requireDirectorySession() {
    std::optional<DirectorySession> signedIn = directorySession();
    if (!signedIn) {
        m_sheets.present(Sheet::dirAdminAuth);
        throw ServiceError(ServiceError::Kind::dirAdminRequired);
    }
    return *std::move(signedIn);
}

std::optional<DirectorySession> RadaVuvodDirectoryActions::directorySession() const {
    if (!m_store.dirAdminAuthenticated() || !m_dirAdminPassword || m_dirAdminPassword->isEmpty())
        return std::nullopt;
    return DirectorySession{writeNodePath(), DirAdminCredentials{m_store.dirAdminAccount(), *m_dirAdminPassword}};
}

QString RadaVuvodDirectoryActions::writeNodePath() const {
    if (m_store.resolvedLDAPNodePath() && m_store.resolvedLDAPNodePath()->startsWith(kLDAPPrefix))
        return *m_store.resolvedLDAPNodePath();
    return RadaVuvod::defaultLDAPNodePath;
}

void RadaVuvodDirectoryActions::zeroDirAdminPassword() {
    if (m_dirAdminPassword)
        Platform::wipe(*m_dirAdminPassword); // in place: fill() would zero a detached copy only
    m_dirAdminPassword.reset();
}

// ---- Directory refresh -----------------------------------------------------------------------------------

void RadaVuvodDirectoryActions::resolveDirectoryMaster(const QStringList& configHosts) {
    SANInfo info = m_store.san();
    const QString fallbackNode = m_store.resolvedLDAPNodePath().value_or(RadaVuvod::defaultLDAPNodePath);
    std::optional<QString> configHost;
    for (const QString& host : configHosts) {
        if (!host.isEmpty()) {
            configHost = host;
            break;
        }
    }
    if (configHost) {
        info.odMaster = *configHost;
        if (info.odSearchPath.startsWith(QStringLiteral("/Local")) || info.odSearchPath.isEmpty())
            info.odSearchPath = fallbackNode;
    } else if (info.odMaster == QStringLiteral("/Local/Default") || info.odMaster.isEmpty()) {
        // The host name the last refresh read; no tool runs here, on the main thread.
        const QString name = m_store.hostName();
        if (!name.isEmpty()) {
            info.odMaster = name;
            info.odSearchPath = fallbackNode;
        }
    }
    m_state.setSanIdentity(info);
}

QCoro::Task<> RadaVuvodDirectoryActions::refreshDirectory() {
    OperationRunner::BusyHold busy(&m_runner);
    // Numbered as it is asked for: a write that starts while the configuration is read still fences this read off.
    const quint64 ticket = ++m_readsStarted;
    // The Xsan configuration is read on a worker thread: no file is read on the main thread.
    QFuture<QStringList> readingHosts = QtConcurrent::run([] {
        const std::optional<SystemDiscovery::LocalXsanConfig> config = SystemDiscovery::readLocalXsanConfig();
        return config ? OpenDirectoryService::configURLHosts(config->configURLs) : QStringList();
    });
    const QStringList configHosts = co_await readingHosts;
    if (ticket > m_newestMasterResolved) {
        m_newestMasterResolved = ticket;
        resolveDirectoryMaster(configHosts);
    }

    const std::optional<DirectorySession> signedIn = directorySession();
    if (!signedIn) {
        m_state.setSource(kSignInNeededCaption, false);
        setStatus(kSignInNeededStatus);
        co_return;
    }
    const QString odMaster = m_store.san().odMaster;
    const QString searchPath = m_store.san().odSearchPath;
    const QPointer<SudoCredentials> session = m_runner.session();
    const QString preferred = m_store.resolvedLDAPNodePath().value_or(RadaVuvod::defaultLDAPNodePath);
    const std::shared_ptr<DirectoryReads> directory = m_runner.services().directory;

    // The first node read whole is the answer; a read that fails in any part gives nothing of that node. All
    // nodes together have one deadline, so a slow directory never holds the refresh for long.
    std::optional<OpenDirectoryService::ListedDirectory> listing;
    std::optional<UiText> readFailure;
    if (session && session->sudoReady()) {
        QStringList candidates =
            OpenDirectoryService::ldapNodeCandidatesFrom(configHosts, odMaster, searchPath, m_store.hostName());
        if (preferred.startsWith(kLDAPPrefix)) {
            candidates.removeAll(preferred);
            candidates.prepend(preferred);
        }
        const QDeadlineTimer deadline(std::chrono::seconds(OpenDirectoryService::directoryReadSeconds));
        for (const QString& node : candidates) {
            if (!node.startsWith(kLDAPPrefix))
                continue;
            try {
                const DirectorySession reading = signedIn->atNode(node); // named: see authenticateDirectoryAdmin
                listing = co_await directory->fetchListing(reading, deadline);
                break;
            } catch (const ServiceError& e) {
                readFailure = e.message();
            }
            if (deadline.hasExpired())
                break;
        }
    }
    // A large listing is sifted on a worker thread, so the window keeps answering while it is.
    std::optional<OpenDirectoryService::ListedDirectory> stripped;
    if (listing) {
        QFuture<OpenDirectoryService::ListedDirectory> sifting =
            QtConcurrent::run([read = *std::move(listing)]() mutable {
                return OpenDirectoryService::stripSystemAccounts(std::move(read));
            });
        stripped = co_await sifting;
    }

    // Signed out (or in again as another account) while the nodes were read: what was read under the old
    // credentials is dropped, and nothing claims them any more.
    const std::optional<DirectorySession> now = directorySession();
    if (!now || now->credentials.account != signedIn->credentials.account) {
        if (!now) {
            m_state.setSource(kSignInNeededCaption, false);
            setStatus(kSignInNeededStatus);
        }
        co_return;
    }
    if (ticket < m_newestApplied || (m_writeFence && ticket <= *m_writeFence))
        co_return;
    m_newestApplied = ticket;
    if (!stripped) {
        // What was listed before stays: a failed read says nothing about the directory. With nothing listed,
        // there is no last result to speak of.
        const bool nothingListed = m_store.directoryUsers().isEmpty() && m_store.directoryGroups().isEmpty();
        const UiText shownSource = m_store.directorySourceDescription();
        if (nothingListed)
            m_state.setSource(UiText("directory.source.readFailed"), false);
        else if (shownSource.key() != QLatin1String("directory.source.stale"))
            m_state.setSource(UiText("directory.source.stale", shownSource), true);
        if (!readFailure)
            setStatus(UiText("status.directory.unreadable"));
        else
            setStatus(
                UiText(nothingListed ? "status.directory.unreadableBecause" : "status.directory.unreadableKeptLast",
                       *readFailure));
        co_return;
    }
    m_state.setUsers(stripped->users);
    m_state.setGroups(stripped->groups);
    m_state.setSource(UiText::raw(stripped->source), true);
    UiText refreshed;
    if (stripped->skippedRecords > 0)
        refreshed = UiText("status.directory.refreshedSkipped", signedIn->credentials.account, stripped->source,
                           stripped->skippedRecords);
    else if (stripped->users.isEmpty() && stripped->groups.isEmpty())
        refreshed = UiText("status.directory.connectedEmpty", signedIn->credentials.account, stripped->source);
    else
        refreshed = UiText("status.directory.refreshed", signedIn->credentials.account, stripped->source);
    if (!stripped->duplicateRecords.isEmpty())
        refreshed = UiText("status.directory.duplicates", refreshed, stripped->duplicateRecords);
    setStatus(refreshed);
}

// ---- Directory administrator ------------------------------------------------------------------------------

QCoro::Task<> RadaVuvodDirectoryActions::authenticateDirectoryAdmin(QString account, QString password) {
    const QPointer<SudoCredentials> session = m_runner.session();
    if (!session)
        refuse(UiText("status.localAdminNotSignedIn"));
    // Named before the await: g++ 12 destroys a braced temporary of a co_await operand twice.
    const DirAdminCredentials typed{account, password};
    const std::shared_ptr<DirectoryReads> directory = m_runner.services().directory;
    const DirectorySession signedIn = co_await directory->authenticateAdmin(typed, m_store.san().odMaster);
    rememberDirectoryAdmin(account, password, signedIn.nodePath);
    setStatus(UiText("status.directory.signedIn", m_store.dirAdminAccount()));
    co_await refreshDirectory();
}

void RadaVuvodDirectoryActions::clearDirectoryAdminCredentials() {
    zeroDirAdminPassword();
    m_state.setAdminAuthenticated(false);
    m_state.setResolvedNodePath(std::nullopt);
    setStatus(UiText("status.directory.cleared"));
}

QCoro::Task<> RadaVuvodDirectoryActions::loadACLPrincipals() {
    const std::optional<DirectorySession> signedIn = directorySession();
    const QPointer<SudoCredentials> session = m_runner.session();
    if (!signedIn || !session) {
        setStatus(UiText("status.directory.principalsNeedSignIn"));
        co_return;
    }
    const std::shared_ptr<DirectoryReads> directory = m_runner.services().directory;
    const quint64 load = ++m_principalLoadsStarted;
    const Outcome<std::optional<OpenDirectoryService::ACLPrincipals>> fetched =
        co_await settle(directory->fetchACLPrincipals(*signedIn, m_store.san().odMaster, m_store.san().odSearchPath));
    // Overtaken by a newer load, or signed out (or in as another account) meanwhile: what was read is not shown.
    if (load != m_principalLoadsStarted)
        co_return;
    const std::optional<DirectorySession> now = directorySession();
    if (!now || now->credentials.account != signedIn->credentials.account) {
        if (!now)
            setStatus(UiText("status.directory.principalsNeedSignIn"));
        co_return;
    }
    if (!fetched.ok()) {
        setStatus(UiText("status.directory.principalsUnreadable", *fetched.failure()));
        co_return;
    }
    const std::optional<OpenDirectoryService::ACLPrincipals>& principals = fetched.value();
    if (!principals) {
        setStatus(UiText("status.directory.principalsFailed"));
        co_return;
    }
    m_state.setPickerNames(principals->users, principals->groups);
    if (m_store.directoryUsers().isEmpty() || m_store.directoryGroups().isEmpty())
        co_await refreshDirectory();
    setStatus(
        UiText("status.directory.principalsLoaded", m_store.aclPickerUsers().size(), m_store.aclPickerGroups().size()));
}

// ---- Creating users and groups ---------------------------------------------------------------------------

QCoro::Task<> RadaVuvodDirectoryActions::createDirectoryRecord(bool isGroup, QString shortName, QString fullName,
                                                               QString password, QString home, QString primaryGroup) {
    const QPointer<SudoCredentials> session = m_runner.session();
    const std::shared_ptr<DirectoryReads> directory = m_runner.services().directory;
    if (!session)
        refuse(UiText("status.localAdminNotSignedIn"));
    const DirectorySession signedIn = requireDirectorySession();
    OperationRunner::BusyHold busy(&m_runner);
    const QString name = shortName.trimmed();
    if (name.isEmpty())
        throw ServiceError(ServiceError::Kind::missingName);
    if (!session->sudoReady())
        throw BackendError::sudoRequired();
    const QString realName = fullName.isEmpty() ? name : fullName;
    if (!isGroup)
        OpenDirectoryService::requireValidHomePath(home);

    // One create at a time, each with ids read from the node right before it: the last listing may be stale,
    // and two creates must never pick the same id.
    co_await m_createGate.acquire();
    struct GateRelease {
        CreateGate* gate;
        ~GateRelease() {
            if (gate)
                gate->release();
        }
    } gateRelease{&m_createGate};

    const OpenDirectoryService::UsedIDs used = co_await directory->listUsedIDs(signedIn);
    // The ids the store lists count too: a node answering with no ids must not hand out one already in use.
    QList<qint64> taken = isGroup ? used.groupIDs : used.userIDs;
    if (isGroup)
        for (const DirectoryGroup& g : m_store.directoryGroups())
            taken.append(g.gid);
    else
        for (const DirectoryUser& u : m_store.directoryUsers())
            taken.append(u.uid);
    const std::optional<qint64> newID = nextFreeID(taken);
    if (!newID)
        throw ServiceError::createFailed(isGroup ? UiText("directory.error.noGroupID")
                                                 : UiText("directory.error.noUserID"));

    // Quitting waits for the create to finish or undo itself: a half-made record is never left behind.
    std::optional<OperationRunner::Operation> operation(std::in_place, &m_runner, OperationKind::createDirectoryRecord,
                                                        name);
    QCoro::Task<OpenDirectoryService::CreateUserOutcome> create =
        isGroup ? createdAsUser(operation->directory()->createGroup(signedIn, name, realName, *newID))
                : operation->directory()->createUser(signedIn, name, realName, password, home, primaryGroup, *newID);
    Outcome<OpenDirectoryService::CreateUserOutcome> created = co_await settle(std::move(create));
    if (const std::optional<UiText> failure = created.failure())
        operation->fail(*failure);
    operation.reset();
    gateRelease.gate->release();
    gateRelease.gate = nullptr;

    // A create that failed half-way may have left a record: the list shows what the node holds now.
    wroteDirectory();
    co_await refreshDirectory();
    created.rethrowIfFailed();
    selectCreatedRecord(isGroup, name, realName, *newID, primaryGroup, home, created.value().primaryGroupFellBack);
}

void RadaVuvodDirectoryActions::selectCreatedRecord(bool isGroup, const QString& name, const QString& realName,
                                                    qint64 newID, const QString& primaryGroup, const QString& home,
                                                    bool primaryGroupFellBack) {
    if (isGroup) {
        DirectoryGroup provisional;
        provisional.id = SystemDiscovery::stableID(QStringLiteral("group:") + name);
        provisional.shortName = name;
        provisional.fullName = realName;
        provisional.gid = newID;
        provisional.state = DirectoryAccountState::active;
        const QUuid id =
            listedOrProvisional(m_store.directoryGroups(), provisional,
                                [this](const QList<DirectoryGroup>& groups) { m_state.setGroups(groups); });
        m_state.select(InspectorSelection::directoryGroup(id));
        setStatus(UiText("status.directory.groupCreated", name));
    } else {
        DirectoryUser provisional;
        provisional.id = SystemDiscovery::stableID(QStringLiteral("user:") + name);
        provisional.shortName = name;
        provisional.fullName = realName;
        provisional.uid = newID;
        provisional.primaryGroup = primaryGroupFellBack ? QStringLiteral("20") : primaryGroup;
        provisional.shell = QStringLiteral("/bin/zsh");
        provisional.home = home;
        provisional.email = OpenDirectoryService::placeholderEmail(name);
        provisional.state = DirectoryAccountState::active;
        const QUuid id = listedOrProvisional(m_store.directoryUsers(), provisional,
                                             [this](const QList<DirectoryUser>& users) { m_state.setUsers(users); });
        m_state.select(InspectorSelection::directoryUser(id));
        if (primaryGroupFellBack)
            setStatus(UiText("status.directory.userCreatedGroup20", name, primaryGroup));
        else
            setStatus(UiText("status.directory.userCreated", name));
    }
}

// ---- Editing ---------------------------------------------------------------------------------------------

void RadaVuvodDirectoryActions::openEditDirectoryUser(const QUuid& id) {
    if (!m_store.dirAdminAuthenticated()) {
        m_sheets.present(Sheet::dirAdminAuth);
        return;
    }
    m_sheets.present(Sheet::editUser, {id});
}

void RadaVuvodDirectoryActions::openEditGroupMembers(const QUuid& id) {
    if (!m_store.dirAdminAuthenticated()) {
        m_sheets.present(Sheet::dirAdminAuth);
        return;
    }
    m_sheets.present(Sheet::editGroupMembers, {id});
}

bool RadaVuvodDirectoryActions::isDirectoryAdministrator(const DirectoryUser& user) const {
    // Disabling the account the directory is administered with would lock the administrator out.
    return user.shortName == QStringLiteral("diradmin") || user.shortName == m_store.dirAdminAccount();
}

QCoro::Task<> RadaVuvodDirectoryActions::setDirectoryUserEnabled(QUuid id, bool enabled) {
    const QPointer<SudoCredentials> session = m_runner.session();
    const std::optional<DirectoryUser> user = m_store.directoryUser(id);
    if (!session || !user)
        co_return;
    if (isDirectoryAdministrator(*user)) {
        setStatus(UiText("status.directory.cannotDisableAdmin", user->shortName));
        co_return;
    }
    const std::optional<DirectorySession> signedIn = directorySession();
    if (!signedIn) {
        m_sheets.present(Sheet::dirAdminAuth);
        setStatus(ServiceError(ServiceError::Kind::dirAdminRequired).message());
        co_return;
    }
    OperationRunner::BusyHold busy(&m_runner);
    std::optional<UiText> failure;
    {
        // Quitting waits for the write to land.
        OperationRunner::Operation operation(&m_runner, OperationKind::enableDirectoryUser, user->shortName);
        failure = (co_await settle(operation.directory()->setUserEnabled(*signedIn, *user, enabled))).failure();
        if (failure)
            operation.fail(*failure);
    }
    wroteDirectory();
    if (failure) {
        // An enable removes the mark and reads again: what the account holds now is read back whatever happened.
        co_await refreshDirectory();
        // Started from a row of the Users & Groups screen, which shows it.
        m_state.status().fail(*failure);
        co_return;
    }
    QList<DirectoryUser> users = m_store.directoryUsers();
    for (DirectoryUser& listed : users)
        if (listed.id == id)
            listed.state = enabled ? DirectoryAccountState::active : DirectoryAccountState::disabled;
    m_state.setUsers(users);
    co_await refreshDirectory();
    setStatus(enabled ? UiText("status.directory.enabled", user->shortName)
                      : UiText("status.directory.disabled", user->shortName));
}

QCoro::Task<> RadaVuvodDirectoryActions::updateDirectoryUser(QUuid id, QString fullName, QString home, QString shell,
                                                             QString primaryGroupID,
                                                             std::optional<QString> newPassword) {
    const QPointer<SudoCredentials> session = m_runner.session();
    const std::optional<DirectoryUser> user = m_store.directoryUser(id);
    if (!session || !user)
        refuse(UiText("directory.error.userNotFound"));
    const DirectorySession signedIn = requireDirectorySession();
    OperationRunner::BusyHold busy(&m_runner);
    if (!session->sudoReady())
        throw BackendError::sudoRequired();

    // Named, not a braced temporary inside the co_await: GCC 12 destroys such a temporary twice.
    OpenDirectoryService::UserEdit edit{fullName, home, shell, primaryGroupID, newPassword};
    // Quitting waits for the edit's writes to land: a quit between two of them would leave half an edit.
    std::optional<OperationRunner::Operation> operation(std::in_place, &m_runner, OperationKind::editDirectoryUser,
                                                        user->shortName);
    Outcome<OpenDirectoryService::UserEditOutcome> edited =
        co_await settle(operation->directory()->editUser(signedIn, *user, std::move(edit)));
    if (const std::optional<UiText> failure = edited.failure())
        operation->fail(*failure);
    else if (edited.value().failure)
        operation->fail(*edited.value().failure);
    operation.reset();
    edited.rethrowIfFailed();
    const OpenDirectoryService::UserEditOutcome outcome = edited.value();
    if (outcome.unchanged) {
        setStatus(UiText("status.directory.userUnchanged", user->shortName));
        co_return;
    }
    // What the record holds now is read again whatever happened.
    wroteDirectory();
    co_await refreshDirectory();
    if (outcome.failure) {
        const UiText done = outcome.written.isEmpty() ? UiText("directory.update.nothingWritten")
                                                      : UiText("directory.update.written", outcome.written);
        const UiText message =
            UiText("status.directory.updateFailed", user->shortName, done, outcome.notWritten, *outcome.failure);
        setStatus(message);
        throw ServiceError::createFailed(message);
    }
    setStatus(UiText("status.directory.userUpdated", user->shortName));
}

QCoro::Task<> RadaVuvodDirectoryActions::updateDirectoryGroupMembers(QUuid id, QStringList memberShortNames) {
    const QPointer<SudoCredentials> session = m_runner.session();
    const std::optional<DirectoryGroup> group = m_store.directoryGroup(id);
    if (!session || !group)
        refuse(UiText("directory.error.groupNotFound"));
    const DirectorySession signedIn = requireDirectorySession();
    OperationRunner::BusyHold busy(&m_runner);
    // Only members the store lists may be removed; stripped system accounts and users of other nodes stay.
    QStringList managed;
    for (const DirectoryUser& user : m_store.directoryUsers())
        managed.append(user.shortName);
    // Quitting waits for every member change to land.
    std::optional<OperationRunner::Operation> operation(std::in_place, &m_runner, OperationKind::setGroupMembers,
                                                        group->shortName);
    const Outcome<OpenDirectoryService::MemberChangeOutcome> changed =
        co_await settle(operation->directory()->setGroupMembers(signedIn, group->shortName, memberShortNames, managed));
    if (const std::optional<UiText> failure = changed.failure())
        operation->fail(*failure);
    operation.reset();
    // The members are read again whatever happened: a change that stopped half-way left some of its steps done.
    wroteDirectory();
    co_await refreshDirectory();
    changed.rethrowIfFailed();
    const OpenDirectoryService::MemberChangeOutcome& outcome = changed.value();
    if (outcome.failure) {
        QList<UiText> done, notDone;
        if (!outcome.added.isEmpty())
            done << UiText("directory.members.added", outcome.added);
        if (!outcome.removed.isEmpty())
            done << UiText("directory.members.removed", outcome.removed);
        if (!outcome.notAdded.isEmpty())
            notDone << UiText("directory.members.toAdd", outcome.notAdded);
        if (!outcome.notRemoved.isEmpty())
            notDone << UiText("directory.members.toRemove", outcome.notRemoved);
        const UiText message =
            UiText("status.directory.membersFailed", group->shortName,
                   done.isEmpty() ? UiText("directory.members.nothingDone") : UiText::list(done, UiText::Join::entries),
                   UiText::list(notDone, UiText::Join::entries), *outcome.failure);
        setStatus(message);
        throw ServiceError::createFailed(message);
    }
    setStatus(UiText("status.directory.membersUpdated", group->shortName));
}
