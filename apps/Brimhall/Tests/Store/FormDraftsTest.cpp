// The add-entry and quota sheets' drafts without a widget: the names they offer, what a new draft starts from, and
// the rules that let the entry be added or the quota be saved.
#include "Store/ACLEntryDraft.h"
#include "Store/QuotaEditDraft.h"

#include <gtest/gtest.h>

namespace {

// The expected lists are compared in order, so the rows also fix where the fallback names go. A
// picker list with names in it wins outright and is not merged. Otherwise the directory's names
// come first, and for groups staff and admin follow unless already there: {admin, editors} gives
// {admin, editors, staff}.
TEST(ACLEntryDraftTest, OffersThePickerListElseTheDirectoryNames) {
    struct Case {
        const char* what;
        ACLPrincipalKind kind;
        QStringList picker, directory, offered;
    };
    const QList<Case> cases{
        {"groups fall back to staff and admin", ACLPrincipalKind::group, {}, {}, {"staff", "admin"}},
        {"admin is not added twice", ACLPrincipalKind::group, {}, {"admin", "editors"}, {"admin", "editors", "staff"}},
        {"the picker list is taken as it is", ACLPrincipalKind::group, {"editors"}, {"admin"}, {"editors"}},
        {"users from the directory", ACLPrincipalKind::user, {}, {"alice", "bob"}, {"alice", "bob"}},
        {"users from the picker list first", ACLPrincipalKind::user, {"carol"}, {"alice"}, {"carol"}},
        {"users get no fixed names", ACLPrincipalKind::user, {}, {}, {}},
    };
    // The row's text is printed on a mismatch, since one loop checks all the rows.
    for (const Case& c : cases)
        EXPECT_EQ(ACLEntryDraft::offeredNames(c.kind, c.picker, c.directory), c.offered) << c.what;
}

// A draft built without arguments can be used at once: it allows, names a user and holds the
// common rights. Its principal is then kept in step with the offered names by syncPrincipal.
TEST(ACLEntryDraftTest, StartsWithEveryCommonRightAndKeepsAnOfferedPrincipal) {
    ACLEntryDraft draft;
    for (ACLPermission p : ACLEntryDraft::commonPresets())
        EXPECT_TRUE(draft.hasPermission(p)) << rawValue(p).toStdString();
    EXPECT_EQ(draft.kind(), ACLPrincipalKind::user);
    EXPECT_TRUE(draft.allow());

    // With no principal chosen yet, a sync takes the first offered name.
    draft.syncPrincipal({QStringLiteral("alice"), QStringLiteral("bob")});
    EXPECT_EQ(draft.principal(), QStringLiteral("alice"));
    draft.setPrincipal(QStringLiteral("bob"));
    // bob is offered but is not first, so this shows that a sync keeps a valid choice instead of
    // going back to the first name.
    draft.syncPrincipal({QStringLiteral("alice"), QStringLiteral("bob")});
    EXPECT_EQ(draft.principal(), QStringLiteral("bob"));
    // A typed name the list does not hold gives way at a sync; case counts.
    draft.setPrincipal(QStringLiteral("Bob"));
    draft.syncPrincipal({QStringLiteral("alice"), QStringLiteral("bob")});
    EXPECT_EQ(draft.principal(), QStringLiteral("alice"));
    // Nothing offered leaves nothing chosen, so an old name cannot stay behind in the draft.
    draft.syncPrincipal({});
    EXPECT_EQ(draft.principal(), QString());

    // The result tells whether the kind changed; choosing the current kind again gives false.
    EXPECT_FALSE(draft.setKind(ACLPrincipalKind::user));
    EXPECT_TRUE(draft.setKind(ACLPrincipalKind::group));
    EXPECT_EQ(draft.kind(), ACLPrincipalKind::group);
}

TEST(ACLEntryDraftTest, AddsATrimmedWritableNameWithARightAsAFreshEntry) {
    ACLEntryDraft draft;
    // Empty and blank names are refused, and so are names with a space, a comma or a colon inside.
    for (const char* refused : {"", "   ", "ed itor", "ed,itor", "user:editor"}) {
        draft.setPrincipal(QString::fromUtf8(refused));
        EXPECT_FALSE(draft.canAdd()) << refused;
    }
    // Outer spaces do not count against a name: "  editor " is checked as "editor".
    draft.setPrincipal(QStringLiteral("  editor "));
    EXPECT_TRUE(draft.canAdd());
    // The name stays valid while the common rights are taken away, so the refusal that follows can
    // come only from having no right left.
    for (ACLPermission p : ACLEntryDraft::commonPresets())
        draft.setPermission(p, false);
    EXPECT_FALSE(draft.canAdd());
    // One right is enough, and an entry that denies can be added as well as one that allows.
    draft.setPermission(ACLPermission::execute, true);
    draft.setAllow(false);
    ASSERT_TRUE(draft.canAdd());

    const ACLEntry first = draft.entry();
    EXPECT_EQ(first.principal, QStringLiteral("editor"));
    EXPECT_EQ(first.principalKind, ACLPrincipalKind::user);
    EXPECT_FALSE(first.allow);
    EXPECT_FALSE(first.inherited);
    EXPECT_EQ(first.permissions, QSet<ACLPermission>{ACLPermission::execute});
    EXPECT_FALSE(first.id.isNull());
    // Two entries made from the same draft get different ids, so they can be told apart in a list.
    EXPECT_NE(draft.entry().id, first.id);
}

// A stored quota with its hard limit and grace period left empty, so an edit shows how each gap is
// filled.
QuotaEntry editors() {
    QuotaEntry e;
    e.kind = QuotaEntityKind::group;
    e.name = QStringLiteral("editors");
    e.softLimit = QStringLiteral("1G");
    return e;
}

TEST(QuotaEditDraftTest, ANewQuotaStartsFromTheDefaultsAnEditFromItsRow) {
    // No entry given means a new quota; the two empty lists are the user and group names on offer.
    const QuotaEditDraft fresh(std::nullopt, {}, {});
    EXPECT_FALSE(fresh.isEditing());
    EXPECT_EQ(fresh.kind(), QuotaEntityKind::user);
    EXPECT_EQ(fresh.soft(), QStringLiteral("500M"));
    EXPECT_EQ(fresh.hard(), QStringLiteral("500M"));
    EXPECT_EQ(fresh.grace(), QStringLiteral("24h"));

    // An empty limit starts from the default; an empty grace period stays empty.
    const QuotaEditDraft edit(editors(), {}, {});
    EXPECT_TRUE(edit.isEditing());
    EXPECT_EQ(edit.kind(), QuotaEntityKind::group);
    EXPECT_EQ(edit.soft(), QStringLiteral("1G"));
    EXPECT_EQ(edit.hard(), QStringLiteral("500M"));
    EXPECT_EQ(edit.grace(), QString());
    EXPECT_EQ(edit.resolvedName(), QStringLiteral("editors"));
}

TEST(QuotaEditDraftTest, TheKindChoosesTheNamesOfferedAndStartsTheNameAgain) {
    const QStringList users{QStringLiteral("alice")};
    const QStringList groups{QStringLiteral("staff"), QStringLiteral("editors")};
    QuotaEditDraft draft(std::nullopt, users, groups);
    EXPECT_EQ(draft.offeredNames(), users);
    // Choosing the kind it already has reports no change and must not wipe the name, which the
    // next two checks show.
    draft.setName(QStringLiteral("alice"));
    EXPECT_FALSE(draft.setKind(QuotaEntityKind::user));
    EXPECT_EQ(draft.resolvedName(), QStringLiteral("alice"));
    ASSERT_TRUE(draft.setKind(QuotaEntityKind::group));
    EXPECT_EQ(draft.offeredNames(), groups);
    // alice was a user's name, so the change to group clears it.
    EXPECT_EQ(draft.resolvedName(), QString());
    ASSERT_TRUE(draft.setKind(QuotaEntityKind::directory));
    // A directory quota has no list to offer, even though users and groups were both given.
    EXPECT_TRUE(draft.offeredNames().isEmpty());

    // An edit keeps its row's kind.
    QuotaEditDraft edit(editors(), users, groups);
    EXPECT_FALSE(edit.setKind(QuotaEntityKind::user));
    EXPECT_EQ(edit.kind(), QuotaEntityKind::group);
}

TEST(QuotaEditDraftTest, SavesANamedQuotaOneSaveAtATime) {
    QuotaEditDraft draft(std::nullopt, {}, {});
    EXPECT_FALSE(draft.canSave());
    // A name made only of spaces and a line break counts as no name.
    draft.setName(QStringLiteral("  \n "));
    EXPECT_FALSE(draft.canSave());
    draft.setName(QStringLiteral(" root "));
    EXPECT_EQ(draft.resolvedName(), QStringLiteral("root"));
    EXPECT_TRUE(draft.canSave());
    // A save that is running blocks a second one; the name is untouched, so saving is possible
    // again once the flag is cleared.
    draft.setSaving(true);
    EXPECT_FALSE(draft.canSave());
    draft.setSaving(false);
    EXPECT_TRUE(draft.canSave());
}

} // namespace
