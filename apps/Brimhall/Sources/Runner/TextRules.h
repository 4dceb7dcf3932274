// Text rules the services share when they read tool output and check what the user typed.
#pragma once

#include "Localization/UiText.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace TextRules {

// LF, VT, FF, CR, NEL, U+2028 or U+2029.
bool isLineBreak(QChar c);
bool containsLineBreak(const QString& text);
// Lines split at every line break (CR LF is one break), empty lines dropped.
QStringList splitLines(const QString& text);
// A tool's output read by the shape of its lines: the lines the shape takes, and every other one, which makes the
// read a failure: a tool's diagnostics share its output and must never be read as data.
struct ShapedLines {
    QStringList lines;
    QStringList diagnostics;
};
// Each non-empty line with blanks trimmed off both ends, sorted by `valid`.
ShapedLines readByShape(const QString& output, const std::function<bool(const QString& line)>& valid);

// The text as one word of a POSIX shell: in single quotes, each quote inside spelt '\''.
QString shellQuote(const QString& text);
// The last component of a path, trailing slashes ignored; "/" for the root.
QString lastPathComponent(const QString& path);

// Tabs and space separators off both ends; line breaks stay.
QString trimBlanks(const QString& text);
// Only spaces and tabs off both ends.
QString trimSpacesTabs(const QString& text);
// White space and line breaks off both ends.
QString trimWhiteSpace(const QString& text);
// The first `count` characters as the user sees them (grapheme clusters), never splitting one.
QString prefixCharacters(const QString& text, int count);
// Any C0 or C1 control character, line breaks and tabs included.
bool hasControlCharacter(const QString& text);
// The bytes as UTF-8 text, or nothing when they are not valid UTF-8.
std::optional<QString> decodeUtf8(const QByteArray& bytes);
// Whether the bytes are valid UTF-8. The decoded copy is wiped: the bytes may be a password.
bool isValidUtf8(const QByteArray& bytes);

// Why a host name (already trimmed) is refused, naming the first real fault, or nothing: letters, marks and digits
// of any script, "." and "-" only; no leading "-" (scutil would read it as an option); no empty label.
std::optional<UiText> hostNameRefusal(const QString& name);

} // namespace TextRules
