// The store's directory refresh and the administration of network users and groups.
#include "Store/RadaVuvod.h"

#include "Auth/AuthSession.h"
#include "Platform/SecureMemory.h"
#include "Services/BackendError.h"
#include "Services/OpenDirectoryService.h"
#include "Services/OpenDirectoryServiceFrame.h"
#include "Services/SystemDiscovery.h"
#include "Store/RadaVuvodSupport.h"

#include <QDeadlineTimer>

#include <chrono>
#include <limits>

using namespace RadaVuvodSupport;
using OpenDirectoryService::DirAdminCredentials;
using OpenDirectoryService::ServiceError;

namespace {

// A resolved path is used for writing, and a candidate node for reading, only when it starts with
// this. "/Local/Default" does not.
const QString kLDAPPrefix = QStringLiteral("/LDAPv3/");
const QString kSignInNeededCaption = QStringLiteral("需 diradmin 鉴权");
const QString kSignInNeededStatus = QStringLiteral("请先「目录管理员鉴权」后再刷新网络用户/组（本机管理员不能代替）");
// Lower bound for new user and group ids; with no id in use, nextFreeID answers exactly this.
constexpr qint64 kFirstNetworkID = 1025;
constexpr qint64 kLargestID = std::numeric_limits<qint32>::max();

[[noreturn]] void refuse(const QString& text) {
    throw BackendError::operationFailed(text);
}

// One above the largest id in use, never below the first network id and never past the 32-bit range.
std::optional<qint64> nextFreeID(const QList<qint64>& used) {
    // Starting one below the first network id lets an empty or low list give 1025. Used ids 501
    // and 502 give 1025, while 1025 and 1030 give 1031: gaps are not filled.
    qint64 largest = kFirstNetworkID - 1;
    for (qint64 id : used)
        if (id <= kLargestID)
            largest = std::max(largest, id);
    // With 2147483647 in use there is nothing above it to hand out. Free ids further down are not
    // searched for, so the caller has to refuse the create.
    if (largest >= kLargestID)
        return std::nullopt;
    return largest + 1;
}

// The id of the record the fresh listing shows under the new record's name. A listing that does not show it yet
// gets the record as created, first, until the next refresh lists it.
template <class Record, class Publish>
QUuid listedOrProvisional(QList<Record> records, const Record& created, Publish publish) {
    // The short name is the key, because the id the listing gives the record is what the caller
    // needs to learn.
    const auto listed = std::find_if(records.cbegin(), records.cend(),
                                     [&](const Record& r) { return r.shortName == created.shortName; });
    if (listed != records.cend())
        return listed->id;
    // The list was passed by value, so this changes a copy; publish then hands the whole new list
    // to the store's setter.
    records.prepend(created);
    publish(records);
    return created.id;
}

} // namespace

// Opens the sign-in sheet before throwing, so callers only have to let the error pass. Code that
// should not throw asks dirAdminCredentials() and sets a status instead.
DirAdminCredentials RadaVuvod::requireDirAdminCredentials() {
    std::optional<DirAdminCredentials> credentials = dirAdminCredentials();
    if (!credentials) {
        setShowDirAdminAuthSheet(true);
        throw ServiceError(ServiceError::Kind::dirAdminRequired);
    }
    return *std::move(credentials);
}

// The flag alone is not enough: zeroDirAdminPassword() drops the password without touching it. An
// empty password counts as not signed in.
std::optional<DirAdminCredentials> RadaVuvod::dirAdminCredentials() const {
    if (!m_dirAdminAuthenticated || !m_dirAdminPassword || m_dirAdminPassword->isEmpty())
        return std::nullopt;
    return DirAdminCredentials{m_dirAdminAccount, *m_dirAdminPassword};
}

// The node that records are created and changed in. A resolved path outside /LDAPv3/ is passed
// over for the default one.
QString RadaVuvod::writeNodePath() const {
    if (m_resolvedLDAPNodePath && m_resolvedLDAPNodePath->startsWith(kLDAPPrefix))
        return *m_resolvedLDAPNodePath;
    return defaultLDAPNodePath;
}

void RadaVuvod::zeroDirAdminPassword() {
    // Wiped before the reset, which would otherwise give the memory back with the characters still
    // in it.
    if (m_dirAdminPassword)
        Platform::wipe(*m_dirAdminPassword); // in place: fill() would zero a detached copy only
    m_dirAdminPassword.reset();
}

// ---- Directory refresh -----------------------------------------------------------------------------------

QCoro::Task<> RadaVuvod::refreshDirectory() {
    // Lives in the coroutine frame, so it lasts across the awaits and ends at whichever co_return
    // or exception is reached.
    BusyHold busy(this);

    // Give the identity a master and a search path the directory can be read with (in memory only).
    SANInfo info = m_san;
    const QString fallbackNode = m_resolvedLDAPNodePath.value_or(defaultLDAPNodePath);
    std::optional<QString> configHost;
    // The first non-empty host named in the local Xsan configuration wins over the master held so
    // far.
    if (const auto config = SystemDiscovery::readLocalXsanConfig()) {
        for (const QString& host : OpenDirectoryService::configURLHosts(config->configURLs)) {
            if (!host.isEmpty()) {
                configHost = host;
                break;
            }
        }
    }
    if (configHost) {
        info.odMaster = *configHost;
        // An empty or local search path does not lead to the network directory, so the fallback
        // node takes its place; another path is kept.
        if (info.odSearchPath.startsWith(QStringLiteral("/Local")) || info.odSearchPath.isEmpty())
            info.odSearchPath = fallbackNode;
    } else if (info.odMaster == QStringLiteral("/Local/Default") || info.odMaster.isEmpty()) {
        // Reached only when no host is configured and the master is empty or local: this Mac's own
        // name then stands in. The system is asked only if the store has no name, and if that is
        // empty too the identity stays as it was.
        const QString name = m_hostName.isEmpty() ? SystemDiscovery::scutilHostName() : m_hostName;
        if (!name.isEmpty()) {
            info.odMaster = name;
            info.odSearchPath = fallbackNode;
        }
    }
    // Done before the credential check, so a refresh without a sign-in still leaves a usable
    // master for authenticateDirectoryAdmin, which reads it from here.
    setSan(info);

    const std::optional<DirAdminCredentials> credentials = dirAdminCredentials();
    if (!credentials) {
        setDirectorySourceDescription(kSignInNeededCaption);
        setStatus(kSignInNeededStatus);
        co_return;
    }
    // Taken before the first await, since the members may change while the coroutine is suspended.
    // The QPointer turns null if the session object is deleted.
    const QString odMaster = m_san.odMaster;
    const QString searchPath = m_san.odSearchPath;
    const QPointer<AuthSession> session = m_auth;
    const QString preferred = m_resolvedLDAPNodePath.value_or(defaultLDAPNodePath);

    // The first node read whole is the answer; a read that fails in any part gives nothing of that node. All
    // nodes together have one deadline, so a slow directory never holds the refresh for long.
    std::optional<OpenDirectoryService::ListedDirectory> listing;
    std::optional<QString> readFailure;
    // Without a session ready for sudo no node is tried, and both listing and readFailure stay
    // empty.
    if (session && session->sudoReady()) {
        QStringList candidates = OpenDirectoryService::ldapNodeCandidates(odMaster, searchPath);
        if (preferred.startsWith(kLDAPPrefix)) {
            // Moves the preferred node to the front without trying it twice: candidates A, B with
            // B preferred become B, A. A preferred node that was not among them is added.
            candidates.removeAll(preferred);
            candidates.prepend(preferred);
        }
        const QDeadlineTimer deadline(std::chrono::seconds(OpenDirectoryService::directoryReadSeconds));
        for (const QString& node : candidates) {
            if (!node.startsWith(kLDAPPrefix))
                continue;
            try {
                listing = co_await OpenDirectoryService::fetchViaDscl(node, session.data(), *credentials, deadline);
                break;
            } catch (const ServiceError& e) {
                // Each failing node overwrites the reason, so the status shows the last one. Other
                // exception types are not caught here and end the refresh.
                readFailure = e.errorDescription();
            }
            // Looked at only after a node has failed, so the first LDAP candidate is tried in any
            // case.
            if (deadline.hasExpired())
                break;
        }
    }

    // Signed out (or in again as another account) while the nodes were read: what was read under the old
    // credentials is dropped, and nothing claims them any more.
    const std::optional<DirAdminCredentials> now = dirAdminCredentials();
    // Only the account name is compared, so the same account signed in again keeps the result. If
    // another account is signed in, status and lists are left alone, as that sign-in starts a
    // refresh of its own.
    if (!now || now->account != credentials->account) {
        if (!now) {
            setDirectorySourceDescription(kSignInNeededCaption);
            setStatus(kSignInNeededStatus);
        }
        co_return;
    }
    if (!listing) {
        // What was listed before stays: a failed read says nothing about the directory.
        if (m_directoryUsers.isEmpty() && m_directoryGroups.isEmpty())
            setDirectorySourceDescription(QStringLiteral("目录服务读取失败"));
        // Without a caught reason no node was tried, because sudo was not ready or no candidate
        // was an LDAP node; the general hint is shown then.
        setStatus(readFailure ? QStringLiteral("无法读取用户与组，仍显示上次读取的结果：") + *readFailure
                              : QStringLiteral("目录管理员已登录，但无法读取用户与组，请检查 Open Directory 服务"));
        co_return;
    }
    // Stripped before publishing, so code that works from the store's lists, such as the removable
    // members in updateDirectoryGroupMembers, does not meet system accounts.
    const OpenDirectoryService::ListedDirectory stripped = OpenDirectoryService::stripSystemAccounts(*listing);
    setDirectoryUsers(stripped.users);
    setDirectoryGroups(stripped.groups);
    setDirectorySourceDescription(stripped.source);
    // An empty listing is still a successful read: it has replaced the old lists and gets a text
    // of its own.
    if (stripped.users.isEmpty() && stripped.groups.isEmpty())
        setStatus(QStringLiteral("已用 ") + credentials->account + QStringLiteral(" 连接 ") + stripped.source +
                  QStringLiteral("，尚无网络用户/组"));
    else
        setStatus(QStringLiteral("已用 ") + credentials->account + QStringLiteral(" 从 ") + stripped.source +
                  QStringLiteral(" 刷新"));
}

// ---- Directory administrator ------------------------------------------------------------------------------

QCoro::Task<> RadaVuvod::authenticateDirectoryAdmin(QString account, QString password) {
    const QPointer<AuthSession> session = m_auth;
    if (!session)
        refuse(QStringLiteral("尚未登录本机管理员"));
    // Named before the await: g++ 12 destroys a braced temporary of a co_await operand twice.
    const DirAdminCredentials typed{account, password};
    // Answers the node path that is remembered with the account. If it throws, nothing has been
    // stored and earlier credentials stay in place.
    const QString node =
        co_await OpenDirectoryService::authenticateDirectoryAdmin(typed, m_san.odMaster, session.data());
    // Has to come before the refresh, which takes its credentials and preferred node from the
    // members.
    rememberDirectoryAdmin(account, password, node);
    // Seen mainly while the refresh runs, as refreshDirectory() normally ends with a status of its
    // own.
    setStatus(QStringLiteral("目录管理员 ") + m_dirAdminAccount + QStringLiteral(" 已鉴权"));
    co_await refreshDirectory();
}

void RadaVuvod::clearDirectoryAdminCredentials() {
    // Once the password is gone, dirAdminCredentials() answers nothing, so a refresh still waiting
    // for a node drops what it reads.
    zeroDirAdminPassword();
    setDirAdminAuthenticated(false);
    // The node was resolved for the account now signed out, so it goes too; until the next sign-in
    // the default path is used.
    setResolvedLDAPNodePath(std::nullopt);
    setStatus(QStringLiteral("已清除目录管理员会话凭据"));
}

QCoro::Task<> RadaVuvod::loadACLPrincipals() {
    const std::optional<DirAdminCredentials> credentials = dirAdminCredentials();
    const QPointer<AuthSession> session = m_auth;
    if (!credentials || !session) {
        setStatus(QStringLiteral("请先完成目录管理员鉴权，才能加载网络用户与组"));
        co_return;
    }
    const std::optional<OpenDirectoryService::ACLPrincipals> principals =
        co_await OpenDirectoryService::fetchACLPrincipals(m_san.odMaster, m_san.odSearchPath, session.data(),
                                                          *credentials,
                                                          m_resolvedLDAPNodePath.value_or(defaultLDAPNodePath));
    // Nothing could be read, so the picker lists keep what they had.
    if (!principals) {
        setStatus(QStringLiteral("无法从目录服务加载网络用户与组"));
        co_return;
    }
    setAclPickerUsers(principals->users);
    setAclPickerGroups(principals->groups);
    // Fills the directory lists too when either is empty. The refresh sets a status of its own, so
    // the counts are reported after it.
    if (m_directoryUsers.isEmpty() || m_directoryGroups.isEmpty())
        co_await refreshDirectory();
    setStatus(QStringLiteral("已加载 ") + QString::number(m_aclPickerUsers.size()) + QStringLiteral(" 个网络用户 / ") +
              QString::number(m_aclPickerGroups.size()) + QStringLiteral(" 个用户组"));
}

// ---- Creating users and groups ---------------------------------------------------------------------------

QCoro::Task<> RadaVuvod::createDirectoryUser(QString shortName, QString fullName, QString password, QString home,
                                             QString primaryGroup) {
    // Not a coroutine itself: it passes on the task of createDirectoryRecord, which takes its
    // parameters by value and so does not depend on this call's arguments.
    return createDirectoryRecord(false, shortName, fullName, password, home, primaryGroup);
}

QCoro::Task<> RadaVuvod::createDirectoryGroup(QString shortName, QString fullName) {
    // The three empty values are not read when a group is created.
    return createDirectoryRecord(true, shortName, fullName, {}, {}, {});
}

QCoro::Task<> RadaVuvod::createDirectoryRecord(bool isGroup, QString shortName, QString fullName, QString password,
                                               QString home, QString primaryGroup) {
    // The checks that need no directory access come before the gate, so a refused request neither
    // waits behind another create nor holds one up.
    const QPointer<AuthSession> session = m_auth;
    if (!session)
        refuse(QStringLiteral("尚未登录本机管理员"));
    const DirAdminCredentials credentials = requireDirAdminCredentials();
    BusyHold busy(this);
    const QString node = writeNodePath();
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
    // Opens the gate again if an await or a check below throws; without it, one failed create
    // would block the ones after it. A null pointer means it was already released.
    struct GateRelease {
        CreateGate* gate;
        ~GateRelease() {
            if (gate)
                gate->release();
        }
    } gateRelease{&m_createGate};

    const OpenDirectoryService::UsedIDs used =
        co_await OpenDirectoryService::listUsedIDs(node, session.data(), credentials);
    // The ids the store lists count too: a node answering with no ids must not hand out one already in use.
    QList<qint64> taken = isGroup ? used.groupIDs : used.userIDs;
    if (isGroup)
        for (const DirectoryGroup& g : m_directoryGroups)
            taken.append(g.gid);
    else
        for (const DirectoryUser& u : m_directoryUsers)
            taken.append(u.uid);
    const std::optional<qint64> newID = nextFreeID(taken);
    if (!newID)
        throw ServiceError::createFailed(isGroup ? QStringLiteral("没有可用的用户组 ID（已到 32 位上限）")
                                                 : QStringLiteral("没有可用的用户 ID（已到 32 位上限）"));

    bool primaryGroupFellBack = false;
    if (isGroup) {
        co_await OpenDirectoryService::createGroupViaDscl(node, name, realName, *newID, session.data(), credentials);
    } else {
        const OpenDirectoryService::CreateUserOutcome outcome = co_await OpenDirectoryService::createUserViaDscl(
            node, name, realName, password, home, primaryGroup, *newID, session.data(), credentials);
        primaryGroupFellBack = outcome.primaryGroupFellBack;
    }
    // The record is on the node now, so the next create can read its id there and need not wait
    // for the refresh. The pointer is cleared so that the destructor does not release the gate a
    // second time.
    gateRelease.gate->release();
    gateRelease.gate = nullptr;

    // Has to finish before the selection is made, because the new name is looked up in the fresh
    // lists. A failed read keeps the old lists, and the provisional record is added to them.
    co_await refreshDirectory();
    if (isGroup) {
        DirectoryGroup provisional;
        // The prefix keeps a group and a user with the same short name from hashing or mapping the
        // same text.
        provisional.id = SystemDiscovery::stableID(QStringLiteral("group:") + name);
        provisional.shortName = name;
        provisional.fullName = realName;
        provisional.gid = *newID;
        provisional.state = DirectoryAccountState::active;
        const QUuid id =
            listedOrProvisional(m_directoryGroups, provisional,
                                [this](const QList<DirectoryGroup>& groups) { setDirectoryGroups(groups); });
        // Selects the id the list really holds, which is the listed record's own when the refresh
        // found it.
        setInspectorSelection(InspectorSelection::directoryGroup(id));
        setStatus(QStringLiteral("已创建网络用户组 ") + name);
    } else {
        DirectoryUser provisional;
        provisional.id = SystemDiscovery::stableID(QStringLiteral("user:") + name);
        provisional.shortName = name;
        provisional.fullName = realName;
        provisional.uid = *newID;
        // When the requested group was not accepted, the provisional record shows group 20, as the
        // status text below does.
        provisional.primaryGroup = primaryGroupFellBack ? QStringLiteral("20") : primaryGroup;
        provisional.shell = QStringLiteral("/bin/zsh");
        provisional.home = home;
        provisional.email = OpenDirectoryService::placeholderEmail(name);
        provisional.state = DirectoryAccountState::active;
        const QUuid id = listedOrProvisional(m_directoryUsers, provisional,
                                             [this](const QList<DirectoryUser>& users) { setDirectoryUsers(users); });
        setInspectorSelection(InspectorSelection::directoryUser(id));
        if (primaryGroupFellBack)
            setStatus(QStringLiteral("已创建网络用户 ") + name + QStringLiteral("（主组 ") + primaryGroup +
                      QStringLiteral(" 未被接受，已改用组 20）"));
        else
            setStatus(QStringLiteral("已创建网络用户 ") + name);
    }
}

// ---- Editing ---------------------------------------------------------------------------------------------

void RadaVuvod::openEditDirectoryUser(const QUuid& id) {
    // Looks at the flag only; the password is checked on saving, by requireDirAdminCredentials().
    if (!m_dirAdminAuthenticated) {
        setShowDirAdminAuthSheet(true);
        return;
    }
    // The id is set before the sheet is shown, so the sheet can find its user when it opens.
    setEditingDirectoryUserID(id);
    setShowEditDirectoryUserSheet(true);
}

void RadaVuvod::openEditGroupMembers(const QUuid& id) {
    if (!m_dirAdminAuthenticated) {
        setShowDirAdminAuthSheet(true);
        return;
    }
    // As with users, the id has to be in place before the sheet opens.
    setEditingDirectoryGroupID(id);
    setShowEditGroupMembersSheet(true);
}

bool RadaVuvod::isDirectoryAdministrator(const DirectoryUser& user) const {
    // Disabling the account the directory is administered with would lock the administrator out.
    return user.shortName == QStringLiteral("diradmin") || user.shortName == m_dirAdminAccount;
}

QCoro::Task<> RadaVuvod::setDirectoryUserEnabled(QUuid id, bool enabled) {
    const QPointer<AuthSession> session = m_auth;
    // A copy of the record, so it stays valid when the refresh further down replaces the list.
    const std::optional<DirectoryUser> user = directoryUser(id);
    if (!session || !user)
        co_return;
    if (isDirectoryAdministrator(*user)) {
        setStatus(QStringLiteral("不能停用目录管理员 ") + user->shortName);
        co_return;
    }
    const std::optional<DirAdminCredentials> credentials = dirAdminCredentials();
    if (!credentials) {
        setShowDirAdminAuthSheet(true);
        setStatus(ServiceError(ServiceError::Kind::dirAdminRequired).errorDescription());
        co_return;
    }
    BusyHold busy(this);
    const QString node = writeNodePath();
    std::optional<QString> failure;
    try {
        co_await OpenDirectoryService::setUserEnabled(*user, enabled, session.data(), *credentials, node);
    } catch (...) {
        // Catches every exception type and keeps only its text, so a failure ends in a status and
        // the caller's await completes normally.
        failure = describeError(std::current_exception());
    }
    if (failure) {
        setStatus(*failure);
        co_return;
    }
    // Shows the new state at once, and keeps it showing if the refresh cannot read the directory,
    // since a failed read leaves the lists alone.
    QList<DirectoryUser> users = m_directoryUsers;
    for (DirectoryUser& listed : users)
        if (listed.id == id)
            listed.state = enabled ? DirectoryAccountState::active : DirectoryAccountState::disabled;
    setDirectoryUsers(users);
    co_await refreshDirectory();
    setStatus((enabled ? QStringLiteral("已启用 ") : QStringLiteral("已停用 ")) + user->shortName);
}

QCoro::Task<> RadaVuvod::updateDirectoryUser(QUuid id, QString fullName, QString home, QString shell,
                                             QString primaryGroupID, std::optional<QString> newPassword) {
    const QPointer<AuthSession> session = m_auth;
    const std::optional<DirectoryUser> user = directoryUser(id);
    if (!session || !user)
        refuse(QStringLiteral("未找到用户"));
    const DirAdminCredentials credentials = requireDirAdminCredentials();
    BusyHold busy(this);
    const QString node = writeNodePath();
    if (!session->sudoReady())
        throw BackendError::sudoRequired();

    const QString recordPath = QStringLiteral("/Users/") + user->shortName;
    // Collected for the failure text below: a password is passed as a command argument, and the
    // output of a failed command could repeat it.
    const SecretMask secrets =
        OpenDirectoryService::Frame::secretsOf(credentials, session.data(), {newPassword.value_or(QString())});
    // Every value is checked before the first write. Only what differs from the listed values is written: a value
    // the listing never read stays untouched.
    const QString newShell = shell.isEmpty() ? QStringLiteral("/bin/zsh") : shell;
    OpenDirectoryService::requireWritableValue(QStringLiteral("全名"), fullName);
    OpenDirectoryService::requireWritableValue(QStringLiteral("主目录"), home);
    OpenDirectoryService::requireWritableValue(QStringLiteral("Shell"), newShell);
    OpenDirectoryService::requireWritableValue(QStringLiteral("主组 ID"), primaryGroupID);
    OpenDirectoryService::requireWritableValue(QStringLiteral("密码"), newPassword.value_or(QString()));
    QList<std::pair<QString, QString>> attributes;
    if (fullName != user->fullName)
        attributes.append({QStringLiteral("RealName"), fullName});
    if (home != user->home) {
        // Checked only when the path changes, so a user whose listed home would not pass can still
        // have other values edited.
        OpenDirectoryService::requireValidHomePath(home);
        attributes.append({QStringLiteral("NFSHomeDirectory"), home});
    }
    if (newShell != user->shell)
        attributes.append({QStringLiteral("UserShell"), newShell});
    if (primaryGroupID != user->primaryGroup) {
        // Must be a decimal number, but like the home path it is tested only when it differs from
        // the listed value.
        if (!OpenDirectoryService::parseSignedDecimal(primaryGroupID))
            throw ServiceError::createFailed(QStringLiteral("主组 ID 无效：") + primaryGroupID);
        attributes.append({QStringLiteral("PrimaryGroupID"), primaryGroupID});
    }
    // No value and an empty string both mean that the password stays as it is.
    const bool passwordGiven = newPassword && !newPassword->isEmpty();
    if (attributes.isEmpty() && !passwordGiven) {
        setStatus(QStringLiteral("未更改用户 ") + user->shortName + QStringLiteral("：没有需要写入的内容"));
        co_return;
    }
    // The two lists run in step: names[i] is the label for commands[i]. Append to both together,
    // or the failure report names the wrong values.
    QList<QStringList> commands;
    QStringList names;
    for (const auto& [attribute, value] : attributes) {
        commands.append({QStringLiteral("-create"), recordPath, attribute, value});
        names << attribute;
    }
    if (passwordGiven) {
        commands.append({QStringLiteral("-passwd"), recordPath, *newPassword});
        // Only a label goes into names, as these are shown in the status; the password itself
        // stays in the command.
        names << QStringLiteral("密码");
    }
    QStringList written;
    std::optional<QString> failure;
    // Each command is a write of its own and nothing is rolled back. Stopping at the first failure
    // keeps written equal to the beginning of names.
    for (qsizetype i = 0; i < commands.size(); ++i) {
        const PrivilegedRunner::Result result =
            co_await OpenDirectoryService::runDscl(node, credentials, session.data(), commands[i]);
        if (runFailed(result)) {
            failure = OpenDirectoryService::Frame::errorOr(result, QStringLiteral("更新用户失败"), secrets);
            break;
        }
        written << names[i];
    }
    // What the record holds now is read again whatever happened.
    co_await refreshDirectory();
    if (failure) {
        const QString done = written.isEmpty() ? QStringLiteral("未写入任何值")
                                               : QStringLiteral("已写入：") + written.join(QStringLiteral("、"));
        // Because written is a prefix of names, the rest is what was not written. With RealName,
        // UserShell and a password to write and UserShell failing, RealName is reported as written
        // and the other two as not.
        const QString message = QStringLiteral("更新用户 %1 失败（%2；未写入：%3）：")
                                    .arg(user->shortName, done, names.mid(written.size()).join(QStringLiteral("、"))) +
                                *failure;
        // Set after the refresh, which would overwrite it, and thrown as well so that the caller
        // learns of the failure.
        setStatus(message);
        throw ServiceError::createFailed(message);
    }
    setStatus(QStringLiteral("已更新用户 ") + user->shortName);
}

QCoro::Task<> RadaVuvod::updateDirectoryGroupMembers(QUuid id, QStringList memberShortNames) {
    const QPointer<AuthSession> session = m_auth;
    const std::optional<DirectoryGroup> group = directoryGroup(id);
    if (!session || !group)
        refuse(QStringLiteral("未找到用户组"));
    const DirAdminCredentials credentials = requireDirAdminCredentials();
    BusyHold busy(this);
    const QString node = writeNodePath();
    // Only members the store lists may be removed; stripped system accounts and users of other nodes stay.
    QStringList managed;
    // Bounds what may be removed. If a group holds anna, ben and _www while the store lists anna
    // and ben, asking for anna alone removes ben and leaves _www.
    for (const DirectoryUser& user : m_directoryUsers)
        managed.append(user.shortName);
    // An exception here goes straight to the caller, skipping the refresh and the success text.
    co_await OpenDirectoryService::setGroupMembers(group->shortName, memberShortNames, managed, session.data(),
                                                   credentials, node);
    co_await refreshDirectory();
    setStatus(QStringLiteral("已更新组 ") + group->shortName + QStringLiteral(" 的成员"));
}
