// Texts kept as a key and its parameters until shown: each language renders its own wording, with names, paths
// and tools' words left as they are.
#include "Localization/UiText.h"
#include "Localization/LocalizedError.h"

#include <gtest/gtest.h>

#include <QSet>

#include <stdexcept>

namespace {

// The two languages the tests render in, named once so the tables below stay short.
constexpr AppLanguage kChinese = AppLanguage::zhHans;
constexpr AppLanguage kEnglish = AppLanguage::english;

// The smallest possible LocalizedError: its message is the text the test hands in. The text is
// moved into the member, so the copy that a throw makes carries it along to the handler.
class Refusal : public LocalizedError {
public:
    explicit Refusal(UiText text) : m_text(std::move(text)) {}
    UiText message() const override { return m_text; }

private:
    UiText m_text;
};

} // namespace

// One UiText object is rendered in both languages per row, which shows that the language is picked
// at render time and not when the text is built.
TEST(UiText, RendersEachLanguageWithItsParameters) {
    struct Case {
        UiText text;
        const char* zh;
        const char* en;
    };
    // A list may itself be a parameter. Its items are joined the way the rendered language does
    // it, with "、" in Chinese and ", " in English, and each item is worded in that language too.
    const UiText reserved(
        "volume.error.lunsReserved",
        QList<UiText>{UiText("lun.reserved.byVolume", QStringLiteral("Archive_D1"), QStringLiteral("Archive")),
                      UiText("lun.reserved.byConfig", QStringLiteral("Media_D2"), QStringLiteral("Media_D9"))});
    // In the row with the raw tool message the argument itself holds "%@". It has to come out
    // untouched, so a filled-in value must not be scanned for placeholders again, and its Chinese
    // words stay Chinese in the English rendering.
    const Case cases[] = {
        {UiText("status.directory.userUnchanged", QStringLiteral("alice")), "未更改用户 alice：没有需要写入的内容",
         "User alice not changed: there was nothing to write"},
        {UiText("status.lunsLoaded", 12), "已加载 12 个 LUN", "Loaded 12 LUNs"},
        // A count of one takes the singular form where the table has one.
        {UiText("quotas.status.loaded", 1, QStringLiteral("Media")), "已加载 1 条配额 · 卷 Media",
         "Loaded 1 quota · volume Media"},
        {UiText("quotas.status.loaded", 2, QStringLiteral("Media")), "已加载 2 条配额 · 卷 Media",
         "Loaded 2 quotas · volume Media"},
        {reserved,
         "以下 LUN 已被其他卷的配置使用，禁止用于新卷：Archive_D1（卷 Archive）、Media_D2（配置期望 Media_D9）",
         "These LUNs are used by other volumes' configurations and may not go into a new volume: Archive_D1 (volume "
         "Archive), Media_D2 (a configuration expects Media_D9)"},
        // A tool's own words and a message inside a message.
        {UiText("dns.status.notSaved", UiText("dns.status.saved")), "配置未保存：配置已保存",
         "Configuration not saved: Configuration saved"},
        {UiText("status.refreshPartlyFailed", UiText::raw(QStringLiteral("xsanctl: 连接被拒绝 %@"))),
         "刷新部分失败：xsanctl: 连接被拒绝 %@（已保留 MDS/OD 探测）",
         "Refresh partly failed: xsanctl: 连接被拒绝 %@ (MDS/OD probe kept)"},
        {UiText::list(QStringList{QStringLiteral("a"), QStringLiteral("b")}, UiText::Join::lines), "a\nb", "a\nb"},
        {UiText(), "", ""},
    };
    // The rows carry no label, so the expected text is streamed to tell which row failed.
    for (const Case& c : cases) {
        EXPECT_EQ(c.text.render(kChinese), QString::fromUtf8(c.zh)) << c.zh;
        EXPECT_EQ(c.text.render(kEnglish), QString::fromUtf8(c.en)) << c.en;
    }
}

// Equality looks at the key and at the parameters, including texts nested as parameters. The hash
// has to follow the same rule, or a QSet would keep two equal texts apart.
TEST(UiText, IsAValueThatSurvivesQVariantAndHashesLikeItCompares) {
    const UiText a("status.volumeStarted", QStringLiteral("Archive"));
    const UiText same("status.volumeStarted", QStringLiteral("Archive"));
    const UiText other("status.volumeStarted", QStringLiteral("Media"));
    EXPECT_EQ(a, same);
    EXPECT_NE(a, other);
    // Raw words that happen to spell a key are still not the keyed text.
    EXPECT_NE(a, UiText::raw(QStringLiteral("status.volumeStarted")));
    EXPECT_EQ(qHash(a), qHash(same));
    EXPECT_EQ(QVariant::fromValue(a).value<UiText>(), a);
    const UiText nested("status.lunQueryFailed", a);
    EXPECT_EQ(nested, UiText("status.lunQueryFailed", same));
    EXPECT_NE(nested, UiText("status.lunQueryFailed", other));
    // The two nested texts are built separately, so they collapse to one element only if hash and
    // equality both reach into the inner text.
    EXPECT_EQ((QSet<UiText>{nested, UiText("status.lunQueryFailed", same)}).size(), 1);
    EXPECT_EQ(a.key(), QStringLiteral("status.volumeStarted"));
    // Parameters are counted from zero and come back as they were given, without any rendering.
    EXPECT_EQ(a.rawArgument(0), QStringLiteral("Archive"));
    // Empty means no text at all. A key without parameters is not empty.
    EXPECT_TRUE(UiText().isEmpty());
    EXPECT_FALSE(UiText("status.notSignedIn").isEmpty());
}

TEST(UiText, CaughtErrorsKeepTheirMessageOrTheirOwnWords) {
    // The generic parameter lets one helper throw a class object as well as a plain int. The
    // exception has to be described inside the handler, because std::current_exception() returns a
    // null pointer once the handler is left.
    const auto described = [](auto thrown) {
        try {
            throw thrown;
        } catch (...) {
            return describeError(std::current_exception());
        }
    };
    // Three outcomes are covered: a LocalizedError gives its translated message, a standard
    // exception gives its own words even in Chinese, and a value of another type, here an int,
    // gives a general text that is translated.
    EXPECT_EQ(described(Refusal(UiText("status.notSignedIn"))).render(kEnglish), QStringLiteral("Not signed in"));
    EXPECT_EQ(described(std::runtime_error("disk full")).render(kChinese), QStringLiteral("disk full"));
    EXPECT_EQ(described(42).render(kChinese), QStringLiteral("未知错误"));
    EXPECT_EQ(described(42).render(kEnglish), QStringLiteral("Unknown error"));
}

TEST(UiText, ToolLinesStayOutOfTheSummaryAndCanBeShownApart) {
    // This holds two lines but counts as a single piece of output, so the details expected below
    // are a list of one string with the line break inside.
    const UiText lines = UiText::toolOutput(QStringLiteral("mktemp: failed to create directory\nsecond line"));
    // What takes the place of tool lines in the summary depends on where they stand. Alone they
    // become "error.toolFailed", in a list beside a reason they drop out and the reason is left,
    // and as a parameter they become "error.toolReported", also when nested two levels down. Raw
    // texts and plain string parameters are kept and yield no details.
    const struct {
        const char* what;
        UiText text;
        UiText summary;
        QStringList details;
    } cases[] = {
        {"lines alone", lines, UiText("error.toolFailed"), {lines.render(kEnglish)}},
        {"a reason with the lines",
         UiText::list({UiText("status.notSignedIn"), lines}, UiText::Join::lines),
         UiText("status.notSignedIn"),
         {lines.render(kEnglish)}},
        {"lines inside a message",
         UiText("status.volumeNotStopped", QStringLiteral("Archive"), lines),
         UiText("status.volumeNotStopped", QStringLiteral("Archive"), UiText("error.toolReported")),
         {lines.render(kEnglish)}},
        {"two levels down",
         UiText("status.volumeNotStopped", QStringLiteral("Archive"),
                UiText("volume.error.stopFailedUnmounted", lines)),
         UiText("status.volumeNotStopped", QStringLiteral("Archive"),
                UiText("volume.error.stopFailedUnmounted", UiText("error.toolReported"))),
         {lines.render(kEnglish)}},
        {"a name shown as it is stays",
         UiText("status.volumeStarted", QStringLiteral("Archive")),
         UiText("status.volumeStarted", QStringLiteral("Archive")),
         {}},
        {"a raw value stays", UiText::raw(QStringLiteral("disk full")), UiText::raw(QStringLiteral("disk full")), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Summaries are compared as texts with key and parameters, which is stricter than
        // comparing one language's wording.
        EXPECT_EQ(c.text.summary(), c.summary);
        EXPECT_EQ(c.text.details(), c.details);
        EXPECT_EQ(c.text.hasDetails(), !c.details.isEmpty());
        // Nothing of the tool's lines reads in the message, in either language.
        for (const AppLanguage language : {kEnglish, kChinese})
            EXPECT_FALSE(c.text.summary().render(language).contains(QStringLiteral("mktemp")));
    }
    // Where a view renders the whole text, the lines show as they are.
    EXPECT_EQ(lines.render(kChinese), QStringLiteral("mktemp: failed to create directory\nsecond line"));
}
