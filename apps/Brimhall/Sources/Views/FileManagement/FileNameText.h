// File names and paths as the File Management screens draw them: always one line, nothing invisible.
#pragma once

#include <QString>

namespace FileNameText {

// Control characters shown as their visible pictures (a line feed as "␊"), other line and paragraph breaks as
// "␤", so a name with a line break cannot look like two rows or hide part of itself.
QString visible(const QString& name);

} // namespace FileNameText
