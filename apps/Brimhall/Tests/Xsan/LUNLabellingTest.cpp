/*
 * Follows the labelling commands from the assignments to the cvlabel runs, the list file and the
 * labels on the demo disks. The plain way reads the template with -c, checks the batch, writes a
 * list file and tries up to four sets of options on it. The thorough way checks first, clears each
 * disk, takes the same writing path and then rechecks with -L. The tests read the recorded runs to
 * prove the order, and the temporary folder to prove that the list is gone after success and
 * failure alike.
 */
#include "XsanTestSupport.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Points the user's temporary folder at a fresh one for the test, so leftovers can be seen.
class TempFolderScope {
public:
    // The new folder is created while the members are initialised, before TMPDIR changes, so it
    // lies in the previous temporary folder and not inside itself.
    TempFolderScope() : m_previous(qgetenv("TMPDIR")) { qputenv("TMPDIR", m_dir.path().toLocal8Bit()); }
    // Runs before the members are destroyed, so TMPDIR no longer names the folder when
    // QTemporaryDir removes it.
    ~TempFolderScope() { qputenv("TMPDIR", m_previous); }
    // Counts folders as well as files, since the list file is written inside a folder of its own
    // and either could be left behind.
    QStringList leftovers() const { return QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
};

// Keeps the order and any repeats of the input, because the tests depend on which bad entry comes
// first.
QList<LUNLabelAssignment> assignments(std::initializer_list<std::pair<const char*, const char*>> list) {
    QList<LUNLabelAssignment> out;
    for (const auto& [device, label] : list)
        out.append({QString::fromUtf8(device), QString::fromUtf8(label)});
    return out;
}

// The label is inserted exactly as given, line break included, so the tests also check that the
// message does not trim it.
QString badLabel(const QString& label) {
    return QStringLiteral("非法标签名「") + label +
           QStringLiteral("」。需以字母开头，仅含字母、数字、连字符、下划线。");
}

const QString kRecheckFailure =
    QStringLiteral("已清除并重写标签，但 SAN 配置仍与磁盘标签不一致。\n说明磁盘标签已更新，但某处配置仍引用旧名。\n"
                   "可选：1) 把标签改回配置期望的旧名；2) 在卷配置中更新对该 LUN 的引用后再刷新。");

// The runs with the list file's path replaced by "LIST".
QList<QStringList> runsWithList(const XsanHost& host) {
    // The list file has a different random name in every run. With that name replaced, whole runs
    // can be compared as literals, while runs that do not end in .txt, such as -c or -L, stay as
    // they are.
    QList<QStringList> runs = host.cvlabelRuns();
    for (QStringList& run : runs)
        if (!run.isEmpty() && run.last().endsWith(QLatin1String(".txt")))
            run.last() = QStringLiteral("LIST");
    return runs;
}

} // namespace

TEST(LUNLabelling, AnEmptyListRunsNothing) {
    XsanHost host;
    // Opened after the host, so only what appears from here on can count as a leftover.
    TempFolderScope temp;
    EXPECT_EQ(failureOf(host.backend->labelLUNs({})), std::nullopt);
    EXPECT_EQ(failureOf(host.backend->thoroughlyRelabelLUNs({})), std::nullopt);
    EXPECT_TRUE(host.cvlabelRuns().isEmpty());
    EXPECT_TRUE(temp.leftovers().isEmpty());
}

TEST(LUNLabelling, RefusesBadBatchesBeforeTouchingADisk) {
    // Covers labels first, then device paths, then whole batches. The last row spells one label
    // three ways, and the message must use the first spelling, LUN_A.
    const struct {
        QList<LUNLabelAssignment> labels;
        QString message;
    } cases[] = {
        {assignments({{"/dev/rdisk8", "1LUN"}}), badLabel(QStringLiteral("1LUN"))},
        {assignments({{"/dev/rdisk8", "LUN 1"}}), badLabel(QStringLiteral("LUN 1"))},
        {assignments({{"/dev/rdisk8", "LUN.1"}}), badLabel(QStringLiteral("LUN.1"))},
        {assignments({{"/dev/rdisk8", ""}}), badLabel(QString())},
        // A trailing line break would start a line of its own in the list file.
        {assignments({{"/dev/rdisk8", "LUN_1\n"}}), badLabel(QStringLiteral("LUN_1\n"))},
        {assignments({{"/dev/rdisk8", "Диск"}}), badLabel(QStringLiteral("Диск"))},
        {assignments({{"disk4", "LUN_A"}}), QStringLiteral("非法设备路径：disk4")},
        {assignments({{"/dev/", "LUN_A"}}), QStringLiteral("非法设备路径：/dev/")},
        {assignments({{"/dev/rdisk8 -r", "LUN_A"}}), QStringLiteral("非法设备路径：/dev/rdisk8 -r")},
        {assignments({{"/dev/rdisk8\n", "LUN_A"}}), QStringLiteral("非法设备路径：/dev/rdisk8\n")},
        {{{QStringLiteral("/dev/rdisk\x01"
                          "8"),
           QStringLiteral("LUN_A")}},
         QStringLiteral("非法设备路径：/dev/rdisk\x01"
                        "8")},
        // The first bad one of a batch is named, and nothing of the good ones is written either.
        {assignments({{"/dev/rdisk8", "LUN_A"}, {"/dev/rdisk9", "9LUN"}}), badLabel(QStringLiteral("9LUN"))},
        {assignments({{"/dev/rdisk8", "LUN_A"}, {"/dev/rdisk9", "lun_a"}, {"/dev/rdisk7", "Lun_A"}}),
         QStringLiteral("标签重复：LUN_A")},
    };
    // One host serves all the cases, so a label changed by one of them would still show in the
    // comparison after the loop.
    XsanHost host;
    TempFolderScope temp;
    const QMap<QString, QString> before = host.diskLabels();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        // Empties the record of runs, so the check below sees those of this call alone. It is
        // emptied again before the thorough way for the same reason.
        host.root.clearJournal();
        EXPECT_EQ(failureOf(host.backend->labelLUNs(c.labels)), c.message);
        // The plain way reads the template first; neither way writes a list or clears a label.
        EXPECT_EQ(host.cvlabelRuns(), argLists({{"-c"}}));
        host.root.clearJournal();
        EXPECT_EQ(failureOf(host.backend->thoroughlyRelabelLUNs(c.labels)), c.message);
        // No run at all, not even a clear: the thorough way must refuse a bad batch before -U
        // could remove a label it would then not rewrite.
        EXPECT_TRUE(host.cvlabelRuns().isEmpty());
    }
    EXPECT_EQ(host.diskLabels(), before);
    EXPECT_TRUE(temp.leftovers().isEmpty());
}

TEST(LUNLabelling, WritesAListWithTemplateSectorsAndRemovesIt) {
    XsanHost host;
    TempFolderScope temp;
    EXPECT_EQ(failureOf(host.backend->labelLUNs(assignments({{"/dev/rdisk8", "LUN_01"}, {"/dev/disk9", "Data-2"}}))),
              std::nullopt);
    const QList<QStringList> runs = host.cvlabelRuns();
    // The first attempt succeeds, so the template and one write are the only runs; more would mean
    // that a fallback was tried needlessly.
    ASSERT_EQ(runs.size(), 2);
    EXPECT_EQ(runs[0], args({"-c"}));
    ASSERT_EQ(runs[1].size(), 4);
    EXPECT_EQ(runs[1].mid(0, 3), args({"-f", "-r", "-w"}));
    // The folder path is escaped because it may hold characters with a meaning in a pattern. The
    // six free characters are the random part of the folder's name, and the file name ends in an
    // upper-case UUID.
    static const QRegularExpression listPath(
        QStringLiteral("^%1/tolvane-cvlabels-[^/]{6}/tolvane-cvlabels-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-"
                       "[0-9A-F]{12}\\.txt$")
            .arg(QRegularExpression::escape(temp.path())));
    EXPECT_TRUE(listPath.match(runs[1][3]).hasMatch()) << runs[1][3].toStdString();

    const QStringList lines = host.lastLabelList().split(QLatin1Char('\n'));
    // A header, two entries and the empty piece after the final line break, which shows that the
    // last entry is a complete line.
    ASSERT_EQ(lines.size(), 4);
    static const QRegularExpression header(
        QStringLiteral("^# Tolvane cvlabel list \u2014 generated \\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}Z$"));
    EXPECT_TRUE(header.match(lines[0]).hasMatch()) << lines[0].toStdString();
    // The sector count is taken from the template's line for this device and not from the
    // assignment, which carries only a path and a label.
    EXPECT_EQ(lines[1], QStringLiteral("LUN_01 /dev/rdisk8 7814037168 EFI"));
    EXPECT_EQ(lines[2], QStringLiteral("Data-2 /dev/disk9 - EFI")); // the template names it /dev/rdisk9 only
    EXPECT_EQ(lines[3], QString());

    EXPECT_EQ(host.diskLabels().value(QStringLiteral("/dev/rdisk8")), QStringLiteral("LUN_01"));
    // The assignment named /dev/disk9, yet the label lands on the disk recorded as /dev/rdisk9,
    // since both names mean one disk.
    EXPECT_EQ(host.diskLabels().value(QStringLiteral("/dev/rdisk9")), QStringLiteral("Data-2"));
    EXPECT_TRUE(temp.leftovers().isEmpty());
}

TEST(LUNLabelling, FallsBackThroughTheAttemptsInOrder) {
    {
        XsanHost host;
        // The fault matches only runs that begin with -f -r -w, so the next attempt, without -w,
        // goes through and no further one is made.
        host.root.addFault({{QStringLiteral("tool"), QStringLiteral("cvlabel")},
                            {QStringLiteral("argsPrefix"),
                             QJsonArray{QStringLiteral("-f"), QStringLiteral("-r"), QStringLiteral("-w")}},
                            {QStringLiteral("stderr"), QStringLiteral("cvlabel: illegal option -- w")},
                            {QStringLiteral("exit"), 1}});
        EXPECT_EQ(failureOf(host.backend->labelLUNs(assignments({{"/dev/rdisk8", "LUN_A"}}))), std::nullopt);
        EXPECT_EQ(runsWithList(host), argLists({{"-c"}, {"-f", "-r", "-w", "LIST"}, {"-f", "-r", "LIST"}}));
        EXPECT_EQ(host.diskLabels().value(QStringLiteral("/dev/rdisk8")), QStringLiteral("LUN_A"));
    }
    {
        XsanHost host;
        TempFolderScope temp;
        // This shorter prefix matches each of the four writing attempts but not -c, so the
        // template is still read and the failure comes after the last attempt.
        host.root.addFault({{QStringLiteral("tool"), QStringLiteral("cvlabel")},
                            {QStringLiteral("argsPrefix"), QJsonArray{QStringLiteral("-f")}},
                            {QStringLiteral("stderr"), QStringLiteral("Usage: cvlabel -f [-r] [-w] label_file")},
                            {QStringLiteral("exit"), 1}});
        EXPECT_EQ(failureOf(host.backend->labelLUNs(assignments({{"/dev/rdisk8", "LUN_A"}}))),
                  QStringLiteral("标记参数无效。请检查标签名与设备。"));
        EXPECT_EQ(
            runsWithList(host),
            argLists({{"-c"}, {"-f", "-r", "-w", "LIST"}, {"-f", "-r", "LIST"}, {"-f", "-w", "LIST"}, {"-f", "LIST"}}));
        EXPECT_TRUE(temp.leftovers().isEmpty());
    }
}

TEST(LUNLabelling, PlainWayFailsOnAConfigurationMismatch) {
    XsanHost host;
    TempFolderScope temp;
    // Media_D1's disk given another label: written, then reported against the volume's configuration.
    EXPECT_EQ(failureOf(host.backend->labelLUNs(assignments({{"/dev/rdisk3", "Media_X"}}))),
              QStringLiteral("磁盘已写入标签「Media_X」，但 SAN 配置仍期望「Media_D1」，因此显示不可用。\n"
                             "处理：把标签改回「Media_D1」，或更新卷配置里对该 LUN 的引用后再刷新。"));
    // The failure is reported after the fact: the disk keeps its new label, and nothing restores
    // the old one.
    EXPECT_EQ(host.diskLabels().value(QStringLiteral("/dev/rdisk3")), QStringLiteral("Media_X"));
    EXPECT_TRUE(temp.leftovers().isEmpty());
}

TEST(LUNLabelling, ThoroughWayClearsWritesAndRechecks) {
    {
        XsanHost host;
        EXPECT_EQ(failureOf(host.backend->thoroughlyRelabelLUNs(assignments({{"/dev/rdisk6", "Archive_D1"}}))),
                  std::nullopt);
        // The order matters: the old label is cleared by device before the template is read and
        // the list written, and -L comes last so that it sees the new label.
        EXPECT_EQ(runsWithList(host),
                  argLists({{"-f", "-U", "/dev/rdisk6"}, {"-c"}, {"-f", "-r", "-w", "LIST"}, {"-L"}}));
        EXPECT_EQ(host.diskLabels().value(QStringLiteral("/dev/rdisk6")), QStringLiteral("Archive_D1"));
    }
    {
        // A clear that fails is passed over; nothing unlabels by the new label.
        XsanHost host;
        // Matches only the clear of this one device, so the later steps run normally and show that
        // its exit code does not stop them.
        host.cvlabelFault(args({"-f", "-U", "/dev/rdisk8"}), {{QStringLiteral("exit"), 1}});
        EXPECT_EQ(failureOf(host.backend->thoroughlyRelabelLUNs(assignments({{"/dev/rdisk8", "Spare_01"}}))),
                  std::nullopt);
        EXPECT_EQ(runsWithList(host),
                  argLists({{"-f", "-U", "/dev/rdisk8"}, {"-c"}, {"-f", "-r", "-w", "LIST"}, {"-L"}}));
        // rdisk7 already bears Spare_01. A clear that went by label instead of by device would
        // have hit this disk, so its label must still be there.
        EXPECT_EQ(host.diskLabels().value(QStringLiteral("/dev/rdisk7")), QStringLiteral("Spare_01"));
    }
}

TEST(LUNLabelling, RecheckLooksAtTheDevicesOwnLine) {
    {
        // The demo's mismatched disk stays unusable on its own line; relabelling another disk is still fine.
        XsanHost host;
        // The listing still holds an Unusable mark on the line of rdisk6, so a search through the
        // whole output would fail this relabel wrongly.
        EXPECT_EQ(failureOf(host.backend->thoroughlyRelabelLUNs(assignments({{"/dev/rdisk8", "LUN_A"}}))),
                  std::nullopt);
    }
    {
        XsanHost host;
        // The volume still expects Media_D1 on this disk, so its own line stays unusable after the
        // rewrite and the recheck must fail.
        EXPECT_EQ(failureOf(host.backend->thoroughlyRelabelLUNs(assignments({{"/dev/rdisk3", "Media_X"}}))),
                  kRecheckFailure);
    }
    {
        // The word in the new label is not cvlabel's mark.
        XsanHost host;
        // A plain search of the device's line for "Unusable" would find the label itself; the mark
        // counts only in its brackets at the end of the line.
        EXPECT_EQ(failureOf(host.backend->thoroughlyRelabelLUNs(assignments({{"/dev/rdisk8", "Unusable_D1"}}))),
                  std::nullopt);
        EXPECT_EQ(host.diskLabels().value(QStringLiteral("/dev/rdisk8")), QStringLiteral("Unusable_D1"));
    }
    {
        // The listing names the block device, the assignment the raw one.
        XsanHost host;
        // Replaces the output of -L alone, so clearing and writing work as usual. The first line
        // is a healthy disk, and the second carries the mark under the twin name of the assigned
        // device.
        host.cvlabelFault(args({"-L"}), {{QStringLiteral("stdout"),
                                          QStringLiteral("/dev/rdisk7 [A B] acfs-EFI \"Spare_01\"\n"
                                                         "/dev/disk8 [SEAGATE ST4000NM0023 0004] acfs-EFI \"LUN_A\" "
                                                         "[Unusable: label not verified]\n")},
                                         {QStringLiteral("exit"), 0}});
        EXPECT_EQ(failureOf(host.backend->thoroughlyRelabelLUNs(assignments({{"/dev/rdisk8", "LUN_A"}}))),
                  kRecheckFailure);
    }
}

TEST(LUNLabelling, RunnerErrorsPassThroughAndTheListIsRemoved) {
    XsanHost host;
    TempFolderScope temp;
    // Signed out while the template is read: the first attempt on the written list is refused by the runner.
    QTimer::singleShot(0, host.session.get(), [&host] { host.session->logout(); });
    EXPECT_EQ(failureOf(host.backend->labelLUNs(assignments({{"/dev/rdisk8", "LUN_A"}}))),
              QStringLiteral("尚未登录管理员账户"));
    // The refused write never reaches cvlabel, so only the template run is recorded.
    EXPECT_EQ(host.cvlabelRuns(), argLists({{"-c"}}));
    // The list had already been written when the runner refused, so its removal must not depend on
    // an attempt having run.
    EXPECT_TRUE(temp.leftovers().isEmpty());
    EXPECT_EQ(host.diskLabels().value(QStringLiteral("/dev/rdisk8")), QString());
}
