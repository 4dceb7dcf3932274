// Xsan's log files and the unified log's Xsan entries as log entries, newest first.
#pragma once

#include "Models/NavigationModel.h"
#include "Services/SystemDiscoveryRunner.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace SystemDiscovery {

// At most `limit` entries, newest first, repeats dropped; one placeholder entry when nothing is found.
QList<SANLogEntry> discoverXsanLogs(int limit, const ToolRunner& run = hostToolRunner());

// `newestFirst` without repeats, at most `limit` entries: an entry goes when one kept before it has the same source,
// title and first 120 characters of detail, compared as data (texts that differ may read alike in one language).
QList<SANLogEntry> withoutRepeats(const QList<SANLogEntry>& newestFirst, int limit);

// The Xsan log files in reading order, as platform paths.
QStringList xsanLogFilePaths();
// "cvlog/<volume>", "ras/<file>" or "Xsan/<file>" for a platform path.
QString xsanLogSource(const QString& path);
// Entries of the last `limit` lines of a file's tail; lines without a stamp get `now`.
QList<SANLogEntry> parseXsanLogLines(const QString& source, const QString& output, int limit, const QDateTime& now);
// Entries of the first `limit` lines of the unified-log query's output, each at its own stamp (`now` without one).
QList<SANLogEntry> parseUnifiedLogLines(const QString& output, int limit, const QDateTime& now);
// A log message as an entry's title: whole up to `limit` characters, else cut after a word with an ellipsis.
QString logTitle(const QString& message, int limit);

std::optional<QDateTime> parseCompactXsanDate(const QString& line);
std::optional<QDateTime> parseRasDate(const QString& line);
SANLogSeverity severityFromXsanLine(const QString& line);
QString stripXsanPrefix(const QString& line);
SANAsset relatedAssetForXsanLog(const QString& message);

// The predicate of the unified-log query.
const QString& unifiedLogPredicate();

} // namespace SystemDiscovery
