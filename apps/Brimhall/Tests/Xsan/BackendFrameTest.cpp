/*
 * Checks the text and values the backend hands to its callers: messages made from a finished
 * command's output, errors and LUN scan states rendered in a chosen language, and the small
 * matching and quoting helpers beneath them. Most tests are tables of input and exact expected
 * text, run row by row through one function, so a changed word or line break fails here. The last
 * test goes through a whole simulated host instead, and checks which failure is reported first and
 * that the host's journal stays empty.
 */
#include "ChineseText.h"
#include "Runner/TextRules.h"
#include "Services/BackendError.h"
#include "Services/LUNQueryStatus.h"
#include "Services/XsanOutputParser.h"
#include "Services/XsanRules.h"
#include "XsanTestSupport.h"

#include <gtest/gtest.h>

namespace {

// A finished command, built without running one. The arguments go output first and error text
// second, while the failure message puts the error text first, so "world" with "  hello \n" reads
// "hello\nworld".
PrivilegedRunner::Result run(int code, const QString& out, const QString& err) {
    PrivilegedRunner::Result r;
    r.exitCode = code;
    r.stdoutText = out;
    r.stderrText = err;
    return r;
}

// Shared by the error test and the labelling test, which ties the text an error renders to the
// text a failed labelling call reports.
const QString kSudoRequired = QStringLiteral("需要管理员权限，请注销后重新登录管理员账户");
const QString kToolsMissing = QStringLiteral("本机未安装或未找到 Xsan 管理组件");

// One assignment in a list, as the labelling calls take it. The defaults are a full device path
// and a plain label; a test passes others, such as "disk4" without its /dev/ and "1bad", to show
// that an earlier check answers before the arguments matter.
QList<LUNLabelAssignment> oneLabel(const char* device = "/dev/rdisk8", const char* label = "LUN_A") {
    return {{QString::fromUtf8(device), QString::fromUtf8(label)}};
}

} // namespace

// Each stream is trimmed by itself, and an empty one leaves no stray line break. The exit status
// is named only when both are blank after trimming, so whitespace alone counts as no output, and a
// negative status is printed as it is.
TEST(BackendFrame, FailureMessageJoinsTrimmedOutputsOrNamesTheExitStatus) {
    // Longer than the 800 characters a message keeps. The accented row below has 900 characters in
    // 901 code units; its expected text has 800 characters in 801 units, so a cut at 800 units
    // would come out one letter short.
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

// The same error gives its text in the language asked for through message(), while what() is
// expected in English here. The kind is checked apart from the wording, so code can tell errors
// apart without comparing text.
TEST(BackendFrame, ErrorsDescribeThemselves) {
    EXPECT_EQ(BackendError::operationFailed(UiText("volume.error.nameEmpty")).message().render(AppLanguage::zhHans),
              QStringLiteral("卷名称不能为空"));
    EXPECT_EQ(BackendError::toolchainMissing().message().render(AppLanguage::zhHans), kToolsMissing);
    EXPECT_EQ(BackendError::sudoRequired().message().render(AppLanguage::zhHans), kSudoRequired);
    EXPECT_EQ(BackendError::sudoRequired().kind, BackendError::Kind::sudoRequired);
    EXPECT_STREQ(BackendError::toolchainMissing().what(),
                 "The Xsan admin tools are not installed or were not found on this Mac");
}

TEST(BackendFrame, CvlabelOutputIsReadByTheShapeOfItsLines) {
    const QString usage = QStringLiteral("标记参数无效。请检查标签名与设备。");
    const QString privileges = QStringLiteral("权限不足：请确认管理员权限已就绪后重试。");
    // The tool names the expected label first and the found one second; the message turns them
    // round. From "expected <LUN07> found <LUN01>", LUN01 is the label on the disk and LUN07 the
    // one the configuration wants.
    const QString mismatch = QStringLiteral("磁盘已写入标签「LUN01」，但 SAN 配置仍期望「LUN07」，因此显示不可用。\n"
                                            "处理：把标签改回「LUN07」，或更新卷配置里对该 LUN 的引用后再刷新。");
    // Chosen when a device line carries the "[Unusable:" mark but no complete expected and found
    // pair is there to name both labels. The colon matters: an inquiry string that merely starts
    // with "Unusable" falls through to the general failure.
    const QString unusable = QStringLiteral("标记可能已写入，但配置期望的标签与磁盘不一致。请刷新查看详情。");
    const QString failed = QStringLiteral("LUN 标记失败");
    const QString thousand = QString(1000, QLatin1Char('y'));
    // The message, then the tool's lines kept as details: only a failure of no known shape has any.
    const struct {
        QString output;
        QString message;
        // At most one entry, which holds the whole trimmed output with its inner line breaks, not
        // one entry per line. It is cut at 800 characters like the failure message. Blank output
        // has nothing to keep, so its summary says so instead.
        QStringList details;
    } cases[] = {
        {QStringLiteral(" \n \n"), QStringLiteral("LUN 标记失败（无详细说明）"), {}},
        {QStringLiteral("usage: cvlabel -l | -L"), usage, {}},
        {QStringLiteral("Usage: cvlabel -l [-s] | -L [-a] | -j | -c | -f [-r] [-w] label_file | -f -U device | "
                        "-f -u label\n"),
         usage,
         {}},
        {QStringLiteral("cvlabel: Insufficient Administrative privileges"), privileges, {}},
        {QStringLiteral("*** Label verify failed for device /dev/rdisk7!\n    expected <LUN07> found <LUN01>\n"),
         mismatch,
         {}},
        {QStringLiteral("*** Label verify failed on\ndevice /dev/disk7!\nexpected <LUN07> found <LUN01>\n"),
         mismatch,
         {}},
        // A write whose labels disagree with the configuration: the mismatch says more than the unusable mark.
        {QStringLiteral("Labeling /dev/rdisk7 as \"LUN01\"... done\n"
                        "*** Label verify failed for device /dev/rdisk7!\n    expected <LUN07> found <LUN01>\n"
                        "/dev/rdisk7 [SEAGATE ST4000NM0023 0004] [Unusable: label does not match the configuration]\n"),
         mismatch,
         {}},
        {QStringLiteral("expected <LUN07>\n/dev/rdisk7 [Unusable: label]"), unusable, {}},
        // The words inside a label, an inquiry or a device line are no complaint of the tool.
        {QStringLiteral("cvlabel: /dev/rdisk5 is already labeled \"Unusable_D1\"; use -r to relabel\n"),
         failed,
         {QStringLiteral("cvlabel: /dev/rdisk5 is already labeled \"Unusable_D1\"; use -r to relabel")}},
        {QStringLiteral("Labeling /dev/rdisk5 as \"Usage_Logs\"... done\n"
                        "cvlabel: write failed on /dev/rdisk6: Input/output error\n"),
         failed,
         {QStringLiteral("Labeling /dev/rdisk5 as \"Usage_Logs\"... done\n"
                         "cvlabel: write failed on /dev/rdisk6: Input/output error")}},
        {QStringLiteral("/dev/rdisk5 [Unusable Corp insufficient administrative privileges] acfs-EFI \"X\" Sectors 9 "
                        "Sector Size 512\ncvlabel: malformed line in label file: X\n"),
         failed,
         {QStringLiteral("/dev/rdisk5 [Unusable Corp insufficient administrative privileges] acfs-EFI \"X\" Sectors 9 "
                         "Sector Size 512\ncvlabel: malformed line in label file: X")}},
        {QStringLiteral("cvlabel: no disk is labeled \"expected <A> found <B>\"\n"),
         failed,
         {QStringLiteral("cvlabel: no disk is labeled \"expected <A> found <B>\"")}},
        // A reason the runner knows is named; the lines stay behind it.
        {QStringLiteral("  cvlabel: cannot open device /dev/rdisk99: No such file or directory\n"),
         QStringLiteral("文件或文件夹不存在。"),
         {QStringLiteral("cvlabel: cannot open device /dev/rdisk99: No such file or directory")}},
        {thousand, failed, {QString(800, QLatin1Char('y'))}},
    };
    // The rows have no names, so the tool's output is printed to tell which one failed.
    for (const auto& c : cases) {
        const UiText text = XsanOutputParser::friendlyCvlabelError(c.output);
        EXPECT_EQ(zh(text.summary()), c.message) << c.output.toStdString();
        EXPECT_EQ(text.details(), c.details) << c.output.toStdString();
    }
}

TEST(BackendFrame, MatchGroupAndShellQuote) {
    // The pattern is lower case and the text upper case, so matching ignores case. Callers need
    // not list the spellings a tool may use.
    EXPECT_EQ(XsanOutputParser::matchGroup(QStringLiteral("EXPECTED <Data1>"), QStringLiteral("expected\\s*<([^>]+)>")),
              QStringLiteral("Data1"));
    // The captured text comes back untrimmed, with the spaces on both sides; a caller that wants a
    // clean path must trim it.
    EXPECT_EQ(XsanOutputParser::matchGroup(QStringLiteral("path: /tmp/x "), QStringLiteral("path:(.*)")),
              QStringLiteral(" /tmp/x "));
    // Three ways to get no value rather than an empty string: a group that took no part in the
    // match, a pattern without a group, and a pattern that does not compile.
    EXPECT_FALSE(XsanOutputParser::matchGroup(QStringLiteral("abc"), QStringLiteral("(x)?abc")).has_value());
    EXPECT_FALSE(XsanOutputParser::matchGroup(QStringLiteral("abc"), QStringLiteral("abc")).has_value());
    EXPECT_FALSE(XsanOutputParser::matchGroup(QStringLiteral("abc"), QStringLiteral("([a")).has_value());

    // A single quote cannot be escaped inside single quotes, so the quoting is closed, an escaped
    // quote added, and the quoting opened again: O'Brien becomes 'O'\''Brien'.
    EXPECT_EQ(TextRules::shellQuote(QStringLiteral("O'Brien")), QStringLiteral("'O'\\''Brien'"));
    // Inside single quotes the shell expands nothing, so the dollar sign, backticks and double
    // quotes pass through unchanged.
    EXPECT_EQ(TextRules::shellQuote(QStringLiteral("$(rm -rf /) `x` \"y\"")),
              QStringLiteral("'$(rm -rf /) `x` \"y\"'"));
}

// A scan that succeeded with no devices has its own title and message, apart from one that found
// some: ok(0) reads "No LUNs found", while ok(3) shares the title "No LUNs" with the idle state.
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
    for (const auto& c : cases) {
        EXPECT_EQ(c.status.emptyTitle().render(AppLanguage::english), QString::fromUtf8(c.enTitle));
        EXPECT_EQ(c.status.emptyMessage().render(AppLanguage::english), QString::fromUtf8(c.enMessage));
        EXPECT_EQ(c.status.emptyTitle().render(AppLanguage::zhHans), QString::fromUtf8(c.zhTitle));
        EXPECT_EQ(c.status.emptyMessage().render(AppLanguage::zhHans), QString::fromUtf8(c.zhMessage));
    }
    // A status made with no arguments is the idle one, so a fresh field already reads "Not
    // refreshed yet."
    EXPECT_EQ(LUNQueryStatus(), LUNQueryStatus::idle());
    EXPECT_EQ(LUNQueryStatus::ok(2, QStringLiteral("a")), LUNQueryStatus::ok(2, QStringLiteral("a")));
    // The second argument counts in the comparison although neither the title nor the message
    // shows it, so two statuses that read the same can still differ.
    EXPECT_NE(LUNQueryStatus::ok(2, QStringLiteral("a")), LUNQueryStatus::ok(2, QStringLiteral("b")));
    EXPECT_NE(LUNQueryStatus::failed(UiText::raw(QStringLiteral("a"))), LUNQueryStatus::ok(0, QStringLiteral("a")));
}

TEST(BackendFrame, LabellingChecksPrivilegesThenTheToolBeforeAnything) {
    {
        // Both conditions fail here, no privileges and no tool, and the privileges are what gets
        // reported. That fixes the order of the two checks.
        XsanHost host(QStringLiteral("demo"), XsanHost::Privileges::notReady);
        host.removeTool(QStringLiteral("/System/Library/Filesystems/acfs.fs/Contents/bin/cvlabel"));
        EXPECT_EQ(failureOf(host.backend->labelLUNs(oneLabel())), kSudoRequired);
        EXPECT_EQ(failureOf(host.backend->thoroughlyRelabelLUNs(oneLabel("disk4", "1bad"))), kSudoRequired);
        EXPECT_TRUE(host.root.journal().isEmpty());
    }
    {
        // With the host's default privileges the missing tool is reported, even for the odd device
        // and label, so the tool is looked for before the arguments are judged.
        XsanHost host;
        host.removeTool(QStringLiteral("/System/Library/Filesystems/acfs.fs/Contents/bin/cvlabel"));
        EXPECT_EQ(failureOf(host.backend->labelLUNs(oneLabel("disk4", "1bad"))), kToolsMissing);
        EXPECT_EQ(failureOf(host.backend->thoroughlyRelabelLUNs(oneLabel())), kToolsMissing);
        // Both calls failed before leaving an entry in the journal, so a refused labelling has no
        // recorded step to undo.
        EXPECT_TRUE(host.root.journal().isEmpty());
    }
}
