/*
 * Exercises the LUN scan of the Xsan backend against a simulated host whose cvlabel can be
 * removed, made to fail, print odd text or hang. A test prepares an XsanHost first, since tool
 * removal, privileges and faults must be in place before the scan starts, and then calls scan().
 * That helper waits for the backend's coroutine and hands back the LUNs together with the snapshot
 * the scan wrote to. Assertions then cross-check the recorded cvlabel runs, the query status, the
 * newest log entry and the LUNs, so both the order of fallbacks and the result that the user sees
 * are held fixed.
 */
#include "ChineseText.h"
#include "Services/SystemDiscovery.h"
#include "XsanTestSupport.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

// Keeps the returned LUNs beside the snapshot because a scan reports in two ways: devices come
// back as its result, while status and log entries are written into the snapshot it was given.
struct Scan {
    QList<XsanLUN> luns;
    SnapshotData snapshot;
};

// Seeding one blank entry lets callers check placement as well as content: after a scan that adds
// one entry the log holds 2, and logs[0] is the new one only if the scan puts its entry at the
// front.
Scan scan(const XsanHost& host) {
    Scan s;
    s.snapshot.logs.append(SANLogEntry{}); // an older entry stays behind the scan's own
    // The coroutine fills s.snapshot while it runs, so the wait must finish here, before s is
    // returned and read.
    s.luns = QCoro::waitFor(host.backend->fetchLUNsFromCvlabel(s.snapshot));
    return s;
}

// A run that exits with 1 and writes only to the error output; no standard output is set for it.
QJsonObject fails(const char* err) {
    return {{QStringLiteral("stderr"), QString::fromUtf8(err)}, {QStringLiteral("exit"), 1}};
}

// The exit status defaults to 0, so prints(QString()) is a run that succeeds and says nothing.
// Passing 1 gives a complaint on standard output from a run that failed.
QJsonObject prints(const QString& out, int exit = 0) {
    return {{QStringLiteral("stdout"), out}, {QStringLiteral("exit"), exit}};
}

// The order is part of the expectation: the scan tries these forms from left to right, and tests
// compare the recorded runs with this list plus a final "-c". With five forms here, a scan that
// exhausts them makes six runs.
const QList<QStringList> kListingForms = argLists({{"-L"}, {"-l"}, {"-j"}, {"-L", "-a"}, {"-l", "-s"}});

// Matches the whole device path and returns a pointer into the caller's list, so that list must
// outlive the pointer. The result is null when no LUN has the path.
const XsanLUN* lunAt(const QList<XsanLUN>& luns, const char* device) {
    for (const XsanLUN& l : luns)
        if (l.devicePath == QString::fromUtf8(device))
            return &l;
    return nullptr;
}

} // namespace

// Two conditions that end a scan early, each with its own status and a log entry whose ID is
// derived from a fixed "op:" name, so the same condition gets the same ID on every scan.
TEST(LUNScan, ReportsAMissingToolOrMissingPrivilegesWithoutRunning) {
    // Titles and details below are compared as English sentences, so the language has to be set
    // for both blocks.
    LanguageScope english(AppLanguage::english);
    {
        XsanHost host;
        host.removeTool(QStringLiteral("/System/Library/Filesystems/acfs.fs/Contents/bin/cvlabel"));
        const Scan s = scan(host);
        EXPECT_TRUE(s.luns.isEmpty());
        EXPECT_EQ(s.snapshot.lunQueryStatus, LUNQueryStatus::toolMissing());
        // The seeded entry plus exactly one from the scan. It is an ASSERT because the next line
        // indexes the list.
        ASSERT_EQ(s.snapshot.logs.size(), 2);
        const SANLogEntry& e = s.snapshot.logs[0];
        EXPECT_EQ(e.id, SystemDiscovery::stableID(QStringLiteral("op:cvlabel-missing")));
        EXPECT_EQ(e.severity, SANLogSeverity::warning);
        EXPECT_EQ(e.source, QStringLiteral("LUN"));
        EXPECT_EQ(e.title, QStringLiteral("Storage labeling tool not found"));
        EXPECT_EQ(e.detail, QStringLiteral("Listing LUNs requires the Xsan labeling tool. Xsan may not be installed."));
        EXPECT_EQ(e.relatedAsset, SANAsset::luns);
    }
    {
        XsanHost host(QStringLiteral("demo"), XsanHost::Privileges::notReady);
        const Scan s = scan(host);
        EXPECT_TRUE(s.luns.isEmpty());
        EXPECT_EQ(s.snapshot.lunQueryStatus, LUNQueryStatus::sudoRequired());
        EXPECT_EQ(s.snapshot.logs[0].id, SystemDiscovery::stableID(QStringLiteral("op:cvlabel-nosudo")));
        EXPECT_EQ(s.snapshot.logs[0].title, QStringLiteral("Administrator privileges required to list LUNs"));
        // Privileges are checked before the tool is started: not even a first "-L" may be
        // recorded.
        EXPECT_TRUE(host.cvlabelRuns().isEmpty());
    }
}

// The normal path: the first listing form succeeds, so the other four are skipped and only the
// label template, "-c", is read after it.
TEST(LUNScan, AWorkingLongListingTakesTwoRuns) {
    LanguageScope english(AppLanguage::english);
    XsanHost host;
    const Scan s = scan(host);
    EXPECT_EQ(host.cvlabelRuns(), argLists({{"-L"}, {"-c"}}));
    // The status names the listing form that worked and then the template run, which is how later
    // tests can tell which fallback was used.
    EXPECT_EQ(s.snapshot.lunQueryStatus, LUNQueryStatus::ok(8, QStringLiteral("cvlabel -L + cvlabel -c")));
    ASSERT_EQ(s.snapshot.logs.size(), 2);
    const SANLogEntry& e = s.snapshot.logs[0];
    EXPECT_EQ(e.severity, SANLogSeverity::info);
    // Both numbers come from the scanned devices: 8 in total, 6 with a label, so unlabeled disks
    // such as /dev/rdisk8 are still loaded and counted.
    EXPECT_EQ(e.title, QStringLiteral("Loaded 8 LUNs (6 labeled)"));
    EXPECT_EQ(e.detail, QStringLiteral("Scanned 8 storage devices, 6 of which are labeled"));
    EXPECT_EQ(e.relatedAsset, SANAsset::luns);

    ASSERT_EQ(s.luns.size(), 8);
    const XsanLUN& md = s.luns[0];
    EXPECT_EQ(md.devicePath, QStringLiteral("/dev/rdisk2"));
    EXPECT_EQ(md.label, QStringLiteral("Media_MD"));
    EXPECT_EQ(md.size, 1000000000000ULL);
    EXPECT_EQ(md.vendor, QStringLiteral("HGST"));
    EXPECT_EQ(md.wwn, QStringLiteral("V6J3K1LP"));
    // A label that differs from the configured one affects this LUN alone: it turns to warning and
    // carries a note, while the scan as a whole still reports ok.
    const XsanLUN* old = lunAt(s.luns, "/dev/rdisk6");
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->status, LUNStatus::warning);
    EXPECT_EQ(old->note, QStringLiteral("配置期望标签 Archive_D1，磁盘实际为 Archive_D1_old（Unusable）"));
    EXPECT_FALSE(lunAt(s.luns, "/dev/rdisk8")->isLabeled);
}

// Falling back goes one form at a time and stops at the first usable listing, so the recorded runs
// show exactly which answers were rejected.
TEST(LUNScan, MovesOnPastComplaintsFailuresAndUnusableJson) {
    {
        XsanHost host;
        // The complaint is on standard output and the status is 1. The scan must go on to "-l"
        // without turning the complaint into a device, which the count of 8 confirms.
        host.cvlabelFault(args({"-L"}), prints(QStringLiteral("cvlabel: insufficient administrative privileges\n"), 1));
        const Scan s = scan(host);
        EXPECT_EQ(host.cvlabelRuns(), argLists({{"-L"}, {"-l"}, {"-c"}}));
        EXPECT_EQ(s.snapshot.lunQueryStatus, LUNQueryStatus::ok(8, QStringLiteral("cvlabel -l + cvlabel -c")));
    }
    // Output that is not JSON, or JSON with anything on the error output, yields nothing for "-j".
    const QJsonObject jsonWithWarning{
        {QStringLiteral("stdout"), QStringLiteral(R"({"devices":[{"device":"/dev/rdisk2"}]})")},
        {QStringLiteral("stderr"), QStringLiteral("note: slow bus")},
        {QStringLiteral("exit"), 0}};
    // Both answers exit with 0, so the exit status cannot be what rejects them. Had either been
    // accepted, the runs would stop at "-j" instead of going on to "-L -a".
    for (const QJsonObject& json : {prints(QStringLiteral("cvlabel: JSON output unavailable")), jsonWithWarning}) {
        XsanHost host;
        host.cvlabelFault(args({"-L"}), fails("bad option"));
        host.cvlabelFault(args({"-l"}), fails("bad option"));
        host.cvlabelFault(args({"-j"}), json);
        const Scan s = scan(host);
        EXPECT_EQ(host.cvlabelRuns(), argLists({{"-L"}, {"-l"}, {"-j"}, {"-L", "-a"}, {"-c"}}));
        EXPECT_EQ(s.snapshot.lunQueryStatus, LUNQueryStatus::ok(8, QStringLiteral("cvlabel -L -a + cvlabel -c")));
    }
}

// Covers what is left when no listing form is usable: the template can stand in for the listing,
// and if it cannot, the scan fails with a reason.
TEST(LUNScan, AllListingFormsFailingTakesSixRuns) {
    // Filled only by the two blocks whose scans fail; the first block recovers through the
    // template and adds nothing.
    QList<QUuid> failureIDs;
    {
        XsanHost host;
        for (const QStringList& form : kListingForms)
            host.cvlabelFault(form, fails("cvlabel: unsupported option"));
        const Scan s = scan(host);
        EXPECT_EQ(host.cvlabelRuns(), kListingForms + argLists({{"-c"}}));
        // The template serves as listing and as label source, hence "-c" twice in the text, yet
        // the runs above contain it once: its output is reused, not fetched again.
        EXPECT_EQ(s.snapshot.lunQueryStatus, LUNQueryStatus::ok(8, QStringLiteral("cvlabel -c + cvlabel -c")));
        EXPECT_EQ(s.luns.size(), 8);
        // With every listing refused, label and size can only have come from the template's
        // output.
        EXPECT_EQ(lunAt(s.luns, "/dev/rdisk3")->label, QStringLiteral("Media_D1"));
        EXPECT_EQ(lunAt(s.luns, "/dev/rdisk3")->size, 12000000000000ULL);
    }
    {
        // The last listing's error output stands; the template's usage text does not replace it.
        XsanHost host;
        // Numbers the error texts 1 to 5 in the order the forms are tried, so "no devices 5" below
        // proves that the last listing's text was kept.
        int n = 0;
        for (const QStringList& form : kListingForms)
            host.cvlabelFault(form, {{QStringLiteral("stderr"), QStringLiteral("no devices %1").arg(++n)},
                                     {QStringLiteral("exit"), 1}});
        host.cvlabelFault(args({"-c"}), fails("Usage: cvlabel -c"));
        const Scan s = scan(host);
        EXPECT_EQ(s.snapshot.lunQueryStatus.text().details(), QStringList{QStringLiteral("no devices 5")});
        EXPECT_EQ(s.snapshot.lunQueryStatus.text().summary(), UiText("error.toolFailed"));
        EXPECT_EQ(s.snapshot.logs[0].title, UiText("log.luns.scanFailed"));
        EXPECT_EQ(s.snapshot.logs[0].detail, s.snapshot.lunQueryStatus.text());
        failureIDs << s.snapshot.logs[0].id;
    }
    {
        LanguageScope english(AppLanguage::english);
        XsanHost host;
        // All six runs succeed with empty output. That must count as a failed scan, not as a host
        // without LUNs.
        for (const QStringList& form : kListingForms + argLists({{"-c"}}))
            host.cvlabelFault(form, prints(QString()));
        const Scan s = scan(host);
        EXPECT_EQ(host.cvlabelRuns().size(), 6);
        EXPECT_EQ(s.snapshot.lunQueryStatus.kind(), LUNQueryStatus::Kind::failed);
        EXPECT_EQ(s.snapshot.lunQueryStatus.text().render(), QStringLiteral("No output"));
        const SANLogEntry& e = s.snapshot.logs[0];
        EXPECT_EQ(e.severity, SANLogSeverity::warning);
        EXPECT_EQ(e.title, QStringLiteral("LUN scan failed"));
        EXPECT_EQ(e.detail, QStringLiteral("No output"));
        failureIDs << e.id;
    }
    // A failure's entry is named by what failed: another failure is another entry.
    ASSERT_EQ(failureIDs.size(), 2);
    EXPECT_NE(failureIDs[0], failureIDs[1]);
}

TEST(LUNScan, AFailedScanSaysSoInItsOwnWordsWithTheToolsLinesAsDetails) {
    LanguageScope english(AppLanguage::english);
    const QString device = QStringLiteral("/dev/disk3 [Promise VTrak 1112] acfs-EFI \"Media\" Sectors 8\n");
    // "listing" answers the four plain listing forms, "templateRun" answers "-c", and "lines" is
    // the tool text expected in the details. The middle case includes a readable device, showing
    // that one complaint among devices is enough to reject a listing.
    const struct {
        const char* what;
        QJsonObject listing;
        QJsonObject templateRun;
        QString lines;
    } cases[] = {
        {"error output on every listing", fails("cvlabel: no devices found"), fails("Usage: cvlabel -c"),
         QStringLiteral("cvlabel: no devices found")},
        {"a complaint among the devices", prints(device + QStringLiteral("Unable to open /dev/rdisk9\n")),
         fails("Usage: cvlabel -c"), QStringLiteral("Unable to open /dev/rdisk9")},
        {"listings that print nothing and a template that complains", prints(QString()),
         prints(QStringLiteral("cvlabel: cannot read the label template\n")),
         QStringLiteral("cvlabel: cannot read the label template")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        XsanHost host;
        // "-j" fails with the case's own name as its error text. Since the details must equal
        // c.lines exactly, any text kept from the JSON attempt would show up as a mismatch.
        for (const QStringList& form : kListingForms)
            host.cvlabelFault(form, form == QStringList{QStringLiteral("-j")} ? fails(c.what) : c.listing);
        host.cvlabelFault(args({"-c"}), c.templateRun);
        const Scan s = scan(host);
        const LUNQueryStatus& status = s.snapshot.lunQueryStatus;
        ASSERT_EQ(status.kind(), LUNQueryStatus::Kind::failed);
        EXPECT_EQ(status.text().summary(), UiText("error.toolFailed"));
        EXPECT_EQ(status.text().details(), QStringList{c.lines});
        // The message for an empty LUN list is a sentence of the interface; the tool's wording
        // stays in the details, checked separately through emptyFailure().
        EXPECT_EQ(status.emptyMessage().render(AppLanguage::english),
                  QStringLiteral("Failed to scan storage devices: the tool reported an error"));
        EXPECT_EQ(status.emptyFailure().details(), QStringList{c.lines});
        const SANLogEntry& e = s.snapshot.logs[0];
        EXPECT_EQ(e.title, QStringLiteral("LUN scan failed"));
        EXPECT_EQ(e.detail, status.text());
        // The same failure on the next refresh is the same entry, not a second one.
        EXPECT_EQ(scan(host).snapshot.logs[0].id, e.id);
    }
}

// The listing and the template disagree about disk3, and only the listing knows disk4. The
// template's NewName replaces OldName, while disk4 keeps its listed label because there is nothing
// to replace it with.
TEST(LUNScan, TemplateLabelsWinAndVerifyNotesReachTheBlockDevice) {
    XsanHost host;
    host.cvlabelFault(args({"-L"}),
                      prints(QStringLiteral("/dev/disk3 [Promise VTrak 1112] acfs-EFI \"OldName\" Sectors 8\n"
                                            "/dev/disk4 [Promise VTrak 1112] acfs-EFI \"Keep\" Sectors 8\n")));
    // The template and the verify message name /dev/rdisk3 but the listing says /dev/disk3. Both
    // spellings must resolve to one LUN; otherwise there would be three rows, or the warning would
    // reach none of the two.
    host.cvlabelFault(
        args({"-c"}),
        {{QStringLiteral("stdout"), QStringLiteral("NewName /dev/rdisk3 8 EFI\n")},
         {QStringLiteral("stderr"),
          QStringLiteral("*** Label verify failed for device /dev/rdisk3!\n expected <X> found <NewName>")},
         {QStringLiteral("exit"), 0}});
    const Scan s = scan(host);
    ASSERT_EQ(s.luns.size(), 2);
    EXPECT_EQ(s.luns[0].label, QStringLiteral("NewName"));
    EXPECT_EQ(s.luns[0].status, LUNStatus::warning);
    EXPECT_EQ(s.luns[0].note, QStringLiteral("配置期望标签 X，磁盘实际为 NewName（Unusable）"));
    EXPECT_EQ(s.luns[1].label, QStringLiteral("Keep"));
    EXPECT_EQ(s.luns[1].status, LUNStatus::online);
}

// A time-out is treated differently from a refusal: the remaining listing forms are skipped,
// because each could hang as long as the first, and only the template is still tried.
TEST(LUNScan, AHungToolIsNotAskedForTheOtherListingsAndTheScanKeepsItsBudget) {
    {
        XsanHost host;
        host.cvlabelFault(args({"-L"}), {{QStringLiteral("sleep"), 60}});
        host.cvlabelFault(args({"-c"}), fails("Usage: cvlabel -c"));
        const Scan s = scan(host);
        EXPECT_EQ(host.cvlabelRuns(), argLists({{"-L"}, {"-c"}}));
        // The template's usage text must not displace the time-out, which is the real reason for
        // the failure.
        EXPECT_EQ(s.snapshot.lunQueryStatus,
                  LUNQueryStatus::failed(UiText("error.commandTimedOut", host.cvlabelPath())));
    }
    {
        XsanHost host;
        // With no arguments in the rule, it applies to every cvlabel run, so "-L" and "-c" both
        // hang and the limit below has to hold for two time-outs in a row.
        host.root.addFault({{QStringLiteral("tool"), QStringLiteral("cvlabel")}, {QStringLiteral("sleep"), 60}});
        QElapsedTimer clock;
        clock.start();
        const Scan s = scan(host);
        // Leaves the rest of a refresh well inside the store's 45-second limit.
        EXPECT_LT(clock.elapsed(), 30000);
        EXPECT_EQ(host.cvlabelRuns(), argLists({{"-L"}, {"-c"}}));
        EXPECT_EQ(s.snapshot.lunQueryStatus.kind(), LUNQueryStatus::Kind::failed);
        EXPECT_TRUE(s.luns.isEmpty());
    }
}
