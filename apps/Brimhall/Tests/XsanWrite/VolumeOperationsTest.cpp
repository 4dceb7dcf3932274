// Volume start, stop and creation: argument vectors, fallbacks, the activation script and every fixed text.
#include "Services/BackendError.h"
#include "XsanWriteSupport.h"

#include <gtest/gtest.h>

namespace {

// Checks the volume operations by the error text they return and by the order and arguments of the
// runs the simulated host journals. Creation validates the request, runs addVolume, and then takes
// the same route as a plain start: startVolume, with start as fallback, activation through a bash
// script that feeds cvadmin, then mount. Stopping runs stopVolume with unmount as fallback. Tests
// steer this route with faults that make a chosen verb answer in a set way. Faults and journal
// entries last until cleared, so tests with several phases clear them in between.
const QString kXsanctl = QStringLiteral("/xsanctl");

// Lets the tables below give a pool on one line, with its name as a plain literal read as UTF-8.
VolumePoolSpec pool(const char* name, VolumePoolRole role, QStringList labels) {
    return VolumePoolSpec{QString::fromUtf8(name), role, labels};
}

// The example request: pools given data first, name with a space on each side.
VolumeCreateSpec exampleSpec() {
    // The two flags become --enableACLs and --caseSensitive in the vector: the first is true, and
    // the second is false, which selects case sensitivity.
    return VolumeCreateSpec{QStringLiteral(" Media "),
                            true,
                            false,
                            {pool("Data", VolumePoolRole::data, {QStringLiteral("LUN3"), QStringLiteral("LUN4")}),
                             pool("Meta", VolumePoolRole::metadata, {QStringLiteral("LUN1")}),
                             pool("Journal", VolumePoolRole::journal, {QStringLiteral("LUN2")})}};
}

// GoogleTest builds a new fixture for each test, so no fault, journal entry or volume state passes
// from one test to the next. The helpers can be const because they change the simulated root's
// files, not the fixture's members.
class VolumeOperations : public ::testing::Test {
protected:
    XsanHost host;

    // addVolume accepted without touching the SAN, so the start that follows runs on the demo's Media.
    void acceptAddVolume() const {
        // Matches on the first argument alone, so the other verbs still reach the simulated tool
        // and act on its state.
        fault(host.root, QStringLiteral("xsanctl"),
              {{QStringLiteral("argsPrefix"), QJsonArray{QStringLiteral("addVolume")}}}, exits(0));
    }
    // Sets the answer of one verb, and despite its name the code may be 0, which models a tool
    // that reports trouble yet exits successfully. Text passed as err and text passed as out go to
    // different streams, because the backend can take its message from either.
    void failVerb(const char* verb, int code, const QString& err = {}, const QString& out = {}) const {
        fault(host.root, QStringLiteral("xsanctl"),
              {{QStringLiteral("argsPrefix"), QJsonArray{QString::fromUtf8(verb)}}}, exits(code, err, out));
    }
    // Gives the first argument of each xsanctl run in the order they ran, which is enough to check
    // which fallbacks were taken. A run without arguments would show as an empty string.
    QStringList verbs() const {
        QStringList out;
        for (const QStringList& run : runsOf(host.root, kXsanctl))
            out << run.value(0);
        return out;
    }
    // The path lies inside the simulated root, and the activation script quotes it in full, so
    // expected scripts must be built from it.
    QString cvadmin() const {
        return host.root.file(QStringLiteral("/System/Library/Filesystems/acfs.fs/Contents/bin/cvadmin"));
    }
};

TEST_F(VolumeOperations, CreationRunsTheExampleVectorThenStartsTheTrimmedName) {
    acceptAddVolume();
    EXPECT_EQ(errorOf(host.backend->createVolume(exampleSpec())), std::nullopt);
    const QList<QStringList> runs = runsOf(host.root, kXsanctl);
    // Guards the indexing below. Three runs also mean that the fallback start was not used after
    // startVolume succeeded.
    ASSERT_EQ(runs.size(), 3);
    // The pools come out as metadata, journal, data although the request gave data first; the LUNs
    // within a pool keep their order.
    EXPECT_EQ(
        runs[0],
        args({"addVolume",     "Media", "--enableACLs",  "--caseSensitive", "--storagePool", "Meta",     "--metadata",
              "--addLUN",      "LUN1",  "--storagePool", "Journal",         "--journal",     "--addLUN", "LUN2",
              "--storagePool", "Data",  "--data",        "--addLUN",        "LUN3",          "--addLUN", "LUN4"}));
    // Four arguments for verb, name and flags, five each for the metadata and journal pools with
    // one LUN, and seven for the data pool with two: 4 + 5 + 5 + 7 = 21.
    EXPECT_EQ(runs[0].size(), 21);
    EXPECT_EQ(runs[1], args({"startVolume", "Media"}));
    // Media is mounted already: the tool says so and the start counts as done.
    EXPECT_EQ(runs[2], args({"mount", "Media"}));
    for (const JournalEntry& e : host.root.journalFor(kXsanctl))
        EXPECT_TRUE(e.root);
    // Activation happens once per creation, through a single script.
    EXPECT_EQ(bashScripts(host.root).size(), 1);
}

// Proves the order by giving some requests more than one fault. The blank name with no pools at
// all is answered with the name message, so names are judged before pools.
TEST_F(VolumeOperations, RequestsAreCheckedInOrderBeforeAnythingRuns) {
    // These three pools form a valid set, so a case built on them fails for the one thing it
    // changes.
    const VolumePoolSpec md = pool("MD", VolumePoolRole::metadata, {QStringLiteral("A")});
    const VolumePoolSpec j = pool("J", VolumePoolRole::journal, {QStringLiteral("B")});
    const VolumePoolSpec d = pool("D", VolumePoolRole::data, {QStringLiteral("C")});
    const QString invalidName = QStringLiteral("卷名称无效：需以英文字母开头，仅可包含字母、数字、点、下划线与连字符");
    // A pool without LUNs counts as absent for its role, and a second journal pool is refused like
    // a missing one. The name of 71 characters is one over the limit of 70. The label " --data" is
    // quoted as "--data" in its message, so it is trimmed before the hyphen check and padding
    // cannot hide an option.
    const struct {
        VolumeCreateSpec spec;
        QString message;
    } cases[] = {
        {{QStringLiteral("   "), true, true, {}}, QStringLiteral("卷名称不能为空")},
        {{QStringLiteral("\n\t"), true, true, {md, j, d}}, QStringLiteral("卷名称不能为空")},
        {{QStringLiteral("9Lives"), true, true, {md, j, d}}, invalidName},
        {{QStringLiteral("-Media"), true, true, {md, j, d}}, invalidName},
        {{QStringLiteral("Med ia"), true, true, {md, j, d}}, invalidName},
        {{QStringLiteral("Media'; rm"), true, true, {md, j, d}}, invalidName},
        {{QStringLiteral("Médiathèque"), true, true, {md, j, d}}, invalidName},
        {{QStringLiteral("V"), true, true, {j, d}}, QStringLiteral("至少需要一个 Metadata 存储池（含 LUN）")},
        {{QStringLiteral("V"), true, true, {pool("MD", VolumePoolRole::metadata, {}), j, d}},
         QStringLiteral("至少需要一个 Metadata 存储池（含 LUN）")},
        {{QStringLiteral("V"), true, true, {md, d}}, QStringLiteral("必须恰好有一个 Journal 存储池（含 LUN）")},
        {{QStringLiteral("V"), true, true, {md, j, pool("J2", VolumePoolRole::journal, {QStringLiteral("E")}), d}},
         QStringLiteral("必须恰好有一个 Journal 存储池（含 LUN）")},
        {{QStringLiteral("V"), true, true, {md, pool("J", VolumePoolRole::journal, {}), d}},
         QStringLiteral("必须恰好有一个 Journal 存储池（含 LUN）")},
        {{QStringLiteral("V"), true, true, {md, j}}, QStringLiteral("至少需要一个 Data 存储池（含 LUN）")},
        {{QString(71, QLatin1Char('V')), true, true, {md, j, d}}, QStringLiteral("卷名称过长：最多 70 个字符")},
        // xsanctl would take these as its own options.
        {{QStringLiteral("V"),
          true,
          true,
          {pool("--enableACLs", VolumePoolRole::metadata, {QStringLiteral("A")}), j, d}},
         QStringLiteral("存储池名称「--enableACLs」无效：不能以“-”开头")},
        {{QStringLiteral("V"), true, true, {md, j, pool("D", VolumePoolRole::data, {QStringLiteral(" --data")})}},
         QStringLiteral("LUN 标签「--data」无效：不能以“-”开头")},
        {{QStringLiteral("V"), true, true, {md, pool("J", VolumePoolRole::journal, {QStringLiteral("-x")}), d}},
         QStringLiteral("LUN 标签「-x」无效：不能以“-”开头")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorOf(host.backend->createVolume(c.spec)), c.message) << c.spec.name.toStdString();
    // Checked once after the loop, so it covers every case in the table.
    EXPECT_TRUE(host.root.journal().isEmpty());
}

// Only the leading hyphen is refused here. The stricter naming rule of creation does not apply to
// starts, which accept a name such as O'Brien further down.
TEST_F(VolumeOperations, StartAndStopRefuseANameXsanctlWouldTakeAsAnOption) {
    for (const QString& name : {QStringLiteral("--help"), QStringLiteral("-rf")}) {
        const QString refusal = QStringLiteral("卷名称「") + name + QStringLiteral("」无效：不能以“-”开头");
        EXPECT_EQ(errorOf(host.backend->startVolume(name)), refusal);
        EXPECT_EQ(errorOf(host.backend->stopVolume(name)), refusal);
    }
    EXPECT_TRUE(host.root.journal().isEmpty());
}

// Shows how blanks are treated when the vector is built. Names and labels are trimmed, a pool with
// a blank name is left out, and so is the data pool with an empty label list. A list that holds
// only a blank label keeps its pool but adds no --addLUN, as with Meta.
TEST_F(VolumeOperations, BlankLabelsAndPoolNamesShapeTheVector) {
    acceptAddVolume();
    const VolumeCreateSpec spec{QStringLiteral("Edit_2.0"),
                                false,
                                true,
                                {pool("  Meta  ", VolumePoolRole::metadata, {QStringLiteral("  ")}),
                                 pool("   ", VolumePoolRole::metadata, {QStringLiteral("X1")}),
                                 pool("Journal", VolumePoolRole::journal, {QStringLiteral(" J1 "), QString()}),
                                 pool("Unused", VolumePoolRole::data, {}),
                                 pool("Data", VolumePoolRole::data, {QStringLiteral("D1")})}};
    // The fault accepted addVolume without creating anything, so the start finds no such volume.
    // Its message is wrapped in the text that says the configuration exists.
    EXPECT_EQ(errorOf(host.backend->createVolume(spec)),
              QStringLiteral("卷配置已创建，但未能激活或挂载：xsanctl: Volume 'Edit_2.0' not found in SAN "
                             "configuration。可在「卷」页面尝试手动启动该卷。"));
    // Only the first run is compared, since the start attempts follow it in the journal. The flags
    // are the reverse of the example's: no ACL option, and --caseInsensitive.
    EXPECT_EQ(
        runsOf(host.root, kXsanctl).value(0),
        args({"addVolume", "Edit_2.0", "--caseInsensitive", "--storagePool", "Meta", "--metadata", "--storagePool",
              "Journal", "--journal", "--addLUN", "J1", "--storagePool", "Data", "--data", "--addLUN", "D1"}));
}

TEST_F(VolumeOperations, AFailedAddVolumeIsReportedAndNothingStarts) {
    failVerb("addVolume", 1, QStringLiteral("xsanctl: No LUN labelled 'LUN1' was found"));
    // The tool's message comes back unwrapped, because here no configuration exists that the user
    // could start by hand.
    EXPECT_EQ(errorOf(host.backend->createVolume(exampleSpec())),
              QStringLiteral("xsanctl: No LUN labelled 'LUN1' was found"));
    EXPECT_EQ(verbs(), QStringList{QStringLiteral("addVolume")});
}

TEST_F(VolumeOperations, AStartFailureAfterCreationSaysTheVolumeExists) {
    acceptAddVolume();
    // This failure writes to standard output only, so "busy" in the result shows that output is
    // used when the error stream is empty.
    failVerb("startVolume", 1, {}, QStringLiteral("busy"));
    failVerb("start", 1, QStringLiteral("other"));
    // The reason comes from startVolume; the fallback's "other" is dropped.
    EXPECT_EQ(errorOf(host.backend->createVolume(exampleSpec())),
              QStringLiteral("卷配置已创建，但未能激活或挂载：busy。可在「卷」页面尝试手动启动该卷。"));
    EXPECT_EQ(verbs(), args({"addVolume", "startVolume", "start"}));
}

TEST_F(VolumeOperations, StartFallsBackToStartThenActivatesAndMounts) {
    failVerb("startVolume", 1, QStringLiteral("unknown command"));
    // The first failure is not reported once the fallback has succeeded.
    EXPECT_EQ(errorOf(host.backend->startVolume(QStringLiteral("Archive"))), std::nullopt);
    EXPECT_EQ(verbs(), args({"startVolume", "start", "mount"}));
    // The doubled backslashes are single in the script, where printf turns them into line breaks.
    // The name fills %s as a separate quoted argument, and cvadmin then reads two commands,
    // activate and quit.
    EXPECT_EQ(bashScripts(host.root), QStringList{QStringLiteral("printf 'activate %s\\nquit\\n' 'Archive' | '") +
                                                  cvadmin() + QLatin1Char('\'')});
    EXPECT_EQ(runsOf(host.root, QStringLiteral("/cvadmin")).size(), 1);
    EXPECT_EQ(host.root.journalFor(QStringLiteral("/cvadmin")).value(0).stdinText,
              QStringLiteral("activate Archive\nquit\n"));
    // The simulated state confirms that the piped command took effect, not merely that it was
    // sent.
    EXPECT_TRUE(stateObject(host.root, QStringLiteral("xsanvolumes.json"))
                    .value(QStringLiteral("Archive"))
                    .toObject()
                    .value(QStringLiteral("active"))
                    .toBool());
}

TEST_F(VolumeOperations, WhenBothStartsFailTheFirstMessageIsReported) {
    failVerb("startVolume", 1, QStringLiteral("line A"));
    failVerb("start", 2, QStringLiteral("line B"));
    // The second failure's text and its exit code 2 are both discarded.
    EXPECT_EQ(errorOf(host.backend->startVolume(QStringLiteral("Archive"))), QStringLiteral("line A"));
    EXPECT_EQ(verbs(), args({"startVolume", "start"}));
    // With neither start accepted, activation is skipped, and the verbs above show that mount is
    // too.
    EXPECT_TRUE(bashScripts(host.root).isEmpty());
}

// A failing mount is forgiven when its output says the volume is already mounted, in any mix of
// case. Other output is trimmed and put after a text saying the volume did start, and empty output
// is replaced by the exit code.
TEST_F(VolumeOperations, TheMountStepJudgesItsOutput) {
    const struct {
        QString output;
        std::optional<QString> failure;
    } cases[] = {
        {QStringLiteral("Volume Archive is ALREADY mounted"), std::nullopt},
        {QStringLiteral("volume already Mounted"), std::nullopt},
        {QStringLiteral("  mount_acfs: device busy \n"),
         QStringLiteral("卷已启动，但挂载失败：mount_acfs: device busy")},
        {QString(), QStringLiteral("卷已启动，但挂载失败：操作失败（退出码 1）")},
    };
    for (const auto& c : cases) {
        // Removes the previous case's mount fault, so only the current one can answer.
        host.root.clearFaults();
        failVerb("mount", 1, c.output);
        EXPECT_EQ(errorOf(host.backend->startVolume(QStringLiteral("Archive"))), c.failure) << c.output.toStdString();
    }
}

TEST_F(VolumeOperations, AStartIsJudgedByTheListingAfterItNotByItsExitStatus) {
    // startVolume exits 0 but says it failed, and the volume stays stopped: the mount then fails, and the listing
    // read after it says the volume never started.
    ASSERT_EQ(errorOf(host.backend->stopVolume(QStringLiteral("Archive"))), std::nullopt);
    // Drops the stop from the record, so the verbs below begin with the start.
    host.root.clearJournal();
    failVerb("startVolume", 0, QStringLiteral("xsanctl: Volume Archive could not be started: FSM failed"));
    // What the start said, once: the store puts the one prefix in front, and the mount's complaint about a
    // volume that never started is no part of it.
    EXPECT_EQ(errorOf(host.backend->startVolume(QStringLiteral("Archive"))),
              QStringLiteral("xsanctl: Volume Archive could not be started: FSM failed"));
    // The exit status of 0 means the fallback start is not tried, and the listing is read only
    // once the mount has failed; a start whose mount works runs no list.
    EXPECT_EQ(verbs(), args({"startVolume", "mount", "list"}));

    // A listing that cannot be read says so instead of guessing either way.
    host.root.clearJournal();
    // The list command also exits 0 but prints no listing, so its status alone is not taken as an
    // answer. The startVolume fault is still in force.
    failVerb("list", 0, {}, QStringLiteral("Unable to contact fsmpm\n"));
    const auto unknown = errorOf(host.backend->startVolume(QStringLiteral("Archive")));
    ASSERT_TRUE(unknown);
    EXPECT_TRUE(unknown->startsWith(QStringLiteral("挂载失败，且未能从卷列表确认卷是否已启动：")))
        << unknown->toStdString();
}

TEST_F(VolumeOperations, ActivationIsBestEffortAndQuotesTheName) {
    // A failing cvadmin does not stop the mount.
    fault(host.root, QStringLiteral("cvadmin"), {}, exits(1, QStringLiteral("cvadmin: cannot connect")));
    EXPECT_EQ(errorOf(host.backend->startVolume(QStringLiteral("Archive"))), std::nullopt);
    // The mount ran although activation failed, and the failure is not mentioned to the caller.
    EXPECT_EQ(verbs(), args({"startVolume", "mount"}));

    // The name is printf's argument: its quote is escaped and no character of it reaches printf's format.
    host.root.clearJournal();
    host.root.clearFaults();
    // No volume of this name needs to exist: each xsanctl call is simply accepted, which leaves
    // the script as the thing under test.
    fault(host.root, QStringLiteral("xsanctl"), {}, exits(0));
    EXPECT_EQ(errorOf(host.backend->startVolume(QStringLiteral("O'Brien"))), std::nullopt);
    // The shell form '\'' closes the quoted string, adds a literal quote and opens the string
    // again, so printf receives O'Brien as one argument.
    EXPECT_EQ(bashScripts(host.root), QStringList{QStringLiteral("printf 'activate %s\\nquit\\n' 'O'\\''Brien' | '") +
                                                  cvadmin() + QLatin1Char('\'')});

    // A name with a line break would hand cvadmin a second command: it is not activated at all.
    host.root.clearJournal();
    // Passed on, this name would give cvadmin the lines "activate Media" and "stop Archive". The
    // start itself still succeeds, since activation is optional.
    EXPECT_EQ(errorOf(host.backend->startVolume(QStringLiteral("Media\nstop Archive"))), std::nullopt);
    EXPECT_TRUE(bashScripts(host.root).isEmpty());
}

TEST_F(VolumeOperations, WithoutCvadminTheStartMountsDirectly) {
    // A missing cvadmin differs from a failing one: no script is run at all, yet the start still
    // succeeds.
    host.removeTool(QStringLiteral("/System/Library/Filesystems/acfs.fs/Contents/bin/cvadmin"));
    EXPECT_EQ(errorOf(host.backend->startVolume(QStringLiteral("Archive"))), std::nullopt);
    EXPECT_EQ(verbs(), args({"startVolume", "mount"}));
    EXPECT_TRUE(bashScripts(host.root).isEmpty());
}

TEST_F(VolumeOperations, StopFallsBackToUnmountAndReportsTheFirstFailure) {
    // The unmount is not the stop asked for: the failure stands, saying what the fallback did.
    failVerb("stopVolume", 1, QStringLiteral("stop refused"));
    const UiText said = UiText::toolOutput(QStringLiteral("stop refused"));
    // The expected text is rendered from the same message key with the tool's output as its
    // argument, so the test checks which message is chosen and not its wording.
    EXPECT_EQ(errorOf(host.backend->stopVolume(QStringLiteral("Media"))),
              UiText("volume.error.stopFailedUnmounted", said).render());
    EXPECT_EQ(verbs(), args({"stopVolume", "unmount"}));

    host.root.clearJournal();
    // The stopVolume fault still holds, so now both steps fail. The message carries the stop's
    // text, and "not mounted" is not passed to it.
    failVerb("unmount", 1, QStringLiteral("not mounted"));
    EXPECT_EQ(errorOf(host.backend->stopVolume(QStringLiteral("Media"))),
              UiText("volume.error.stopAndUnmountFailed", said).render());

    // A stop that works runs stopVolume alone.
    host.root.clearJournal();
    // Both faults must go, or the stop below would fail again and fall back to unmount.
    host.root.clearFaults();
    EXPECT_EQ(errorOf(host.backend->stopVolume(QStringLiteral("Archive"))), std::nullopt);
    EXPECT_EQ(verbs(), args({"stopVolume"}));
}

// An empty creation request would fail the name check, yet it returns the privilege text and then
// the missing-tool text, so both checks come before the request is looked at.
TEST(VolumeOperationsChecks, PrivilegesThenToolComeFirst) {
    XsanHost notReady(QStringLiteral("demo"), XsanHost::Privileges::notReady);
    const QString sudo = QStringLiteral("需要管理员权限，请注销后重新登录管理员账户");
    EXPECT_EQ(errorOf(notReady.backend->startVolume(QStringLiteral("Media"))), sudo);
    EXPECT_EQ(errorOf(notReady.backend->stopVolume(QStringLiteral("Media"))), sudo);
    EXPECT_EQ(errorOf(notReady.backend->createVolume(VolumeCreateSpec{})), sudo);
    EXPECT_TRUE(notReady.root.journal().isEmpty());

    XsanHost noTools(QStringLiteral("no-xsan"));
    const QString missing = QStringLiteral("本机未安装或未找到 Xsan 管理组件");
    EXPECT_EQ(errorOf(noTools.backend->startVolume(QStringLiteral("Media"))), missing);
    EXPECT_EQ(errorOf(noTools.backend->stopVolume(QStringLiteral("Media"))), missing);
    EXPECT_EQ(errorOf(noTools.backend->createVolume(VolumeCreateSpec{})), missing);
    // A missing tool is found without trying to run it, so nothing is journaled.
    EXPECT_TRUE(noTools.root.journal().isEmpty());
}

} // namespace
