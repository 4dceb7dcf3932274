// Lists, sets and clears the user, group and directory quotas of one Xsan volume with the quota tool, as root.
#pragma once

#include "Models/QuotaModel.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>
#include <qcoro/qcorotask.h>

class AuthSession;

namespace QuotaService {

// Every tool run is limited to this many seconds.
inline constexpr double kTimeout = 30.0;

// The steps of the operations, pure functions over the tool's texts.
QString kindFlag(QuotaEntityKind kind); // "-u", "-g", "-d"
QStringList listJSONArguments(const QString& volume);
QStringList listTextArguments(const QString& volume);
QStringList setArguments(const QString& volume, QuotaEntityKind kind, const QString& name, const QString& soft,
                         const QString& hard, const QString& grace);
QStringList clearArguments(const QString& volume, QuotaEntityKind kind, const QString& name);

// Raises QuotaServiceError::failed when the listing reports a non-zero "returnCode"; text that is no JSON
// gives an empty list.
QList<QuotaEntry> parseListJSON(const QString& text);
std::optional<QuotaEntry> entryFromJSONObject(const QJsonObject& object);
// Raises QuotaServiceError::failed, with the lines as its message, when a line is neither the header, a rule nor a
// row of a known type.
QList<QuotaEntry> parseListText(const QString& text);
// A message of the tool for the user: the mount-point text for the tool's whole line saying so, else the reason the
// lines name (or that the operation failed) with the lines, each without the tool's name in front, as details.
UiText sanitize(const QString& message);
QString preferMessage(const QString& stdoutText, const QString& stderrText);
// A limit as the tool reads it: a number with an optional 1024-based unit letter K to P.
bool isLimitText(const QString& text);
// A grace period as the tool reads it: a whole number with an optional unit s, m, h, d or w.
bool isGraceText(const QString& text);
QString normalizeSize(const QString& text);
QString normalizeGrace(const QString& text);

} // namespace QuotaService
