/*
 * Checks the text side of the quota service through its static functions alone: the two listing
 * parsers, the cleaning of tool messages, and the building of limits and argument lists. Parsed
 * entries are reduced to comparable rows, so each input can be matched against literal expected
 * rows with a single equality check. Most checks are tables run in a loop, with the case name or
 * the input streamed into the failure text. The tests of English messages hold a language scope
 * for their whole body, while the failures of the text listing are compared with Chinese texts.
 */
#include "ChineseText.h"
#include "Services/QuotaService.h"
#include "ServicesTestSupport.h"

#include <gtest/gtest.h>

namespace {

// What a parsed entry shows, without its random id.
struct Row {
    QuotaEntityKind kind;
    QString name, hard, soft, grace, current;
    QuotaLimitStatus status;
    // Compares all seven fields, the texts exactly, so a difference in blanks or letter case is a
    // mismatch.
    bool operator==(const Row&) const = default;
};

// The values are assigned by position, so their order must follow the fields of Row. Five
// neighbouring fields are QString, and two of them swapped would still compile. The id is random
// and the isFileCount flag is not part of a row; both have a test of their own.
Row rowOf(const QuotaEntry& e) {
    return {e.kind, e.name, e.hardLimit, e.softLimit, e.gracePeriod, e.currentSize, e.status};
}

// Keeps the order of the entries, so the comparisons below check the parser's order as well as its
// content. No entries give an empty list, which is what the rejected inputs expect.
QList<Row> rows(const QList<QuotaEntry>& entries) {
    QList<Row> out;
    for (const QuotaEntry& e : entries)
        out << rowOf(e);
    return out;
}

// GoogleTest finds this function through the namespace of Row, so the two must stay together;
// without it a failed comparison would show the rows only as bytes.
void PrintTo(const Row& r, std::ostream* os) {
    *os << qPrintable(rawValue(r.kind)) << " '" << qPrintable(r.name) << "' " << qPrintable(r.hard) << " "
        << qPrintable(r.soft) << " " << qPrintable(r.grace) << " " << qPrintable(r.current) << " "
        << qPrintable(rawValue(r.status));
}

// The hard limit comes before the soft one, as in the columns of the text listing.
// QuotaService::setArguments takes them the other way round, so take care when copying values
// between the two.
Row row(QuotaEntityKind kind, const char* name, const char* hard, const char* soft, const char* grace,
        const char* current, QuotaLimitStatus status) {
    return {kind,
            QString::fromUtf8(name),
            QString::fromUtf8(hard),
            QString::fromUtf8(soft),
            QString::fromUtf8(grace),
            QString::fromUtf8(current),
            status};
}

using K = QuotaEntityKind;
using S = QuotaLimitStatus;

// An entry's fields may come under several spellings of their keys, and a missing field gets a
// default: "0" for the limits and the usage, "0m" for the grace period, unknown for the status. A
// kind and a non-empty name have no default, so an object lacking either is left out while its
// neighbours stay.
TEST(QuotaListJSON, ShapesAndKeys) {
    struct Case {
        const char* name;
        const char* json;
        QList<Row> expected;
    };
    // In the "items" case the null Type, the array Name and the object HardLimit are skipped in
    // favour of type, name and hard, which gives directory, "/a" and "1G". Scalars become text
    // instead: 1073741824 keeps all its digits and true becomes "1". One element that is no
    // object, such as the 3 after user x, empties the whole result.
    const Case cases[] = {
        {"top-level array",
         R"([{"Type":"user","Name":"alice","HardLimit":"2T","SoftLimit":"1.5T","GracePer":"1w","CurSize":"1.2T","Status":"Under"},
             {"type":"DQNS","name":"/Projects/Feature Film","hard":"5T","soft":"4T","grace":"2d","current":"5.1T","status":"OverHard"}])",
         {row(K::user, "alice", "2T", "1.5T", "1w", "1.2T", S::under),
          row(K::directory, "/Projects/Feature Film", "5T", "4T", "2d", "5.1T", S::overHard)}},
        {"object with quotas and a zero return code",
         R"({"returnCode":0,"quotas":[{"entityType":"Group","entity":"editors","hardLimit":"10T","softLimit":"8T","GracePeriod":"1w","usage":"6T","Status":"Over"}]})",
         {row(K::group, "editors", "10T", "8T", "1w", "6T", S::overSoft)}},
        {"entities, numbers and flags as texts, defaults",
         R"({"entities":[{"Type":"user","Name":"bob","HardLimit":1073741824,"SoftLimit":1.5,"CurSize":true}]})",
         {row(K::user, "bob", "1073741824", "1.5", "0m", "1", S::unknown)}},
        {"items; a key of another kind is passed over",
         R"({"items":[{"Type":null,"type":"dir","Name":["x"],"name":"/a","hard":"1G","HardLimit":{},"gracePeriod":"3h"}]})",
         {row(K::directory, "/a", "1G", "0", "3h", "0", S::unknown)}},
        {"QuotaList",
         R"({"QuotaList":[{"Type":"group","Name":" staff "}]})",
         {row(K::group, " staff ", "0", "0", "0m", "0", S::unknown)}},
        {"objects without a kind or a name are dropped",
         R"([{"Type":5,"Name":"n"},{"Type":"quota","Name":"n"},{"Type":"user"},{"Type":"user","Name":""},{"Type":"user","Name":"kept"}])",
         {row(K::user, "kept", "0", "0", "0m", "0", S::unknown)}},
        {"the first list key that holds objects wins, even an empty one",
         R"({"quotas":"none","entities":[],"items":[{"Type":"user","Name":"x"}]})",
         {}},
        {"an array holding anything but objects", R"([{"Type":"user","Name":"x"}, 3])", {}},
        {"empty array", "[]", {}},
        {"empty object", "{}", {}},
        {"object without a list key", R"({"returnCode":0,"rows":[{"Type":"user","Name":"x"}]})", {}},
        {"no JSON", "HardLimit SoftLimit", {}},
        {"a fractional return code is no error",
         R"({"returnCode":0.5,"quotas":[{"Type":"user","Name":"y"}]})",
         {row(K::user, "y", "0", "0", "0m", "0", S::unknown)}},
    };
    // EXPECT rather than ASSERT lets the remaining cases run after a mismatch.
    for (const Case& c : cases)
        EXPECT_EQ(rows(QuotaService::parseListJSON(QString::fromUtf8(c.json))), c.expected) << c.name;
}

TEST(QuotaListJSON, EveryEntryGetsItsOwnIdAndCountsBytes) {
    // The two objects are identical, so the ids are all that can tell the entries apart.
    const QList<QuotaEntry> entries =
        QuotaService::parseListJSON(QStringLiteral(R"([{"Type":"user","Name":"a"},{"Type":"user","Name":"a"}])"));
    // Must stop the test on a wrong size, because the lines below index both entries.
    ASSERT_EQ(entries.size(), 2);
    EXPECT_FALSE(entries[0].id.isNull());
    EXPECT_NE(entries[0].id, entries[1].id);
    EXPECT_FALSE(entries[0].isFileCount);
}

// A return code other than zero raises an error even when quotas come with it: 2.0 counts as 2, so
// user x is never returned, whereas 0.5 in the table above is no error. The errorText loses its
// tool name and outer blanks before it becomes a detail, and the number 7 is not taken as text, so
// it leaves no details.
TEST(QuotaListJSON, NonZeroReturnCodeIsAnError) {
    LanguageScope english(AppLanguage::english);
    // The message in the interface language; the tool's own words, where it gave some, as details.
    const struct {
        const char* json;
        const char* message;
        QStringList details;
    } cases[] = {
        {R"({"returnCode":3,"errorText":"snquota: unable to determine mount point for Archive"})",
         "Cannot determine the volume mount point. Mount the volume in Volumes first.",
         {}},
        {R"({"returnCode":-1,"errorText":"snquota:  quotas are not enabled "})",
         "Quota operation failed",
         {QStringLiteral("quotas are not enabled")}},
        {R"({"returnCode":2,"errorText":7})", "Quota operation failed", {}},
        {R"({"returnCode":2.0,"quotas":[{"Type":"user","Name":"x"}]})", "Quota operation failed", {}},
    };
    for (const auto& c : cases) {
        try {
            QuotaService::parseListJSON(QString::fromUtf8(c.json));
            // Reached only if the parser returned normally; without this line a missing error
            // would pass unnoticed.
            ADD_FAILURE() << "no error for " << c.json;
        } catch (const QuotaServiceError& e) {
            EXPECT_EQ(e.kind, QuotaServiceError::Kind::failed);
            EXPECT_EQ(e.message().summary().render(), QString::fromUtf8(c.message)) << c.json;
            // Compares whole lists, so an empty expectation means no detail at all, not one empty
            // detail.
            EXPECT_EQ(e.message().details(), c.details) << c.json;
        }
    }
}

// A row is read word by word: hard limit, soft limit, grace period, usage, status, kind, and the
// rest is the name. In "1T 0 48h 0 Under dir /Projects/Client Reviews 2025" the sixth word gives
// the directory kind and the last three words are joined into one name, whatever blanks stood
// between them.
TEST(QuotaListText, ColumnsAndSkippedLines) {
    struct Case {
        const char* name;
        const char* text;
        QList<Row> expected;
    };
    // In the line break case the literal is split after \x0b because a hex escape would otherwise
    // swallow the 4 of "4G". Its last row shows that an unfamiliar status such as "Weird" still
    // yields an entry with the status unknown, while an unfamiliar kind makes the listing fail, as
    // the second table shows.
    const Case cases[] = {
        {"header only", "   HardLimit   SoftLimit   GracePer.     CurSize      Status  Type      Name\n", {}},
        {"the tool's listing",
         "   HardLimit   SoftLimit   GracePer.     CurSize      Status  Type      Name\n"
         "          2T        1.5T          1w        1.2T       Under  user      alice\n"
         "        500G        400G         24h        450G    OverSoft  user      bob\n"
         "          5T          4T          2d        5.1T    OverHard  directory /Projects/Feature_Film\n",
         {row(K::user, "alice", "2T", "1.5T", "1w", "1.2T", S::under),
          row(K::user, "bob", "500G", "400G", "24h", "450G", S::overSoft),
          row(K::directory, "/Projects/Feature_Film", "5T", "4T", "2d", "5.1T", S::overHard)}},
        {"a name of several columns is joined with single blanks",
         "1T 0 48h 0 Under dir /Projects/Client \t  Reviews   2025\n",
         {row(K::directory, "/Projects/Client Reviews 2025", "1T", "0", "48h", "0", S::under)}},
        {"a rule and blank lines between the rows",
         "------ ------ ------ ------ ------ ---- ----\n\t \n1G 0 1h 0 NoLimit GROUP editors\n",
         {row(K::group, "editors", "1G", "0", "1h", "0", S::noLimit)}},
        {"every kind of line break",
         "1G 0 1h 0 Under user a\r\n2G 0 1h 0 Under user b\r3G 0 1h 0 Under user c\x0b"
         "4G 0 1h 0 Under user d\f5G 0 1h 0 Under user e\u2028"
         "6G 0 1h 0 Under user f\u2029"
         "7G 0 1h 0 Under user g\u0085"
         "8G 0 1h 0 Weird user h",
         {row(K::user, "a", "1G", "0", "1h", "0", S::under), row(K::user, "b", "2G", "0", "1h", "0", S::under),
          row(K::user, "c", "3G", "0", "1h", "0", S::under), row(K::user, "d", "4G", "0", "1h", "0", S::under),
          row(K::user, "e", "5G", "0", "1h", "0", S::under), row(K::user, "f", "6G", "0", "1h", "0", S::under),
          row(K::user, "g", "7G", "0", "1h", "0", S::under), row(K::user, "h", "8G", "0", "1h", "0", S::unknown)}},
        {"nothing", "", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rows(QuotaService::parseListText(QString::fromUtf8(c.text))), c.expected) << c.name;

    // Any other line is the listing's failure, never a quota: the reason it names, or that the operation failed,
    // with the line itself as the details.
    const char* const valid = "   HardLimit   SoftLimit   GracePer.     CurSize      Status  Type      Name\n"
                              "          2T        1.5T          1w        1.2T       Under  user      alice\n";
    // Each line is appended to a valid header and row, so one bad line must reject the listing
    // although alice was readable before it. "1G 1G 1h 0 Under user" has six words and so no name.
    // "snquota: 2 quotas" loses the tool's name in its details, but "snquota error: ..." keeps it,
    // since no colon follows the name there.
    const struct {
        const char* line;
        const char* details;
        const char* message;
    } failures[] = {
        {"Unable to contact the file system manager for 'Archive'",
         "Unable to contact the file system manager for 'Archive'", "配额操作失败"},
        {"Permission denied", "Permission denied", "权限被拒绝。"},
        {"snquota error: quotas are not enabled on this volume", "snquota error: quotas are not enabled on this volume",
         "配额操作失败"},
        {"snquota: 2 quotas", "2 quotas", "配额操作失败"},
        {"{\"returnCode\":0}", "{\"returnCode\":0}", "配额操作失败"},
        {"1G 1G 1h 0 Under user", "1G 1G 1h 0 Under user", "配额操作失败"},
        {"1G 1G 1h 0 Under quota x", "1G 1G 1h 0 Under quota x", "配额操作失败"},
    };
    for (const auto& f : failures) {
        try {
            (void)QuotaService::parseListText(QString::fromUtf8(valid) + QString::fromUtf8(f.line));
            // A normal return means the bad line was skipped or read as a quota, which has to
            // count as a failure.
            ADD_FAILURE() << "read as a listing: " << f.line;
        } catch (const QuotaServiceError& error) {
            EXPECT_EQ(error.kind, QuotaServiceError::Kind::failed) << f.line;
            EXPECT_EQ(zh(error.message().summary()), QString::fromUtf8(f.message)) << f.line;
            EXPECT_EQ(error.message().details(), QStringList{QString::fromUtf8(f.details)}) << f.line;
        }
    }
}

// The complaint is recognised by its beginning after the tool's name is removed, and with regard
// to letter case. "unknown user 'x'" gets its own message and is kept as the detail, the
// mount-point complaint gets its message without details, and any other words go under the general
// message. Output that is empty once cleaned has no details.
TEST(QuotaMessages, SanitizeAndPreferMessage) {
    LanguageScope english(AppLanguage::english);
    // The message shown, then the tool's words kept as details.
    const struct {
        const char* output;
        const char* shown;
        const char* details;
    } cases[] = {
        {"snquota: unknown user 'x'\n", "No user or group of that name exists.", "unknown user 'x'"},
        {"  snquota:   ", "Quota operation failed", nullptr},
        {"", "Quota operation failed", nullptr},
        {"error: snquota: unable to determine mount point for file system 'Archive'",
         "Cannot determine the volume mount point. Mount the volume in Volumes first.", nullptr},
        {"Unable to determine mount point", "Quota operation failed", "Unable to determine mount point"}, // case
        {"SNQUOTA: denied", "Quota operation failed", "SNQUOTA: denied"},
        {"snquota: unable to determine mount point for file system 'Archive'\n",
         "Cannot determine the volume mount point. Mount the volume in Volumes first.", nullptr},
        // The complaint's words inside a name the tool repeats are not the complaint; only the tool's name in front
        // of a line goes.
        {"snquota: directory '/unable to determine mount point for x' does not exist on Media\n",
         "Quota operation failed", "directory '/unable to determine mount point for x' does not exist on Media"},
        {"snquota: unknown user 'unable to determine mount point for Media'", "No user or group of that name exists.",
         "unknown user 'unable to determine mount point for Media'"},
        {"snquota: quota for 'snquota: x' is locked", "Quota operation failed", "quota for 'snquota: x' is locked"},
    };
    for (const auto& c : cases) {
        const UiText text = QuotaService::sanitize(QString::fromUtf8(c.output));
        EXPECT_EQ(text.summary().render(), QString::fromUtf8(c.shown)) << c.output;
        // The null check has to come before the conversion: a null pointer would turn into an
        // empty string and give a list of one empty detail, which is not equal to an empty list.
        EXPECT_EQ(text.details(), c.details ? QStringList{QString::fromUtf8(c.details)} : QStringList()) << c.output;
    }

    // Standard output is the first argument and the error output the second. The error output wins
    // when something is left of it after trimming; " \n" leaves nothing, so the trimmed standard
    // output is used.
    EXPECT_EQ(QuotaService::preferMessage(QStringLiteral(" out "), QStringLiteral(" err\n")), QStringLiteral("err"));
    EXPECT_EQ(QuotaService::preferMessage(QStringLiteral(" out \n"), QStringLiteral(" \n")), QStringLiteral("out"));
}

TEST(QuotaArguments, NormalisedLimitsAndCommandLines) {
    // Normalising a size only trims it and turns a blank into "0". It checks nothing, so "1 G"
    // comes back as it was typed.
    const std::pair<const char*, const char*> sizes[] = {{"  ", "0"}, {"", "0"}, {" 500m ", "500m"}, {"1 G", "1 G"}};
    for (const auto& [typed, sent] : sizes)
        EXPECT_EQ(QuotaService::normalizeSize(QString::fromUtf8(typed)), QString::fromUtf8(sent)) << typed;
    // A grace period made up only of number characters is taken as hours, so "12 " is trimmed and
    // becomes "12h". The point in "1.5" is no number character, so that text stays without a unit,
    // and a blank becomes "0m".
    const std::pair<const char*, const char*> graces[] = {
        {"48", "48h"}, {" 2d ", "2d"}, {"", "0m"},
        {" \n", "0m"}, {"1.5", "1.5"}, {"٤٨", "٤٨h"}, // Arabic-Indic digits are numbers too
        {"½", "½h"},   {"12 ", "12h"}, {"1w", "1w"},
    };
    for (const auto& [typed, sent] : graces)
        EXPECT_EQ(QuotaService::normalizeGrace(QString::fromUtf8(typed)), QString::fromUtf8(sent)) << typed;

    // The two listings differ only in "-o json", which is what lets the service tests make one of
    // them fail without the other.
    EXPECT_EQ(QuotaService::listJSONArguments(QStringLiteral("Media")), strings({"-F", "Media", "-L", "-o", "json"}));
    EXPECT_EQ(QuotaService::listTextArguments(QStringLiteral("Media")), strings({"-F", "Media", "-L"}));
    // The last three values are the soft limit, the hard limit and the grace period. The blank
    // soft limit is sent as "-s 0" and "48" as "-t 48h", so the command line builder does the
    // normalising itself. The name with its blank stays a single argument.
    EXPECT_EQ(QuotaService::setArguments(QStringLiteral("Media"), K::group, QStringLiteral("color team"),
                                         QStringLiteral(" "), QStringLiteral("1T"), QStringLiteral("48")),
              strings({"-F", "Media", "-S", "-g", "color team", "-s", "0", "-h", "1T", "-t", "48h"}));
    // Clearing puts -z before the kind's option and sends no limits.
    EXPECT_EQ(QuotaService::clearArguments(QStringLiteral("Media"), K::directory, QStringLiteral("/a b")),
              strings({"-F", "Media", "-S", "-z", "-d", "/a b"}));
}

} // namespace
