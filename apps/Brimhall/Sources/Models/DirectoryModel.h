// Network accounts of the Open Directory master, and files of mounted volumes with their access control lists.
#pragma once

#include "Localization/UiText.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <array>
#include <optional>

// Raw values are the Chinese words.
enum class DirectoryAccountState { active, disabled };
// Raw values "user" and "group".
enum class ACLPrincipalKind { user, group };
// Raw values are the case names ("delete" for delete_, a reserved word here).
enum class ACLPermission {
    readData,
    writeData,
    execute,
    delete_,
    appendData,
    readAttributes,
    writeAttributes,
    readExtAttributes,
    writeExtAttributes,
    readSecurity,
    writeSecurity,
    changeOwner,
};

inline constexpr std::array<ACLPrincipalKind, 2> aclPrincipalKindAllCases{ACLPrincipalKind::user,
                                                                          ACLPrincipalKind::group};
inline constexpr std::array<ACLPermission, 12> aclPermissionAllCases{
    ACLPermission::readData,        ACLPermission::writeData,         ACLPermission::execute,
    ACLPermission::delete_,         ACLPermission::appendData,        ACLPermission::readAttributes,
    ACLPermission::writeAttributes, ACLPermission::readExtAttributes, ACLPermission::writeExtAttributes,
    ACLPermission::readSecurity,    ACLPermission::writeSecurity,     ACLPermission::changeOwner,
};

QString rawValue(DirectoryAccountState state);
QString rawValue(ACLPrincipalKind kind);
QString rawValue(ACLPermission permission); // also its identifier

// "acl.perm." + raw value.
QString titleKey(ACLPermission permission);
// "acl.kind.user" / "acl.kind.group".
QString titleKey(ACLPrincipalKind kind);

size_t qHash(DirectoryAccountState state, size_t seed = 0) noexcept;
size_t qHash(ACLPrincipalKind kind, size_t seed = 0) noexcept;
size_t qHash(ACLPermission permission, size_t seed = 0) noexcept;

// One network user; lists its groups by identifier.
struct DirectoryUser {
    QUuid id; // stableID("user:" + shortName)
    QString shortName;
    QString fullName;
    qint64 uid = 0;
    QString primaryGroup; // numeric group id as text
    QString shell;
    QString home;
    QString email;
    DirectoryAccountState state = DirectoryAccountState::active;
    QList<QUuid> groupIDs;

    // The primary group a user row carries when its record could not be read.
    static inline const QString unreadPrimaryGroup = QStringLiteral("—");
    // Its other fields are then placeholders, not the directory's values, so it is never written back.
    bool isUnreadRecord() const { return primaryGroup == unreadPrimaryGroup; }

    bool operator==(const DirectoryUser&) const = default;
};

// One network group; lists its members and nested groups by identifier.
struct DirectoryGroup {
    QUuid id; // stableID("group:" + shortName)
    QString shortName;
    QString fullName;
    qint64 gid = 0;
    QList<QUuid> memberUserIDs;
    QList<QUuid> nestedGroupIDs;
    DirectoryAccountState state = DirectoryAccountState::active;

    bool operator==(const DirectoryGroup&) const = default;
};

// How an entry read from disk was listed: the effect, flag and rights it had, and its rights words as printed
// (words the model does not show included), so an entry left as it was is written back word for word.
struct ACLEntrySource {
    bool allow = true;
    bool inherited = false;
    QSet<ACLPermission> permissions;
    QStringList rights;

    bool operator==(const ACLEntrySource&) const = default;
};

// One access control entry; its rights compare as a set.
struct ACLEntry {
    QUuid id; // stableID("acl:" + node path + the entry's fields)
    ACLPrincipalKind principalKind = ACLPrincipalKind::user;
    QString principal;
    bool allow = true; // false: deny
    QSet<ACLPermission> permissions;
    bool inherited = false;
    std::optional<ACLEntrySource> source; // absent for an entry made in the application

    // True for an entry read from disk whose effect, flag and rights are still the ones read.
    bool isUnchanged() const;
    // A short name chmod reads as one principal: not empty, and no blank, comma, colon or control character
    // (a line break among them), each of which would change the entry text it parses, nor an invisible format
    // character (U+200B, U+202E), which would make the name shown differ from the name written.
    static bool isWritablePrincipal(const QString& name);
    // The rights in table order, whatever order the set has.
    QList<ACLPermission> orderedPermissions() const;
    // One line in `language`: "None", up to four names, or three names and a count.
    QString permissionSummary(AppLanguage language) const;

    bool operator==(const ACLEntry&) const = default;
};

// One file or folder of a mounted volume, holding its subtree by value.
struct FileNode {
    QUuid id; // stableID("file:" + absolutePath)
    QString name;
    QString absolutePath;
    bool isDirectory = false;
    std::optional<QString> affinity;
    QString posixMode; // as a long listing shows it
    QString owner;
    QString group;
    QList<ACLEntry> aclEntries;
    QList<FileNode> children;
    // A symbolic link: shown as one, never opened, its ACL never written.
    bool isSymbolicLink = false;
    // Why the entries could not be read the last time they were asked for; `aclEntries` is then what was read
    // before, if anything, no longer known to be current.
    std::optional<UiText> aclReadFailure;

    bool operator==(const FileNode& other) const;
};

size_t qHash(const DirectoryUser& user, size_t seed = 0);
size_t qHash(const DirectoryGroup& group, size_t seed = 0);
size_t qHash(const ACLEntry& entry, size_t seed = 0);
size_t qHash(const FileNode& node, size_t seed = 0);
