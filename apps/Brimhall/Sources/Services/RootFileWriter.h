// The one way root puts a file into a folder the user chose: the folder is resolved first, the file is made in a
// private stage folder inside it, and it takes its final name by a rename that never follows a link.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace RootFileWriter {

// What a destination may hold before the file is placed: nothing at all, or at most a regular file it replaces.
enum class Existing { refuse, replaceRegularFile };

// Why a destination path is refused before anything runs, or nothing: it must be absolute, and its folder, with
// "." and ".." resolved and a link followed as far as this user can, must not be "/". `invalidPath` is the message
// for a path that is not absolute.
std::optional<QString> destinationRefusal(const QString& destination, const QString& invalidPath);

// Script lines for "/bin/bash -c" (after "set -e"): create `folder` when missing, resolve it to `$dest_dir` and
// refuse it when that is "/", then make the private stage folder `$stage` inside it, removed whatever way the
// script ends.
QStringList prepareLines(const QString& folder);

// Script lines that refuse `name` in `$dest_dir` early when `existing` is `refuse` and something is there, naming
// `shownPath` in the message, so no tool runs for nothing.
QStringList refuseTakenLines(const QString& name, const QString& shownPath);

// Script lines that give the staged file `"$stage"/<stagedWord>` its mode and, when `owner` is not empty, its owner
// (never through a link), then rename it to `"$dest_dir"/<nameWord>`. A link there, dangling or not, or anything
// but a regular file is refused; a regular file is refused or replaced as `existing` says. The words are shell
// words: quoted texts or variables. Prints "placed:" and the final name on a line of its own.
QStringList placeLines(const QString& stagedWord, const QString& nameWord, const QString& mode, const QString& owner,
                       Existing existing);

// The file name the script printed after "placed:", or nothing.
std::optional<QString> placedName(const QString& output);

// The parent folder of a path, as the user typed it (text before the last "/"; "/" for a file directly under it).
QString folderOf(const QString& path);
QString fileNameOf(const QString& path);

// Whether `path` names a regular file that is not a link.
bool isPlainFile(const QString& path);

} // namespace RootFileWriter
