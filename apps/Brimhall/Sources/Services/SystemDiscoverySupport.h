// Helpers shared by the discovery sources: the platform's line splitting and trimming, folder listings and
// the one place where discovery starts a tool.
#pragma once

#include "Localization/UiText.h"
#include "Runner/ProcessTimeout.h"
#include "Runner/TextRules.h"

#include <QString>
#include <QStringList>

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

// Runs a tool (a platform path, mapped here) without privileges or input, and reports the run's time to the
// run observer.
ProcessTimeout::Result runTool(const QString& platformExecutable, const QStringList& arguments, double timeout);

// The key as a text of the interface, rendered where it is shown.
UiText tr(const char* key);

} // namespace SystemDiscovery::detail
