/*
 * Checks how the interface language is stored, switched and read, how texts are picked by key and
 * count, and how placeholders are filled. The manager tests share one state, the application's
 * QSettings, which the fixture clears around each test. A manager reads the stored language when
 * it is created and writes the matching platform language and locale, so a test that needs a
 * stored value must write it first. The tests of raw values and of the formatter at the end need
 * no settings and use no fixture.
 */
#include "Localization/LanguageManager.h"
#include "Localization/L10nFormat.h"

#include <QSettings>
#include <QSignalSpy>
#include <QtConcurrent/QtConcurrentRun>
#include <gtest/gtest.h>

#include <atomic>

namespace {

// These helpers open a new QSettings per call. Such objects see each other's changes at once
// within a process, so a helper reads what the manager has just written. The platform language is
// a list and the locale a single string.
QStringList appleLanguages() {
    return QSettings().value(LanguageManager::appleLanguagesKey).toStringList();
}
QString appleLocale() {
    return QSettings().value(LanguageManager::appleLocaleKey).toString();
}
QString storedLanguage() {
    return QSettings().value(LanguageManager::languageKey).toString();
}

// Clearing before a test removes what an earlier, perhaps aborted, run left behind. Clearing
// afterwards keeps the chosen language from reaching tests outside this fixture.
class LanguageManagerTest : public ::testing::Test {
protected:
    void SetUp() override { QSettings().clear(); }
    void TearDown() override { QSettings().clear(); }
};

} // namespace

// With an empty store the manager falls back to Chinese, and creating it is enough to write the
// platform's language and locale.
TEST_F(LanguageManagerTest, NothingStoredMeansChineseAndAppliesThePlatformPreference) {
    LanguageManager manager;
    EXPECT_EQ(manager.language(), AppLanguage::zhHans);
    EXPECT_EQ(manager.t(QStringLiteral("asset.overview")), QStringLiteral("概览"));
    EXPECT_EQ(appleLanguages(), QStringList{QStringLiteral("zh-Hans")});
    EXPECT_EQ(appleLocale(), QStringLiteral("zh_CN"));
    // Creation reads the language without storing it back.
    EXPECT_FALSE(QSettings().contains(LanguageManager::languageKey));
}

// The match is exact, including letter case: "EN", "english", an unsupported "fr" and an empty
// string all fall back to Chinese. The platform settings follow the language that results, not the
// string that was stored.
TEST_F(LanguageManagerTest, StoredValueChoosesTheLanguageOnlyWhenExact) {
    const struct {
        const char* stored;
        AppLanguage expected;
    } cases[] = {
        {"en", AppLanguage::english},     {"zh-Hans", AppLanguage::zhHans}, {"EN", AppLanguage::zhHans},
        {"english", AppLanguage::zhHans}, {"fr", AppLanguage::zhHans},      {"", AppLanguage::zhHans},
    };
    for (const auto& c : cases) {
        // Must come before the manager is created, since the stored value is read at creation.
        QSettings().setValue(LanguageManager::languageKey, QString::fromUtf8(c.stored));
        LanguageManager manager;
        EXPECT_EQ(manager.language(), c.expected) << c.stored;
        const bool english = c.expected == AppLanguage::english;
        EXPECT_EQ(appleLanguages(), QStringList{english ? QStringLiteral("en") : QStringLiteral("zh-Hans")})
            << c.stored;
        EXPECT_EQ(appleLocale(), english ? QStringLiteral("en_US") : QStringLiteral("zh_CN")) << c.stored;
    }
}

TEST_F(LanguageManagerTest, SettingTheLanguageStoresAppliesAndNotifies) {
    LanguageManager manager;
    // The spy is attached before the change, as it records only signals sent after it was
    // connected.
    QSignalSpy changed(&manager, &LanguageManager::languageChanged);
    manager.setLanguage(AppLanguage::english);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(storedLanguage(), QStringLiteral("en"));
    EXPECT_EQ(appleLanguages(), QStringList{QStringLiteral("en")});
    EXPECT_EQ(appleLocale(), QStringLiteral("en_US"));
    EXPECT_EQ(manager.t(QStringLiteral("asset.overview")), QStringLiteral("Overview"));

    // The next start comes up in the language chosen last.
    LanguageManager next;
    EXPECT_EQ(next.language(), AppLanguage::english);
}

TEST_F(LanguageManagerTest, ToggleTwiceReturnsAndStoresAgainWithoutRestartingUnderTest) {
    LanguageManager manager;
    // Stops the test instead of merely noting a failure. From an application bundle a toggle
    // restarts the program, which must not happen in the middle of a test run.
    ASSERT_FALSE(LanguageManager::runsFromApplicationBundle());
    manager.toggle();
    EXPECT_EQ(manager.language(), AppLanguage::english);
    EXPECT_EQ(storedLanguage(), QStringLiteral("en"));
    manager.toggle();
    EXPECT_EQ(manager.language(), AppLanguage::zhHans);
    EXPECT_EQ(storedLanguage(), QStringLiteral("zh-Hans"));
    EXPECT_EQ(appleLocale(), QStringLiteral("zh_CN"));
}

// English reads "1 entry", "2 entries"; a key without a singular form keeps its one text for every count.
TEST_F(LanguageManagerTest, CountsUseTheSingularFormForOne) {
    LanguageManager manager;
    manager.setLanguage(AppLanguage::english);
    // The number only chooses the form of the text; "%d" stays in the result for a later
    // formatting step. One takes the singular, while zero takes the plural like two. In the text
    // with two placeholders only the word "issue" changes. A key that is not in the table comes
    // back as it is, whatever the count.
    const struct {
        const char* key;
        qint64 n;
        const char* text;
    } cases[] = {
        {"files.entryCount", 1, "%d entry"},
        {"files.entryCount", 2, "%d entries"},
        {"files.entryCount", 0, "%d entries"},
        {"overview.stat.lunsDetail", 1, "%d labeled · %d issue"},
        {"overview.stat.lunsDetail", 3, "%d labeled · %d issues"},
        {"no.such.key", 1, "no.such.key"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(manager.t(QString::fromUtf8(c.key), c.n), QString::fromUtf8(c.text)) << c.key << " " << c.n;
    manager.setLanguage(AppLanguage::zhHans);
    // Chinese has the same wording for one as for many.
    EXPECT_EQ(manager.t(QStringLiteral("files.entryCount"), 1), QStringLiteral("%d 条"));
}

// A key that cannot be found is shown as it stands in both languages. Keys are not trimmed, so
// leading spaces turn a known key into an unknown one.
TEST_F(LanguageManagerTest, UnknownKeysComeBackUnchanged) {
    LanguageManager manager;
    for (AppLanguage language : appLanguageAllCases) {
        manager.setLanguage(language);
        EXPECT_EQ(manager.t(QString()), QString());
        EXPECT_EQ(manager.t(QStringLiteral("no.such.key")), QStringLiteral("no.such.key"));
        EXPECT_EQ(manager.t(QStringLiteral("  asset.overview")), QStringLiteral("  asset.overview"));
    }
}

// No manager is created here: the static call must read the stored language and write the platform
// settings on its own.
TEST_F(LanguageManagerTest, StoredPreferenceIsAppliedBeforeLaunch) {
    const struct {
        const char* stored; // nullptr: nothing stored
        const char* language;
        const char* locale;
    } cases[] = {{nullptr, "zh-Hans", "zh_CN"},
                 {"en", "en", "en_US"},
                 {"zh-Hans", "zh-Hans", "zh_CN"},
                 {"de", "zh-Hans", "zh_CN"}};
    for (const auto& c : cases) {
        // The fixture clears once per test, not per row. Without this, the first row's rule of
        // nothing stored would hold only by its position, and platform values from the row before
        // could hide a missing write.
        QSettings().clear();
        if (c.stored)
            QSettings().setValue(LanguageManager::languageKey, QString::fromUtf8(c.stored));
        LanguageManager::applyAppleLanguagesFromStoredPreference();
        EXPECT_EQ(appleLanguages(), QStringList{QString::fromUtf8(c.language)});
        EXPECT_EQ(appleLocale(), QString::fromUtf8(c.locale));
    }
}

// Only a bundle restarts on a toggle; a program that merely bears the product's name switches in place.
TEST_F(LanguageManagerTest, OnlyAnApplicationBundleCountsAsBundled) {
    // The folder name ending in ".app" is not enough: the last row has one but lacks the
    // "Contents/MacOS" part, so it does not count as bundled.
    const struct {
        const char* path;
        bool bundled;
    } cases[] = {
        {"/Applications/Tolvane.app/Contents/MacOS/Tolvane", true},
        {"/Users/a/build/Tolvane.app/Contents/MacOS/Tolvane", true},
        {"/usr/local/bin/Tolvane", false},
        {"/work/build/apps/Brimhall/Tolvane", false},
        {"/opt/Tolvane.app/Tolvane", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LanguageManager::isInApplicationBundle(QString::fromUtf8(c.path)), c.bundled) << c.path;
}

TEST_F(LanguageManagerTest, FailedRestartKeepsThisInstance) {
    // Nothing can be started from a path that does not exist, and the call has to report that with
    // false.
    EXPECT_FALSE(LanguageManager::startNewInstance(QStringLiteral("/nonexistent/dir/Tolvane"), {}));
}

// A second thread keeps reading one text while this one switches the language fifty times. Every
// read must give one complete wording, Chinese or English, whichever side of a switch it falls on.
TEST_F(LanguageManagerTest, LanguageIsReadableFromOtherThreadsWhileItChanges) {
    LanguageManager manager;
    // Atomic because one thread writes it while the other reads it.
    std::atomic<bool> stop{false};
    auto reader = QtConcurrent::run([&] {
        int wrong = 0;
        while (!stop.load()) {
            const QString text = manager.t(QStringLiteral("asset.overview"));
            if (text != QStringLiteral("概览") && text != QStringLiteral("Overview"))
                ++wrong;
        }
        return wrong;
    });
    // Even steps choose English and odd ones Chinese, so every step is a real change from the
    // Chinese start.
    for (int i = 0; i < 50; ++i)
        manager.setLanguage(i % 2 ? AppLanguage::zhHans : AppLanguage::english);
    // Has to be set before asking for the result, which waits for the reader to finish; otherwise
    // the loop would run for ever. That wait also keeps the manager alive for as long as the
    // reader uses it.
    stop = true;
    EXPECT_EQ(reader.result(), 0);
}

// The lookup is case-sensitive: "zh-hans" gives no language, although it differs from the raw
// value in one letter.
TEST(AppLanguageTest, RawValuesAreExact) {
    EXPECT_EQ(rawValue(AppLanguage::zhHans), QStringLiteral("zh-Hans"));
    EXPECT_EQ(rawValue(AppLanguage::english), QStringLiteral("en"));
    EXPECT_EQ(appLanguageFromRawValue(QStringLiteral("en")), AppLanguage::english);
    EXPECT_EQ(appLanguageFromRawValue(QStringLiteral("zh-Hans")), AppLanguage::zhHans);
    EXPECT_EQ(appLanguageFromRawValue(QStringLiteral("zh-hans")), std::nullopt);
    EXPECT_EQ(appLanguageFromRawValue(QStringLiteral("english")), std::nullopt);
}

// Placeholders take the arguments in order. One without an argument stays visible, surplus
// arguments are dropped, "%%" becomes a single percent sign, and unknown forms such as "%s" or a
// lone "%" at the end are left alone. A filled-in "%d" is not expanded again.
TEST(L10nFormatTest, FillsPlaceholdersLeftToRight) {
    // The largest row value is 2^64 - 1. It has to be printed as unsigned, since passing through a
    // signed 64-bit number would turn it into -1.
    const struct {
        const char* pattern;
        QVariantList arguments;
        const char* expected;
    } cases[] = {
        {"%@ + %d more", {QStringLiteral("Read data, Write data"), 2}, "Read data, Write data + 2 more"},
        {"%@ 等 %d 项", {QStringLiteral("读取数据"), 5}, "读取数据 等 5 项"},
        {"Loaded %d LUNs (%d labeled)", {12, 7}, "Loaded 12 LUNs (7 labeled)"},
        {"已读取 %@：%d 条 ACL", {QStringLiteral("/Volumes/Media"), -3}, "已读取 /Volumes/Media：-3 条 ACL"},
        {"%d", {QVariant(qulonglong(18446744073709551615ULL))}, "18446744073709551615"},
        {"100%% of %@", {QStringLiteral("x")}, "100% of x"},
        {"%@ and %@", {QStringLiteral("one")}, "one and %@"},
        {"no placeholders", {1, 2}, "no placeholders"},
        {"%s %x %", {1}, "%s %x %"},
        {"%@", {QStringLiteral("%d")}, "%d"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(L10nFormat::format(QString::fromUtf8(c.pattern), c.arguments), QString::fromUtf8(c.expected))
            << c.pattern;
}

// Arguments can also be passed directly, without building a list: a QString, a plain C string and
// integers of different widths and signs are accepted.
TEST(L10nFormatTest, TakesPlainArguments) {
    const qsizetype count = 4;
    EXPECT_EQ(L10nFormat::format(QStringLiteral("SAN：%@ (%d)"), QStringLiteral("DemoSAN"), count),
              QStringLiteral("SAN：DemoSAN (4)"));
    EXPECT_EQ(L10nFormat::format(QStringLiteral("%@-%d"), "text", quint64(7)), QStringLiteral("text-7"));
}
