// The maintenance operations: client profile export, SAN and directory backups, and the host names.
#include "Services/LiveXsanBackend.h"

#include "Auth/AuthSession.h"
#include "Platform/SystemRoot.h"
#include "Runner/TextRules.h"
#include "Runner/ToolFailure.h"
#include "Services/BackendError.h"
#include "Services/RootFileWriter.h"
#include "Services/XsanCLI.h"
#include "Services/XsanOutputParser.h"
#include "Services/XsanRules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QUuid>

#include <algorithm>
#include <sys/stat.h>

using XsanOutputParser::combinedOutput;
using XsanOutputParser::profilePathInOutput;
using XsanOutputParser::xsanctlFailureMessage;

namespace {

constexpr double kProfileTimeout = 60;
constexpr double kSanBackupTimeout = 180;
constexpr double kDirectoryBackupTimeout = 600;
constexpr double kHostNameTimeout = 10;

const QString kXsanFolder = QStringLiteral("/Library/Preferences/Xsan");

QString q(const QString& text) {
    return TextRules::shellQuote(text);
}

// A fixed tool path as one quoted shell word.
QString tool(const char* platformPath) {
    return q(Platform::systemPath(QString::fromLatin1(platformPath)));
}

// The status-change time of a file (a link itself, not its target), or nothing when it cannot be read.
std::optional<struct timespec> changeTime(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
#ifdef __APPLE__
    return st.st_ctimespec;
#else
    return st.st_ctim;
#endif
}

} // namespace

QCoro::Task<QString> LiveXsanBackend::exportClientProfile(std::optional<QString> outputDirectory) {
    requireSudo();
    const QString xsanctl = requireTool(XsanCLI::xsanctlPath());
    const QString folder = outputDirectory ? outputDirectory->trimmed() : QString();
    if (folder.isEmpty())
        co_return co_await exportClientProfileToToolsFolder(xsanctl);

    if (!folder.startsWith(QLatin1Char('/')))
        throw BackendError::operationFailed(UiText("profile.error.folder"));
    const RootFileWriter::HeldDestination held = RootFileWriter::heldOrRaise(RootFileWriter::holdFolder(folder));
    // xsanctl writes into a stage folder of its own inside the chosen one, so a file in the folder under the
    // profile's name, or a link planted there, is never written through; whatever the stage holds was written by
    // this run.
    QStringList lines{QStringLiteral("set -e")};
    lines << RootFileWriter::prepareLines() << q(xsanctl) + QStringLiteral(" exportClientProfile --path \"$stage\"")
          << QStringLiteral("set -- \"$stage\"/*.mobileconfig")
          << RootFileWriter::failLine(QStringLiteral("[ $# -ne 1 ] || [ ! -f \"$1\" ] || [ -L \"$1\" ]"),
                                      RootFileWriter::noProfile, QStringLiteral("''"))
          << QStringLiteral("name=${1##*/}")
          << RootFileWriter::placeLines(QStringLiteral("\"$name\""), QStringLiteral("\"$name\""), QStringLiteral("644"),
                                        m_auth->username(), RootFileWriter::Existing::replaceRegularFile, folder);
    const QStringList arguments{QStringLiteral("-c"), lines.join(QLatin1Char('\n'))};
    const QString bash = Platform::systemPath(QStringLiteral("/bin/bash"));
    const PrivilegedRunner::Result result =
        co_await runAsRoot(bash, arguments, kProfileTimeout, std::nullopt, held.folder->descriptor());
    requireSuccess(result);
    const std::optional<QString> name = RootFileWriter::placedName(result.stdoutText);
    if (!name)
        throw BackendError::operationFailed(xsanctlFailureMessage(result));
    if (const std::optional<UiText> failure = RootFileWriter::checkPlaced(held, *name, folder, m_auth->username()))
        throw BackendError::operationFailed(*failure);
    co_return folder + QLatin1Char('/') + *name;
}

QCoro::Task<QString> LiveXsanBackend::exportClientProfileToToolsFolder(QString xsanctl) {
    // Where xsanctl puts the profile is its own choice, so nothing can be moved aside first. A file's status-change
    // time is set by the system whenever the file is written and cannot be set back by anyone, so a profile whose
    // change time is after that of a file made just before the run was written by the run.
    QTemporaryFile marker(QDir::tempPath() + QStringLiteral("/tolvane-export-XXXXXX"));
    std::optional<struct timespec> started;
    if (marker.open())
        started = changeTime(marker.fileName());

    const QStringList arguments{QStringLiteral("exportClientProfile")};
    const PrivilegedRunner::Result result = co_await runAsRoot(xsanctl, arguments, kProfileTimeout);
    requireSuccess(result);

    const QString text = combinedOutput(result);
    const std::optional<QString> named = profilePathInOutput(text);
    if (!named)
        throw BackendError::operationFailed(text.trimmed().isEmpty() ? UiText("profile.error.notFound")
                                                                     : xsanctlFailureMessage(result));
    const std::optional<struct timespec> changed = changeTime(*named);
    struct stat named_info {};
    const bool plain = ::lstat(QFile::encodeName(*named).constData(), &named_info) == 0 && S_ISREG(named_info.st_mode);
    if (!changed || !plain)
        throw BackendError::operationFailed(xsanctlFailureMessage(result));
    const bool afterStart = started && (changed->tv_sec > started->tv_sec ||
                                        (changed->tv_sec == started->tv_sec && changed->tv_nsec > started->tv_nsec));
    if (!afterStart)
        throw BackendError::operationFailed(UiText("profile.error.stale", *named));
    co_return *named;
}

QCoro::Task<QString> LiveXsanBackend::backupSANConfig(QString zipPath) {
    requireSudo();
    const QString destination = zipPath.trimmed();
    const UiText invalid("backup.error.zipPath");
    if (!destination.toLower().endsWith(QStringLiteral(".zip")))
        throw BackendError::operationFailed(invalid);
    if (!QFileInfo(Platform::systemPath(kXsanFolder)).isDir())
        throw BackendError::operationFailed(UiText("backup.error.noXsanFolder"));
    const RootFileWriter::HeldDestination held =
        RootFileWriter::heldOrRaise(RootFileWriter::holdDestination(destination, invalid));

    const QString archiveName = QStringLiteral("tolvane-xsan-") +
                                QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".zip");
    // The archive is made in the stage folder and handed to the user readable by that user alone.
    QStringList lines{QStringLiteral("set -e")};
    lines << RootFileWriter::prepareLines()
          << tool("/usr/bin/ditto") + QStringLiteral(" -c -k --sequesterRsrc --keepParent ") +
                 q(Platform::systemPath(kXsanFolder)) + QStringLiteral(" \"$stage\"/") + q(archiveName)
          << RootFileWriter::placeLines(q(archiveName), q(held.name), QStringLiteral("600"), m_auth->username(),
                                        RootFileWriter::Existing::replaceRegularFile,
                                        RootFileWriter::folderOf(destination), RootFileWriter::Verify::zipArchive);
    const QStringList arguments{QStringLiteral("-c"), lines.join(QLatin1Char('\n'))};
    const QString bash = Platform::systemPath(QStringLiteral("/bin/bash"));
    const PrivilegedRunner::Result result =
        co_await runAsRoot(bash, arguments, kSanBackupTimeout, std::nullopt, held.folder->descriptor());
    requireSuccess(result);
    if (const std::optional<UiText> failure =
            RootFileWriter::checkPlaced(held, held.name, RootFileWriter::folderOf(destination), m_auth->username()))
        throw BackendError::operationFailed(*failure);
    co_return destination;
}

QCoro::Task<QString> LiveXsanBackend::backupODConfig(QString sparseImagePath, QString imagePassword) {
    requireSudo();
    const QString destination = sparseImagePath.trimmed();
    if (!destination.startsWith(QLatin1Char('/')))
        throw BackendError::operationFailed(UiText("backup.error.path"));
    if (imagePassword.isEmpty())
        throw BackendError::operationFailed(UiText("backup.error.passwordMissing"));
    // The password travels as one input line; a line break would cut it short or add a line.
    if (imagePassword.contains(QLatin1Char('\n')) || imagePassword.contains(QLatin1Char('\r')))
        throw BackendError::operationFailed(UiText("backup.error.passwordLineBreak"));

    const RootFileWriter::HeldDestination held =
        RootFileWriter::heldOrRaise(RootFileWriter::holdDestination(destination, UiText("backup.error.path")));
    const QString name = held.name;
    const QString withExtension = name + QStringLiteral(".sparseimage");
    // slapconfig writes the image into the stage folder (adding the extension when it likes); it then takes its
    // name in the chosen folder, where an existing entry is never replaced. The image password arrives on
    // standard input after sudo's line and is handed on by the shell's own printf, so it stands in no script text
    // and no argument vector.
    QStringList lines{QStringLiteral("set -e")};
    lines << RootFileWriter::prepareLines() << RootFileWriter::refuseTakenLines(name, destination)
          << QStringLiteral("pw=''") << QStringLiteral("while IFS= read -r line || [ -n \"$line\" ]; do pw=$line; done")
          << QStringLiteral("printf '%s\\n%s\\n' \"$pw\" \"$pw\" | ") + tool("/usr/sbin/slapconfig") +
                 QStringLiteral(" -backupdb \"$stage\"/") + q(name)
          << QStringLiteral("if [ -f \"$stage\"/") + q(name) + QStringLiteral(" ]; then image=") + q(name) +
                 QStringLiteral("; elif [ -f \"$stage\"/") + q(withExtension) + QStringLiteral(" ]; then image=") +
                 q(withExtension) + QStringLiteral("; else image=''; fi")
          << RootFileWriter::failLine(QStringLiteral("[ -z \"$image\" ]"), RootFileWriter::noImage,
                                      QStringLiteral("''"))
          << RootFileWriter::placeLines(QStringLiteral("\"$image\""), QStringLiteral("\"$image\""),
                                        QStringLiteral("600"), QString(), RootFileWriter::Existing::refuse,
                                        RootFileWriter::folderOf(destination));
    const QStringList arguments{QStringLiteral("-c"), lines.join(QLatin1Char('\n'))};
    const std::optional<QByteArray> input = imagePassword.toUtf8() + '\n';
    const SecretMask secrets = secretsOf({imagePassword});
    const QString bash = Platform::systemPath(QStringLiteral("/bin/bash"));
    const PrivilegedRunner::Result result =
        co_await runAsRoot(bash, arguments, kDirectoryBackupTimeout, input, held.folder->descriptor());
    requireSuccess(result, secrets);

    const std::optional<QString> placed = RootFileWriter::placedName(result.stdoutText);
    // A run that left no image behind has not backed anything up.
    if (!placed)
        throw BackendError::operationFailed(xsanctlFailureMessage(result, secrets));
    const QString folder = RootFileWriter::folderOf(destination);
    if (const std::optional<UiText> failure = RootFileWriter::checkPlaced(held, *placed, folder, QString()))
        throw BackendError::operationFailed(*failure);
    co_return folder + QLatin1Char('/') + *placed;
}

QCoro::Task<void> LiveXsanBackend::setHostName(QString hostName) {
    requireSudo();
    const QString name = hostName.trimmed();
    if (const std::optional<UiText> refusal = TextRules::hostNameRefusal(name))
        throw BackendError::operationFailed(*refusal);

    const QStringList pieces = name.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    const QString localHostName = pieces.isEmpty() ? name : pieces.first();
    const std::pair<QString, QString> settings[] = {
        {QStringLiteral("HostName"), name},
        {QStringLiteral("ComputerName"), name},
        {QStringLiteral("LocalHostName"), localHostName},
    };
    const QString scutil = Platform::systemPath(QStringLiteral("/usr/sbin/scutil"));
    QStringList done;
    for (const auto& [key, value] : settings) {
        const QStringList arguments{QStringLiteral("--set"), key, value};
        std::optional<PrivilegedRunner::Result> result;
        std::optional<UiText> failure;
        try {
            result = co_await runAsRoot(scutil, arguments, kHostNameTimeout);
        } catch (const PrivilegedRunner::RunnerError& error) {
            // A time-out or a lost session: what was set before it stays set, and is said.
            failure = error.message();
        }
        if (result && result->exitCode == 0) {
            done << key;
            continue;
        }
        if (result) {
            QStringList parts;
            for (const QString& part : {result->stderrText.trimmed(), result->stdoutText.trimmed()})
                if (!part.isEmpty())
                    parts << part;
            const QString text = parts.join(QLatin1Char('\n'));
            failure = text.isEmpty() ? UiText("hostName.error.setFailed", key)
                                     : UiText("hostName.error.setFailedBecause", key,
                                              ToolFailure::describe(TextRules::prefixCharacters(text, 400)));
        }
        // Each name is a step of its own: the message says which were set and which were not.
        QStringList notSet;
        for (const auto& [later, unused] : settings)
            if (!done.contains(later) && later != key)
                notSet << later;
        QList<UiText> lines{*failure};
        if (!done.isEmpty())
            lines << UiText("hostName.error.wereSet", done.join(QStringLiteral(", ")));
        if (!notSet.isEmpty())
            lines << UiText("hostName.error.notSet", notSet.join(QStringLiteral(", ")));
        throw BackendError::operationFailed(UiText::list(lines, UiText::Join::lines));
    }
}
