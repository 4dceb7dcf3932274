// Helpers shared by the discovery sources: the platform's line splitting and trimming, folder listings and
// the one way discovery reads a tool's output.
#pragma once

#include "Localization/UiText.h"
#include "Runner/ProcessTimeout.h"
#include "Runner/TextRules.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace SystemDiscovery::detail {

// The shared text rules, by the names discovery has always used.
using TextRules::containsLineBreak;
using TextRules::prefixCharacters;
using TextRules::splitLines;
using TextRules::trimSpacesTabs;
// White space and line breaks removed from both ends.
inline QString trimmedText(const QString& text) {
    return TextRules::trimWhiteSpace(text);
}
// Splits at one separator character, dropping empty pieces.
QStringList splitDropEmpty(const QString& text, QChar separator);

// A folder's entry names (hidden ones included) in the order the file system lists them; empty when the
// folder cannot be listed. The folder is a platform path.
QStringList listFolder(const QString& platformFolder);
// Whether listing the folder works at all.
bool canListFolder(const QString& platformFolder);

// The lines of a run's standard output, blanks trimmed, when the run ended cleanly and every line has the shape
// `valid` takes; nothing when it timed out, exited non-zero or printed a line of no known shape. Standard error is
// never read: a tool's complaints are not its answer.
std::optional<QStringList> readOutputByShape(const ProcessTimeout::Result& run,
                                             const std::function<bool(const QString& line)>& valid);

// The key as a text of the interface, rendered where it is shown.
UiText tr(const char* key);

} // namespace SystemDiscovery::detail
