// Helpers shared by the discovery sources: the platform's line splitting and trimming, folder listings and
// the one place where discovery starts a tool.
#pragma once

#include "Services/ProcessTimeout.h"

#include <QString>
#include <QStringList>

namespace SystemDiscovery::detail {

// Lines split at every line break (LF, VT, FF, CR, NEL, U+2028, U+2029; CR LF is one break), empty lines dropped.
QStringList splitLines(const QString& text);
bool containsLineBreak(const QString& text);
// Spaces and tabs removed from both ends.
QString trimSpacesTabs(const QString& text);
// White space and line breaks removed from both ends.
QString trimmedText(const QString& text);
// Splits at one separator character, dropping empty pieces.
QStringList splitDropEmpty(const QString& text, QChar separator);

// The first `count` user-perceived characters of a text.
QString prefixCharacters(const QString& text, int count);

// A folder's entry names (hidden ones included) in the order the file system lists them; empty when the
// folder cannot be listed. The folder is a platform path.
QStringList listFolder(const QString& platformFolder);
// Whether listing the folder works at all.
bool canListFolder(const QString& platformFolder);

// Runs a tool (a platform path, mapped here) without privileges or input, and reports the run's time to the
// run observer.
ProcessTimeout::Result runTool(const QString& platformExecutable, const QStringList& arguments, double timeout);

// The key's text in the shared language manager's current language.
QString tr(const QString& key);

} // namespace SystemDiscovery::detail
