/*
 * Supplies raw strings, title keys, comparisons and hashes for directory accounts and file access
 * entries, and sums up an entry's rights in one line. Constant tables hold the raw strings, from
 * which the enum hashes and title keys are derived. Rights are kept as an unordered set, so the
 * summary first puts them in the fixed order of aclPermissionAllCases before it names or counts
 * them.
 */
#include "Models/DirectoryModel.h"

#include "Localization/UiText.h"
#include "Models/EnumTable.h"
#include "Models/ModelHash.h"

#include <QStringList>

namespace {

constexpr EnumTable::Case<DirectoryAccountState> kAccountStates[] = {
    {DirectoryAccountState::active, "启用"},
    {DirectoryAccountState::disabled, "停用"},
};

constexpr EnumTable::Case<ACLPrincipalKind> kPrincipalKinds[] = {
    {ACLPrincipalKind::user, "user"},
    {ACLPrincipalKind::group, "group"},
};

// Each string is also the end of a title key: delete_ gives "delete" and so "acl.perm.delete".
// Changing a word here changes the key that is looked up in the string tables.
constexpr EnumTable::Case<ACLPermission> kPermissions[] = {
    {ACLPermission::readData, "readData"},
    {ACLPermission::writeData, "writeData"},
    {ACLPermission::execute, "execute"},
    {ACLPermission::delete_, "delete"},
    {ACLPermission::appendData, "appendData"},
    {ACLPermission::readAttributes, "readAttributes"},
    {ACLPermission::writeAttributes, "writeAttributes"},
    {ACLPermission::readExtAttributes, "readExtAttributes"},
    {ACLPermission::writeExtAttributes, "writeExtAttributes"},
    {ACLPermission::readSecurity, "readSecurity"},
    {ACLPermission::writeSecurity, "writeSecurity"},
    {ACLPermission::changeOwner, "changeOwner"},
};

// The two limits differ by one so that the short form never stands for a single hidden right: four
// rights are all named, five become three names and two more.
constexpr int kNamedInSummary = 3;
constexpr int kListedInFull = 4;

} // namespace

QString rawValue(DirectoryAccountState state) {
    return EnumTable::rawOf(kAccountStates, state);
}
QString rawValue(ACLPrincipalKind kind) {
    return EnumTable::rawOf(kPrincipalKinds, kind);
}
QString rawValue(ACLPermission permission) {
    return EnumTable::rawOf(kPermissions, permission);
}

QString titleKey(ACLPermission permission) {
    return QStringLiteral("acl.perm.") + rawValue(permission);
}
QString titleKey(ACLPrincipalKind kind) {
    return QStringLiteral("acl.kind.") + rawValue(kind);
}

size_t qHash(DirectoryAccountState state, size_t seed) noexcept {
    return qHash(rawValue(state), seed);
}
size_t qHash(ACLPrincipalKind kind, size_t seed) noexcept {
    return qHash(rawValue(kind), seed);
}
size_t qHash(ACLPermission permission, size_t seed) noexcept {
    return qHash(rawValue(permission), seed);
}

// Walks the fixed array rather than the set, whose iteration order is not defined. A set of
// changeOwner and readData gives readData, then changeOwner; a right missing from the array would
// never be listed.
QList<ACLPermission> ACLEntry::orderedPermissions() const {
    QList<ACLPermission> ordered;
    for (ACLPermission permission : aclPermissionAllCases)
        if (permissions.contains(permission))
            ordered.append(permission);
    return ordered;
}

QString ACLEntry::permissionSummary(AppLanguage language) const {
    const QList<ACLPermission> ordered = orderedPermissions();
    const qsizetype n = ordered.size();
    if (n == 0)
        return UiText("acl.perm.none").render(language);

    // With six rights, three are named; the count that follows is 3 in English and 6 in Chinese.
    const qsizetype named = n <= kListedInFull ? n : kNamedInSummary;
    QStringList names;
    for (qsizetype i = 0; i < named; ++i)
        names.append(UiText::fromKey(titleKey(ordered.at(i))).render(language));
    const QString joined = names.join(UiText("acl.perm.sep").render(language));
    if (n <= kListedInFull)
        return joined;

    // "+ %d more" counts the rights beyond those named; "等 %d 项" counts all of them.
    const qsizetype count = language == AppLanguage::english ? n - kNamedInSummary : n;
    // The names are already in `language` and go in as a plain string. The count is at least 2 in
    // English and 5 in Chinese, so no singular form is needed.
    return UiText("acl.perm.more", joined, count).render(language);
}

// An entry without a source gives false, and testing that first keeps the empty optional from
// being read. The printed rights words are not compared, since the entry itself holds only the
// rights set.
bool ACLEntry::isUnchanged() const {
    return source && source->allow == allow && source->inherited == inherited && source->permissions == permissions;
}

bool ACLEntry::isWritablePrincipal(const QString& name) {
    if (name.isEmpty())
        return false;
    // By code point, so a format character beyond the first plane (a tag character) is seen as one.
    for (const char32_t c : name.toUcs4()) {
        const QChar::Category category = QChar::category(c);
        // One such character anywhere refuses the name, so "film crew" fails on its inner blank.
        // Line breaks and tabs already count as blanks; the category tests add the other control
        // characters and the invisible format characters.
        if (QChar::isSpace(c) || c == U',' || c == U':' || category == QChar::Other_Control ||
            category == QChar::Other_Format)
            return false;
    }
    // True speaks only for the characters of the name; whether such a user or group exists is not
    // looked up.
    return true;
}

// Comparing `children` compares the whole subtree, so the cost grows with its size; a difference
// in an earlier field ends the test before that. A field added to FileNode must be added here by
// hand.
bool FileNode::operator==(const FileNode& o) const {
    return id == o.id && name == o.name && absolutePath == o.absolutePath && isDirectory == o.isDirectory &&
           affinity == o.affinity && posixMode == o.posixMode && owner == o.owner && group == o.group &&
           aclEntries == o.aclEntries && aclReadFailure == o.aclReadFailure && children == o.children &&
           isSymbolicLink == o.isSymbolicLink;
}

size_t qHash(const DirectoryUser& u, size_t seed) {
    return ModelHash::hashFields(seed, u.id, u.shortName, u.fullName, u.uid, u.primaryGroup, u.shell, u.home, u.email,
                                 u.state, u.groupIDs);
}

size_t qHash(const DirectoryGroup& g, size_t seed) {
    return ModelHash::hashFields(seed, g.id, g.shortName, g.fullName, g.gid, g.memberUserIDs, g.nestedGroupIDs,
                                 g.state);
}

// `source` is compared by operator== but not hashed. Entries that differ only in it share a hash,
// which is allowed, while equal entries still hash alike.
size_t qHash(const ACLEntry& e, size_t seed) {
    return ModelHash::hashFields(seed, e.id, e.principalKind, e.principal, e.allow, e.permissions, e.inherited);
}

// The children are hashed too, so the cost follows the size of the subtree. `aclReadFailure` is
// left out: nodes that differ only in it are unequal but share a hash.
size_t qHash(const FileNode& f, size_t seed) {
    return ModelHash::hashFields(seed, f.id, f.name, f.absolutePath, f.isDirectory, f.affinity, f.posixMode, f.owner,
                                 f.group, f.aclEntries, f.children, f.isSymbolicLink);
}
