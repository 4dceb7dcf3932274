#include "ChineseText.h"
#include "Services/BackendError.h"
#include "Services/LUNQueryStatus.h"
#include "Runner/TextRules.h"
#include "Services/XsanOutputParser.h"
#include "Services/XsanRules.h"
#include "XsanTestSupport.h"

#include <gtest/gtest.h>

namespace {

PrivilegedRunner::Result run(int code, const QString& out, const QString& err) {
    PrivilegedRunner::Result r;
    r.exitCode = code;
    r.stdoutText = out;
    r.stderrText = err;
    return r;
}

const QString kSudoRequired = QStringLiteral("需要管理员权限，请注销后重新登录管理员账户");
const QString kToolsMissing = QStringLiteral("本机未安装或未找到 Xsan 管理组件");

QList<LUNLabelAssignment> oneLabel(const char* device = "/dev/rdisk8", const char* label = "LUN_A") {
    return {{QString::fromUtf8(device), QString::fromUtf8(label)}};
}

} // namespace

TEST(BackendFrame, FailureMessageJoinsTrimmedOutputsOrNamesTheExitStatus) {
    const QString thousand = QString(1000, QLatin1Char('x'));
    const struct {
        PrivilegedRunner::Result result;
        QString message;
    } cases[] = {
        {run(1, QStringLiteral("world"), QStringLiteral("  hello \n")), QStringLiteral("hello\nworld")},
        {run(1, QStringLiteral("\n out \n"), QString()), QStringLiteral("out")},
        {run(3, QStringLiteral(" \n\t "), QString()), QStringLiteral("操作失败（退出码 3）")},
        {run(-1, QString(), QString()), QStringLiteral("操作失败（退出码 -1）")},
        {run(1, thousand, QString()), QString(800, QLatin1Char('x'))},
        // Characters as the user sees them: a letter written as two code points is never split.
        {run(1, QString(900, QChar(0x00E9)).replace(0, 1, QStringLiteral("e\u0301")), QString()),
         QStringLiteral("e\u0301") + QString(799, QChar(0x00E9))},
    };
    for (const auto& c : cases)
        EXPECT_EQ(XsanOutputParser::xsanctlFailureMessage(c.result), c.message);
}

TEST(BackendFrame, ErrorsDescribeThemselves) {
    EXPECT_EQ(BackendError::operationFailed(UiText("volume.error.nameEmpty")).message().render(AppLanguage::zhHans),
              QStringLiteral("卷名称不能为空"));
    EXPECT_EQ(BackendError::toolchainMissing().message().render(AppLanguage::zhHans), kToolsMissing);
    EXPECT_EQ(BackendError::sudoRequired().message().render(AppLanguage::zhHans), kSudoRequired);
    EXPECT_EQ(BackendError::sudoRequired().kind, BackendError::Kind::sudoRequired);
    EXPECT_STREQ(BackendError::toolchainMissing().what(),
                 "The Xsan admin tools are not installed or were not found on this Mac");
}

TEST(BackendFrame, CvlabelOutputBecomesAFriendlyMessage) {
    const QString thousand = QString(1000, QLatin1Char('y'));
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral(" \n \n"), QStringLiteral("LUN 标记失败（无详细说明）")},
        {QStringLiteral("usage: cvlabel -l | -L"), QStringLiteral("标记参数无效。请检查标签名与设备。")},
        {QStringLiteral("cvlabel: Insufficient Administrative privileges"),
         QStringLiteral("权限不足：请确认管理员权限已就绪后重试。")},
        {QStringLiteral("*** Label verify failed for device /dev/rdisk7!\n    expected <LUN07> found <LUN01>\n"),
         QStringLiteral("磁盘已写入标签「LUN01」，但 SAN 配置仍期望「LUN07」，因此显示不可用。\n"
                        "处理：把标签改回「LUN07」，或更新卷配置里对该 LUN 的引用后再刷新。")},
        {QStringLiteral("expected <LUN07>\n/dev/rdisk7 [Unusable: label]"),
         QStringLiteral("标记可能已写入，但配置期望的标签与磁盘不一致。请刷新查看详情。")},
        {thousand, QString(400, QLatin1Char('y'))},
        {QStringLiteral("  cvlabel: cannot open device /dev/rdisk99\n"),
         QStringLiteral("cvlabel: cannot open device /dev/rdisk99")},
    };
    for (const auto& [output, message] : cases)
        EXPECT_EQ(XsanOutputParser::friendlyCvlabelError(output), message) << output.toStdString();
}

TEST(BackendFrame, MatchGroupAndShellQuote) {
    EXPECT_EQ(XsanOutputParser::matchGroup(QStringLiteral("EXPECTED <Data1>"), QStringLiteral("expected\\s*<([^>]+)>")),
              QStringLiteral("Data1"));
    EXPECT_EQ(XsanOutputParser::matchGroup(QStringLiteral("path: /tmp/x "), QStringLiteral("path:(.*)")),
              QStringLiteral(" /tmp/x "));
    EXPECT_FALSE(XsanOutputParser::matchGroup(QStringLiteral("abc"), QStringLiteral("(x)?abc")).has_value());
    EXPECT_FALSE(XsanOutputParser::matchGroup(QStringLiteral("abc"), QStringLiteral("abc")).has_value());
    EXPECT_FALSE(XsanOutputParser::matchGroup(QStringLiteral("abc"), QStringLiteral("([a")).has_value());

    EXPECT_EQ(TextRules::shellQuote(QStringLiteral("O'Brien")), QStringLiteral("'O'\\''Brien'"));
    EXPECT_EQ(TextRules::shellQuote(QStringLiteral("$(rm -rf /) `x` \"y\"")),
              QStringLiteral("'$(rm -rf /) `x` \"y\"'"));
}

TEST(BackendFrame, LunQueryStatusTextsFollowTheLanguage) {
    const struct {
        LUNQueryStatus status;
        const char* enTitle;
        const char* enMessage;
        const char* zhTitle;
        const char* zhMessage;
    } cases[] = {
        {LUNQueryStatus::failed(UiText::raw(QStringLiteral("boom"))), "LUN scan failed",
         "Failed to scan storage devices: boom", "LUN 扫描失败", "扫描存储设备失败：boom"},
        {LUNQueryStatus::ok(3, QStringLiteral("cvlabel -L + cvlabel -c")), "No LUNs", "Loaded 3 LUNs.", "暂无 LUN",
         "已加载 3 个 LUN。"},
        {LUNQueryStatus::ok(0, QStringLiteral("cvlabel")), "No LUNs found",
         "Scan completed; no SAN storage devices found (normal without FC/SAN disks).", "未发现 LUN",
         "已扫描本机存储，当前没有可用的 SAN 存储设备（无 FC/SAN 盘时为空是正常的）。"},
        {LUNQueryStatus::idle(), "No LUNs", "Not refreshed yet.", "暂无 LUN", "尚未刷新。"},
        {LUNQueryStatus::toolMissing(), "Storage label tools missing",
         "This Mac is missing components required to list Xsan storage devices.", "缺少存储标签组件",
         "本机缺少列出 Xsan 存储设备所需的组件。"},
        {LUNQueryStatus::sudoRequired(), "Admin privileges required",
         "Admin privileges are required to scan LUNs. Confirm the toolbar shows privileges ready, then refresh.",
         "需要管理员权限", "需要管理员权限才能扫描 LUN。请确认登录后右上角显示「管理员权限已就绪」，再点刷新。"},
    };
    LanguageScope scope(AppLanguage::english);
    for (const auto& c : cases) {
        LanguageManager::shared().setLanguage(AppLanguage::english);
        EXPECT_EQ(c.status.emptyTitle(), QString::fromUtf8(c.enTitle));
        EXPECT_EQ(c.status.emptyMessage(), QString::fromUtf8(c.enMessage));
        LanguageManager::shared().setLanguage(AppLanguage::zhHans);
        EXPECT_EQ(c.status.emptyTitle(), QString::fromUtf8(c.zhTitle));
        EXPECT_EQ(c.status.emptyMessage(), QString::fromUtf8(c.zhMessage));
    }
    EXPECT_EQ(LUNQueryStatus(), LUNQueryStatus::idle());
    EXPECT_EQ(LUNQueryStatus::ok(2, QStringLiteral("a")), LUNQueryStatus::ok(2, QStringLiteral("a")));
    EXPECT_NE(LUNQueryStatus::ok(2, QStringLiteral("a")), LUNQueryStatus::ok(2, QStringLiteral("b")));
    EXPECT_NE(LUNQueryStatus::failed(UiText::raw(QStringLiteral("a"))), LUNQueryStatus::ok(0, QStringLiteral("a")));
}

TEST(BackendFrame, LabellingChecksPrivilegesThenTheToolBeforeAnything) {
    {
        XsanHost host(QStringLiteral("demo"), XsanHost::Privileges::notReady);
        host.removeTool(QStringLiteral("/System/Library/Filesystems/acfs.fs/Contents/bin/cvlabel"));
        EXPECT_EQ(failureOf(host.backend->labelLUNs(oneLabel())), kSudoRequired);
        EXPECT_EQ(failureOf(host.backend->thoroughlyRelabelLUNs(oneLabel("disk4", "1bad"))), kSudoRequired);
        EXPECT_TRUE(host.root.journal().isEmpty());
    }
    {
        XsanHost host;
        host.removeTool(QStringLiteral("/System/Library/Filesystems/acfs.fs/Contents/bin/cvlabel"));
        EXPECT_EQ(failureOf(host.backend->labelLUNs(oneLabel("disk4", "1bad"))), kToolsMissing);
        EXPECT_EQ(failureOf(host.backend->thoroughlyRelabelLUNs(oneLabel())), kToolsMissing);
        EXPECT_TRUE(host.root.journal().isEmpty());
    }
}
