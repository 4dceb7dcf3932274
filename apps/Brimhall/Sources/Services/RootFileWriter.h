// The one way root puts a file into a folder the user chose: the folder is opened and held first, the root run
// works inside it, the file is made in a private stage folder there, and it takes its final name by a rename that
// never follows a link.
#pragma once

#include "Localization/UiText.h"
#include "Platform/HeldFolder.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <variant>

namespace RootFileWriter {

// Reasons a root script gives when the tool it ran left no file behind.
inline const QString noProfile = QStringLiteral("no-profile");
inline const QString noImage = QStringLiteral("no-image");

// A script line that stops the script when `condition` holds, saying `reason` and the value of the shell word
// `word` on standard error in the form `refusalIn` reads back.
QString failLine(const QString& condition, const QString& reason, const QString& word);

// The message, in the interface's terms, for the refusal a root script stopped with; nothing when its error output
// holds none.
std::optional<UiText> refusalIn(const QString& errorOutput);

// What a destination may hold before the file is placed: nothing at all, or at most a regular file it replaces.
enum class Existing { refuse, replaceRegularFile };

// A folder a root write lands in, held open from its check to the end of the write: the root run starts inside it
// and names everything relative to it, so no folder renamed or swapped for a link at its path or above it
// afterwards can redirect a step. Nothing is created: a folder that is missing is refused with that reason.
struct HeldDestination {
    std::shared_ptr<const Platform::HeldFolder> folder;
    QString name; // the file's name in the folder; empty when only the folder was asked for
    QString path; // the folder's path as it was opened
};

// Holds the folder of `destination` (text before its last "/"), or says why not: `invalidPath` for a path that is
// not absolute or has no file name; otherwise the real reason (missing, not a folder, not to be opened, or the top
// folder of the disk however it is spelled or linked).
std::variant<HeldDestination, UiText> holdDestination(const QString& destination, const UiText& invalidPath);
// The same for a folder given as such.
std::variant<HeldDestination, UiText> holdFolder(const QString& folder);
// The held folder, or BackendError.operationFailed with the refusal.
HeldDestination heldOrRaise(std::variant<HeldDestination, UiText> held);

// Script lines for a root "/bin/bash -c" (after "set -e") started inside a held folder: make the private stage
// folder `$stage` there, removed whatever way the script ends. Every name after them is relative.
QStringList prepareLines();

// Script lines that refuse `name` in the held folder early when `existing` is `refuse` and something is there, naming
// `shownPath` in the message, so no tool runs for nothing.
QStringList refuseTakenLines(const QString& name, const QString& shownPath);

// How a staged file is checked before it takes its name: never empty; an archive also read back whole by unzip.
enum class Verify { notEmpty, zipArchive };

// Script lines that check the staged file `"$stage"/<stagedWord>` as `verify` says, give it its mode and, when `owner`
// is not empty, its owner (never through a link; a failed chown stops the script), then rename it to `./<nameWord>`
// in the held folder. A link there, dangling or not, or
// anything but a regular file is refused; a regular file is refused or replaced as `existing` says. The words are shell
// words: quoted texts or variables. A refusal names the file in `shownFolder`, the folder as the user gave it.
// Prints "placed:" and the final name on a line of its own.
QStringList placeLines(const QString& stagedWord, const QString& nameWord, const QString& mode, const QString& owner,
                       Existing existing, const QString& shownFolder, Verify verify = Verify::notEmpty);

// The file name the script printed after "placed:", or nothing.
std::optional<QString> placedName(const QString& output);

// The parent folder of a path, as the user typed it (text before the last "/"; "/" for a file directly under it).
QString folderOf(const QString& path);
QString fileNameOf(const QString& path);

// What the write left, judged after it: `name` in the held folder is a regular file, not empty, owned by `owner`
// when one is given, in the folder `shownFolder` still names. Nothing when all of that holds; else why not, naming
// where the file is when the folder was renamed under it.
std::optional<UiText> checkPlaced(const HeldDestination& held, const QString& name, const QString& shownFolder,
                                  const QString& owner);

// Whether `name` in the held folder is a regular file, not a link.
bool isPlainFile(const HeldDestination& held, const QString& name);

} // namespace RootFileWriter
