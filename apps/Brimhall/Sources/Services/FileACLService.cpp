#include "Services/FileACLService.h"

#include "Auth/AuthSession.h"
#include "Localization/L10nFormat.h"
#include "Localization/LanguageManager.h"
#include "Platform/SystemRoot.h"
#include "Services/BackendError.h"
#include "Services/PrivilegedRunner.h"
#include "Services/ProcessTimeout.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace FileACLService {

namespace {

constexpr double kChmodTimeout = 8;
constexpr double kListingTimeout = 3;

QString t(const char* key) {
    return LanguageManager::shared().t(QString::fromLatin1(key));
}

// Temporaries never stand inside a co_await expression here: g++ 12 may destroy them twice.
QCoro::Task<ProcessTimeout::Result> runChmod(QStringList arguments, AuthSession* auth) {
    const QString chmod = Platform::systemPath(QStringLiteral("/bin/chmod"));
    const ProcessTimeout::Result result =
        co_await PrivilegedRunner::runTryThenEscalate(chmod, arguments, auth, kChmodTimeout);
    co_return result;
}

bool failed(const ProcessTimeout::Result& result) {
    return result.timedOut || result.exitCode != 0;
}

// The explicit entries of an item as `ls -led` prints them, each in chmod's "+a" syntax; none when the
// listing cannot be read, so that nothing is "restored" from a listing that was never seen.
std::optional<QStringList> explicitEntries(const QString& onDisk) {
    if (onDisk.contains(QLatin1Char('\n')) || onDisk.contains(QLatin1Char('\r')))
        return std::nullopt;
    const ProcessTimeout::Result listing = ProcessTimeout::run(Platform::systemPath(QStringLiteral("/bin/ls")),
                                                               {QStringLiteral("-led"), onDisk}, kListingTimeout);
    if (failed(listing))
        return std::nullopt;
    static const QRegularExpression entryLine(QStringLiteral("^\\s*\\d+:\\s+(\\S+)\\s+(\\S+)\\s+(.+?)\\s*$"));
    QStringList entries;
    const QStringList lines = listing.stdoutText.split(QLatin1Char('\n'));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QRegularExpressionMatch m = entryLine.match(lines[i]);
        if (!m.hasMatch() || m.captured(2).compare(QLatin1String("inherited"), Qt::CaseInsensitive) == 0)
            continue;
        entries << m.captured(1) + QLatin1Char(' ') + m.captured(2) + QLatin1Char(' ') + m.captured(3);
    }
    return entries;
}

} // namespace

QString chmodRights(const QSet<ACLPermission>& permissions, bool isDirectory) {
    static const std::pair<ACLPermission, const char*> words[] = {
        {ACLPermission::readData, "read"},
        {ACLPermission::writeData, "write"},
        {ACLPermission::execute, "execute"},
        {ACLPermission::delete_, "delete"},
        {ACLPermission::appendData, "append"},
        {ACLPermission::readAttributes, "readattr"},
        {ACLPermission::writeAttributes, "writeattr"},
        {ACLPermission::readExtAttributes, "readextattr"},
        {ACLPermission::writeExtAttributes, "writeextattr"},
        {ACLPermission::readSecurity, "readsecurity"},
        {ACLPermission::writeSecurity, "writesecurity"},
        {ACLPermission::changeOwner, "chown"},
    };
    QStringList rights;
    for (const auto& [permission, word] : words)
        if (permissions.contains(permission))
            rights << QString::fromLatin1(word);
    if (rights.isEmpty())
        rights << QStringLiteral("read");
    if (isDirectory)
        for (const QString& flag : {QStringLiteral("file_inherit"), QStringLiteral("directory_inherit")})
            if (!rights.contains(flag))
                rights << flag;
    return rights.join(QLatin1Char(','));
}

QString aclSpec(const ACLEntry& entry, bool isDirectory) {
    return rawValue(entry.principalKind) + QLatin1Char(':') + entry.principal + QLatin1Char(' ') +
           (entry.allow ? QStringLiteral("allow") : QStringLiteral("deny")) + QLatin1Char(' ') +
           chmodRights(entry.permissions, isDirectory);
}

QCoro::Task<void> applyACL(QString path, QList<ACLEntry> entries, AuthSession* auth) {
    const QString onDisk = Platform::systemPath(path);
    const QFileInfo info(onDisk);
    if (!info.exists())
        throw BackendError::operationFailed(L10nFormat::format(t("files.error.pathMissing"), path));
    const bool isDirectory = info.isDir();

    QList<ACLEntry> written;
    for (const ACLEntry& entry : entries) {
        if (entry.inherited)
            continue;
        ACLEntry trimmed = entry;
        trimmed.principal = entry.principal.trimmed();
        if (trimmed.principal.isEmpty())
            continue;
        // Written as it stands, an entry without rights would grant "read": refused before anything changes.
        if (trimmed.permissions.isEmpty())
            throw BackendError::operationFailed(QStringLiteral("ACL 条目未选择任何权限：") +
                                                rawValue(trimmed.principalKind) + QLatin1Char(':') + trimmed.principal);
        written << trimmed;
    }

    QFuture<std::optional<QStringList>> listing = QtConcurrent::run([onDisk] { return explicitEntries(onDisk); });
    const std::optional<QStringList> previous = co_await listing;

    const QStringList clear{QStringLiteral("-N"), onDisk};
    const ProcessTimeout::Result cleared = co_await runChmod(clear, auth);
    Q_UNUSED(cleared); // a failed clear still lets the entries be written

    for (const ACLEntry& entry : written) {
        const QStringList add{QStringLiteral("+a"), aclSpec(entry, isDirectory), onDisk};
        const ProcessTimeout::Result answer = co_await runChmod(add, auth);
        if (!failed(answer))
            continue;
        // One bad entry must not leave the item with half its list: the entries it had go back, as far as
        // chmod lets them; the error reported stays this entry's.
        if (previous) {
            const ProcessTimeout::Result reset = co_await runChmod(clear, auth);
            Q_UNUSED(reset);
            for (const QString& line : *previous) {
                const QStringList restore{QStringLiteral("+a"), line, onDisk};
                const ProcessTimeout::Result restored = co_await runChmod(restore, auth);
                Q_UNUSED(restored);
            }
        }
        const QString error = answer.stderrText.trimmed();
        throw BackendError::operationFailed(error.isEmpty() ? t("files.error.writeFailed") : error);
    }
}

} // namespace FileACLService
