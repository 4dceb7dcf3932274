// Xsan log files and the unified log: stamps, severity, stripping, related sections, merging.
#include "ChineseText.h"
#include "SimRoot.h"

#include "Localization/LanguageManager.h"
#include "Services/SystemDiscovery.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace SystemDiscovery;
using S = SANLogSeverity;

namespace {

// Builds a time in the machine's local zone, which is QDateTime's default, with zero milliseconds.
// The expectations therefore hold in whatever zone the tests run, as long as the parsers read
// stamps as local time too.
QDateTime local(int y, int mo, int d, int h, int mi, int s) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

// Creates the missing parent folders first, because QFile does not make them, and replaces earlier
// content. ASSERT_TRUE needs a function that returns void, and on failure it leaves this helper,
// not the test that called it. The bytes are flushed when f goes out of scope, so code that runs
// after the call can read them.
void writeFile(const SimRoot& root, const QString& absolute, const QByteArray& bytes) {
    const QString path = root.file(absolute);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Stands in for the moment of reading. It is later than the stamps in the lines it is passed with,
// so an entry dated kNow can only have taken the fallback.
const QDateTime kNow = local(2030, 1, 1, 0, 0, 0);

} // namespace

// The compact stamp may stand anywhere in the line, while the RAS stamp must start it: one leading
// space is enough for a refusal. Fractions are dropped, so 10:15:42.123 gives the whole second
// 10:15:42. Impossible values such as 31 February, month 13 or hour 25 give no date instead of
// rolling over into the next one.
TEST(LogStamps, CompactAndRasDates) {
    const struct {
        const char* line;
        // The expected result of each parser. An empty optional means that the parser must refuse
        // the line.
        std::optional<QDateTime> compact;
        std::optional<QDateTime> ras;
    } cases[] = {
        {"[20240305 10:15:42.123 4711] fsm started", local(2024, 3, 5, 10, 15, 42), std::nullopt},
        {"x [20240305 10:15:42] y", local(2024, 3, 5, 10, 15, 42), std::nullopt},
        {"[20240305  10:15:42.5 12] z", local(2024, 3, 5, 10, 15, 42), std::nullopt},
        {"[20240231 10:15:42] no such day", std::nullopt, std::nullopt},
        {"[2024035 10:15:42] seven digits", std::nullopt, std::nullopt},
        {"[20240305 10:15:42 0x12] hex is no number", std::nullopt, std::nullopt},
        // Two-digit years are 20yy.
        {"03/05/24 10:15:42 mdc1 SL_EVT", std::nullopt, local(2024, 3, 5, 10, 15, 42)},
        {"12/31/99 23:59:59 last", std::nullopt, local(2099, 12, 31, 23, 59, 59)},
        {"01/01/70 00:00:00 first", std::nullopt, local(2070, 1, 1, 0, 0, 0)},
        {" 03/05/24 10:15:42 indented", std::nullopt, std::nullopt},
        {"13/05/24 10:15:42 month 13", std::nullopt, std::nullopt},
        {"03/05/24 25:15:42 hour 25", std::nullopt, std::nullopt},
    };
    // Both parsers see every line, so each row also checks that one format is not taken for the
    // other.
    for (const auto& c : cases) {
        const QString line = QString::fromUtf8(c.line);
        EXPECT_EQ(parseCompactXsanDate(line), c.compact) << c.line;
        EXPECT_EQ(parseRasDate(line), c.ras) << c.line;
    }
}

// The first rule that matches decides, so the order of the rules is part of the behaviour.
// "INITIALIZATION_FAILED" contains "failed" and is still an error, so its rule has to come before
// the general one for "fail". The level letter is case-sensitive, as "(e)" ends as info, while
// "sl_evt_task_died" shows that event names match in lower case too.
TEST(LogSeverity, RulesInOrder) {
    const struct {
        const char* line;
        S severity;
    } cases[] = {
        {"(E) [x] anything", S::error},
        {"fsm: ** ERROR ** lost", S::error},
        {"Kernel PANIC", S::error},
        {"INITIALIZATION_FAILED for fsm", S::error},
        {"read: I/O error", S::error},
        {"SL_EVT_IO_ERR on disk6", S::error},
        {"sl_evt_task_died", S::error},
        {"Warning: low space", S::warning},
        {"SL_EVT_LUN_CHANGE", S::warning},
        {"mount Failed", S::warning},
        {"label not found", S::warning},
        // "fail" (rule 10) comes before " ERROR " (rule 13).
        {"an ERROR here failed", S::warning},
        {"(Error) stripe group down", S::error},
        {"fsm ERROR code 5", S::error},
        {"(Warning) almost full", S::warning},
        {"fsm WARNING", S::warning},
        {"(e) [x] lower-case level", S::info},
        {"all is well", S::info},
    };
    for (const auto& c : cases)
        EXPECT_EQ(severityFromXsanLine(QString::fromUtf8(c.line)), c.severity) << c.line;
}

// Stripping removes the stamp with its bracketed number, the hex word, the level and the bracketed
// name after a level letter, then trims the ends. Words that belong to the message stay, such as
// the host "mdc1" or the prefix "fsmpm:".
TEST(LogMessages, StrippingAndRelatedSections) {
    const struct {
        const char* line;
        const char* message;
    } cases[] = {
        {"[20240305 10:15:42.123 4711] fsm started", "fsm started"},
        {"[20240305 10:15:42 1] 0x70000f3b9000 (Info) Volume 'Media' activated", "Volume 'Media' activated"},
        {"03/05/24 10:15:42.250 mdc1 SL_EVT_LUN_CHANGE", "mdc1 SL_EVT_LUN_CHANGE"},
        {"(E) [20250602 10:02:17] fsmpm: lost contact", "fsmpm: lost contact"},
        {"W [fsmpm] heartbeat late", "heartbeat late"},
        {"  plain line  ", "plain line"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stripXsanPrefix(QString::fromUtf8(c.line)), QString::fromUtf8(c.message)) << c.line;

    // The LUN and disk words are tried before the volume words: "LUN Media_D1 and volume Media"
    // fits both and must give luns. A message that fits no group falls back to logs.
    const struct {
        const char* message;
        SANAsset asset;
    } related[] = {
        {"LUN Media_D1 and volume Media", SANAsset::luns},
        {"I/O error on /dev/disk6", SANAsset::luns},
        {"Disk label missing", SANAsset::luns},
        {"fsm started", SANAsset::volumes},
        {"Media mounted", SANAsset::volumes},
        {"fs 'Media' stopped", SANAsset::volumes},
        {"Quota exceeded for user ada", SANAsset::quotas},
        {"standby controller connected", SANAsset::logs},
    };
    for (const auto& r : related)
        EXPECT_EQ(relatedAssetForXsanLog(QString::fromUtf8(r.message)), r.asset) << r.message;
}

TEST(LogFiles, SourcesAndWhichFilesAreRead) {
    // The source is derived from the path alone. A cvlog is named after its volume folder, since
    // the file name is the same for each volume, and a file in the debug folder gets the prefix
    // "Xsan/".
    EXPECT_EQ(xsanLogSource(QStringLiteral("/Library/Logs/Xsan/data/Media/log/cvlog")), QStringLiteral("cvlog/Media"));
    EXPECT_EQ(xsanLogSource(QStringLiteral("/Library/Logs/Xsan/ras/raslog")), QStringLiteral("ras/raslog"));
    EXPECT_EQ(xsanLogSource(QStringLiteral("/Library/Logs/Xsan/debug/mount-debug.log")),
              QStringLiteral("Xsan/mount-debug.log"));

    SimRoot root({QStringLiteral("--profile"), QStringLiteral("bare")});
    ASSERT_TRUE(root.ok());
    // Two of these four names are expected back. "Mount-Debug.txt" is taken and "other.txt" is
    // not, so the extension does not decide.
    for (const char* name : {"nssdbg.out", "Mount-Debug.txt", "fsmpm.log", "other.txt"})
        writeFile(root, QStringLiteral("/Library/Logs/Xsan/debug/") + QLatin1String(name), "x\n");
    writeFile(root, QStringLiteral("/Library/Logs/Xsan/data/Media/log/cvlog"), "x\n");
    QDir().mkpath(root.file(QStringLiteral("/Library/Logs/Xsan/data/Empty/log")));
    QStringList paths = xsanLogFilePaths();
    // The debug files come first, but their order among themselves is left open, hence the two
    // contains checks. The exact comparison of the rest then proves that "nssdbg.out" and
    // "other.txt" were left out.
    const QStringList debug = paths.mid(0, 2);
    EXPECT_TRUE(debug.contains(QStringLiteral("/Library/Logs/Xsan/debug/Mount-Debug.txt")));
    EXPECT_TRUE(debug.contains(QStringLiteral("/Library/Logs/Xsan/debug/fsmpm.log")));
    EXPECT_EQ(paths.mid(2), QStringList{QStringLiteral("/Library/Logs/Xsan/data/Media/log/cvlog")})
        << "no raslog here; a volume without cvlog adds nothing";
}

TEST(LogFiles, LinesToEntries) {
    const QString output = QStringLiteral("[20250602 09:12:04 1] 0x70 (Info) Volume 'Media' activated\n"
                                          "[20250602 09:12:05 1] 0x70 (Debug) scan started\n"
                                          "[20250602 09:12:06 1] 0x70 (Debug) scan failed\n"
                                          "[20250602 09:12:07 1] D [mount] retry\n"
                                          "no stamp on this line\n"
                                          "\n"
                                          "[20250602 09:12:04 1] 0x70 (Info) Volume 'Media' activated\n");
    // Of the seven lines, four become entries, in file order: the activation, the failed scan, the
    // line without a stamp and the repeated activation. The two harmless debug lines and the empty
    // one are dropped. Repeats survive here; they are folded later, when the logs are merged.
    const QList<SANLogEntry> entries = parseXsanLogLines(QStringLiteral("cvlog/Media"), output, 50, kNow);
    // The checks below index into the list, so a wrong size has to end the test here.
    ASSERT_EQ(entries.size(), 4);
    EXPECT_EQ(entries[0].title, QStringLiteral("Volume 'Media' activated"));
    // The title is the stripped message, while the detail keeps the whole line, stamp included.
    EXPECT_EQ(entries[0].detail, QStringLiteral("[20250602 09:12:04 1] 0x70 (Info) Volume 'Media' activated"));
    EXPECT_EQ(entries[0].timestamp, local(2025, 6, 2, 9, 12, 4));
    EXPECT_EQ(entries[0].source, QStringLiteral("cvlog/Media"));
    EXPECT_EQ(entries[0].relatedAsset, SANAsset::volumes);
    // The identifier is computed from the source and the full line, so reading the same line again
    // gives the same one.
    EXPECT_EQ(entries[0].id, stableID(QStringLiteral("xsanfile:cvlog/Media:") + zh(entries[0].detail)));
    EXPECT_EQ(entries[1].severity, S::warning) << "a debug line that mentions a failure is kept";
    EXPECT_EQ(entries[2].timestamp, kNow);
    EXPECT_EQ(entries[2].title, QStringLiteral("no stamp on this line"));
    EXPECT_EQ(entries[3].id, entries[0].id) << "identical lines of one file share an identifier";

    QString many;
    for (int i = 0; i < 200; ++i)
        many += QStringLiteral("line %1 %2\n").arg(i).arg(QString(120, QLatin1Char('x')));
    const QList<SANLogEntry> last = parseXsanLogLines(QStringLiteral("ras/raslog"), many, 50, kNow);
    ASSERT_EQ(last.size(), 50);
    EXPECT_TRUE(zh(last.first().detail).startsWith(QStringLiteral("line 150 ")));
    EXPECT_EQ(zh(last.first().title).size(), 100);
    EXPECT_TRUE(zh(last.first().title).endsWith(QChar(0x2026))) << "a cut title says that it goes on";
}

// Titles up to the limit stay whole; longer ones end after the last word that fits, with an ellipsis, unless that
// word ends in the first half.
TEST(LogFiles, TitlesCutAfterAWordWithAnEllipsis) {
    // The ellipsis counts towards the limit, so a limit of 20 leaves 19 characters of text.
    // "Heartbeat from" ends at 14, past the half, and is cut there. The name with underscores
    // offers no word end within 19 characters, so it is cut in the middle. The first message has
    // exactly 18 characters and stays whole.
    const struct {
        const char* message;
        int limit;
        const char* title;
    } cases[] = {
        {"Heartbeat received", 18, "Heartbeat received"},
        {"Heartbeat from standby mdc2 received", 20, "Heartbeat from\u2026"},
        {"Heartbeat_from_standby_mdc2 received", 20, "Heartbeat_from_stan\u2026"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(logTitle(QString::fromUtf8(c.message), c.limit), QString::fromUtf8(c.title)) << c.message;
}

TEST(UnifiedLog, LinesToEntries) {
    // The language is shared by the whole process and the source is compared as displayed text, so
    // it has to be set before the checks.
    LanguageManager::shared().setLanguage(AppLanguage::english);
    const QString output = QStringLiteral("2025-06-02 10:00:00.000 Df fsm[1:2] fine\n"
                                          "2025-06-02 10:00:01.000 E  xsand[1:2] FAULT in LUN\n"
                                          "   \n"
                                          "2025-06-02 10:00:02.000 Df fsmpm[1:2] warned twice\n"
                                          "2025-06-02 10:00:03.000 Df fsm[1:2] beyond the limit\n");
    // Here the limit counts lines from the start, and blank ones count too: of the first four
    // lines one is blank, which leaves three entries, and the fifth line is never reached.
    const QList<SANLogEntry> entries = parseUnifiedLogLines(output, 4, kNow);
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].severity, S::info);
    EXPECT_EQ(entries[0].source, QStringLiteral("Unified Log"));
    // Each line at its own time, not when it was read; the title is the message after the stamp and type.
    EXPECT_EQ(entries[0].timestamp, local(2025, 6, 2, 10, 0, 0));
    EXPECT_EQ(entries[1].timestamp, local(2025, 6, 2, 10, 0, 1));
    EXPECT_EQ(entries[0].title, QStringLiteral("fsm[1:2] fine"));
    EXPECT_EQ(entries[1].title, QStringLiteral("xsand[1:2] FAULT in LUN"));
    EXPECT_EQ(entries[0].detail, QStringLiteral("2025-06-02 10:00:00.000 Df fsm[1:2] fine"));
    // The identifier uses the fixed prefix "unified:" and not the translated source name, so it
    // stays the same when the language changes.
    EXPECT_EQ(entries[0].id, stableID(QStringLiteral("unified:2025-06-02 10:00:00.000 Df fsm[1:2] fine")));
    EXPECT_EQ(entries[1].severity, S::error);
    EXPECT_EQ(entries[1].relatedAsset, SANAsset::luns);
    EXPECT_EQ(entries[2].severity, S::warning);
    // The same source now reads in Chinese. This is also the language that the test leaves set for
    // those that run after it.
    LanguageManager::shared().setLanguage(AppLanguage::zhHans);
    EXPECT_EQ(parseUnifiedLogLines(output, 1, kNow).first().source, QStringLiteral("统一日志"));
    // The milliseconds order events of one second; a line without a stamp is dated when it was read.
    const QList<SANLogEntry> more = parseUnifiedLogLines(
        QStringLiteral("2025-06-02 10:00:00.250 Df fsm[1:2] a\nTimestamp               Ty Process[PID:TID]\n"), 5,
        kNow);
    ASSERT_EQ(more.size(), 2);
    EXPECT_EQ(more[0].timestamp, local(2025, 6, 2, 10, 0, 0).addMSecs(250));
    EXPECT_EQ(more[1].timestamp, kNow);
    // Pins the length of the predicate, so an edit that changes its length must update this number
    // as well.
    EXPECT_EQ(unifiedLogPredicate().size(), 147);
}

TEST(XsanLogs, MergedNewestFirstWithoutRepeats) {
    SimRoot root({QStringLiteral("--profile"), QStringLiteral("bare")});
    ASSERT_TRUE(root.ok());
    const QByteArray line = "[20250602 09:00:00 1] fsm started\n";
    // Volume A holds the same line twice and a later one, volume B holds that line once. The four
    // lines give three entries, because the source is part of what makes a repeat: cvlog/A and
    // cvlog/B stay apart.
    writeFile(root, QStringLiteral("/Library/Logs/Xsan/data/A/log/cvlog"),
              line + line + "[20250602 10:00:00 1] later\n");
    writeFile(root, QStringLiteral("/Library/Logs/Xsan/data/B/log/cvlog"), line);
    const QList<SANLogEntry> logs = discoverXsanLogs(80);
    ASSERT_EQ(logs.size(), 3) << "two files keep their copy; one file's repeat collapses";
    EXPECT_EQ(logs[0].title, QStringLiteral("later"));
    EXPECT_EQ(discoverXsanLogs(1).size(), 1);

    // The unified query goes out with its predicate.
    const QList<JournalEntry> queries = root.journalFor(QStringLiteral("/usr/bin/log"));
    // Calling first() on an empty list is undefined, so the test must stop here if no query was
    // recorded.
    ASSERT_FALSE(queries.isEmpty());
    EXPECT_EQ(queries.first().argv, (QStringList{QStringLiteral("show"), QStringLiteral("--predicate"),
                                                 unifiedLogPredicate(), QStringLiteral("--last"), QStringLiteral("30m"),
                                                 QStringLiteral("--style"), QStringLiteral("compact")}));
}

// Repeats are told by their data: entries equal in source, title and the start of their detail fold into the first;
// texts that differ as data stay apart, however alike they read in one language.
TEST(XsanLogs, RepeatsAreToldByTheirDataNotByARendering) {
    // Each entry gets a random identifier, so that the result shows which of several equal entries
    // was kept. The identifier must play no part in finding repeats.
    const auto at = [](const UiText& source, const QString& title, const QString& detail) {
        SANLogEntry e;
        e.id = QUuid::createUuid();
        e.source = source;
        e.title = UiText::raw(title);
        e.detail = UiText::raw(detail);
        return e;
    };
    const UiText unified("log.source.unified");
    // Exactly as long as the part of the detail that is compared. Text added after it makes no
    // difference, while the last entry differs in its 120th character and must stay, so the
    // boundary is checked from both sides.
    const QString start(120, QLatin1Char('x'));
    const QList<SANLogEntry> entries = {
        at(unified, QStringLiteral("fsm started"), start + QStringLiteral(" first")),
        // The same data up to the detail's 120th character: a repeat.
        at(unified, QStringLiteral("fsm started"), start + QStringLiteral(" second")),
        // The source's Chinese words, as a file's source would give them: another source.
        at(UiText::raw(unified.render(AppLanguage::zhHans)), QStringLiteral("fsm started"), start),
        at(UiText::raw(unified.render(AppLanguage::english)), QStringLiteral("fsm started"), start),
        at(unified, QStringLiteral("fsm started"), start.left(119) + QStringLiteral("y")),
    };
    const QList<SANLogEntry> kept = withoutRepeats(entries, 80);
    QList<QUuid> ids;
    for (const SANLogEntry& e : kept)
        ids << e.id;
    // Only entries[1] is gone: the first of two equal entries stays, and the order is kept.
    EXPECT_EQ(ids, (QList<QUuid>{entries[0].id, entries[2].id, entries[3].id, entries[4].id}));
    // Folding comes before the limit. Cutting to two entries first would leave entries[0] and its
    // repeat, and so a single result.
    EXPECT_EQ(withoutRepeats(entries, 2).size(), 2);
    EXPECT_EQ(withoutRepeats(entries, 2).last().id, entries[2].id) << "a repeat takes no place under the limit";
}

TEST(XsanLogs, PlaceholderDependsOnTheToolChain) {
    LanguageManager::shared().setLanguage(AppLanguage::english);
    {
        // Each block has its own simulated root, which is destroyed at the closing brace before
        // the next one is set up.
        SimRoot root({QStringLiteral("--profile"), QStringLiteral("bare")});
        const QList<SANLogEntry> logs = discoverXsanLogs(80);
        // With nothing to show, the result is one explanatory entry and not an empty list.
        ASSERT_EQ(logs.size(), 1);
        // The identifier comes from a fixed key and not from the displayed text, so it does not
        // depend on the language.
        EXPECT_EQ(logs[0].id, stableID(QStringLiteral("log:placeholder-no-xsan")));
        EXPECT_EQ(logs[0].severity, S::info);
        EXPECT_EQ(logs[0].source, QStringLiteral("Tolvane"));
        EXPECT_EQ(en(logs[0].title), QStringLiteral("No Xsan logs found"));
        EXPECT_TRUE(en(logs[0].detail).startsWith(QStringLiteral("No recent entries in /Library/Logs/Xsan")));
        EXPECT_EQ(logs[0].relatedAsset, SANAsset::logs);
    }
    {
        SimRoot root({QStringLiteral("--profile"), QStringLiteral("bare")});
        // A query cut by its time limit contributes nothing, even what it printed.
        root.addFault({{QStringLiteral("tool"), QStringLiteral("log")},
                       {QStringLiteral("stdout"), QStringLiteral("2025-06-02 10:00:00.000 Df fsm[1:2] partial\n")},
                       {QStringLiteral("sleep"), 10}});
        EXPECT_EQ(discoverXsanLogs(80).size(), 1);
    }
    {
        // Without the Xsan tools the detail gives another reason: the empty list is expected on
        // such a Mac. The text is compared in English, which is still set from the start of the
        // test.
        SimRoot root({QStringLiteral("--profile"), QStringLiteral("no-xsan")});
        EXPECT_EQ(
            discoverXsanLogs(80).first().detail,
            QStringLiteral("Xsan MDS / tools are not deployed on this Mac. Empty volumes and logs are expected."));
    }
    // Switches the shared language back to Chinese, since the setting outlives this test.
    LanguageManager::shared().setLanguage(AppLanguage::zhHans);
}
