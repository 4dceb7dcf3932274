// What a failed tool run tells the user: the reason its output names, in the interface's words, with the tool's own
// lines kept for the "Details" disclosure rather than shown as the message.
#pragma once

#include "Localization/UiText.h"

#include <QString>

#include <optional>

namespace ToolFailure {

// The reason the output states (a refused password, a folder that cannot be written, an address this computer does
// not have …), or nothing when it states none this knows. Only a tool's own diagnostic line counts, read by its whole
// shape: the tool's name first, the system's message last; words inside a path, a name or a value never do.
std::optional<UiText> reasonIn(const QString& output);

// Whether the output is a tool's refusal for want of rights ("Permission denied", "Operation not permitted", the
// directory's permission error): the one failure a run as root may answer.
bool isPermissionRefusal(const QString& output);

// The failure as shown: the reason with the output behind it, or the output alone, which views show as "the
// command failed" with the lines under Details. Empty output gives an empty text.
UiText describe(const QString& output);
// The same, with `fallback` (what failed, in the interface's words) where the output names no known reason.
UiText describe(const QString& output, const UiText& fallback);

} // namespace ToolFailure
