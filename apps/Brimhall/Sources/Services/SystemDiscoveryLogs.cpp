/*
 * Gathers Xsan's log files and recent unified log events into one list of entries, newest first.
 * discoverXsanLogs drives the work: it finds the files, runs tail on each and the log tool once,
 * and hands their text to the two line parsers, which derive time, severity, title and related
 * asset. A source that times out or prints nothing adds no entries and leaves the others
 * untouched. The merged list is sorted before repeats are dropped and the limit is applied, and
 * that order has to stay, since the first of several equal entries is the one kept.
 */
#include "Services/SystemDiscoveryLogs.h"

#include "Platform/SystemRoot.h"
#include "Services/SystemDiscovery.h"
#include "Services/SystemDiscoverySupport.h"
#include "Services/XsanCLI.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <unordered_set>

namespace SystemDiscovery {

using namespace detail;

namespace {

const QString kLogRoot = QStringLiteral("/Library/Logs/Xsan");

// The Unicode option widens \d and \s beyond ASCII, so a non-breaking space also counts as white
// space in these patterns.
QRegularExpression icu(const char* pattern) {
    return QRegularExpression(QString::fromLatin1(pattern), QRegularExpression::UseUnicodePropertiesOption);
}

// A date and time read as the platform's fixed en_US_POSIX formats do, in the current time zone.
std::optional<QDateTime> localDateTime(int year, int month, int day, const QString& time) {
    const QStringList hms = time.split(QLatin1Char(':'));
    if (hms.size() != 3)
        return std::nullopt;
    // A value out of range, such as month 13 or hour 25, makes an invalid date or clock and gives
    // none. The parsers then treat the line as undated and keep the time of reading.
    const QDate date(year, month, day);
    const QTime clock(hms[0].toInt(), hms[1].toInt(), hms[2].toInt());
    if (!date.isValid() || !clock.isValid())
        return std::nullopt;
    const QDateTime at(date, clock);
    if (!at.isValid())
        return std::nullopt;
    return at;
}

// The identifier comes from the key alone. Callers put a prefix such as "xsanfile:" or "unified:"
// before the line, which keeps equal text from different sources apart.
SANLogEntry entry(const QString& key, const QDateTime& at, SANLogSeverity severity, const UiText& source,
                  const UiText& title, const UiText& detail, SANAsset related) {
    SANLogEntry e;
    e.id = stableID(key);
    e.timestamp = at;
    e.severity = severity;
    e.source = source;
    e.title = title;
    e.detail = detail;
    e.relatedAsset = related;
    return e;
}

QList<SANLogEntry> parseXsanLogFile(const QString& path, int limit, const QDateTime& now, const ToolRunner& run) {
    // Reads more than is asked for, at least 80 lines: a limit of 50 fetches 100, of which
    // parseXsanLogLines uses the last 50.
    const int lines = std::max(limit * 2, 80);
    const ProcessTimeout::Result r = run(QStringLiteral("/usr/bin/tail"),
                                         {QStringLiteral("-n"), QString::number(lines), Platform::systemPath(path)}, 2);
    // The exit status is not consulted; whatever text reached standard output in time is parsed.
    if (r.timedOut || trimmedText(r.stdoutText).isEmpty())
        return {};
    return parseXsanLogLines(xsanLogSource(path), r.stdoutText, limit, now);
}

// The compact style has to match the stamp pattern in parseUnifiedLogLines. With another style the
// lines would count as undated and keep their stamps in the titles.
QList<SANLogEntry> readUnifiedXsanLogs(int limit, const QDateTime& now, const ToolRunner& run) {
    const ProcessTimeout::Result r =
        run(QStringLiteral("/usr/bin/log"),
            {QStringLiteral("show"), QStringLiteral("--predicate"), unifiedLogPredicate(), QStringLiteral("--last"),
             QStringLiteral("30m"), QStringLiteral("--style"), QStringLiteral("compact")},
            3);
    if (r.timedOut || trimmedText(r.stdoutText).isEmpty())
        return {};
    return parseUnifiedLogLines(r.stdoutText, limit, now);
}

} // namespace

// [c] makes a comparison ignore case. The short name "fsm" is compared for equality, so processes
// that merely contain those letters are not picked up by that term.
const QString& unifiedLogPredicate() {
    static const QString predicate =
        QStringLiteral("process CONTAINS[c] \"xsan\" OR process == \"fsm\" OR process CONTAINS[c] \"fsmpm\" OR "
                       "eventMessage CONTAINS[c] \"Xsan\" OR eventMessage CONTAINS[c] \"snfs\"");
    return predicate;
}

std::optional<QDateTime> parseCompactXsanDate(const QString& line) {
    // Not anchored, because a severity mark may stand before the bracket. "I [20250602 10:00:00.5
    // 12] text" gives "20250602" and "10:00:00"; the fraction and the number after it are matched
    // but dropped.
    static const QRegularExpression stamp(QStringLiteral(R"(\[(\d{8})\s+(\d{2}:\d{2}:\d{2})(?:\.\d+)?(?:\s+\d+)?\])"));
    const QRegularExpressionMatch m = stamp.match(line);
    if (!m.hasMatch() || !m.hasCaptured(1) || !m.hasCaptured(2))
        return std::nullopt;
    const QString date = m.captured(1);
    return localDateTime(date.left(4).toInt(), date.mid(4, 2).toInt(), date.mid(6, 2).toInt(), m.captured(2));
}

// The stamp has to open the line and puts the month first: "06/02/25 10:00:00" is 2 June 2025.
std::optional<QDateTime> parseRasDate(const QString& line) {
    static const QRegularExpression stamp(QStringLiteral(R"(^(\d{2}/\d{2}/\d{2})\s+(\d{2}:\d{2}:\d{2}))"));
    const QRegularExpressionMatch m = stamp.match(line);
    if (!m.hasMatch() || !m.hasCaptured(1) || !m.hasCaptured(2))
        return std::nullopt;
    const QStringList mdy = m.captured(1).split(QLatin1Char('/'));
    bool okMonth = false, okDay = false, okYear = false;
    const int month = mdy[0].toInt(&okMonth), day = mdy[1].toInt(&okDay), year = mdy[2].toInt(&okYear);
    if (!okMonth || !okDay || !okYear)
        return std::nullopt;
    // Two-digit years are this century's, as the platform's en_US_POSIX reading has them (Qt's "yy" gives 19yy).
    return localDateTime(2000 + year, month, day, m.captured(2));
}

// The first test that matches decides, so the order is part of the result. "initialization_fail"
// has to be tried before the plain "fail", or it would come out as a warning. The bracketed and
// upper-case marks near the end only decide lines that none of the words above have claimed.
SANLogSeverity severityFromXsanLine(const QString& line) {
    const QString lower = line.toLower();
    if (line.startsWith(QLatin1String("(E)")) || line.contains(QLatin1String("** ERROR **")))
        return SANLogSeverity::error;
    for (const char* word : {"panic", "initialization_fail", " i/o error", "sl_evt_io_err", "sl_evt_task_died"})
        if (lower.contains(QLatin1String(word)))
            return SANLogSeverity::error;
    for (const char* word : {"warn", "sl_evt_lun_change", "fail", "not found"})
        if (lower.contains(QLatin1String(word)))
            return SANLogSeverity::warning;
    if (line.contains(QLatin1String("(Error)")) || line.contains(QLatin1String(" ERROR ")))
        return SANLogSeverity::error;
    if (line.contains(QLatin1String("(Warning)")) || line.contains(QLatin1String(" WARN")))
        return SANLogSeverity::warning;
    return SANLogSeverity::info;
}

// Each pattern works on what the previous one left, and all are anchored, so brackets further
// inside the message survive. "[20250602 10:00:00] 0x1a2b (Debug) mounted" passes the first two
// unchanged and is cut to "mounted" by the third, which also takes the hexadecimal number and the
// bracketed word.
QString stripXsanPrefix(const QString& line) {
    static const QRegularExpression patterns[] = {
        icu(R"(^\d{2}/\d{2}/\d{2}\s+\d{2}:\d{2}:\d{2}(?:\.\d+)?\s+)"),
        icu(R"(^\(?[A-Z]\)?\s*\[[^\]]+\]\s*)"),
        icu(R"(^\[[^\]]+\]\s*(0x[0-9a-fA-F]+\s*)?(\([^)]+\)\s*)?)"),
    };
    QString rest = line;
    for (const QRegularExpression& p : patterns) {
        const QRegularExpressionMatch m = p.match(rest);
        if (m.hasMatch())
            rest.remove(0, m.capturedEnd(0));
    }
    return trimmedText(rest);
}

// Words are found as substrings, so "unmount" counts as "mount". The first group that matches
// wins: a message about a volume on "/dev/disk2" goes to the LUNs, and one about a quota on a
// volume goes to the volumes.
SANAsset relatedAssetForXsanLog(const QString& message) {
    const QString lower = message.toLower();
    auto any = [&](std::initializer_list<const char*> words) {
        return std::any_of(words.begin(), words.end(), [&](const char* w) { return lower.contains(QLatin1String(w)); });
    };
    if (any({"lun", "disk", "/dev/"}))
        return SANAsset::luns;
    if (any({"volume", "mount", "fsm", "fs '"}))
        return SANAsset::volumes;
    if (any({"quota"}))
        return SANAsset::quotas;
    return SANAsset::logs;
}

QString xsanLogSource(const QString& path) {
    const QString fileName = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    // The volume is the component after the first "data":
    // "/Library/Logs/Xsan/data/Media/log/cvlog" becomes "cvlog/Media". Naming it by file would
    // give every volume's log the same source.
    if (path.contains(QLatin1String("/data/")) && path.endsWith(QLatin1String("/log/cvlog"))) {
        const QStringList components = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        const qsizetype data = components.indexOf(QStringLiteral("data"));
        return QStringLiteral("cvlog/") + (data >= 0 ? components.value(data + 1) : QString());
    }
    if (path.contains(QLatin1String("/ras/")))
        return QStringLiteral("ras/") + fileName;
    return QStringLiteral("Xsan/") + fileName;
}

// The paths returned are platform paths. Only the existence checks go through systemPath here,
// because parseXsanLogFile maps each path itself when it runs tail.
QStringList xsanLogFilePaths() {
    QStringList paths;
    const QString debug = kLogRoot + QStringLiteral("/debug");
    for (const QString& name : listFolder(debug)) {
        const QString lower = name.toLower();
        if (name == QLatin1String("nssdbg.out"))
            continue;
        if (lower.endsWith(QLatin1String(".log")) || lower.startsWith(QLatin1String("mount-debug")))
            paths << debug + QLatin1Char('/') + name;
    }
    const QString ras = kLogRoot + QStringLiteral("/ras/raslog");
    if (QFileInfo::exists(Platform::systemPath(ras)))
        paths << ras;
    const QString data = kLogRoot + QStringLiteral("/data");
    for (const QString& volume : listFolder(data)) {
        const QString cvlog = data + QLatin1Char('/') + volume + QStringLiteral("/log/cvlog");
        if (QFileInfo::exists(Platform::systemPath(cvlog)))
            paths << cvlog;
    }
    return paths;
}

QList<SANLogEntry> parseXsanLogLines(const QString& source, const QString& output, int limit, const QDateTime& now) {
    QList<SANLogEntry> entries;
    const QStringList all = splitLines(output);
    // Keeps the end of the text, where a log file has its newest lines: 120 lines with a limit of
    // 50 start at index 70. A negative limit counts as 0 and leaves nothing. Blank lines are
    // skipped after this cut, so fewer entries than the limit may come out.
    const QStringList lines = all.mid(std::max<qsizetype>(0, all.size() - std::max(limit, 0)));
    for (const QString& raw : lines) {
        const QString line = trimmedText(raw);
        if (line.isEmpty())
            continue;
        // Judged on the full line, since stripXsanPrefix may remove the very mark that tells the
        // severity.
        const SANLogSeverity severity = severityFromXsanLine(line);
        QDateTime at = now;
        QString message = line;
        if (const auto compact = parseCompactXsanDate(line)) {
            at = *compact;
            message = stripXsanPrefix(line);
        } else if (const auto ras = parseRasDate(line)) {
            at = *ras;
            message = stripXsanPrefix(line);
        }
        // Debug lines are dropped only while they rank as information. "(Debug) read error 5"
        // matches none of the severity tests, yet it is kept because it mentions an error.
        if (severity == SANLogSeverity::info) {
            const QString lower = line.toLower();
            const bool debug = lower.contains(QLatin1String("(debug)")) || line.contains(QLatin1String(" D ["));
            const bool notable = lower.contains(QLatin1String("error")) || lower.contains(QLatin1String("fail")) ||
                                 lower.contains(QLatin1String("panic"));
            if (debug && !notable)
                continue;
        }
        // The title is shortened, but the detail keeps the whole line with its prefix. The source
        // is part of the key, so the same line in two files gives two keys.
        entries << entry(QStringLiteral("xsanfile:") + source + QLatin1Char(':') + line, at, severity,
                         UiText::raw(source), UiText::raw(logTitle(message, 100)), UiText::raw(line),
                         relatedAssetForXsanLog(message));
    }
    return entries;
}

QList<SANLogEntry> parseUnifiedLogLines(const QString& output, int limit, const QDateTime& now) {
    // The compact style's stamp and type column: "2025-06-02 10:00:00.123 Df ".
    static const QRegularExpression stamp(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})\s+(\d{2}:\d{2}:\d{2})(?:\.(\d{1,6}))?(?:[+-]\d{4})?\s+(?:[A-Z][a-z]?\s+)?)"));
    QList<SANLogEntry> entries;
    const UiText source = tr("log.source.unified");
    for (const QString& line : splitLines(output).mid(0, std::max(limit, 0))) {
        if (trimmedText(line).isEmpty())
            continue;
        const QString lower = line.toLower();
        // Error words are tried first, so a line with both "error" and "warn" is an error. The
        // type column of the compact style has no say.
        const SANLogSeverity severity = lower.contains(QLatin1String("error")) || lower.contains(QLatin1String("fault"))
                                            ? SANLogSeverity::error
                                        : lower.contains(QLatin1String("warn")) ? SANLogSeverity::warning
                                                                                : SANLogSeverity::info;
        // The event's own time, which the time column shows and the list is ordered by; the title is the message
        // after it. A line without a stamp is dated when it was read.
        QDateTime at = now;
        QString message = trimmedText(line);
        if (const QRegularExpressionMatch m = stamp.match(line); m.hasMatch()) {
            // A stamp of the right shape but with an impossible date leaves both defaults in
            // place: the time of reading and the whole line as message.
            if (auto read =
                    localDateTime(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4))) {
                const QString fraction = m.captured(5);
                // Scales the fraction to milliseconds by its digits: "5" adds 500, "25" adds 250,
                // and "123456" is cut to "123" and adds 123. Without this, events within one
                // second would lose their order.
                if (!fraction.isEmpty())
                    read = read->addMSecs(QStringView(fraction).left(3).toInt() * (fraction.size() == 1   ? 100
                                                                                   : fraction.size() == 2 ? 10
                                                                                                          : 1));
                at = *read;
                message = trimmedText(line.mid(m.capturedEnd(0)));
            }
        }
        entries << entry(QStringLiteral("unified:") + line, at, severity, source, UiText::raw(logTitle(message, 80)),
                         UiText::raw(line), relatedAssetForXsanLog(line));
    }
    return entries;
}

// The result never exceeds a positive limit, because one place is reserved for the ellipsis. With
// a limit of 80, a longer message is first cut to 79 characters; a last space at 70 shortens it to
// 70, while one at 30 is ignored and the cut falls inside a word.
QString logTitle(const QString& message, int limit) {
    if (message.size() <= limit)
        return message;
    // Cut at the last word that fits, unless that loses more than half, and say that it goes on.
    QString cut = message.left(std::max(limit - 1, 0));
    if (const qsizetype space = cut.lastIndexOf(QLatin1Char(' ')); space > limit / 2)
        cut.truncate(space);
    return trimmedText(cut) + QChar(0x2026);
}

// Expects the newest entry first, since the first of several equal entries stays. The limit counts
// entries kept, not entries looked at, so repeats do not use it up.
QList<SANLogEntry> withoutRepeats(const QList<SANLogEntry>& newestFirst, int limit) {
    // Both parsers put the line as read into the detail, stamp included, so the same message
    // logged at two different times counts as two entries.
    struct Key {
        UiText source, title, detailStart;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        // Has to cover no member that operator== leaves out, because the set needs equal keys to
        // have equal hashes.
        size_t operator()(const Key& k) const { return qHashMulti(0, k.source, k.title, k.detailStart); }
    };
    QList<SANLogEntry> kept;
    std::unordered_set<Key, KeyHash> seen;
    for (const SANLogEntry& e : newestFirst) {
        if (kept.size() >= limit)
            break;
        if (seen.insert(Key{e.source, e.title, e.detail.leadingCharacters(120)}).second)
            kept << e;
    }
    return kept;
}

QList<SANLogEntry> discoverXsanLogs(int limit, const ToolRunner& run) {
    // One clock reading for every undated line, so equal times keep the order they were read in.
    const QDateTime now = QDateTime::currentDateTime();
    QList<SANLogEntry> collected;
    for (const QString& path : xsanLogFilePaths())
        collected << parseXsanLogFile(path, 50, now, run);
    collected << readUnifiedXsanLogs(30, now, run);

    // Stable, so entries with the same time, among them all undated ones, stay in the order of the
    // sources and their lines.
    std::stable_sort(collected.begin(), collected.end(),
                     [](const SANLogEntry& a, const SANLogEntry& b) { return a.timestamp > b.timestamp; });
    QList<SANLogEntry> kept = withoutRepeats(collected, limit);
    // The placeholder makes sure the caller gets at least one entry, even with a limit of 0. Its
    // detail text depends on whether the Xsan tools are available.
    if (kept.isEmpty()) {
        const UiText detail =
            XsanCLI::isToolchainAvailable() ? tr("log.xsan.notFoundDetail") : tr("log.xsan.notFoundNoTools");
        kept << entry(QStringLiteral("log:placeholder-no-xsan"), QDateTime::currentDateTime(), SANLogSeverity::info,
                      UiText::raw(QStringLiteral("Tolvane")), tr("log.xsan.notFound"), detail, SANAsset::logs);
    }
    return kept;
}

} // namespace SystemDiscovery
