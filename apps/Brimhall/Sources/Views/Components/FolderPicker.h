// The destination-folder chooser of the backup and export sheets, and the rule that turns a typed file name into
// the name that is written (trimmed, extension normalised, optionally stamped with today's date).
#pragma once

#include <QDate>
#include <QString>

#include <optional>

namespace FolderPicker {

// The folder the backup and export sheets start in: the user's Desktop folder.
QString defaultDirectory();

// Runs a modal folder chooser; the chosen folder's path, or none when the user cancelled. An empty or absent
// starting folder opens the user's Desktop folder.
std::optional<QString> chooseDirectory(const QString& message, const std::optional<QString>& startingDirectory);

// The date as "yyyyMMdd" in ASCII digits.
QString dateStamp(const QDate& date);

// `base` trimmed, its typed extension dropped (any letter case), "backup" when nothing is left, "_" and the stamp of
// `today` appended when `appendDate` (unless already there), then the extension (`ext` with or without its dot).
QString composeFileName(const QString& base, bool appendDate, const QString& ext, const QDate& today);

// A text made fit to stand inside a file name: "/" and ":" become "_", leading dots are dropped.
QString fileNamePart(const QString& text);
// Whether a composed name names one file inside its folder: no "/", and neither "." nor "..".
bool isPlainFileName(const QString& name);

// --- Test seams -----------------------------------------------------------------------------------------------
// The next chooseDirectory call returns `answer` (a path, or none for a cancel) without showing anything.
void answerNextChooseWith(std::optional<QString> answer);
struct ChooseRequest {
    QString message;
    QString startingDirectory; // the folder the chooser would open first
};
// What the last chooseDirectory call asked for.
std::optional<ChooseRequest> lastChooseRequest();

} // namespace FolderPicker
