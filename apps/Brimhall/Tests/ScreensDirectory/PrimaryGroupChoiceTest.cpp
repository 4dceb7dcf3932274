// The primary group rules of the two user sheets: choices offered, the id sent, the edit sheet's first choice.
#include "Views/OpenDirectory/PrimaryGroupChoice.h"
#include "DirectoryScreenTestSupport.h"

using namespace DirectoryScreenTest;
using namespace PrimaryGroupChoice;

namespace {

TEST(PrimaryGroupChoice, ChoiceListOffersStaffAndKeepsStoreOrder) {
    const struct {
        const char* name;
        QList<DirectoryGroup> groups;
        QStringList expected;
    } cases[] = {
        {"no group listed", {}, {"staff", "admin"}},
        {"staff put in front", {group("editors", 1025), group("render", 1026)}, {"staff", "editors", "render"}},
        {"listed staff keeps its place", {group("editors", 1025), group("staff", 20)}, {"editors", "staff"}},
        {"duplicates kept", {group("dup", 1025), group("dup", 1026)}, {"staff", "dup", "dup"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(groupChoices(c.groups), c.expected) << c.name;

    // The edit sheet always offers its current choice, ahead of an inserted "staff".
    EXPECT_EQ(editGroupChoices({group("editors", 1025)}, QStringLiteral("1234")),
              (QStringList{"1234", "staff", "editors"}));
    EXPECT_EQ(editGroupChoices({group("editors", 1025)}, QStringLiteral("editors")), (QStringList{"staff", "editors"}));
    EXPECT_EQ(editGroupChoices({}, QString()), (QStringList{"staff", "admin"}));
}

TEST(PrimaryGroupChoice, ChosenNameResolvesToTheIdSent) {
    const QList<DirectoryGroup> listed{group("editors", 1025), group("zero", 0), group("dup", 1030), group("dup", 1031),
                                       group("staff", 20),     group("neg", -5), group("5000", 1040)};
    const struct {
        QString name;
        QString created;
        QString edited; // for a user stored with 1099
    } cases[] = {
        {"editors", "1025", "1025"}, {"dup", "1030", "1030"},  // the first listed group wins
        {"staff", "20", "20"},                                 // through the listing
        {"admin", "80", "80"},                                 // built in
        {"zero", "", "1099"},                                  // a gid of 0 is no id: nothing to send when creating
        {"neg", "", "1099"},         {"5000", "1040", "1040"}, // a listed name that looks like a number
        {"+0042", "+0042", "+0042"},                           // a bare id goes back as written
        {"-7", "-7", "-7"},          {"unknown", "", "1099"},  {"99999999999999999999", "", "1099"}, // beyond 64 bits
    };
    for (const auto& c : cases) {
        EXPECT_EQ(createResolvedPrimaryGroupID(listed, c.name), c.created) << c.name.toStdString();
        EXPECT_EQ(editResolvedPrimaryGroupID(listed, c.name, QStringLiteral("1099")), c.edited) << c.name.toStdString();
    }
    // A built-in name with a listed gid of 0 falls back to the built-in id.
    EXPECT_EQ(createResolvedPrimaryGroupID({group("staff", 0)}, QStringLiteral("staff")), QStringLiteral("20"));
    // A record read as "—" resolves to that text, never quietly to another group: the edit sheet refuses to save it.
    EXPECT_EQ(editResolvedPrimaryGroupID({}, QStringLiteral("—"), QStringLiteral("—")), QStringLiteral("—"));
    EXPECT_FALSE(isDecimalID(editResolvedPrimaryGroupID({}, QStringLiteral("—"), QStringLiteral("—"))));
}

TEST(PrimaryGroupChoice, EditSheetStartsOnTheStoredGroup) {
    const QList<DirectoryGroup> listed{group("editors", 1025), group("wheel", 20)};
    EXPECT_EQ(initialEditChoice(listed, QStringLiteral("1025")), QStringLiteral("editors"));
    // A listed group with gid 20 wins over the built-in "staff".
    EXPECT_EQ(initialEditChoice(listed, QStringLiteral("20")), QStringLiteral("wheel"));
    EXPECT_EQ(initialEditChoice({group("editors", 1025)}, QStringLiteral("20")), QStringLiteral("staff"));
    EXPECT_EQ(initialEditChoice(listed, QStringLiteral("1234")), QStringLiteral("1234"));
    // Saving unchanged sends the stored id back.
    const QString start = initialEditChoice(listed, QStringLiteral("1234"));
    EXPECT_EQ(editResolvedPrimaryGroupID(listed, start, QStringLiteral("1234")), QStringLiteral("1234"));
    EXPECT_EQ(editGroupChoices(listed, start).first(), QStringLiteral("1234"));
}

TEST(PrimaryGroupChoice, DecimalIDs) {
    for (const char* yes : {"0", "+5", "-0", "007", "9223372036854775807", "-9223372036854775808"})
        EXPECT_TRUE(isDecimalID(QString::fromUtf8(yes))) << yes;
    for (const char* no : {"", "+", "-", " 1", "1 ", "1.0", "１２", "9223372036854775808", "0x10", "٣"})
        EXPECT_FALSE(isDecimalID(QString::fromUtf8(no))) << no;
}

} // namespace
