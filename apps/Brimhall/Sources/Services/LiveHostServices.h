// The live services, built for one session: the store's interfaces as the host's tools answer them.
#pragma once

#include "Auth/AuthSession.h"
#include "Services/HostServices.h"

#include <QPointer>

// The session is held weakly: one that has gone is passed on as none, which the root runs refuse. Each service's
// operations are defined in the files of the tool it drives (OpenDirectoryService*, FileACLService, QuotaService).
class LiveDirectoryService : public DirectoryService {
public:
    explicit LiveDirectoryService(AuthSession* auth) : m_auth(auth) {}

    QCoro::Task<OpenDirectoryService::ListedDirectory>
    fetchListing(DirectorySession directory,
                 QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever)) override;
    QCoro::Task<DirectorySession> authenticateAdmin(DirAdminCredentials credentials, QString odMaster) override;
    QCoro::Task<std::optional<OpenDirectoryService::ACLPrincipals>>
    fetchACLPrincipals(DirectorySession directory, QString odMaster, QString searchPath) override;
    QCoro::Task<OpenDirectoryService::UsedIDs> listUsedIDs(DirectorySession directory) override;
    QCoro::Task<OpenDirectoryService::CreateUserOutcome> createUser(DirectorySession directory, QString shortName,
                                                                    QString fullName, QString password, QString home,
                                                                    QString primaryGroup, qint64 uid) override;
    QCoro::Task<void> createGroup(DirectorySession directory, QString shortName, QString fullName, qint64 gid) override;
    QCoro::Task<OpenDirectoryService::UserEditOutcome> editUser(DirectorySession directory, DirectoryUser user,
                                                                OpenDirectoryService::UserEdit edit) override;
    QCoro::Task<void> setUserEnabled(DirectorySession directory, DirectoryUser user, bool enabled) override;
    QCoro::Task<OpenDirectoryService::MemberChangeOutcome> setGroupMembers(DirectorySession directory,
                                                                           QString groupShortName,
                                                                           QStringList memberShortNames,
                                                                           QStringList managedShortNames) override;

private:
    QPointer<AuthSession> m_auth;
};

class LiveACLService : public ACLService {
public:
    // `auth` may be null: the write is then tried as the user only. Defined in FileACLService.cpp.
    explicit LiveACLService(AuthSession* auth) : m_auth(auth) {}

    QCoro::Task<void> apply(QString path, QList<ACLEntry> entries,
                            std::optional<Platform::FileIdentity> expected = std::nullopt) override;
    QCoro::Task<Outcome<QList<ACLEntry>>> readEntries(QString path) override;
    QCoro::Task<UiText> describeHeld(QString path) override;

private:
    QPointer<AuthSession> m_auth;
};

// Defined in QuotaService.cpp.
class LiveVolumeQuotaService : public VolumeQuotaService {
public:
    explicit LiveVolumeQuotaService(AuthSession* auth) : m_auth(auth) {}

    QCoro::Task<QList<QuotaEntry>> list(QString volume) override;
    QCoro::Task<void> set(QString volume, QuotaEntityKind kind, QString name, QString soft, QString hard,
                          QString grace) override;
    QCoro::Task<void> clear(QString volume, QuotaEntityKind kind, QString name) override;

private:
    QPointer<AuthSession> m_auth;
};

// Runs no tool as root, so needs no session.
class LiveHostDiscovery : public HostDiscovery {
public:
    QCoro::Task<HostDeploymentStatus> probeDeployment() override;
    QCoro::Task<QString> hostName() override;
    QCoro::Task<SANInfo> sanIdentity() override;
    QCoro::Task<std::optional<QString>> hostNameSetting() override;
    QCoro::Task<QString> computerName() override;
    QCoro::Task<QList<FileNode>> mountedVolumeRoots() override;
};

namespace LiveHostServices {
// One live service of each kind for the session (which may be null), as the application gives the store.
HostServices create(AuthSession* auth);
} // namespace LiveHostServices
