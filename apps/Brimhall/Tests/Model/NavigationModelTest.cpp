#include "Models/NavigationModel.h"
#include "ModelTestSupport.h"
#include "RawValueCases.h"

#include <gtest/gtest.h>

namespace {

// The application never reads these raw values back; the tests do, to show each names one case exactly.
std::optional<SANAsset> sanAssetFromRawValue(const QString& raw) {
    return caseWithRawValue(raw, sanAssetAllCases);
}
std::optional<SANLogSeverity> sanLogSeverityFromRawValue(const QString& raw) {
    return caseWithRawValue(raw, std::array{SANLogSeverity::info, SANLogSeverity::warning, SANLogSeverity::error});
}

SANLogEntry logEntry(const QString& title, const QString& detail = QString(), const QString& source = QString()) {
    return SANLogEntry{QUuid(QStringLiteral("{00000000-0000-4000-8000-00000000001f}")),
                       QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC),
                       SANLogSeverity::info,
                       source,
                       title,
                       detail,
                       std::nullopt};
}

QString shownInEnglish(const QString& text) {
    LanguageScope english(AppLanguage::english);
    return logEntry(text).localizedTitle();
}

QString shownInChinese(const QString& text) {
    LanguageScope chinese(AppLanguage::zhHans);
    return logEntry(text).localizedTitle();
}

} // namespace

TEST(NavigationModelTest, AssetsInSidebarOrderWithTitles) {
    const struct {
        SANAsset asset;
        const char* raw;
        const char* english;
        const char* chinese;
    } cases[] = {
        {SANAsset::overview, "overview", "Overview", "概览"},
        {SANAsset::logs, "logs", "Logs", "日志记录"},
        {SANAsset::volumes, "volumes", "Volumes", "卷"},
        {SANAsset::quotas, "quotas", "Quotas", "配额管理"},
        {SANAsset::luns, "luns", "LUNs", "LUN"},
        {SANAsset::computers, "computers", "Computers", "计算机"},
        {SANAsset::openDirectory, "openDirectory", "Users & Groups", "用户与组"},
        {SANAsset::fileManagement, "fileManagement", "File Management", "文件管理"},
        {SANAsset::dns, "dns", "DNS Service", "DNS 服务"},
    };
    ASSERT_EQ(sanAssetAllCases.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        EXPECT_EQ(sanAssetAllCases[i], c.asset);
        EXPECT_EQ(rawValue(c.asset), QString::fromUtf8(c.raw));
        EXPECT_EQ(sanAssetFromRawValue(QString::fromUtf8(c.raw)), c.asset);
        {
            LanguageScope english(AppLanguage::english);
            EXPECT_EQ(title(c.asset), QString::fromUtf8(c.english));
        }
        LanguageScope chinese(AppLanguage::zhHans);
        EXPECT_EQ(title(c.asset), QString::fromUtf8(c.chinese));
    }
    for (const char* rejected : {"File Management", "filemanagement", "Overview", ""})
        EXPECT_EQ(sanAssetFromRawValue(QString::fromUtf8(rejected)), std::nullopt) << rejected;
}

TEST(NavigationModelTest, SeverityBuildsFromTheChineseWordOnly) {
    EXPECT_EQ(sanLogSeverityFromRawValue(QStringLiteral("信息")), SANLogSeverity::info);
    EXPECT_EQ(sanLogSeverityFromRawValue(QStringLiteral("警告")), SANLogSeverity::warning);
    EXPECT_EQ(sanLogSeverityFromRawValue(QStringLiteral("错误")), SANLogSeverity::error);
    EXPECT_EQ(sanLogSeverityFromRawValue(QStringLiteral("warning")), std::nullopt);
    EXPECT_EQ(rawValue(SANLogSeverity::error), QStringLiteral("错误"));

    SANLogEntry e = logEntry(QStringLiteral("x"));
    EXPECT_FALSE(e.isAlert());
    e.severity = SANLogSeverity::warning;
    EXPECT_TRUE(e.isAlert());
    e.severity = SANLogSeverity::error;
    EXPECT_TRUE(e.isAlert());
}

TEST(NavigationModelTest, SelectionsCompareByCaseAndIdentifier) {
    const QUuid id = QUuid::createUuid();
    EXPECT_EQ(InspectorSelection::lun(id), InspectorSelection::lun(id));
    EXPECT_EQ(qHash(InspectorSelection::lun(id)), qHash(InspectorSelection::lun(id)));
    EXPECT_NE(InspectorSelection::lun(id), InspectorSelection::volume(id));
    EXPECT_NE(InspectorSelection::lun(id), InspectorSelection::lun(QUuid::createUuid()));
    EXPECT_EQ(InspectorSelection::none(), InspectorSelection());
    EXPECT_EQ(InspectorSelection::none().id(), std::nullopt);
    EXPECT_EQ(InspectorSelection::file(id).id(InspectorSelection::Kind::file), id);
    EXPECT_EQ(InspectorSelection::file(id).id(InspectorSelection::Kind::volume), std::nullopt);
}

TEST(NavigationModelTest, SelectionsBelongToTheirSections) {
    const QUuid id = QUuid::createUuid();
    const struct {
        InspectorSelection selection;
        QList<SANAsset> sections;
    } cases[] = {
        {InspectorSelection::none(), QList<SANAsset>(sanAssetAllCases.begin(), sanAssetAllCases.end())},
        {InspectorSelection::volume(id), {SANAsset::volumes}},
        {InspectorSelection::lun(id), {SANAsset::volumes, SANAsset::luns}},
        {InspectorSelection::computer(id), {SANAsset::computers}},
        {InspectorSelection::file(id), {SANAsset::fileManagement}},
        {InspectorSelection::directoryUser(id), {SANAsset::openDirectory}},
        {InspectorSelection::directoryGroup(id), {SANAsset::openDirectory}},
        {InspectorSelection::log(id), {SANAsset::logs}},
    };
    for (const auto& c : cases)
        for (SANAsset asset : sanAssetAllCases)
            EXPECT_EQ(c.selection.belongsTo(asset), c.sections.contains(asset))
                << int(c.selection.kind()) << " in " << rawValue(asset).toStdString();
}

TEST(NavigationModelTest, SourceShowsTheTwoChineseWordsInTheCurrentLanguage) {
    const struct {
        const char* source;
        const char* english;
        const char* chinese;
    } cases[] = {
        {"卷", "Volume", "卷"},         {"统一日志", "Unified Log", "统一日志"},
        {"Volume", "Volume", "Volume"}, {"LUN", "LUN", "LUN"},
        {"卷 ", "卷 ", "卷 "},          {"cvlog Media", "cvlog Media", "cvlog Media"},
    };
    for (const auto& c : cases) {
        const SANLogEntry e = logEntry(QString(), QString(), QString::fromUtf8(c.source));
        {
            LanguageScope english(AppLanguage::english);
            EXPECT_EQ(e.localizedSource(), QString::fromUtf8(c.english));
        }
        LanguageScope chinese(AppLanguage::zhHans);
        EXPECT_EQ(e.localizedSource(), QString::fromUtf8(c.chinese));
    }
}

TEST(NavigationModelTest, GeneratedChineseTextsAreShownInTheCurrentLanguage) {
    const struct {
        const char* chinese;
        const char* english;
    } cases[] = {
        {"已刷新卷列表", "Volume list refreshed"},
        {"卷列表刷新失败", "Failed to refresh volume list"},
        {"LUN 刷新失败", "Failed to refresh LUNs"},
        {"LUN 扫描失败", "LUN scan failed"},
        {"未找到存储标签组件", "Storage labeling tool not found"},
        {"列出 LUN 需要 Xsan 存储标签组件。本机可能尚未安装 Xsan。",
         "Listing LUNs requires the Xsan labeling tool. Xsan may not be installed."},
        {"需要管理员权限才能列出 LUN", "Administrator privileges required to list LUNs"},
        {"请注销后重新登录以授予管理员权限，再刷新。",
         "Sign out and sign in again to grant administrator privileges, then refresh."},
        {"无输出", "No output"},
        {"未找到 Xsan 日志", "No Xsan logs found"},
        {"未读到 /Library/Logs/Xsan 近期条目，统一日志最近 30 分钟亦无匹配（或查询超时）。",
         "No recent entries in /Library/Logs/Xsan; unified log also had no match in the last 30 minutes (or the "
         "query timed out)."},
        {"本机未部署 Xsan MDS / 工具链。卷与日志为空属正常现象。",
         "Xsan MDS / tools are not deployed on this Mac. Empty volumes and logs are expected."},
        {"未发现 Xsan 卷", "No Xsan volumes found"},
        {"本机无 ACFS/Xsan 挂载。若尚未部署 MDS，此状态正常。",
         "No ACFS/Xsan mounts on this Mac. This is normal if MDS is not deployed yet."},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.chinese);
        EXPECT_EQ(shownInEnglish(text), QString::fromUtf8(c.english)) << c.chinese;
        EXPECT_EQ(shownInChinese(text), text) << c.chinese;
        EXPECT_EQ(shownInChinese(QString::fromUtf8(c.english)), text) << c.english;
    }

    // Detail goes through the same translation.
    LanguageScope english(AppLanguage::english);
    EXPECT_EQ(logEntry(QString(), QStringLiteral("无输出")).localizedDetail(), QStringLiteral("No output"));
}

TEST(NavigationModelTest, CountedLUNTextsAreRecognisedByPattern) {
    const struct {
        const char* text;
        const char* english; // nullptr: shown unchanged
    } cases[] = {
        {"已加载 12 个 LUN（已标记 7）", "Loaded 12 LUNs (7 labeled)"},
        {"已加载 12 个 LUN(已标记 7)", "Loaded 12 LUNs (7 labeled)"},
        {"已加载  12 个 LUN（已标记 7）", "Loaded 12 LUNs (7 labeled)"},
        {"已加载\t0\n个 LUN（已标记 0）", "Loaded 0 LUNs (0 labeled)"},
        {"已扫描 3 个存储设备，其中 1 个已标记", "Scanned 3 storage devices, 1 of which are labeled"},
        {"cvlabel: 已扫描 3 个存储设备，其中 1 个已标记 (sudo)", "Scanned 3 storage devices, 1 of which are labeled"},
        {"已加载 007 个 LUN（已标记 7）", "Loaded 7 LUNs (7 labeled)"},
        {"已加载 99999999999999999999 个 LUN（已标记 7）", nullptr},
        {"已加载 9223372036854775807 个 LUN（已标记 1）", "Loaded 9223372036854775807 LUNs (1 labeled)"},
        {"已加载 ١٢ 个 LUN（已标记 7）", nullptr},
        {"已加载 １２ 个 LUN（已标记 7）", nullptr},
        {"已扫描 3 个存储设备，其中 ٣ 个已标记", nullptr},
        {"已加载 12 个LUN（已标记 7）", nullptr},
        {"已加载 12 个 lun（已标记 7）", nullptr},
        {"已加载 12 个 LUN（已标记 7", nullptr},
        {"未发现 Xsan 卷 ", nullptr},
        {"No Xsan volumes found", nullptr},
        {"Loaded 12 LUNs (7 labeled)", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(shownInEnglish(text), c.english ? QString::fromUtf8(c.english) : text) << c.text;
    }

    // Made in Chinese, shown in Chinese: the pattern's own wording comes back. Made in English, shown in Chinese:
    // the entry follows the interface too.
    EXPECT_EQ(shownInChinese(QStringLiteral("已加载 12 个 LUN(已标记 7)")),
              QStringLiteral("已加载 12 个 LUN（已标记 7）"));
    EXPECT_EQ(shownInChinese(QStringLiteral("No Xsan volumes found")), QStringLiteral("未发现 Xsan 卷"));
    EXPECT_EQ(shownInChinese(QStringLiteral("Loaded 12 LUNs (7 labeled)")),
              QStringLiteral("已加载 12 个 LUN（已标记 7）"));
    EXPECT_EQ(shownInChinese(QStringLiteral("xsanctl: Media running")), QStringLiteral("xsanctl: Media running"));
}

TEST(NavigationModelTest, LogEntriesCompareEveryField) {
    const SANLogEntry a = logEntry(QStringLiteral("t"), QStringLiteral("d"), QStringLiteral("卷"));
    SANLogEntry b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    b.relatedAsset = SANAsset::volumes;
    EXPECT_NE(a, b);
    b = a;
    b.timestamp = a.timestamp.addSecs(1);
    EXPECT_NE(a, b);
}
