#include "Services/FileACLService.h"

#include "Auth/AuthSession.h"
#include "Localization/L10nFormat.h"
#include "Localization/LanguageManager.h"
#include "Platform/SystemRoot.h"
#include "Services/BackendError.h"
#include "Services/PrivilegedRunner.h"
#include "Services/ProcessTimeout.h"
#include "Services/SystemDiscovery.h"

#include <QFile>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <sys/stat.h>

namespace FileACLService {

namespace {

constexpr double kChmodTimeout = 8;

const QString kOnlyInherit = QStringLiteral("only_inherit");

BackendError refusal(const char* key, const QString& argument) {
    return BackendError::operationFailed(UiText(key, argument));
}

// Words of the ACL syntax that grant nothing but say how an entry is handed on.
bool isInheritanceWord(const QString& word) {
    static const QStringList words{QStringLiteral("file_inherit"), QStringLiteral("directory_inherit"),
                                   QStringLiteral("limit_inherit"), kOnlyInherit};
    return words.contains(word.toLower());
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

// What the item holds now, as far as a rewrite of its explicit entries is concerned.
struct CurrentACL {
    QList<int> explicitNumbers; // the numbers chmod knows the explicit entries by, in listing order
    QStringList explicitTexts;  // the same entries in chmod's "+a" syntax, word for word as listed
    bool hasInherited = false;
    bool unrepresentable = false;
};

QCoro::Task<std::optional<CurrentACL>> readCurrent(QString path, bool isDirectory) {
    QFuture<std::optional<QList<SystemDiscovery::ACLListingLine>>> listing =
        QtConcurrent::run([path] { return SystemDiscovery::readACLListing(path); });
    const std::optional<QList<SystemDiscovery::ACLListingLine>> lines = co_await listing;
    if (!lines)
        co_return std::nullopt;
    CurrentACL current;
    for (const SystemDiscovery::ACLListingLine& line : *lines) {
        if (!line.entry) {
            current.unrepresentable = true;
        } else if (line.entry->inherited) {
            current.hasInherited = true;
        } else {
            current.explicitNumbers << line.number;
            current.explicitTexts << aclSpec(*line.entry, isDirectory);
        }
    }
    co_return current;
}

// Removes the explicit entries and nothing else: with no inherited entry the whole ACL is cleared at once;
// otherwise each explicit entry goes by its number, the highest first, so the numbers still to remove stay valid.
// The first run that fails ends the removal and is returned.
QCoro::Task<std::optional<ProcessTimeout::Result>> removeExplicit(QString onDisk, CurrentACL current,
                                                                  AuthSession* auth) {
    if (!current.hasInherited) {
        const QStringList clear{QStringLiteral("-N"), onDisk};
        const ProcessTimeout::Result cleared = co_await runChmod(clear, auth);
        co_return failed(cleared) ? std::optional<ProcessTimeout::Result>(cleared) : std::nullopt;
    }
    QList<int> numbers = current.explicitNumbers;
    std::sort(numbers.begin(), numbers.end(), std::greater<int>());
    for (const int number : numbers) {
        const QStringList remove{QStringLiteral("-a#"), QString::number(number), onDisk};
        const ProcessTimeout::Result removed = co_await runChmod(remove, auth);
        if (failed(removed))
            co_return removed;
    }
    co_return std::nullopt;
}

// Puts the explicit entries the item had back, best effort: what the write added goes, then what it removed
// returns. Nothing is added back while an added entry stays, so old and new entries never stand side by side.
QCoro::Task<void> restore(QString path, QString onDisk, bool isDirectory, QStringList previous, AuthSession* auth) {
    const std::optional<CurrentACL> now = co_await readCurrent(path, isDirectory);
    if (!now || now->unrepresentable)
        co_return;
    QList<int> added;
    QStringList missing = previous;
    for (qsizetype i = 0; i < now->explicitTexts.size(); ++i)
        if (!missing.removeOne(now->explicitTexts[i]))
            added << now->explicitNumbers[i];
    std::sort(added.begin(), added.end(), std::greater<int>());
    for (const int number : added) {
        const QStringList remove{QStringLiteral("-a#"), QString::number(number), onDisk};
        const ProcessTimeout::Result removed = co_await runChmod(remove, auth);
        if (failed(removed))
            co_return;
    }
    for (const QString& text : missing) {
        const QStringList add{QStringLiteral("+a"), text, onDisk};
        const ProcessTimeout::Result restored = co_await runChmod(add, auth);
        Q_UNUSED(restored);
    }
}

BackendError writeError(const ProcessTimeout::Result& answer) {
    const QString error = answer.stderrText.trimmed();
    return BackendError::operationFailed(error.isEmpty() ? UiText("files.error.writeFailed") : UiText::raw(error));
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
    QString rights;
    if (entry.isUnchanged()) {
        rights = entry.source->rights.join(QLatin1Char(','));
    } else if (entry.source) {
        // Only what the user changed changes: the words of rights taken away go, those of rights added come after,
        // and words that grant nothing the model shows (delete_child, the inheritance words) stay.
        QStringList words;
        for (const QString& word : entry.source->rights) {
            const QSet<ACLPermission> grants = SystemDiscovery::mapRights(word);
            if (std::all_of(grants.begin(), grants.end(),
                            [&](ACLPermission p) { return entry.permissions.contains(p); }))
                words << word;
        }
        const QSet<ACLPermission> added = entry.permissions - entry.source->permissions;
        if (!added.isEmpty())
            words << chmodRights(added, false).split(QLatin1Char(','));
        rights = words.join(QLatin1Char(','));
    } else {
        rights = chmodRights(entry.permissions, isDirectory);
    }
    return rawValue(entry.principalKind) + QLatin1Char(':') + entry.principal + QLatin1Char(' ') +
           (entry.allow ? QStringLiteral("allow") : QStringLiteral("deny")) + QLatin1Char(' ') + rights;
}

QList<ACLEntry> entriesForFile(const QList<ACLEntry>& folderEntries) {
    QList<ACLEntry> entries;
    for (ACLEntry entry : folderEntries) {
        if (entry.source) {
            QStringList& rights = entry.source->rights;
            if (std::any_of(rights.begin(), rights.end(),
                            [](const QString& w) { return w.compare(kOnlyInherit, Qt::CaseInsensitive) == 0; }))
                continue;
            rights.erase(std::remove_if(rights.begin(), rights.end(), isInheritanceWord), rights.end());
        }
        entries << entry;
    }
    return entries;
}

QCoro::Task<void> applyACL(QString path, QList<ACLEntry> entries, AuthSession* auth) {
    const QString onDisk = Platform::systemPath(path);
    struct stat info {};
    if (::lstat(QFile::encodeName(onDisk).constData(), &info) != 0)
        throw refusal("files.error.pathMissing", path);
    // chmod would change the link's target, which may lie anywhere.
    if (S_ISLNK(info.st_mode))
        throw refusal("files.error.symlink", path);
    const bool isDirectory = S_ISDIR(info.st_mode);

    QList<ACLEntry> written;
    for (const ACLEntry& entry : entries) {
        if (entry.inherited)
            continue;
        ACLEntry trimmed = entry;
        trimmed.principal = entry.principal.trimmed();
        if (trimmed.principal.isEmpty())
            continue;
        if (!ACLEntry::isWritablePrincipal(trimmed.principal))
            throw refusal("files.error.badPrincipal", trimmed.principal);
        // Written as it stands, an entry without rights would grant "read": refused before anything changes. One
        // read with rights the model does not show (delete_child alone) keeps them.
        const QStringList words = aclSpec(trimmed, isDirectory).section(QLatin1Char(' '), -1).split(QLatin1Char(','));
        const bool keepsOtherRights = trimmed.source && !std::all_of(words.begin(), words.end(), isInheritanceWord);
        if (trimmed.permissions.isEmpty() && !keepsOtherRights)
            throw BackendError::operationFailed(UiText("files.error.noPermission",
                                                       rawValue(trimmed.principalKind) + QLatin1Char(':') +
                                                           trimmed.principal));
        written << trimmed;
    }

    const std::optional<CurrentACL> current = co_await readCurrent(path, isDirectory);
    if (!current)
        throw refusal("files.error.aclUnreadable", path);
    // Rewriting the list would drop what could not be read into it.
    if (current->unrepresentable)
        throw refusal("files.error.aclUnrepresentable", path);

    const std::optional<ProcessTimeout::Result> removal = co_await removeExplicit(onDisk, *current, auth);
    if (removal) {
        co_await restore(path, onDisk, isDirectory, current->explicitTexts, auth);
        throw writeError(*removal);
    }
    for (const ACLEntry& entry : written) {
        const QStringList add{QStringLiteral("+a"), aclSpec(entry, isDirectory), onDisk};
        const ProcessTimeout::Result answer = co_await runChmod(add, auth);
        if (!failed(answer))
            continue;
        // One bad entry must not leave the item with half its list: the entries it had go back, as far as chmod
        // lets them; the error reported stays this entry's.
        co_await restore(path, onDisk, isDirectory, current->explicitTexts, auth);
        throw writeError(answer);
    }
}

} // namespace FileACLService
