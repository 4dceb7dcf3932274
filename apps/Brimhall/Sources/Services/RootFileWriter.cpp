#include "Services/RootFileWriter.h"

#include "Platform/SystemRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>

namespace {

const QString kBlankFolder = QStringLiteral("备份文件夹无效：请选择一个文件夹（不能为空）");
const QString kNotAPlainFile = QStringLiteral("目标不是普通文件（符号链接、文件夹或设备），已拒绝写入：");
const QString kTaken = QStringLiteral("目标已存在：");

QString q(const QString& text) {
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("'\\''")) + QLatin1Char('\'');
}

QString tool(const char* platformPath) {
    return q(Platform::systemPath(QString::fromLatin1(platformPath)));
}

// A line that writes `message` and then the value of the shell word `word` to standard error and stops the script.
QString failLine(const QString& condition, const QString& message, const QString& word) {
    return QStringLiteral("if ") + condition + QStringLiteral("; then printf '%s%s\\n' ") + q(message) +
           QLatin1Char(' ') + word + QStringLiteral(" >&2; exit 1; fi");
}

} // namespace

namespace RootFileWriter {

QString folderOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

QString fileNameOf(const QString& path) {
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

std::optional<QString> destinationRefusal(const QString& destination, const QString& invalidPath) {
    if (!destination.startsWith(QLatin1Char('/')) || fileNameOf(destination).isEmpty())
        return invalidPath;
    // "/./x", "/tmp/../x" and "//x" all land in "/"; so does a folder that is a link to it. The script checks the
    // folder again as root, where this user may not be able to look.
    const QString folder = QDir::cleanPath(folderOf(destination));
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (folder == QLatin1String("/") || canonical == QLatin1String("/"))
        return kBlankFolder;
    return std::nullopt;
}

QStringList prepareLines(const QString& folder) {
    return {
        tool("/bin/mkdir") + QStringLiteral(" -p ") + q(folder),
        // Only what is made from here on is private: the stage folder and the file before its mode is set.
        QStringLiteral("umask 077"),
        // The "x" keeps a folder name's own trailing line feed from being eaten by the substitution.
        QStringLiteral("dest_dir=$(cd -P -- ") + q(folder) + QStringLiteral(" && pwd -P && printf x)"),
        QStringLiteral("dest_dir=${dest_dir%?x}"),
        failLine(QStringLiteral("[ \"$dest_dir\" = / ]"), kBlankFolder, QStringLiteral("''")),
        QStringLiteral("stage=$(") + tool("/usr/bin/mktemp") + QStringLiteral(" -d \"$dest_dir\"/.tolvane-XXXXXXXX)"),
        QStringLiteral("cleanup() { ") + tool("/bin/rm") + QStringLiteral(" -rf \"$stage\"; }"),
        QStringLiteral("trap cleanup EXIT"),
    };
}

QStringList refuseTakenLines(const QString& name, const QString& shownPath) {
    const QString target = QStringLiteral("\"$dest_dir\"/") + q(name);
    return {failLine(QStringLiteral("[ -e ") + target + QStringLiteral(" ] || [ -L ") + target + QStringLiteral(" ]"),
                     kTaken, q(shownPath))};
}

QStringList placeLines(const QString& stagedWord, const QString& nameWord, const QString& mode, const QString& owner,
                       Existing existing) {
    const QString staged = QStringLiteral("\"$stage\"/") + stagedWord;
    QStringList lines{tool("/bin/chmod") + QStringLiteral(" -h ") + mode + QLatin1Char(' ') + staged};
    if (!owner.isEmpty())
        lines << tool("/usr/sbin/chown") + QStringLiteral(" -h ") + q(owner) + QStringLiteral(":staff ") + staged +
                     QStringLiteral(" 2>/dev/null || true");
    lines << QStringLiteral("dest=\"$dest_dir\"/") + nameWord
          << failLine(QStringLiteral("[ -L \"$dest\" ] || { [ -e \"$dest\" ] && [ ! -f \"$dest\" ]; }"), kNotAPlainFile,
                      QStringLiteral("\"$dest\""));
    if (existing == Existing::refuse)
        lines << failLine(QStringLiteral("[ -e \"$dest\" ]"), kTaken, QStringLiteral("\"$dest\""));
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

bool isPlainFile(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace RootFileWriter
