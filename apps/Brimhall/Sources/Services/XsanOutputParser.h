// Reads what xsanctl and cvlabel print into the messages and paths the Xsan backend reports. Pure functions: they
// never run a tool and never throw.
#pragma once

#include "Localization/UiText.h"
#include "Runner/PrivilegedRunner.h"
#include "Runner/SecretMask.h"

#include <QString>

#include <optional>

namespace XsanOutputParser {

// The message of a failed run: trimmed error output and standard output, the non-empty ones joined by a line
// feed, the operation's secrets masked, cut to 800 characters; or the exit status when both are empty.
UiText xsanctlFailureMessage(const PrivilegedRunner::Result& result, const SecretMask& secrets = {});
// cvlabel's failure as a message for the administrator: the complaint its lines state by their shape, else the
// standard failure text with the tool's lines (cut to 800 characters) as details.
UiText friendlyCvlabelError(const QString& output);
// Capture group 1 of the first case-insensitive match; none without a match or when the pattern is invalid.
std::optional<QString> matchGroup(const QString& text, const QString& pattern);
// The profile path xsanctl names in its output ("saved at" first), read to the end of its line, or nothing.
std::optional<QString> profilePathInOutput(const QString& output);
// Standard output and error output of a run, the non-empty ones joined by a line feed.
QString combinedOutput(const PrivilegedRunner::Result& result);

} // namespace XsanOutputParser
