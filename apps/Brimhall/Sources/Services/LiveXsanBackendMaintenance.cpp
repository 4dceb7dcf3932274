// The maintenance operations: client profile export, SAN and directory backups, and the host names.
#include "Services/LiveXsanBackend.h"

#include "Auth/AuthSession.h"
#include "Platform/SystemRoot.h"
#include "Services/BackendError.h"
#include "Services/TextRules.h"
#include "Services/XsanCLI.h"

#include <QDateTime>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>

namespace {

constexpr double kProfileTimeout = 60;
constexpr double kSanBackupTimeout = 180;
constexpr double kDirectoryBackupTimeout = 600;
constexpr double kHostNameTimeout = 10;

const QString kXsanFolder = QStringLiteral("/Library/Preferences/Xsan");

QString q(const QString& text) {
    return LiveXsanBackend::shellQuote(text);
}

// A fixed tool path as one quoted shell word.
QString tool(const char* platformPath) {
    return q(Platform::systemPath(QString::fromLatin1(platformPath)));
}

// The folder of a destination: its last component removed; "/" for a file directly under the root.
QString parentFolder(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

// A destination directly under "/" is what a blank folder becomes once the path is trimmed; a backup written
// there as root would land in the system's root folder, not in a folder the user chose.
void requireChosenFolder(const QString& destination) {
    if (parentFolder(destination) == QLatin1String("/"))
        throw BackendError::operationFailed(UiText("backup.error.noFolder"));
}

// The backup script's exit status when the destination is already there (EX_CANTCREAT).
constexpr int kDestinationTaken = 73;

bool isLetterMarkOrNumber(uint scalar) {
    switch (QChar::category(char32_t(scalar))) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
        return true;
    default:
        return false;
    }
}

// Letters, marks and digits of any script, "." and "-"; no leading "-" (scutil would read it as an option)
// and no empty label.
bool isValidHostName(const QString& name) {
    const QList<uint> scalars = name.toUcs4();
    if (!std::all_of(scalars.begin(), scalars.end(),
                     [](uint s) { return s == '.' || s == '-' || isLetterMarkOrNumber(s); }))
        return false;
    if (name.startsWith(QLatin1Char('-')))
        return false;
    return !name.split(QLatin1Char('.')).contains(QString());
}

} // namespace

QCoro::Task<QString> LiveXsanBackend::exportClientProfile(std::optional<QString> outputDirectory) {
    requireSudo();
    const QString xsanctl = requireTool(XsanCLI::xsanctlPath());

    QStringList arguments{QStringLiteral("exportClientProfile")};
    if (outputDirectory) {
        const QString folder = outputDirectory->trimmed();
        if (!folder.isEmpty())
            arguments << QStringLiteral("--path") << folder;
    }
    // Whole seconds: some file systems keep modification times no finer than that.
    const qint64 started = QDateTime::currentSecsSinceEpoch();
    const PrivilegedRunner::Result result = co_await runAsRoot(xsanctl, arguments, kProfileTimeout);
    requireSuccess(result);

    const QString text = combinedOutput(result);
    QString path = text.trimmed();
    if (const auto saved = matchGroup(text, QStringLiteral("saved at\\s+(\\S+\\.mobileconfig)")))
        path = *saved;
    else if (const auto named = matchGroup(text, QStringLiteral("(/\\S+\\.mobileconfig)")))
        path = *named;
    // Only a file this run wrote is a success (a profile left there by an earlier export is not); otherwise
    // what the tool said is the failure.
    const QFileInfo written(path);
    if (written.isFile() && written.lastModified().toSecsSinceEpoch() < started)
        throw BackendError::operationFailed(UiText("profile.error.stale", path));
    if (!written.isFile())
        throw BackendError::operationFailed(path.isEmpty()
                                                ? UiText("profile.error.notFound")
                                                : xsanctlFailureMessage(result));
    co_return path;
}

QCoro::Task<QString> LiveXsanBackend::backupSANConfig(QString zipPath) {
    requireSudo();
    const QString destination = zipPath.trimmed();
    if (!destination.startsWith(QLatin1Char('/')) || !destination.toLower().endsWith(QStringLiteral(".zip")))
        throw BackendError::operationFailed(UiText("backup.error.zipPath"));
    requireChosenFolder(destination);
    if (!QFileInfo(Platform::systemPath(kXsanFolder)).isDir())
        throw BackendError::operationFailed(UiText("backup.error.noXsanFolder"));

    const QString archiveName = QStringLiteral("tolvane-xsan-") +
                                QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".zip");
    const QString user = m_auth->username();
    // The archive is made in a folder only root can enter and removed whatever way the script ends (the trap);
    // the copy handed to the user is readable by that user alone.
    const QStringList lines{
        QStringLiteral("set -e"),
        tool("/bin/mkdir") + QStringLiteral(" -p ") + q(parentFolder(destination)),
        // Only what comes after the user's folder is private: the archive before its mode is set.
        QStringLiteral("umask 077"),
        QStringLiteral("tmpdir=$(") + tool("/usr/bin/mktemp") + QStringLiteral(" -d ") +
            q(Platform::systemPath(QStringLiteral("/tmp")) + QStringLiteral("/tolvane-xsan.XXXXXXXX")) +
            QStringLiteral(")"),
        QStringLiteral("cleanup() { ") + tool("/bin/rm") + QStringLiteral(" -rf \"$tmpdir\"; }"),
        QStringLiteral("trap cleanup EXIT"),
        tool("/usr/bin/ditto") + QStringLiteral(" -c -k --sequesterRsrc --keepParent ") +
            q(Platform::systemPath(kXsanFolder)) + QStringLiteral(" \"$tmpdir\"/") + q(archiveName),
        tool("/bin/cp") + QStringLiteral(" -f \"$tmpdir\"/") + q(archiveName) + QLatin1Char(' ') + q(destination),
        tool("/bin/chmod") + QStringLiteral(" 600 ") + q(destination),
        tool("/usr/sbin/chown") + QLatin1Char(' ') + q(user) + QStringLiteral(":staff ") + q(destination) +
            QStringLiteral(" 2>/dev/null || true"),
        tool("/bin/ls") + QStringLiteral(" -la ") + q(destination),
    };
    const QStringList arguments{QStringLiteral("-c"), lines.join(QLatin1Char('\n'))};
    const QString bash = Platform::systemPath(QStringLiteral("/bin/bash"));
    const PrivilegedRunner::Result result = co_await runAsRoot(bash, arguments, kSanBackupTimeout);
    if (result.exitCode == 0 && QFileInfo::exists(destination))
        co_return destination;
    throw BackendError::operationFailed(xsanctlFailureMessage(result));
}

QCoro::Task<QString> LiveXsanBackend::backupODConfig(QString sparseImagePath, QString imagePassword) {
    requireSudo();
    const QString destination = sparseImagePath.trimmed();
    if (!destination.startsWith(QLatin1Char('/')))
        throw BackendError::operationFailed(UiText("backup.error.path"));
    requireChosenFolder(destination);
    if (imagePassword.isEmpty())
        throw BackendError::operationFailed(UiText("backup.error.passwordMissing"));
    // The password travels as one input line; a line break would cut it short or add a line.
    if (imagePassword.contains(QLatin1Char('\n')) || imagePassword.contains(QLatin1Char('\r')))
        throw BackendError::operationFailed(UiText("backup.error.passwordLineBreak"));

    // The image password arrives on standard input after sudo's line and is handed on by the shell's own
    // printf, so it stands in no script text and no argument vector.
    const QStringList lines{
        QStringLiteral("set -e"),
        tool("/bin/mkdir") + QStringLiteral(" -p ") + q(parentFolder(destination)),
        QStringLiteral("if [ -e ") + q(destination) + QStringLiteral(" ]; then"),
        QStringLiteral("  exit ") + QString::number(kDestinationTaken),
        QStringLiteral("fi"),
        QStringLiteral("pw=''"),
        QStringLiteral("while IFS= read -r line || [ -n \"$line\" ]; do pw=$line; done"),
        QStringLiteral("printf '%s\\n%s\\n' \"$pw\" \"$pw\" | ") + tool("/usr/sbin/slapconfig") +
            QStringLiteral(" -backupdb ") + q(destination),
        tool("/bin/ls") + QStringLiteral(" -la ") + q(destination) + QStringLiteral(" || true"),
    };
    const QStringList arguments{QStringLiteral("-c"), lines.join(QLatin1Char('\n'))};
    const std::optional<QByteArray> input = imagePassword.toUtf8() + '\n';
    const SecretMask secrets = secretsOf({imagePassword});
    const QString bash = Platform::systemPath(QStringLiteral("/bin/bash"));
    const PrivilegedRunner::Result result = co_await runAsRoot(bash, arguments, kDirectoryBackupTimeout, input);
    if (result.exitCode == kDestinationTaken)
        throw BackendError::operationFailed(UiText("backup.error.destinationExists", destination));
    requireSuccess(result, secrets);

    if (QFileInfo::exists(destination))
        co_return destination;
    const QString withExtension = destination + QStringLiteral(".sparseimage");
    if (QFileInfo::exists(withExtension))
        co_return withExtension;
    // A run that left no image behind has not backed anything up.
    throw BackendError::operationFailed(xsanctlFailureMessage(result, secrets));
}

QCoro::Task<void> LiveXsanBackend::setHostName(QString hostName) {
    requireSudo();
    const QString name = hostName.trimmed();
    if (name.isEmpty())
        throw BackendError::operationFailed(UiText("hostName.error.empty"));
    if (!isValidHostName(name))
        throw BackendError::operationFailed(UiText("hostName.error.invalid"));

    const QStringList pieces = name.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    const QString localHostName = pieces.isEmpty() ? name : pieces.first();
    const std::pair<QString, QString> settings[] = {
        {QStringLiteral("HostName"), name},
        {QStringLiteral("ComputerName"), name},
        {QStringLiteral("LocalHostName"), localHostName},
    };
    const QString scutil = Platform::systemPath(QStringLiteral("/usr/sbin/scutil"));
    for (const auto& [key, value] : settings) {
        const QStringList arguments{QStringLiteral("--set"), key, value};
        const PrivilegedRunner::Result result = co_await runAsRoot(scutil, arguments, kHostNameTimeout);
        if (result.exitCode == 0)
            continue;
        QStringList parts;
        for (const QString& part : {result.stderrText.trimmed(), result.stdoutText.trimmed()})
            if (!part.isEmpty())
                parts << part;
        const QString text = parts.join(QLatin1Char('\n'));
        if (text.isEmpty())
            throw BackendError::operationFailed(UiText("hostName.error.setFailed", key));
        throw BackendError::operationFailed(
            UiText("hostName.error.setFailedBecause", key, TextRules::prefixCharacters(text, 400)));
    }
}
