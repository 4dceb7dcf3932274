// The directory administrator's day in a laid-out demo root: sign in, list, create, change, disable, members.
#include "DirectoryTestSupport.h"

#include <algorithm>

using namespace OpenDirectoryService;

namespace {

// Returns a pointer into the caller's list, or null when no entry has that short name. It holds
// only while the list lives unchanged, so pass a named list, not a temporary.
template <typename T> const T* byName(const QList<T>& list, const QString& name) {
    const auto it = std::find_if(list.begin(), list.end(), [&](const T& x) { return x.shortName == name; });
    return it == list.end() ? nullptr : &*it;
}

} // namespace

// The stages share one demo root and build on each other: nina and vfx are created first, then
// edited, disabled and used as a member and as a group. Moving a stage changes the ids and records
// that the later ones expect.
TEST_F(DirectoryTest, EndToEndInTheDemoRoot) {
    // Sign in and list.
    const QString node = run(directory->authenticateAdmin(dirAdmin, QStringLiteral("mdc1.demo.lan"))).nodePath;
    // Every session below is opened on this node, so nothing after it would mean much if sign-in
    // found another one.
    ASSERT_EQ(node, QStringLiteral("/LDAPv3/127.0.0.1"));
    // Reads the directory afresh at each call. A failed fetch is recorded by EXPECT, since ASSERT
    // cannot leave a lambda that returns a value, and an empty listing then stands in for the
    // missing one.
    auto listing = [&] {
        const std::optional<ListedDirectory> listed = run(directory->fetchListing(DirectorySession{node, dirAdmin}));
        EXPECT_TRUE(listed.has_value());
        return stripSystemAccounts(listed.value_or(ListedDirectory{}));
    };
    ListedDirectory shown = listing();
    EXPECT_EQ(shown.users.size(), 12);
    EXPECT_EQ(shown.groups.size(), 4);

    // Create a user and a group with fresh ids read right before.
    const UsedIDs used = run(directory->listUsedIDs(DirectorySession{node, dirAdmin}));
    // One above the highest id in use, and never below 1025. The expected 1036 means that 1035 was
    // the highest user id, and 1029 that 1028 was the highest group id. Both lists must hold an
    // id, since max_element of an empty range has nothing to point at.
    const qint64 uid = std::max<qint64>(1024, *std::max_element(used.userIDs.begin(), used.userIDs.end())) + 1;
    const qint64 gid = std::max<qint64>(1024, *std::max_element(used.groupIDs.begin(), used.groupIDs.end())) + 1;
    EXPECT_EQ(uid, 1036);
    EXPECT_EQ(gid, 1029);
    const QString firstPassword = QStringLiteral("Nina first pw");
    run(directory->createUser(DirectorySession{node, dirAdmin}, QStringLiteral("nina"), QStringLiteral("Nina R"),
                              firstPassword, QStringLiteral("/Users/nina"), QStringLiteral("20"), uid));
    run(directory->createGroup(DirectorySession{node, dirAdmin}, QStringLiteral("vfx"),
                               QStringLiteral("Visual Effects"), gid));
    shown = listing();
    // ASSERT, because the next line dereferences the pointer.
    ASSERT_NE(byName(shown.users, QStringLiteral("nina")), nullptr);
    EXPECT_EQ(byName(shown.users, QStringLiteral("nina"))->uid, 1036);
    ASSERT_NE(byName(shown.groups, QStringLiteral("vfx")), nullptr);
    EXPECT_EQ(byName(shown.groups, QStringLiteral("vfx"))->gid, 1029);

    // Change the user as the store's editor does, with a new password.
    const QString secondPassword = QStringLiteral("Nina second pw");
    // One dscl run for each attribute; EXPECT lets the rest go on after a failure and names the
    // command that failed. The primary group 1029 is the id vfx was given above.
    for (const QStringList& command :
         QList<QStringList>{{"-create", "/Users/nina", "RealName", "Nina Rossi"},
                            {"-create", "/Users/nina", "NFSHomeDirectory", "/Users/nina.rossi"},
                            {"-create", "/Users/nina", "UserShell", "/bin/bash"},
                            {"-create", "/Users/nina", "PrimaryGroupID", "1029"},
                            {"-passwd", "/Users/nina", secondPassword}})
        EXPECT_EQ(run(runDscl(session.get(), DirectorySession{node, dirAdmin}, command)).exitCode, 0)
            << command.join(' ').toStdString();
    DirectoryUser nina = run(dsclReadUser(session.get(), DirectorySession{node, dirAdmin}, QStringLiteral("nina")));
    EXPECT_EQ(nina.fullName, QStringLiteral("Nina Rossi"));
    EXPECT_EQ(nina.home, QStringLiteral("/Users/nina.rossi"));
    EXPECT_EQ(nina.shell, QStringLiteral("/bin/bash"));
    EXPECT_EQ(nina.primaryGroup, QStringLiteral("1029"));
    // The new password must really sign in; an exit code of 0 from -passwd alone would not show
    // that.
    EXPECT_EQ(
        run(runDscl(session.get(), DirectorySession{node, dirAdmin}, {"-authonly", "nina", secondPassword})).exitCode,
        0);

    // Disable, then enable.
    run(directory->setUserEnabled(DirectorySession{node, dirAdmin}, nina, false));
    EXPECT_EQ(run(dsclReadUser(session.get(), DirectorySession{node, dirAdmin}, QStringLiteral("nina"))).state,
              DirectoryAccountState::disabled);
    // The same password worked a moment ago, so the refusal comes from the disabling, not from a
    // wrong password.
    EXPECT_NE(
        run(runDscl(session.get(), DirectorySession{node, dirAdmin}, {"-authonly", "nina", secondPassword})).exitCode,
        0);
    run(directory->setUserEnabled(DirectorySession{node, dirAdmin}, nina, true));
    // Read again, because nina still holds the copy taken before the disabling, which would show
    // active in any case.
    nina = run(dsclReadUser(session.get(), DirectorySession{node, dirAdmin}, QStringLiteral("nina")));
    EXPECT_EQ(nina.state, DirectoryAccountState::active);

    // Members: the listed users are managed; contractor01 (another directory's user) survives.
    QStringList listedNames;
    // The list in shown was read after nina was created, so she is among the managed names. A
    // managed name that is not asked for leaves the group; a name outside the list stays.
    for (const DirectoryUser& u : shown.users)
        listedNames << u.shortName;
    run(directory->setGroupMembers(DirectorySession{node, dirAdmin}, QStringLiteral("editors"), {"alice", "nina"},
                                   listedNames));
    const DirectoryGroup editors =
        run(dsclReadGroup(session.get(), DirectorySession{node, dirAdmin}, QStringLiteral("editors")));
    EXPECT_EQ(attribute(QStringLiteral("groups"), QStringLiteral("editors"), QStringLiteral("GroupMembership")),
              (QStringList{"alice", "contractor01", "nina"}));
    // contractor01 counts as well: a member's id comes from its name, so it needs no listed user.
    EXPECT_EQ(editors.memberUserIDs.size(), 3);
    EXPECT_TRUE(editors.memberUserIDs.contains(nina.id));

    // A read that fails fails the operation and changes nothing.
    dsclFault({{"contains", "\nread /Groups/vfx"},
               {"stderr", "<dscl_cmd> DS Error: -14002 (eDSServerTimeout)"},
               {"exit", 1}});
    // The current members must be read to know whom to keep; taking a failed read for an empty
    // group would drop the members outside the list. The group vfx had none before, so an empty
    // attribute afterwards shows that nina was not written.
    EXPECT_TRUE(errorOf<ServiceError>(directory->setGroupMembers(DirectorySession{node, dirAdmin},
                                                                 QStringLiteral("vfx"), {"nina"}, listedNames))
                    .has_value());
    EXPECT_TRUE(
        attribute(QStringLiteral("groups"), QStringLiteral("vfx"), QStringLiteral("GroupMembership")).isEmpty());
    root.clearFaults();

    // No password stands in the journal in the clear.
    QFile journal(root.file(QStringLiteral("/.simhost/journal.jsonl")));
    ASSERT_TRUE(journal.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(journal.readAll());
    // Proves first that the password change was journalled at all; on an empty journal the checks
    // for secrets below would pass without showing anything.
    EXPECT_TRUE(text.contains(QStringLiteral("passwd /Users/nina")));
    for (const QString& secret : {dirAdmin.password, firstPassword, secondPassword, root.adminPassword()})
        EXPECT_FALSE(text.contains(secret)) << secret.toStdString();
}
