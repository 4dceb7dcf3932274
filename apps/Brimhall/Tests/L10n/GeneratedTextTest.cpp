// The table that shows the services' and the store's fixed texts in the interface language.
#include "Localization/GeneratedText.h"
#include "Localization/L10nTable.h"

#include <gtest/gtest.h>

namespace {

constexpr AppLanguage kEnglish = AppLanguage::english;
constexpr AppLanguage kChinese = AppLanguage::zhHans;

// A row's wording with every placeholder filled by a sample that no row knows.
QString filled(QString wording) {
    // The samples contain no percent sign, so a later replacement cannot alter one filled in
    // earlier.
    wording.replace(QStringLiteral("%@"), QStringLiteral("Media-2"));
    wording.replace(QStringLiteral("%d"), QStringLiteral("42"));
    // A nested message or list item that matches no row is expected to pass through unchanged, so
    // the same sample can stand in both languages.
    wording.replace(QStringLiteral("%m"), QStringLiteral("tool said no"));
    wording.replace(QStringLiteral("%l"), QStringLiteral("lun7"));
    return wording;
}

// Takes a row's text from the string tables when it has a key, and from the row itself otherwise.
// A key absent from a table yields an empty string, which EveryRowTranslatesBothWays rejects.
QString wording(const GeneratedTextRow& row, AppLanguage language) {
    if (row.key)
        return (language == kEnglish ? L10nTable::en() : L10nTable::zh()).value(QString::fromLatin1(row.key));
    return QString::fromUtf8(language == kEnglish ? row.en : row.zh);
}

} // namespace

TEST(GeneratedTextTest, RealTextsFollowTheInterfaceWithTheirParameters) {
    // Some pairs guard against a loose match. "已创建网络用户 bob" is also the start of the longer text
    // about the primary group, whose bracketed part must be translated and not taken as part of
    // the name. In the LUN list each entry is translated by itself, so "lun1（卷 Media）、lun2（卷
    // Edit）" becomes "lun1 (volume Media), lun2 (volume Edit)", with the separator changed too.
    const struct {
        const char* zh;
        const char* en;
    } cases[] = {
        {"卷 Media 已启动", "Volume Media started"},
        {"卷 Unknown 已停止", "Volume Unknown stopped"},
        {"配置期望标签 LUN3，磁盘实际为 lun_old（Unusable）",
         "Configuration expects label LUN3, disk has lun_old (Unusable)"},
        {"来自 Xsan 配置", "From the Xsan configuration"},
        {"未知", "Unknown"},
        {"未刷新", "Not refreshed"},
        {"配置已保存", "Configuration saved"},
        {"DNS 服务已启动，正在监听端口 5353", "DNS service started, listening on port 5353"},
        {"DNS 服务启动失败：端口 53 已被其他程序（进程 812）占用",
         "The DNS service failed to start: port 53 is held by another program (process 812)"},
        {"卷名称无效：需以英文字母开头，仅可包含字母、数字、点、下划线与连字符",
         "Invalid volume name: it must start with a letter and may contain only letters, digits, dots, underscores "
         "and hyphens"},
        {"路径含有换行符，已拒绝读写其 ACL", "The path contains a line break; its ACL is neither read nor written"},
        {"ACL 条目未选择任何权限：user:alice", "No permission selected for the ACL entry: user:alice"},
        {"已加载 3 个网络用户 / 2 个用户组", "Loaded 3 network users / 2 groups"},
        {"刷新超时（45s），已停止等待", "Refresh timed out (45s); stopped waiting"},
        {"已创建网络用户 bob（主组 staff 未被接受，已改用组 20）",
         "Created network user bob (primary group staff was not accepted; group 20 used instead)"},
        {"已创建网络用户 bob", "Created network user bob"},
        {"已用 diradmin 从 /LDAPv3/127.0.0.1 刷新", "Refreshed as diradmin from /LDAPv3/127.0.0.1"},
        // Messages inside messages, and lists of them.
        {"登录失败：OpenDirectory: The operation couldn’t be completed.；目录验证：密码不正确（请确认是 macOS "
         "登录密码，不是 "
         "Apple ID）",
         "Sign-in failed: OpenDirectory: The operation couldn’t be completed.; directory check: Incorrect password "
         "(use "
         "the macOS login password, not the Apple ID)"},
        {"刷新部分失败：命令超时：/usr/bin/xsanctl（已保留 MDS/OD 探测）",
         "Refresh partly failed: Command timed out: /usr/bin/xsanctl (MDS/OD probe kept)"},
        {"以下 LUN 已被卷使用，禁止重新标记：lun1（卷 Media）、lun2（卷 Edit）",
         "These LUNs are in use by volumes and may not be relabeled: lun1 (volume Media), lun2 (volume Edit)"},
        {"已就绪：SAN 管理、卷控制、存储标签、配额", "Ready: SAN management, Volume control, Storage labels, Quotas"},
        // Texts the services take from the string tables, and the log entries.
        {"角色 controller，状态 running", "Role controller, state running"},
        {"iSCSI 已连接（2 个目标）", "iSCSI connected (2 targets)"},
        {"未发现 Xsan 卷", "No Xsan volumes found"},
        {"已加载 12 个 LUN（已标记 7）", "Loaded 12 LUNs (7 labeled)"},
    };
    for (const auto& c : cases) {
        const QString zh = QString::fromUtf8(c.zh);
        const QString en = QString::fromUtf8(c.en);
        EXPECT_EQ(GeneratedText::localized(zh, kEnglish), en) << c.zh;
        // The lookup works from either language, so the English text must lead back to exactly the
        // same Chinese one, punctuation and width of brackets included.
        EXPECT_EQ(GeneratedText::localized(en, kChinese), zh) << c.en;
        // Already in the interface language: shown as it is.
        EXPECT_EQ(GeneratedText::localized(zh, kChinese), zh) << c.zh;
        EXPECT_EQ(GeneratedText::localized(en, kEnglish), en) << c.en;
    }
}

TEST(GeneratedTextTest, UnknownTextsAreShownUnchanged) {
    // Several of these are near misses: one has only a trailing space more than a known text,
    // another only a full stop. The last two put Arabic-Indic digits and a number written in
    // Chinese characters where known texts have ASCII digits, and neither may match.
    const char* texts[] = {
        "",
        "Media",
        "Volume Media is running on mdc1",
        "卷 Media 已启动 ",
        "未刷新。",
        "xsanctl: volume 'Media' not found",
        "本机未安装 Xsan 组件",
        "已加载 ١٢ 个 LUN（已标记 7）",
        "DNS 服务已启动，正在监听端口 五十三",
    };
    for (const char* text : texts) {
        const QString shown = QString::fromUtf8(text);
        // Both target languages are tried because a text that matches nothing must survive
        // whichever way it is looked up.
        EXPECT_EQ(GeneratedText::localized(shown, kEnglish), shown) << text;
        EXPECT_EQ(GeneratedText::localized(shown, kChinese), shown) << text;
    }
}

// Every row is reachable in both directions: none is hidden behind an earlier, looser one, and both wordings
// carry the same placeholders.
TEST(GeneratedTextTest, EveryRowTranslatesBothWays) {
    for (const GeneratedTextRow& row : GeneratedText::rows()) {
        const QString zh = wording(row, kChinese);
        const QString en = wording(row, kEnglish);
        // Names the row in failure messages; a row without a key is named by its Chinese text, as
        // a std::string cannot be built from a null pointer.
        const std::string name = row.key ? row.key : row.zh;
        // An empty wording must stop the test, because empty text is returned unchanged and two
        // empty wordings would pass the comparisons below.
        ASSERT_FALSE(zh.isEmpty()) << name;
        ASSERT_FALSE(en.isEmpty()) << name;
        // Filling both wordings with the same samples shows whether parameters land in the right
        // places: a row with %@ and %d must carry Media-2 and 42 across. If an earlier row caught
        // the text first, its different wording would show up here.
        EXPECT_EQ(GeneratedText::localized(filled(zh), kEnglish), filled(en)) << name;
        EXPECT_EQ(GeneratedText::localized(filled(en), kChinese), filled(zh)) << name;
    }
}
