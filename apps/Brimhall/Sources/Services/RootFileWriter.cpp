#include "Services/RootFileWriter.h"

#include "Platform/SystemRoot.h"
#include "Runner/TextRules.h"
#include "Services/BackendError.h"

#include <QRegularExpression>

#include <QFile>

#include <cerrno>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>

namespace {

// What a script says when it stops on purpose: "refused:<reason>:<value>" on standard error. The reasons and the
// texts they stand for; the interface shows the text in its own language, never what the script printed.
const QString kRefusedPrefix = QStringLiteral("refused:");
const QString kNotAPlainFile = QStringLiteral("not-plain");
const QString kTaken = QStringLiteral("taken");
const QString kEmpty = QStringLiteral("empty");
const QString kUnreadableArchive = QStringLiteral("unreadable-archive");
const std::pair<const QString*, const char*> kRefusalKeys[] = {
    {&kNotAPlainFile, "backup.error.notPlainFile"},
    {&kTaken, "backup.error.destinationExists"},
    {&kEmpty, "backup.error.emptyFile"},
    {&kUnreadableArchive, "backup.error.archiveUnreadable"},
    {&RootFileWriter::noProfile, "profile.error.notWritten"},
    {&RootFileWriter::noImage, "backup.error.noImage"},
};

QString q(const QString& text) {
    return TextRules::shellQuote(text);
}

QString tool(const char* platformPath) {
    return q(Platform::systemPath(QString::fromLatin1(platformPath)));
}

} // namespace

namespace RootFileWriter {

QString failLine(const QString& condition, const QString& reason, const QString& word) {
    return QStringLiteral("if ") + condition + QStringLiteral("; then printf '%s%s\\n' ") +
           q(kRefusedPrefix + reason + QLatin1Char(':')) + QLatin1Char(' ') + word + QStringLiteral(" >&2; exit 1; fi");
}

std::optional<UiText> refusalIn(const QString& errorOutput) {
    // The first line of the shape wins; its value runs to the end of the line.
    static const QRegularExpression line(QStringLiteral("^refused:([a-z-]+):(.*)$"),
                                         QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = line.match(errorOutput);
    if (!m.hasMatch())
        return std::nullopt;
    const QString reason = m.captured(1);
    const QString value = m.captured(2);
    for (const auto& [known, key] : kRefusalKeys)
        if (*known == reason)
            return value.isEmpty() ? UiText(key) : UiText(key, value);
    return std::nullopt;
}

QString folderOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

QString fileNameOf(const QString& path) {
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

std::variant<HeldDestination, UiText> holdFolder(const QString& folder) {
    int error = 0;
    std::shared_ptr<const Platform::HeldFolder> held = Platform::HeldFolder::open(folder, &error);
    if (!held) {
        switch (error) {
        case ENOENT:
            return UiText("backup.error.folderMissing", folder);
        case ENOTDIR:
            return UiText("backup.error.notAFolder", folder);
        case EACCES:
            return UiText("backup.error.folderDenied", folder);
        default:
            return UiText("backup.error.folderUnopened", folder, QString::fromLocal8Bit(std::strerror(error)));
        }
    }
    // "/", "/./", "/tmp/.." and a link to "/" are all the top folder: compared by what it is, not how it is spelled.
    if (held->identity() == Platform::identityOf(QStringLiteral("/")))
        return UiText("backup.error.topFolder", folder);
    return HeldDestination{std::move(held), QString(), folder};
}

std::variant<HeldDestination, UiText> holdDestination(const QString& destination, const UiText& invalidPath) {
    if (!destination.startsWith(QLatin1Char('/')) || fileNameOf(destination).isEmpty() ||
        fileNameOf(destination) == QLatin1String(".") || fileNameOf(destination) == QLatin1String(".."))
        return invalidPath;
    std::variant<HeldDestination, UiText> held = holdFolder(folderOf(destination));
    if (auto* destinationFolder = std::get_if<HeldDestination>(&held))
        destinationFolder->name = fileNameOf(destination);
    return held;
}

HeldDestination heldOrRaise(std::variant<HeldDestination, UiText> held) {
    if (const UiText* refusal = std::get_if<UiText>(&held))
        throw BackendError::operationFailed(*refusal);
    return std::get<HeldDestination>(std::move(held));
}

QStringList prepareLines() {
    return {
        // Only what is made from here on is private: the stage folder and the file before its mode is set.
        QStringLiteral("umask 077"),
        QStringLiteral("stage=$(") + tool("/usr/bin/mktemp") + QStringLiteral(" -d ./.tolvane-XXXXXXXX)"),
        QStringLiteral("cleanup() { ") + tool("/bin/rm") + QStringLiteral(" -rf -- \"$stage\"; }"),
        QStringLiteral("trap cleanup EXIT"),
    };
}

QStringList refuseTakenLines(const QString& name, const QString& shownPath) {
    const QString target = QStringLiteral("./") + q(name);
    return {failLine(QStringLiteral("[ -e ") + target + QStringLiteral(" ] || [ -L ") + target + QStringLiteral(" ]"),
                     kTaken, q(shownPath))};
}

QStringList placeLines(const QString& stagedWord, const QString& nameWord, const QString& mode, const QString& owner,
                       Existing existing, const QString& shownFolder, Verify verify) {
    const QString shown = q(shownFolder.endsWith(QLatin1Char('/')) ? shownFolder : shownFolder + QLatin1Char('/')) +
                          QStringLiteral("\"${dest#./}\"");
    const QString staged = QStringLiteral("\"$stage\"/") + stagedWord;
    // A tool that wrote into a full disk may still exit 0: an empty file is no backup, and never replaces one.
    QStringList lines{QStringLiteral("dest=./") + nameWord,
                      failLine(QStringLiteral("[ ! -s ") + staged + QStringLiteral(" ]"), kEmpty, shown)};
    if (verify == Verify::zipArchive)
        lines << failLine(QStringLiteral("! ") + tool("/usr/bin/unzip") + QStringLiteral(" -tqq ") + staged +
                              QStringLiteral(" >/dev/null 2>&1"),
                          kUnreadableArchive, shown);
    lines << tool("/bin/chmod") + QStringLiteral(" -h ") + mode + QLatin1Char(' ') + staged;
    // A file the user cannot read is no file for the user: a failed chown fails the write.
    if (!owner.isEmpty())
        lines << tool("/usr/sbin/chown") + QStringLiteral(" -h ") + q(owner) + QStringLiteral(":staff ") + staged;
    lines << failLine(QStringLiteral("[ -L \"$dest\" ] || { [ -e \"$dest\" ] && [ ! -f \"$dest\" ]; }"), kNotAPlainFile,
                      shown);
    if (existing == Existing::refuse)
        lines << failLine(QStringLiteral("[ -e \"$dest\" ]"), kTaken, shown);
    // A rename replaces whatever is planted at the name in the meantime without following it ("-h": not even a
    // link to a folder), and the file never exists half-written under its final name.
    lines << tool("/bin/mv") + QStringLiteral(" -f -h ") + staged + QStringLiteral(" \"$dest\"")
          << QStringLiteral("printf 'placed:%s\\n' ") + nameWord << tool("/bin/ls") + QStringLiteral(" -la \"$dest\"");
    return lines;
}

std::optional<QString> placedName(const QString& output) {
    static const QRegularExpression line(QStringLiteral("^placed:([^/\\n]+)$"), QRegularExpression::MultilineOption);
    std::optional<QString> name;
    for (auto it = line.globalMatch(output); it.hasNext();)
        name = it.next().captured(1);
    return name;
}

std::optional<UiText> checkPlaced(const HeldDestination& held, const QString& name, const QString& shownFolder,
                                  const QString& owner) {
    const QString shownPath =
        (shownFolder.endsWith(QLatin1Char('/')) ? shownFolder : shownFolder + QLatin1Char('/')) + name;
    const std::optional<Platform::HeldFolder::Entry> entry = held.folder->entry(name);
    // The folder the path names now is not the one written in (renamed, and another made in its place): the user
    // would look for the file where it is not.
    // Followed as the folder was opened: a link to the folder is the folder.
    struct stat named {};
    const bool same = ::stat(QFile::encodeName(held.path).constData(), &named) == 0 &&
                      Platform::FileIdentity{named.st_dev, named.st_ino} == held.folder->identity();
    if (!same) {
        const std::optional<QString> now = held.folder->currentPath();
        if (entry && now)
            return UiText("backup.error.folderMoved", shownFolder, *now + QLatin1Char('/') + name);
        return UiText("backup.error.folderGone", shownFolder);
    }
    if (!entry || !entry->isRegularFile)
        return UiText("backup.error.notPlaced", shownPath);
    if (entry->size == 0)
        return UiText("backup.error.emptyFile", shownPath);
    if (!owner.isEmpty()) {
        const passwd* account = ::getpwnam(QFile::encodeName(owner).constData());
        if (!account || account->pw_uid != entry->owner)
            return UiText("backup.error.wrongOwner", shownPath, owner);
    }
    return std::nullopt;
}

bool isPlainFile(const HeldDestination& held, const QString& name) {
    const std::optional<Platform::HeldFolder::Entry> entry = held.folder->entry(name);
    return entry && entry->isRegularFile;
}

} // namespace RootFileWriter
