// The directory as the store drives it: a node's listing, the directory administrator's sign-in and the writes to
// users and groups. The live one runs dscl as the signed-in session; a fake stands in for it in the store's tests.
#pragma once

#include "Models/DirectoryModel.h"
#include "Services/OpenDirectoryService.h"

#include <QDeadlineTimer>
#include <QString>
#include <QStringList>

#include <optional>
#include <qcoro/qcorotask.h>

// Each operation raises what its OpenDirectoryService function raises (ServiceError, BackendError, the runner's
// errors), and is described there.
class DirectoryService {
public:
    using DirAdminCredentials = OpenDirectoryService::DirAdminCredentials;

    virtual ~DirectoryService() = default;

    virtual QCoro::Task<OpenDirectoryService::ListedDirectory>
    fetchListing(QString nodePath, DirAdminCredentials dirAdmin, QDeadlineTimer deadline) = 0;
    // The node path that accepted the credentials.
    virtual QCoro::Task<QString> authenticateAdmin(DirAdminCredentials credentials, QString odMaster) = 0;
    virtual QCoro::Task<std::optional<OpenDirectoryService::ACLPrincipals>>
    fetchACLPrincipals(QString odMaster, QString searchPath, DirAdminCredentials dirAdmin,
                       std::optional<QString> preferredNode) = 0;
    virtual QCoro::Task<OpenDirectoryService::UsedIDs> listUsedIDs(QString nodePath, DirAdminCredentials dirAdmin) = 0;

    virtual QCoro::Task<OpenDirectoryService::CreateUserOutcome>
    createUser(QString nodePath, QString shortName, QString fullName, QString password, QString home,
               QString primaryGroup, qint64 uid, DirAdminCredentials dirAdmin) = 0;
    virtual QCoro::Task<void> createGroup(QString nodePath, QString shortName, QString fullName, qint64 gid,
                                          DirAdminCredentials dirAdmin) = 0;
    virtual QCoro::Task<OpenDirectoryService::UserEditOutcome> editUser(DirectoryUser user,
                                                                        OpenDirectoryService::UserEdit edit,
                                                                        QString nodePath,
                                                                        DirAdminCredentials dirAdmin) = 0;
    virtual QCoro::Task<void> setUserEnabled(DirectoryUser user, bool enabled, DirAdminCredentials dirAdmin,
                                             QString nodePath) = 0;
    virtual QCoro::Task<OpenDirectoryService::MemberChangeOutcome>
    setGroupMembers(QString groupShortName, QStringList memberShortNames, QStringList managedShortNames,
                    DirAdminCredentials dirAdmin, QString nodePath) = 0;
};
