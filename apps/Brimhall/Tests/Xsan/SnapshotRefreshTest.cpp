/*
 * Checks what a refresh makes of the host's tools, and checks the LiveXsanBackend steps for
 * parsing, merging and marking on their own. Refresh tests set privileges or faults on an
 * XsanHost, call refresh() and then look at two things: the root's journal, which tells what ran
 * and with which privilege, and the returned snapshot, which tells what came of it. The remaining
 * tests pass text or hand-made rows straight to the backend's static functions. A shared theme is
 * that output which cannot be read must surface as a failure, a diagnostic or a warning, never as
 * an invented volume or state.
 */
#include "ChineseText.h"
#include "Services/SystemDiscovery.h"
#include "TestLUN.h"
#include "XsanTestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// The runs of the command layer's own tools, as "tool arg..." with the privilege they ran under.
QStringList xsanLayerRuns(const SimRoot& root) {
    QStringList runs;
    for (const JournalEntry& e : root.journal()) {
        // Takes the part after the last slash, so ".../bin/cvlabel" becomes "cvlabel"; a tool
        // recorded without a path is kept whole. The filter below depends on this short name.
        const QString name = e.tool.section(QLatin1Char('/'), -1);
        if (name == QLatin1String("xsanctl") || name == QLatin1String("slapconfig") || name == QLatin1String("cvlabel"))
            runs << (e.root ? QStringLiteral("root: ") : QStringLiteral("user: ")) + name + QLatin1Char(' ') +
                        e.argv.join(QLatin1Char(' '));
    }
    return runs;
}

// Finds the first volume with exactly this name, case included. The pointer leads into the
// snapshot, which must stay alive while it is used; null means that there is no such volume.
const XsanVolume* volumeNamed(const SnapshotData& s, const QString& name) {
    for (const XsanVolume& v : s.volumes)
        if (v.name == name)
            return &v;
    return nullptr;
}

// The entry that says the volume listing failed.
const SANLogEntry* failedListingEntry(const SnapshotData& s) {
    // Compares the title with the message itself rather than with a translated sentence, and
    // returns the first match or null.
    for (const SANLogEntry& e : s.logs)
        if (e.title == UiText("log.volumes.refreshFailed"))
            return &e;
    return nullptr;
}

// The ID depends on the name alone, so two calls with "A" give rows for the same volume, which the
// merge test needs.
XsanVolume volume(const char* name, VolumeState state, quint64 capacity) {
    XsanVolume v;
    v.id = SystemDiscovery::stableID(QStringLiteral("volume:") + QString::fromUtf8(name));
    v.name = QString::fromUtf8(name);
    v.state = state;
    v.capacity = capacity;
    v.used = capacity / 4;
    // Subtracting the same quotient keeps used and free adding up to the capacity under integer
    // division: 10 gives 2 used and 8 free.
    v.free = capacity - capacity / 4;
    return v;
}

} // namespace

// The full path on a healthy host, from the commands run as root to the computers, volumes, LUNs
// and log entries in the snapshot.
TEST(SnapshotRefresh, ProbesAsRootMergesTheListingAndScansLuns) {
    LanguageScope english(AppLanguage::english);
    XsanHost host;
    // The unprivileged half of discovery runs its own listings first; the command layer's come after, as root.
    const SnapshotData s = host.refresh();
    // Only the root runs are compared, since the user's runs of the same tools belong to the other
    // half of discovery and would mix into the list.
    QStringList rootRuns;
    for (const QString& r : xsanLayerRuns(host.root))
        if (r.startsWith(QLatin1String("root: ")))
            rootRuns << r;
    // An exact list, so an extra, repeated or reordered root command fails the test: the
    // deployment probes come first, then the volume listing, then the two runs of the LUN scan.
    EXPECT_EQ(rootRuns, (QStringList{QStringLiteral("root: slapconfig -getstyle"),
                                     QStringLiteral("root: xsanctl listSan"), QStringLiteral("root: xsanctl list"),
                                     QStringLiteral("root: cvlabel -L"), QStringLiteral("root: cvlabel -c")}));

    EXPECT_EQ(s.deployment.mds, HostDeploymentStatus::MDSStatus::controller);
    EXPECT_EQ(s.deployment.od, HostDeploymentStatus::ODStatus::master);
    EXPECT_EQ(s.deployment.listedSanName, QStringLiteral("DemoSAN"));
    // This Mac is looked up by the ID made from "computer:local", not by a host name.
    const QUuid local = SystemDiscovery::stableID(QStringLiteral("computer:local"));
    const auto self = std::find_if(s.computers.begin(), s.computers.end(), [&](auto& c) { return c.id == local; });
    // Stops the test here if the row is missing, because the lines below dereference the iterator.
    ASSERT_NE(self, s.computers.end());
    EXPECT_EQ(self->role, RoleKind::primaryMDC);
    EXPECT_EQ(self->status, ComputerStatus::online);
    EXPECT_EQ(self->note, QStringLiteral("SAN: DemoSAN"));

    const XsanVolume* media = volumeNamed(s, QStringLiteral("Media"));
    const XsanVolume* archive = volumeNamed(s, QStringLiteral("Archive"));
    ASSERT_TRUE(media && archive);
    EXPECT_EQ(media->state, VolumeState::online);
    // Media is mounted, so its size can be read, unlike that of Archive below.
    EXPECT_GT(media->capacity, 0u);
    // Listed as started but mounted nowhere: no sizes, whatever "/Volumes/Archive" holds.
    EXPECT_EQ(archive->state, VolumeState::started);
    EXPECT_EQ(archive->capacity, 0u);
    // The pools are present although the volume is not mounted, so they do not depend on a mount.
    EXPECT_EQ(archive->pools.size(), 2);

    ASSERT_GE(s.logs.size(), 2);
    // The LUN scan runs after the volume listing and puts its entry in front, so the newest entry
    // is at 0 and the volume entry at 1.
    EXPECT_EQ(s.logs[0].source, QStringLiteral("LUN"));
    EXPECT_EQ(s.logs[1].severity, SANLogSeverity::info);
    EXPECT_EQ(s.logs[1].source, QStringLiteral("Volume"));
    EXPECT_EQ(s.logs[1].title, QStringLiteral("Volume list refreshed"));
    // What was read, a volume a line, in each language; never the tool's own English.
    EXPECT_EQ(en(s.logs[1].detail), QStringLiteral("Archive: Started\nMedia: Online"));
    EXPECT_EQ(zh(s.logs[1].detail), QStringLiteral("Archive：已启动\nMedia：在线"));
    EXPECT_EQ(s.logs[1].relatedAsset, SANAsset::volumes);
    EXPECT_EQ(s.luns.size(), 8);
}

// When root is unavailable, the volume listing is still attempted as the user, but nothing may be
// run as root, and the LUN scan ends with its privilege status.
TEST(SnapshotRefresh, WithoutPrivilegesListsAsTheUserAndSkipsTheRootProbes) {
    XsanHost host(QStringLiteral("demo"), XsanHost::Privileges::notReady);
    const SnapshotData s = host.refresh();
    const QStringList runs = xsanLayerRuns(host.root);
    EXPECT_TRUE(runs.contains(QStringLiteral("user: xsanctl list")));
    // Looks at every recorded run, not only the listing, so a root probe that slipped through
    // would be caught and printed.
    for (const QString& r : runs)
        EXPECT_FALSE(r.startsWith(QLatin1String("root: "))) << r.toStdString();
    // The user's listing is refused with a non-zero status: no entry at all.
    for (const SANLogEntry& e : s.logs) {
        // Both titles are excluded: the refused listing is reported neither as a success nor as a
        // failure.
        EXPECT_NE(e.title, LanguageManager::shared().t(QStringLiteral("log.volumes.refreshed")));
        EXPECT_NE(e.title, LanguageManager::shared().t(QStringLiteral("log.volumes.refreshFailed")));
    }
    EXPECT_EQ(s.lunQueryStatus, LUNQueryStatus::sudoRequired());
    EXPECT_EQ(s.logs.first().id, SystemDiscovery::stableID(QStringLiteral("op:cvlabel-nosudo")));
}

// Contrasts with the notReady case: here the runner itself refuses, so "xsanctl list" is never
// recorded, and the refusal does become a warning entry with its own reason.
TEST(SnapshotRefresh, SignedOutRecordsTheRunnersRefusal) {
    XsanHost host(QStringLiteral("demo"), XsanHost::Privileges::signedOut);
    const SnapshotData s = host.refresh();
    const SANLogEntry* e = failedListingEntry(s);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->severity, SANLogSeverity::warning);
    EXPECT_EQ(e->detail, QStringLiteral("尚未登录管理员账户"));
    EXPECT_EQ(e->title, LanguageManager::shared().t(QStringLiteral("log.volumes.refreshFailed")));
    EXPECT_EQ(e->relatedAsset, SANAsset::volumes);
    EXPECT_FALSE(xsanLayerRuns(host.root).contains(QStringLiteral("user: xsanctl list")));
}

// xsanctl heads every listing, an empty SAN's too: nothing at all is a listing that failed, never one of no started
// volume.
TEST(SnapshotRefresh, AnEmptyListingIsAFailedRead) {
    XsanHost host;
    // The arguments and the root flag narrow the rule to the privileged "xsanctl list"; listSan
    // and the user's own runs behave as usual. The output is blanks and a newline with status 0,
    // so neither a length check nor the exit status would reveal the problem.
    host.root.addFault({{QStringLiteral("tool"), QStringLiteral("xsanctl")},
                        {QStringLiteral("args"), QJsonArray{QStringLiteral("list")}},
                        {QStringLiteral("root"), true},
                        {QStringLiteral("stdout"), QStringLiteral("  \n")},
                        {QStringLiteral("exit"), 0}});
    const SnapshotData s = host.refresh();
    ASSERT_TRUE(s.volumeListingFailure.has_value());
    // With no tool text to quote, the failure is told entirely in the interface's words, naming
    // the command and the missing heading.
    EXPECT_EQ(zh(*s.volumeListingFailure),
              QStringLiteral("xsanctl list 没有任何输出（连它总会输出的表头也没有），未读取到任何内容"));
    const SANLogEntry* e = failedListingEntry(s);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->title, LanguageManager::shared().t(QStringLiteral("log.volumes.refreshFailed")));
    // Archive stays as its configuration left it; the store shows its last known state, marked.
    ASSERT_NE(volumeNamed(s, QStringLiteral("Archive")), nullptr);
}

// On a host without Xsan the refresh ends after the one directory probe.
TEST(SnapshotRefresh, WithoutXsanToolsReturnsTheLocalSnapshotAfterTheProbe) {
    XsanHost host(QStringLiteral("no-xsan"));
    const SnapshotData s = host.refresh();
    // The status stays idle because the LUN scan is not started at all. A scan that does start and
    // finds cvlabel gone reports toolMissing instead.
    EXPECT_EQ(s.lunQueryStatus, LUNQueryStatus::idle());
    for (const SANLogEntry& e : s.logs)
        EXPECT_NE(e.source, QStringLiteral("LUN"));
    EXPECT_EQ(xsanLayerRuns(host.root), QStringList{QStringLiteral("root: slapconfig -getstyle")});
    EXPECT_EQ(s.deployment.mds, HostDeploymentStatus::MDSStatus::toolsMissing);
}

// One listing that mixes headings, a comment line, different separators, letter case, padding and
// a carriage return, to fix which state each wording leads to.
TEST(SnapshotRefresh, ParsesTheVolumeListing) {
    // The parser is static and receives only text, but the sizes and the owner expected below
    // belong to this simulated host, so it must exist before the call.
    XsanHost host;
    // A plain folder is no mount point: it must not lend the volume the size of the disk it sits on.
    ASSERT_TRUE(QDir().mkpath(host.root.file(QStringLiteral("/Volumes/Archive"))));
    // "started, not mounted" gives started, while "NOT MOUNTED" and "stopped, unmounted" give
    // stopped, so the negated word must not be read as mounted. A path in place of a state is
    // checked against the mounts: Alias points at Media's mount and is online, Other points at a
    // path that is no mount and is only started.
    const LiveXsanBackend::VolumeListing listing =
        LiveXsanBackend::readListedVolumes(QStringLiteral("# volumes\n"
                                                          "Volume list:\n"
                                                          "Name  State\n"
                                                          "Media - mounted\n"
                                                          "  Archive - started, not mounted  \r\n"
                                                          "Proj1 - NOT MOUNTED\n"
                                                          "Proj2 stopped, unmounted\n"
                                                          "Alias /Volumes/Media\n"
                                                          // A mount path is read whole: this is not Media's mount.
                                                          "Other - /Volumes/Media Archive\n"
                                                          "Media - mounted\n"));
    // The comment line, the heading and the column titles are recognized and skipped; they must
    // not be reported as unreadable lines.
    EXPECT_EQ(listing.diagnostics, QStringList());
    // Rows are in the order in which the listing first names each volume; "sized" says whether a
    // capacity above 0 is expected.
    const struct {
        const char* name;
        VolumeState state;
        bool sized;
    } expected[] = {
        {"Media", VolumeState::online, true},   {"Archive", VolumeState::started, false},
        {"Proj1", VolumeState::stopped, false}, {"Proj2", VolumeState::stopped, false},
        {"Alias", VolumeState::online, true},   {"Other", VolumeState::started, false},
    };
    const QList<XsanVolume>& volumes = listing.volumes;
    // Seven volume lines make six rows, because Media's second line joins its first. The loop
    // indexes by position, so the count has to be right before it starts.
    ASSERT_EQ(volumes.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const XsanVolume& v = volumes[qsizetype(i)];
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(v.name, QString::fromUtf8(expected[i].name));
        EXPECT_EQ(v.id, SystemDiscovery::stableID(QStringLiteral("volume:") + v.name));
        EXPECT_EQ(v.state, expected[i].state);
        EXPECT_EQ(v.capacity > 0, expected[i].sized);
        // The listing text has none of these values, yet every row must carry them, whatever its
        // state.
        EXPECT_EQ(v.ownerMDC, QStringLiteral("mdc1.demo.lan"));
        EXPECT_EQ(v.volumeType, QStringLiteral("Xsan"));
        EXPECT_EQ(v.blockSize, 65536);
        EXPECT_TRUE(v.spotlightEnabled && v.aclsEnabled && v.caseInsensitive);
        // Pools are not part of the listing, so a parsed row has none.
        EXPECT_TRUE(v.pools.isEmpty());
        // Media, listed twice, is one row that says so.
        EXPECT_EQ(v.failureReason.has_value(), v.name == QStringLiteral("Media"));
    }
}

TEST(SnapshotRefresh, EveryLineOfAnotherShapeIsADiagnosticNeverAVolume) {
    XsanHost host;
    // Many of these begin with a word that a loose reader could take for a volume name, such as
    // "Timeout" or "Permission". "--help - mounted" and "X - mounted" even have the shape of a
    // volume line, so the name itself must be checked too.
    const QString lines[] = {
        QStringLiteral("Unable to contact the metadata controller"),
        QStringLiteral("Cannot list volumes: SAN not configured"),
        QStringLiteral("Permission denied"),
        QStringLiteral("Timeout waiting for fsmpm"),
        QStringLiteral("Authorization required for some details"),
        QStringLiteral("Warning: the SAN configuration is being updated"),
        QStringLiteral("error - could not reach fsmpm"),
        QStringLiteral("--help - mounted"),
        QStringLiteral("X - mounted"),
        QStringLiteral("Loose"),
        QStringLiteral("Media - mounted somewhere"),
    };
    for (const QString& line : lines) {
        // Each line follows a valid listing and has no newline after it. The one volume must
        // survive, and the odd line must be kept word for word even as an unterminated last line.
        const auto listing = LiveXsanBackend::readListedVolumes(QStringLiteral("Volumes:\nMedia - mounted\n") + line);
        EXPECT_EQ(listing.diagnostics, QStringList{line});
        EXPECT_EQ(listing.volumes.size(), 1) << line.toStdString();
    }
    // An empty SAN says so in a line of its own shape.
    const auto empty = LiveXsanBackend::readListedVolumes(QStringLiteral("No volumes are configured\n"));
    // No volumes and no diagnostics together mean an empty SAN; a failed read differs by having
    // something to report.
    EXPECT_TRUE(empty.volumes.isEmpty());
    EXPECT_TRUE(empty.diagnostics.isEmpty());
}

// A listing that disagrees with itself is shown with a warning on the items concerned, never a silent pick.
TEST(SnapshotRefresh, AVolumeListedTwiceIsOneRowWithAWarning) {
    // The names differ only in case and the states conflict. They are still one volume: the first
    // spelling, "Media", names the row, and Archive, listed once, stays free of a warning.
    const auto listing = LiveXsanBackend::readListedVolumes(
        QStringLiteral("Volumes:\nMedia - stopped\nArchive - stopped\nmedia - started\n"));
    EXPECT_TRUE(listing.diagnostics.isEmpty());
    ASSERT_EQ(listing.volumes.size(), 2);
    EXPECT_EQ(listing.volumes[0].name, QStringLiteral("Media"));
    ASSERT_TRUE(listing.volumes[0].failureReason.has_value());
    EXPECT_EQ(zh(*listing.volumes[0].failureReason),
              QStringLiteral("xsanctl list 多次列出 Media：其状态可能是所列状态中的任意一种"));
    EXPECT_FALSE(listing.volumes[1].failureReason.has_value());
}

TEST(SnapshotRefresh, OneLabelOnTwoDisksMarksBothDisks) {
    // Builds a LUN with a null ID, so the device path is what tells these disks apart; the
    // optional note stands for a warning found earlier.
    const auto lun = [](const char* device, const char* label, std::optional<UiText> note = {}) {
        XsanLUN l = testLUN(QUuid(), QString::fromUtf8(device), QString::fromUtf8(label));
        l.note = note;
        return l;
    };
    // An earlier note on the third disk, used to show that marking adds to a note instead of
    // replacing it.
    const UiText mismatch("lun.note.labelMismatch", QStringLiteral("Data_01"), QStringLiteral("data_01"));
    // Data_01 and data_01 count as the same label, so the comparison ignores case, while the two
    // disks with an empty label must not be treated as a pair.
    const QList<XsanLUN> marked = LiveXsanBackend::markSharedLabels({
        lun("/dev/disk2", "Data_01"),
        lun("/dev/disk3", "Media_MD"),
        lun("/dev/disk4", "data_01", mismatch),
        lun("/dev/disk5", ""),
        lun("/dev/disk6", ""),
    });
    // The placeholder takes each disk's own spelling of the label, but both notes list the same
    // two devices, so either row leads the reader to the other.
    const QString shared =
        QStringLiteral("标签 %1 同时出现在多个磁盘上（/dev/disk2, /dev/disk4）：卷可能取用其中任一个");
    EXPECT_EQ(zh(*marked[0].note), shared.arg(QStringLiteral("Data_01")));
    EXPECT_FALSE(marked[1].note.has_value());
    // The earlier note comes first and the shared-label warning follows on a new line.
    EXPECT_EQ(zh(*marked[2].note), zh(mismatch) + QLatin1Char('\n') + shared.arg(QStringLiteral("data_01")));
    EXPECT_FALSE(marked[3].note.has_value()); // unlabelled disks share no label
    EXPECT_FALSE(marked[4].note.has_value());
}

TEST(SnapshotRefresh, AListingThatFailsLeavesTheVolumesUnknownAndSaysWhy) {
    // The listing names no "No" or "Unable" volume and changes no state: Archive keeps what its configuration
    // and the mount table say, and the snapshot carries the failure.
    const auto listingFault = [](const QJsonObject& effect) {
        QJsonObject rule{{QStringLiteral("tool"), QStringLiteral("xsanctl")},
                         {QStringLiteral("args"), QJsonArray{QStringLiteral("list")}},
                         {QStringLiteral("root"), true}};
        // Copies the effect's keys into the rule; a key that exists already would be overwritten,
        // so an effect must not reuse "tool", "args" or "root".
        for (auto it = effect.begin(); it != effect.end(); ++it)
            rule.insert(it.key(), it.value());
        return rule;
    };
    // "failure" holds the expected text. It is empty for the hang, where only the presence of a
    // failure and its log entry is checked.
    const struct {
        const char* what;
        QJsonObject effect;
        QString failure;
    } cases[] = {
        {"diagnostics on standard output",
         {{QStringLiteral("stdout"), QStringLiteral("No volumes could be read\nUnable to contact fsmpm\n")},
          {QStringLiteral("exit"), 0}},
         QStringLiteral("No volumes could be read\nUnable to contact fsmpm")},
        {"error output only, with success",
         {{QStringLiteral("stderr"), QStringLiteral("Archive - mounted\n")}, {QStringLiteral("exit"), 0}},
         QStringLiteral("Archive - mounted")},
        {"a refusal as root",
         {{QStringLiteral("stderr"), QStringLiteral("xsanctl: fsmpm not running\n")}, {QStringLiteral("exit"), 1}},
         QStringLiteral("xsanctl: fsmpm not running")},
        {"a hang", {{QStringLiteral("sleep"), 6}}, QString()},
        {"bytes that are not UTF-8, with success",
         {{QStringLiteral("stdoutBase64"), QString::fromLatin1(QByteArray("Archive - mounted \xff\n").toBase64())},
          {QStringLiteral("exit"), 0}},
         QStringLiteral("xsanctl list 的输出不是有效的 UTF-8 文本，未读取其中任何内容")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        XsanHost host;
        host.root.addFault(listingFault(c.effect));
        const SnapshotData s = host.refresh();
        ASSERT_TRUE(s.volumeListingFailure.has_value());
        // The tool's lines are only the details; the message is the interface's own text.
        if (c.failure.startsWith(QStringLiteral("xsanctl list "))) {
            // Reached by the case with invalid UTF-8, whose text starts with "xsanctl list " and
            // is the interface's own. "xsanctl: fsmpm not running" has a colon there and goes to
            // the branch below as tool text, and the hang's empty text skips both.
            EXPECT_EQ(zh(*s.volumeListingFailure), c.failure);
        } else if (!c.failure.isEmpty()) {
            EXPECT_EQ(s.volumeListingFailure->details(), QStringList{c.failure});
            EXPECT_EQ(s.volumeListingFailure->summary(), UiText("error.toolFailed"));
        }
        const SANLogEntry* e = failedListingEntry(s);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->title, LanguageManager::shared().t(QStringLiteral("log.volumes.refreshFailed")));
        // These are the first words of the faulty lines, which a parser splitting at the first
        // space would have turned into volumes.
        for (const char* notAVolume : {"No", "Unable", "xsanctl:"})
            EXPECT_EQ(volumeNamed(s, QString::fromUtf8(notAVolume)), nullptr);
        ASSERT_NE(volumeNamed(s, QStringLiteral("Archive")), nullptr);
        // Two cases contain "Archive - mounted", one on the error output and one beside an invalid
        // byte. The state must remain stopped in both, since nothing from a failed listing may be
        // applied.
        EXPECT_EQ(volumeNamed(s, QStringLiteral("Archive"))->state, VolumeState::stopped);
    }
}

// A root probe that timed out is what the probe came to: the directory's state is unknown, with the time-out as the
// reason, never what the files alone suggest.
TEST(SnapshotRefresh, ARootDeploymentProbeThatTimesOutLeavesTheStateUnknown) {
    XsanHost host;
    // Only the root run of "slapconfig -getstyle" is delayed, so the unknown state below can be
    // traced to that single probe.
    host.root.addFault({{QStringLiteral("tool"), QStringLiteral("slapconfig")},
                        {QStringLiteral("args"), QJsonArray{QStringLiteral("-getstyle")}},
                        {QStringLiteral("root"), true},
                        {QStringLiteral("sleep"), 20}});
    const SnapshotData s = host.refresh();
    EXPECT_EQ(s.deployment.od, HostDeploymentStatus::ODStatus::unknown);
    // Checks the message key, which is independent of the language and of the command named in the
    // text.
    EXPECT_EQ(s.deployment.odDetail.key(), QStringLiteral("error.commandTimedOut"));
}

// Covers the four pairings of a listed and a mounted row: mounted with a size, mounted without
// one, present but not online, and mounted without being listed.
TEST(SnapshotRefresh, MergesListedVolumesWithMountedOnes) {
    XsanVolume listedA = volume("A", VolumeState::started, 0);
    // The two rows for A name different owners, to show which side supplies the owner after the
    // merge.
    listedA.ownerMDC = QStringLiteral("mdc1");
    const XsanVolume listedB = volume("B", VolumeState::stopped, 0);
    const XsanVolume listedC = volume("C", VolumeState::started, 0);
    XsanVolume mountedA = volume("A", VolumeState::online, 4000);
    mountedA.ownerMDC = QStringLiteral("other");
    const XsanVolume mountedB = volume("B", VolumeState::online, 0);
    const XsanVolume mountedC = volume("C", VolumeState::stopped, 0);
    const XsanVolume mountedD = volume("D", VolumeState::online, 10);

    // The mounted rows are passed in reverse order, so pairing by position would give wrong
    // results; the rows must be matched by volume.
    const QList<XsanVolume> merged =
        LiveXsanBackend::mergeVolumes({listedA, listedB, listedC}, {mountedD, mountedC, mountedB, mountedA});
    ASSERT_EQ(merged.size(), 4);
    // A takes state and sizes from the mounted row, 4000 with a quarter used, but keeps the owner
    // from the listing.
    EXPECT_EQ(merged[0].state, VolumeState::online);
    EXPECT_EQ(merged[0].capacity, 4000u);
    EXPECT_EQ(merged[0].used, 1000u);
    EXPECT_EQ(merged[0].ownerMDC, QStringLiteral("mdc1"));
    // Being mounted is enough to make B online, even though the mounted row has no capacity to
    // offer.
    EXPECT_EQ(merged[1].state, VolumeState::online);
    EXPECT_EQ(merged[1].capacity, 0u);
    // A mounted-side row that is not online has no say: C stays exactly as listed, still started.
    EXPECT_EQ(merged[2], listedC);
    // Listed volumes come first in their own order; D, known only from the mounts, is appended
    // unchanged.
    EXPECT_EQ(merged[3], mountedD);
}

// Applies a deployment result to the computer list three times, starting from the same local row
// each time, so no call depends on the one before.
TEST(SnapshotRefresh, MarksThisMacFromTheDeployment) {
    LanguageScope english(AppLanguage::english);
    XsanComputer self;
    self.id = SystemDiscovery::stableID(QStringLiteral("computer:local"));
    // An outdated note that the first call has to clear.
    self.note = UiText::raw(QStringLiteral("old"));
    XsanComputer other;
    other.id = SystemDiscovery::stableID(QStringLiteral("computer:mdc2.demo.lan"));
    other.role = RoleKind::standbyMDC;

    HostDeploymentStatus controller;
    controller.mds = HostDeploymentStatus::MDSStatus::controller;
    // The local row is second on purpose: it must be found by its ID, and the other computer must
    // come back equal to what went in.
    QList<XsanComputer> out = LiveXsanBackend::applyDeployment({other, self}, controller);
    EXPECT_EQ(out[0], other);
    EXPECT_EQ(out[1].role, RoleKind::primaryMDC);
    EXPECT_EQ(out[1].status, ComputerStatus::online);
    // No SAN name is known yet, so the note is removed rather than left at "old".
    EXPECT_FALSE(out[1].note.has_value());

    // The same controller with a SAN name now gets a note built from it.
    controller.listedSanName = QStringLiteral("DemoSAN");
    EXPECT_EQ(LiveXsanBackend::applyDeployment({self}, controller)[0].note, QStringLiteral("SAN: DemoSAN"));

    // A Mac without a controller is not treated as offline: its role becomes undeployed, its
    // status warning, and the probe's explanation replaces the old note.
    HostDeploymentStatus none;
    none.mds = HostDeploymentStatus::MDSStatus::notDeployed;
    none.mdsDetail = UiText::raw(QStringLiteral("No Xsan controller configuration found"));
    out = LiveXsanBackend::applyDeployment({self}, none);
    EXPECT_EQ(out[0].role, RoleKind::undeployed);
    EXPECT_EQ(out[0].status, ComputerStatus::warning);
    EXPECT_EQ(out[0].note, none.mdsDetail);
}
