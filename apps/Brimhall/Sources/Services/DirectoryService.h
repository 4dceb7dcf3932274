// The directory as the store drives it: a node's listing, the directory administrator's sign-in and the writes to
// users and groups. The live one runs dscl as the signed-in session; a fake stands in for it in the store's tests. The
// store's parts get the writes only from an operation.
#pragma once

#include "Models/DirectoryModel.h"
#include "Services/OpenDirectoryService.h"

#include <QDeadlineTimer>
#include <QString>
#include <QStringList>

#include <optional>
#include <qcoro/qcorotask.h>

// Every call but the sign-in takes the DirectorySession the sign-in gave. Reads are tried unprivileged and then as
// root when that did not give an answer; a read whose runs all failed, ran out of time, reported a failure on a line
// of dscl's own or printed what no answer holds throws ServiceError::readFailed: no value is made up for what was
// not read. Writes throw the runner's errors, BackendError (sudoRequired) or ServiceError::createFailed.
class DirectoryReads {
public:
    using DirAdminCredentials = OpenDirectoryService::DirAdminCredentials;
    using DirectorySession = OpenDirectoryService::DirectorySession;

    virtual ~DirectoryReads() = default;

    // Every user, then every group of the session's node, each type by one "-plist -readall" run; records that
    // cannot be read are skipped and counted, records repeating a listed name or id are reported; neither is listed.
    virtual QCoro::Task<OpenDirectoryService::ListedDirectory>
    fetchListing(DirectorySession directory, QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever)) = 0;
    // The session on the node that accepted the credentials. Throws BackendError (sudoRequired) or
    // dirAdminAuthFailed.
    virtual QCoro::Task<DirectorySession> authenticateAdmin(DirAdminCredentials credentials, QString odMaster) = 0;
    // The names offered by the ACL entry sheet, the session's node tried first. Nothing when the nodes that answered
    // listed no names; throws readFailed when no node could be listed.
    virtual QCoro::Task<std::optional<OpenDirectoryService::ACLPrincipals>>
    fetchACLPrincipals(DirectorySession directory, QString odMaster, QString searchPath) = 0;
    // The node's used user and group ids. Throws ServiceError::createFailed when either listing fails.
    virtual QCoro::Task<OpenDirectoryService::UsedIDs> listUsedIDs(DirectorySession directory) = 0;
};

class DirectoryWrites {
public:
    using DirectorySession = OpenDirectoryService::DirectorySession;

    virtual ~DirectoryWrites() = default;

    // Root steps, 8 s each. Every value is checked, and the record is read to be absent, before the first write. A
    // create that fails after its first write deletes the record it made before it throws; the error says whether
    // that worked.
    virtual QCoro::Task<OpenDirectoryService::CreateUserOutcome> createUser(DirectorySession directory,
                                                                            QString shortName, QString fullName,
                                                                            QString password, QString home,
                                                                            QString primaryGroup, qint64 uid) = 0;
    virtual QCoro::Task<void> createGroup(DirectorySession directory, QString shortName, QString fullName,
                                          qint64 gid) = 0;
    // Writes what differs between `user` (as listed) and `edit`, one dscl command per attribute and one for the
    // password. Every value is checked before the first write (throws createFailed); a value the listing never read
    // stays untouched. A failed command stops the edit and is the outcome's failure; it does not throw.
    virtual QCoro::Task<OpenDirectoryService::UserEditOutcome> editUser(DirectorySession directory, DirectoryUser user,
                                                                        OpenDirectoryService::UserEdit edit) = 0;
    // A failed read of the current state fails the operation.
    virtual QCoro::Task<void> setUserEnabled(DirectorySession directory, DirectoryUser user, bool enabled) = 0;
    // Makes the members equal to memberShortNames, removing only names among managedShortNames (the users the
    // caller lists); other current members are kept. Throws like setUserEnabled before the first write; a command
    // that fails stops the change and is the outcome's failure.
    virtual QCoro::Task<OpenDirectoryService::MemberChangeOutcome> setGroupMembers(DirectorySession directory,
                                                                                   QString groupShortName,
                                                                                   QStringList memberShortNames,
                                                                                   QStringList managedShortNames) = 0;
};

class DirectoryService : public DirectoryReads, public DirectoryWrites {
public:
    using DirectorySession = OpenDirectoryService::DirectorySession;
};
