// The live services: each wraps its free functions in Services/ with the session it was built with.
#pragma once

#include "Auth/AuthSession.h"
#include "Services/HostServices.h"

#include <QPointer>

// The session is held weakly: one that has gone is passed on as none, which the functions refuse.
class LiveDirectoryService : public DirectoryService {
public:
    explicit LiveDirectoryService(AuthSession* auth) : m_auth(auth) {}

    QCoro::Task<OpenDirectoryService::ListedDirectory> fetchListing(QString nodePath, DirAdminCredentials dirAdmin,
                                                                    QDeadlineTimer deadline) override;
    QCoro::Task<QString> authenticateAdmin(DirAdminCredentials credentials, QString odMaster) override;
    QCoro::Task<std::optional<OpenDirectoryService::ACLPrincipals>>
    fetchACLPrincipals(QString odMaster, QString searchPath, DirAdminCredentials dirAdmin,
                       std::optional<QString> preferredNode) override;
    QCoro::Task<OpenDirectoryService::UsedIDs> listUsedIDs(QString nodePath, DirAdminCredentials dirAdmin) override;
    QCoro::Task<OpenDirectoryService::CreateUserOutcome> createUser(QString nodePath, QString shortName,
                                                                    QString fullName, QString password, QString home,
                                                                    QString primaryGroup, qint64 uid,
                                                                    DirAdminCredentials dirAdmin) override;
    QCoro::Task<void> createGroup(QString nodePath, QString shortName, QString fullName, qint64 gid,
                                  DirAdminCredentials dirAdmin) override;
    QCoro::Task<OpenDirectoryService::UserEditOutcome> editUser(DirectoryUser user, OpenDirectoryService::UserEdit edit,
                                                                QString nodePath,
                                                                DirAdminCredentials dirAdmin) override;
    QCoro::Task<void> setUserEnabled(DirectoryUser user, bool enabled, DirAdminCredentials dirAdmin,
                                     QString nodePath) override;
    QCoro::Task<OpenDirectoryService::MemberChangeOutcome>
    setGroupMembers(QString groupShortName, QStringList memberShortNames, QStringList managedShortNames,
                    DirAdminCredentials dirAdmin, QString nodePath) override;

private:
    QPointer<AuthSession> m_auth;
};

class LiveACLService : public ACLService {
public:
    // `auth` may be null: the write is then tried as the user only.
    explicit LiveACLService(AuthSession* auth) : m_auth(auth) {}

    QCoro::Task<void> apply(QString path, QList<ACLEntry> entries,
                            std::optional<Platform::FileIdentity> expected = std::nullopt) override;
    QCoro::Task<ReadResult<QList<ACLEntry>>> readEntries(QString path) override;
    QCoro::Task<UiText> describeHeld(QString path) override;

private:
    QPointer<AuthSession> m_auth;
};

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
