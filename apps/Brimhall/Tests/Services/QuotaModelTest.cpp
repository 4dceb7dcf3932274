/*
 * Pins how quota data is read from text and shown to the user. Size strings become byte counts, a
 * size and its limits become a ratio and a percentage, and the tool's words become kinds and
 * states. Tables of input and expected answer drive much of it, with the input streamed into the
 * failure message. Titles and error texts depend on the current language, so those checks run
 * inside a LanguageScope.
 */
#include "Models/QuotaModel.h"
#include "RawValueCases.h"
#include "ServicesTestSupport.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

// The application never reads these raw values back; the tests do, to show each names one case exactly.
std::optional<QuotaEntityKind> quotaEntityKindFromRawValue(const QString& raw) {
    return caseWithRawValue(raw, quotaEntityKindAllCases);
}
std::optional<QuotaLimitStatus> quotaLimitStatusFromRawValue(const QString& raw) {
    return caseWithRawValue(raw, quotaLimitStatusAllCases);
}

TEST(QuotaSize, ParseBytes) {
    struct Case {
        const char* text;
        std::optional<std::uint64_t> bytes;
    };
    // Units are powers of 1024 in either case: 1.5g is 1.5 × 1024³ = 1,610,612,736. Space around
    // the text is ignored, but space between number and unit is refused, as is a two-letter unit.
    // 16P is 2^54 and fits; 16384P is one more than the largest 64-bit value, so it gives nullopt
    // instead of wrapping.
    const Case cases[] = {
        {"500M", 524'288'000ULL},
        {"1.5g", 1'610'612'736ULL},
        {"2T", 2'199'023'255'552ULL},
        {"1024", 1024},
        {"0", 0},
        {"0K", 0},
        {" \t12K\n", 12'288},
        {"16P", 18'014'398'509'481'984ULL},
        {"16384P", std::nullopt}, // 2^64
        {"1e30", std::nullopt},
        {"   ", std::nullopt},
        {"", std::nullopt},
        {"-1G", std::nullopt},
        {"10KB", std::nullopt},
        {"K", std::nullopt},
        {"10 K", std::nullopt},
        {"abc", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QuotaSize::parseBytes(QString::fromUtf8(c.text)), c.bytes) << c.text;
}

TEST(QuotaEntry, UsageRatioAndPercent) {
    struct Case {
        const char* hard;
        const char* soft;
        const char* current;
        std::optional<double> ratio;
        const char* percent;
    };
    // A hard limit that is zero or unreadable gives way to the soft one, so 512M against a soft 1G
    // is 0.5. With neither limit there is no ratio and the text is a dash. An unreadable current
    // size counts as zero. Usage over the limit is not capped: 2G of 1G is 200%. In the last row
    // the percentage is far beyond 32 bits, yet every digit must be right.
    const Case cases[] = {
        {"0", "1G", "512M", 0.5, "50%"},     {"1G", "512M", "512M", 0.5, "50%"}, // the hard limit wins
        {"0", "0", "1G", std::nullopt, "—"}, {"x", "", "1G", std::nullopt, "—"},
        {"1G", "0", "rubbish", 0.0, "0%"},   {"1G", "0", "2G", 2.0, "200%"},
        {"8", "0", "1", 0.125, "13%"}, // halves round away from zero
        {"8", "0", "3", 0.375, "38%"},       {"1", "0", "16P", 18014398509481984.0, "1801439850948198400%"},
    };
    for (const Case& c : cases) {
        QuotaEntry entry;
        entry.hardLimit = QString::fromUtf8(c.hard);
        entry.softLimit = QString::fromUtf8(c.soft);
        entry.currentSize = QString::fromUtf8(c.current);
        // Exact comparison of doubles works because each ratio in the table is a binary fraction
        // or a whole number a double can hold.
        EXPECT_EQ(entry.usageRatio(), c.ratio) << c.hard << " " << c.soft << " " << c.current;
        EXPECT_EQ(entry.usagePercentText(), QString::fromUtf8(c.percent)) << c.current;
    }
    QuotaEntry huge;
    huge.hardLimit = QStringLiteral("1");
    // 16000P is about 1.80e19 bytes, just under 2^64, so it still parses. Times 100 it no longer
    // fits a 64-bit integer, so only the percent sign is checked, not the digits.
    huge.currentSize = QStringLiteral("16000P");
    EXPECT_TRUE(huge.usagePercentText().endsWith(QLatin1Char('%')));
}

TEST(QuotaEntityKind, RawValuesAndListTypes) {
    // Comparing whole arrays fixes the order of the cases as well as which ones exist.
    EXPECT_EQ(quotaEntityKindAllCases,
              (std::array{QuotaEntityKind::user, QuotaEntityKind::group, QuotaEntityKind::directory}));
    EXPECT_EQ(rawValue(QuotaEntityKind::directory), QStringLiteral("directory"));
    EXPECT_EQ(quotaEntityKindFromRawValue(QStringLiteral("group")), QuotaEntityKind::group);
    EXPECT_EQ(quotaEntityKindFromRawValue(QStringLiteral("Group")), std::nullopt);

    // More lenient than the raw values: "Group" is accepted here though refused above, and three
    // different words mean directory. The text is not trimmed, so " user" matches nothing.
    const std::pair<const char*, std::optional<QuotaEntityKind>> words[] = {
        {"USER", QuotaEntityKind::user},
        {"Group", QuotaEntityKind::group},
        {"DQNS", QuotaEntityKind::directory},
        {"Dir", QuotaEntityKind::directory},
        {"directory", QuotaEntityKind::directory},
        {" user", std::nullopt},
        {"users", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [word, kind] : words)
        EXPECT_EQ(quotaEntityKindFromListType(QString::fromUtf8(word)), kind) << word;
}

TEST(QuotaLimitStatus, ToolWordsAndTitles) {
    // These words must match exactly, including case and trailing space. Anything else becomes
    // unknown, not an empty optional, and both OverSoft and Over mean overSoft.
    const std::pair<const char*, QuotaLimitStatus> words[] = {
        {"Under", QuotaLimitStatus::under},     {"OverSoft", QuotaLimitStatus::overSoft},
        {"Over", QuotaLimitStatus::overSoft},   {"OverHard", QuotaLimitStatus::overHard},
        {"NoLimit", QuotaLimitStatus::noLimit}, {"under", QuotaLimitStatus::unknown},
        {"", QuotaLimitStatus::unknown},        {"Under ", QuotaLimitStatus::unknown},
    };
    for (const auto& [word, status] : words)
        EXPECT_EQ(quotaLimitStatusFromRaw(QString::fromUtf8(word)), status) << word;
    // Raw values are a separate vocabulary from the tool's words: "Over" is known to the lookup
    // above but is no case's raw value.
    EXPECT_EQ(quotaLimitStatusFromRawValue(QStringLiteral("Over")), std::nullopt);
    EXPECT_EQ(quotaLimitStatusFromRawValue(QStringLiteral("unknown")), QuotaLimitStatus::unknown);

    {
        // The enclosing braces end this scope before the English one opens, so the two never
        // overlap.
        LanguageScope chinese(AppLanguage::zhHans);
        EXPECT_EQ(title(QuotaLimitStatus::overSoft), QStringLiteral("超软限额"));
        EXPECT_EQ(title(QuotaLimitStatus::unknown), QStringLiteral("—"));
        // Compared with the live lookup, not a literal, so this ties the title to its key whatever
        // the translation says.
        EXPECT_EQ(title(QuotaEntityKind::directory),
                  LanguageManager::shared().t(QStringLiteral("quotas.kind.directory")));
    }
    LanguageScope english(AppLanguage::english);
    EXPECT_EQ(title(QuotaLimitStatus::noLimit), QStringLiteral("No limit"));
    EXPECT_EQ(title(QuotaLimitStatus::unknown), QStringLiteral("—"));
    EXPECT_EQ(title(QuotaEntityKind::group), QStringLiteral("Group"));
}

TEST(QuotaServiceError, Descriptions) {
    {
        LanguageScope english(AppLanguage::english);
        EXPECT_EQ(QuotaServiceError::volumeRequired().errorDescription(), QStringLiteral("Select a volume first"));
        EXPECT_EQ(QuotaServiceError::emptyName().errorDescription(), QStringLiteral("Enter a name"));
        EXPECT_EQ(QuotaServiceError::snquotaMissing().errorDescription(),
                  QStringLiteral("Quota management component not found. Confirm Xsan is installed."));
    }
    LanguageScope chinese(AppLanguage::zhHans);
    EXPECT_EQ(QuotaServiceError::snquotaMissing().errorDescription(),
              QStringLiteral("未找到配额管理组件，请确认本机已安装 Xsan"));
    // Text handed to failed comes back unchanged, even with Chinese selected.
    EXPECT_EQ(QuotaServiceError::failed(QStringLiteral("as given")).errorDescription(), QStringLiteral("as given"));
}

TEST(QuotaEntry, EqualityAndHashCoverEveryField) {
    QuotaEntry a;
    a.id = QUuid::createUuid();
    a.name = QStringLiteral("alice");
    QuotaEntry b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    b.isFileCount = true;
    EXPECT_NE(a, b);
    // Resetting b to a before each change means every check sees a single differing field.
    b = a;
    b.id = QUuid::createUuid(); // the same quota read twice is two entries
    EXPECT_NE(a, b);
    b = a;
    b.status = QuotaLimitStatus::under;
    // Equal entries must hash alike, but unequal ones need not differ for a QSet to work; this
    // shows that status feeds the hash.
    EXPECT_NE(qHash(a), qHash(b));
    // The repeated a collapses into one, while b stays apart by its status alone, which leaves
    // two.
    QSet<QuotaEntry> set{a, a, b};
    EXPECT_EQ(set.size(), 2);
}

} // namespace
