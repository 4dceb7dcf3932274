#include "Services/RootFileWriter.h"

#include "Platform/SystemRoot.h"
#include "Runner/TextRules.h"
#include "Services/BackendError.h"

#include <QRegularExpression>

#include <cerrno>
#include <cstring>

namespace {

// What a script says when it stops on purpose: "refused:<reason>:<value>" on standard error. The reasons and the
// texts they stand for; the interface shows the text in its own language, never what the script printed.
const QString kRefusedPrefix = QStringLiteral("refused:");
const QString kNotAPlainFile = QStringLiteral("not-plain");
const QString kTaken = QStringLiteral("taken");
const std::pair<const QString*, const char*> kRefusalKeys[] = {
    {&kNotAPlainFile, "backup.error.notPlainFile"},
    {&kTaken, "backup.error.destinationExists"},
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
    return HeldDestination{std::move(held), QString()};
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
                       Existing existing, const QString& shownFolder) {
    const QString shown = q(shownFolder.endsWith(QLatin1Char('/')) ? shownFolder : shownFolder + QLatin1Char('/')) +
                          QStringLiteral("\"${dest#./}\"");
    const QString staged = QStringLiteral("\"$stage\"/") + stagedWord;
    QStringList lines{tool("/bin/chmod") + QStringLiteral(" -h ") + mode + QLatin1Char(' ') + staged};
    if (!owner.isEmpty())
        lines << tool("/usr/sbin/chown") + QStringLiteral(" -h ") + q(owner) + QStringLiteral(":staff ") + staged +
                     QStringLiteral(" 2>/dev/null || true");
    lines << QStringLiteral("dest=./") + nameWord
          << failLine(QStringLiteral("[ -L \"$dest\" ] || { [ -e \"$dest\" ] && [ ! -f \"$dest\" ]; }"), kNotAPlainFile,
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

bool isPlainFile(const HeldDestination& held, const QString& name) {
    const std::optional<Platform::HeldFolder::Entry> entry = held.folder->entry(name);
    return entry && entry->isRegularFile;
}

} // namespace RootFileWriter
