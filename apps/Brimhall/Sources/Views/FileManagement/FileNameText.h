// File names and paths as the File Management screens draw them: always one line, nothing invisible.
#pragma once

#include <QString>

namespace FileNameText {

// Line breaks shown as "⏎", a tab as "⇥" and any other control character as "�", so a name with a line break
// cannot look like two rows or hide part of itself. (These glyphs are in the common fonts; the Unicode control
// pictures often are not.)
QString visible(const QString& name);

} // namespace FileNameText
