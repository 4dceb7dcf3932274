// The directory client: reads and changes the network users and groups of one Open Directory node with dscl.
#pragma once

#include "Localization/LocalizedError.h"
#include "Models/DirectoryModel.h"
#include "Runner/PrivilegedRunner.h"

#include <QDeadlineTimer>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class AuthSession;

namespace OpenDirectoryService {

// The directory client's own error; its texts are shown to the user as they are.
class ServiceError : public LocalizedError {
public:
    enum class Kind { createFailed, dirAdminAuthFailed, missingName, passwordMismatch, dirAdminRequired, readFailed };

    explicit ServiceError(Kind kind, UiText text = {}) : kind(kind), text(std::move(text)) {}
    static ServiceError createFailed(const UiText& text) { return ServiceError(Kind::createFailed, text); }
    // A listing or record read that did not give the node's answer; the text says which read and why.
    static ServiceError readFailed(const UiText& text) { return ServiceError(Kind::readFailed, text); }
    static ServiceError dirAdminAuthFailed(const UiText& text) { return ServiceError(Kind::dirAdminAuthFailed, text); }

    UiText message() const override;

    Kind kind;
    UiText text; // createFailed, dirAdminAuthFailed, readFailed
};

// How long one whole read of a node's users and groups may take, all its runs together.
inline constexpr int directoryReadSeconds = 20;

// The directory administrator's account and password, as typed; passed by value, never kept.
struct DirAdminCredentials {
    QString account;
    QString password;

    bool operator==(const DirAdminCredentials&) const = default;
};

// The node the directory administrator signed in to and the credentials it accepted, bound once at sign-in and
// handed whole to every directory call.
struct DirectorySession {
    QString nodePath;
    DirAdminCredentials credentials;

    // The same credentials on another node (a read that tries several).
    DirectorySession atNode(const QString& node) const { return {node, credentials}; }

    bool operator==(const DirectorySession&) const = default;
};

// One node's users and groups, in the order the node listed them.
struct ListedDirectory {
    QList<DirectoryUser> users;
    QList<DirectoryGroup> groups;
    QString source;         // node path, " · ", account
    int skippedRecords = 0; // records the node printed that could not be read, so are not listed
    // Records that repeat the name or id of a listed one, as "name (id)": not listed a second time.
    QStringList duplicateRecords;

    bool operator==(const ListedDirectory&) const = default;
};

// The names offered by the ACL entry sheet, each list sorted.
struct ACLPrincipals {
    QStringList users;
    QStringList groups;

    bool operator==(const ACLPrincipals&) const = default;
};

// The ids a node has handed out, for choosing fresh ones right before a create.
struct UsedIDs {
    QList<qint64> userIDs;  // UniqueID of every user record
    QList<qint64> groupIDs; // PrimaryGroupID of every group record

    bool operator==(const UsedIDs&) const = default;
};

// What a user create did beyond the request.
struct CreateUserOutcome {
    bool primaryGroupFellBack = false; // the given primary group was refused and "20" was written instead

    bool operator==(const CreateUserOutcome&) const = default;
};

// One parsed dscl record: attribute name -> value (repeated or continued values joined into one text).
using DsclRecord = QMap<QString, QString>;

// ---- Parsing (pure) ----

// The names of a "-list" output, one a line, each of the shape of a record name; nothing when any other line is
// there (an error report, a prompt, a cut line): such output is no listing.
std::optional<QStringList> parseDsclNameList(const QString& text);
DirectoryAccountState accountState(const DsclRecord& record);
// Whether the AuthenticationAuthority values hold the whole ";DisabledUser;" token; a principal or a name that
// merely holds the word is no mark.
bool holdsDisabledMark(const QStringList& authorities);

// The two record types a node is listed by; each is read whole by one "-readall" run.
enum class DsclRecordType { users, groups };
// The attributes the listing asks of each record of a type.
QStringList readAllAttributes(DsclRecordType type);

// Records are read from dscl's property lists ("-plist"): a record is a dictionary from attribute name (with or
// without "dsAttrTypeStandard:") to a list of texts, so no value can pass for a record's structure. Its values are
// joined by a blank.
// The record a "-read" printed; nothing when the output is no such dictionary, names an attribute twice, holds a
// value that is no text or a record name of no name's shape.
std::optional<DsclRecord> parseDsclPlistRecord(const QString& output);
// A record the listing shows: a valid RecordName, one number in PrimaryGroupID and, for a user, in UniqueID.
bool isReadableRecord(const DsclRecord& record, DsclRecordType type);

// A "-readall" output read record by record: the readable records in order, how many were skipped, and the records
// that repeat the name or id (UniqueID, a group's PrimaryGroupID) of an earlier one, which are not listed.
struct DsclReadAll {
    QList<DsclRecord> records;
    int skipped = 0;
    QStringList duplicates; // "name (id)"

    bool operator==(const DsclReadAll&) const = default;
};
// Nothing when the output is no property list of records (an empty output included): then the run gave no answer.
std::optional<DsclReadAll> parseDsclReadAll(const QString& output, DsclRecordType type);
// The same, each listed record handed to `take` as it is read rather than kept in `records`: a large listing is
// never held as records and as what they become at once.
std::optional<DsclReadAll> parseDsclReadAll(const QString& output, DsclRecordType type,
                                            const std::function<void(DsclRecord&&)>& take);
// The record's short name: the first value of its RecordName.
QString recordShortName(const DsclRecord& record);
// The numeric values of "-list PATH ATTRIBUTE" output ("name   value" lines); other lines are skipped.
QList<qint64> parseDsclIDList(const QString& text);
// An optional sign and ASCII digits only, within the signed 64-bit range.
std::optional<qint64> parseSignedDecimal(const QString& text);

DirectoryUser userFromRecord(const QString& shortName, const DsclRecord& record);
DirectoryGroup groupFromRecord(const QString& shortName, const DsclRecord& record);
// The address a listed user gets (no attribute is read for it).
QString placeholderEmail(const QString& shortName);

const QSet<QString>& systemGroupNames();
ListedDirectory stripSystemAccounts(ListedDirectory listed);

// Short names and member names the client writes: ^[A-Za-z_][A-Za-z0-9_.-]*$.
bool isValidRecordName(const QString& name);

// The one text rule for every value the client writes: no line break of any kind (LF, VT, FF, CR, NEL, U+2028,
// U+2029), no other control character and no invisible format character.
bool isWritableValue(const QString& value);
// Refuses a value that isWritableValue does not accept (createFailed, naming the value by `label`).
void requireWritableValue(const UiText& label, const QString& value);

// Home folders the client writes: an absolute path with no ".." component.
bool isValidHomePath(const QString& home);
// Refuses a home folder that isValidHomePath does not accept (createFailed).
void requireValidHomePath(const QString& home);

// The hosts of those configuration URL texts that parse as URLs with a host, in order.
QStringList configURLHosts(const QStringList& urls);

// Ordered LDAPv3 node paths that may reach the master: loopback, the Xsan configuration's hosts, the master,
// the search path's pieces, this Mac's host name as given.
QStringList ldapNodeCandidatesFrom(const QStringList& configHosts, const QString& odMaster, const QString& searchPath,
                                   const QString& hostName);

// ---- The runs the live service is built from ----
// Each takes the local session (root runs; a session that has gone is none, which root runs refuse) and the
// directory session. Reads are tried unprivileged and then as root when that did not give an answer, and throw
// ServiceError::readFailed when no run gave one. Records are read as property lists.

QCoro::Task<QStringList> dsclListNames(AuthSession* localAuth, DirectorySession directory, QString path,
                                       QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever));
// A user needs its UniqueID and PrimaryGroupID read, a group its PrimaryGroupID.
QCoro::Task<DirectoryUser> dsclReadUser(AuthSession* localAuth, DirectorySession directory, QString shortName,
                                        QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever));
QCoro::Task<DirectoryGroup> dsclReadGroup(AuthSession* localAuth, DirectorySession directory, QString shortName,
                                          QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever));
// One record read whole (every attribute), for the state a write starts from.
QCoro::Task<DsclRecord> dsclReadRecord(AuthSession* localAuth, DirectorySession directory, QString recordPath);
// One authenticated command, unprivileged first, then as root only when the first run ended with dscl's refusal
// of the user (never after a time-out: that run may have written). Never throws.
QCoro::Task<PrivilegedRunner::Result> runDscl(AuthSession* localAuth, DirectorySession directory, QStringList command);
// The LDAPv3 nodes the sign-in tries, in order.
QCoro::Task<QStringList> discoverLDAPNodes(AuthSession* localAuth, QString odMasterHint);

// ---- What the writes report (LiveDirectoryService runs them) ----

// The values the Edit User sheet saves; the password only when one was typed.
struct UserEdit {
    QString fullName;
    QString home;
    QString shell; // empty: /bin/zsh
    QString primaryGroupID;
    std::optional<QString> newPassword;
};
// What an edit wrote, attribute by attribute, in order, and why it stopped, if it did.
struct UserEditOutcome {
    bool unchanged = false; // nothing differed from the listed values: nothing ran
    QList<UiText> written;
    QList<UiText> notWritten;
    std::optional<UiText> failure;
};
// What a member change did, name by name, and why it stopped, if it did.
struct MemberChangeOutcome {
    QStringList added;
    QStringList removed;
    QStringList notAdded;   // wanted, but not added (the change stopped first, or at this name)
    QStringList notRemoved; // to be removed, but not removed
    std::optional<UiText> failure;
};

} // namespace OpenDirectoryService
