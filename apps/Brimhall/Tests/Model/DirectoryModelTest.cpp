/*
 * Checks the directory and file values: raw strings of account states and permissions, the short
 * summary of a permission set, and how ACL entries, file trees, users and groups compare and hash.
 * Two builders supply the sample data and differ in one important way. Entries get a fixed
 * identifier, so two of them can be built separately and compared, while nodes get a random one,
 * so trees are compared by copying one and changing the copy. Permissions compare as a set, but
 * group lists compare in order.
 */
#include "Models/DirectoryModel.h"
#include "ModelTestSupport.h"
#include "RawValueCases.h"

#include <gtest/gtest.h>

namespace {

// The application never reads these raw values back; the tests do, to show each names one case exactly.
std::optional<DirectoryAccountState> directoryAccountStateFromRawValue(const QString& raw) {
    // Both states are listed by hand here, while the two lookups below take their candidates from
    // the model's own lists.
    return caseWithRawValue(raw, std::array{DirectoryAccountState::active, DirectoryAccountState::disabled});
}
std::optional<ACLPrincipalKind> aclPrincipalKindFromRawValue(const QString& raw) {
    return caseWithRawValue(raw, aclPrincipalKindAllCases);
}
std::optional<ACLPermission> aclPermissionFromRawValue(const QString& raw) {
    return caseWithRawValue(raw, aclPermissionAllCases);
}

using P = ACLPermission;

// The identifier is constant, so two entries differ in nothing but the permissions passed in. A
// random one would make every comparison of separately built entries fail.
ACLEntry entry(QSet<ACLPermission> permissions) {
    return ACLEntry{QUuid(QStringLiteral("{00000000-0000-4000-8000-0000000000ac}")),
                    ACLPrincipalKind::group,
                    QStringLiteral("editors"),
                    true,
                    permissions,
                    false,
                    std::nullopt};
}

// Builds a node and takes its name from the last part of the path, so "/Volumes/Media" is named
// "Media". The flag after the path is true exactly when children are given, which makes a node
// without children a leaf. Nested calls build a tree.
FileNode node(const QString& path, QList<FileNode> children = {}) {
    return FileNode{QUuid::createUuid(),
                    path.section(QLatin1Char('/'), -1),
                    path,
                    !children.isEmpty(),
                    std::nullopt,
                    QStringLiteral("drwxr-xr-x"),
                    QStringLiteral("root"),
                    QStringLiteral("admin"),
                    {entry({P::readData})},
                    children};
}

} // namespace

TEST(DirectoryModelTest, EnumerationsBuildFromTheirExactRawValueOnly) {
    EXPECT_EQ(aclPermissionAllCases.size(), 12u);
    // The names stand in the same order as aclPermissionAllCases, because the loop pairs them by
    // index. The check therefore pins the order of the list as well as the spelling.
    const char* names[] = {"readData",           "writeData",      "execute",         "delete",
                           "appendData",         "readAttributes", "writeAttributes", "readExtAttributes",
                           "writeExtAttributes", "readSecurity",   "writeSecurity",   "changeOwner"};
    for (size_t i = 0; i < aclPermissionAllCases.size(); ++i) {
        EXPECT_EQ(rawValue(aclPermissionAllCases[i]), QString::fromUtf8(names[i]));
        EXPECT_EQ(aclPermissionFromRawValue(QString::fromUtf8(names[i])), aclPermissionAllCases[i]);
    }
    // Near misses: a shortened name, other letter case, and "delete_", which is how the enumerator
    // is spelled in C++ because delete is a keyword. The raw value has no underscore.
    for (const char* rejected : {"read", "ReadData", "readdata", "delete_", "", "write"})
        EXPECT_EQ(aclPermissionFromRawValue(QString::fromUtf8(rejected)), std::nullopt) << rejected;

    // Account states use Chinese words as raw values, so the English word "disabled" is refused.
    EXPECT_EQ(directoryAccountStateFromRawValue(QStringLiteral("启用")), DirectoryAccountState::active);
    EXPECT_EQ(directoryAccountStateFromRawValue(QStringLiteral("停用")), DirectoryAccountState::disabled);
    EXPECT_EQ(directoryAccountStateFromRawValue(QStringLiteral("disabled")), std::nullopt);
    EXPECT_EQ(rawValue(DirectoryAccountState::disabled), QStringLiteral("停用"));

    EXPECT_EQ(aclPrincipalKindAllCases, (std::array{ACLPrincipalKind::user, ACLPrincipalKind::group}));
    EXPECT_EQ(aclPrincipalKindFromRawValue(QStringLiteral("group")), ACLPrincipalKind::group);
    EXPECT_EQ(aclPrincipalKindFromRawValue(QStringLiteral("User")), std::nullopt);
}

// Four permissions are still listed in full, while five are cut to the first three and a count.
// English counts what is left out, 5 - 3 = 2 more, and Chinese gives the total, 5. For all twelve
// that reads 9 more and 12. The order is that of the permission list, so a set written as execute,
// readData still reads "Read data, Execute".
TEST(DirectoryModelTest, PermissionSummaryInBothLanguages) {
    const struct {
        QSet<ACLPermission> permissions;
        const char* english;
        const char* chinese;
    } cases[] = {
        {{}, "None", "无"},
        {{P::execute, P::readData}, "Read data, Execute", "读取数据、执行"},
        {{P::changeOwner, P::delete_, P::writeData, P::readData},
         "Read data, Write data, Delete, Change owner",
         "读取数据、写入数据、删除、更改所有者"},
        {{P::readSecurity, P::execute, P::writeData, P::readData, P::appendData},
         "Read data, Write data, Execute + 2 more",
         "读取数据、写入数据、执行 等 5 项"},
        {QSet<ACLPermission>(aclPermissionAllCases.begin(), aclPermissionAllCases.end()),
         "Read data, Write data, Execute + 9 more", "读取数据、写入数据、执行 等 12 项"},
    };
    for (const auto& c : cases) {
        const ACLEntry value = entry(c.permissions);
        EXPECT_EQ(value.permissionSummary(AppLanguage::english), QString::fromUtf8(c.english));
        EXPECT_EQ(value.permissionSummary(AppLanguage::zhHans), QString::fromUtf8(c.chinese));
    }
}

// The same twelve permissions are inserted in opposite orders. A QSet has no defined iteration
// order, so the hash must not depend on the order in which the elements are visited.
TEST(DirectoryModelTest, PermissionSetsCompareAndHashAsSets) {
    QSet<ACLPermission> forward;
    for (ACLPermission p : aclPermissionAllCases)
        forward.insert(p);
    QSet<ACLPermission> backward;
    for (auto it = aclPermissionAllCases.rbegin(); it != aclPermissionAllCases.rend(); ++it)
        backward.insert(*it);
    EXPECT_EQ(entry(forward), entry(backward));
    EXPECT_EQ(qHash(entry(forward)), qHash(entry(backward)));
    EXPECT_EQ(entry({P::readData, P::execute}), entry({P::execute, P::readData}));
    EXPECT_NE(entry({P::readData}), entry({P::readData, P::execute}));

    // An entry that denies must not equal one that allows, even with the same permissions.
    ACLEntry deny = entry({P::readData});
    deny.allow = false;
    EXPECT_NE(deny, entry({P::readData}));
}

TEST(DirectoryModelTest, FileTreesCompareNodeByNode) {
    const FileNode tree = node(
        QStringLiteral("/Volumes/Media"),
        {node(QStringLiteral("/Volumes/Media/Projects"), {node(QStringLiteral("/Volumes/Media/Projects/a.mov"))})});
    // Copied and not built again, because a second call to node would draw new identifiers and the
    // trees would differ from the start.
    FileNode copy = tree;
    EXPECT_EQ(tree, copy);
    EXPECT_EQ(qHash(tree), qHash(copy));

    // The change sits two levels below the root, so the comparison has to descend through the
    // children to notice it. Qt's lists detach on writing, which leaves the original tree as it
    // was.
    copy.children[0].children[0].owner = QStringLiteral("editor");
    EXPECT_NE(tree, copy);

    FileNode acl = tree;
    // Here the difference lies inside a permission set of a child's entry, the deepest place where
    // two trees can part.
    acl.children[0].aclEntries[0].permissions.insert(P::execute);
    EXPECT_NE(tree, acl);
}

TEST(DirectoryModelTest, AccountsCompareEveryFieldInOrder) {
    const QUuid staff = QUuid::createUuid();
    const QUuid editors = QUuid::createUuid();
    const DirectoryUser user{QUuid::createUuid(),           QStringLiteral("ana"),
                             QStringLiteral("Ana Silva"),   1025,
                             QStringLiteral("20"),          QStringLiteral("/bin/zsh"),
                             QStringLiteral("/Users/ana"),  QString(),
                             DirectoryAccountState::active, {staff, editors}};
    DirectoryUser reordered = user;
    // The same two groups in another order make a different user: this is a list, unlike the
    // permission sets above.
    reordered.groupIDs = {editors, staff};
    EXPECT_NE(user, reordered);
    EXPECT_EQ(qHash(user), qHash(DirectoryUser(user)));

    const DirectoryGroup group{editors, QStringLiteral("editors"),    QStringLiteral("Editors"), 1030, {user.id},
                               {},      DirectoryAccountState::active};
    DirectoryGroup disabled = group;
    disabled.state = DirectoryAccountState::disabled;
    EXPECT_NE(group, disabled);
    // Unequal values may share a hash in general. Expecting different ones here shows that the
    // state takes part in it.
    EXPECT_NE(qHash(group), qHash(disabled));
}
