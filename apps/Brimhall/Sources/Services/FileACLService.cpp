#include "Services/FileACLService.h"

#include "Auth/AuthSession.h"
#include "Localization/L10nFormat.h"
#include "Localization/LanguageManager.h"
#include "Platform/SystemRoot.h"
#include "Runner/PrivilegedRunner.h"
#include "Runner/ProcessTimeout.h"
#include "Services/BackendError.h"
#include "Services/SystemDiscovery.h"

#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <functional>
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

// The item a write was checked on: its platform path, where it is on disk, and which file it is. Every chmod run
// is for this file only: it is confirmed to be the same file, reached through the same folder, right before each
// run, and "-h" keeps chmod itself from following a link put in its place after that.
struct Target {
    QString path;
    QString onDisk;
    QString folder; // the item's folder, every link resolved
    dev_t device = 0;
    ino_t inode = 0;
};

QString resolvedFolder(const QString& onDisk) {
    return QFileInfo(QFileInfo(onDisk).absolutePath()).canonicalFilePath();
}

bool isStill(const Target& target) {
    struct stat info {};
    return ::lstat(QFile::encodeName(target.onDisk).constData(), &info) == 0 && !S_ISLNK(info.st_mode) &&
           info.st_dev == target.device && info.st_ino == target.inode &&
           resolvedFolder(target.onDisk) == target.folder;
}

// Temporaries never stand inside a co_await expression here: g++ 12 may destroy them twice.
QCoro::Task<ProcessTimeout::Result> runChmod(QStringList arguments, AuthSession* auth, Target target) {
    const QString chmod = Platform::systemPath(QStringLiteral("/bin/chmod"));
    QStringList withoutFollowing{QStringLiteral("-h")};
    withoutFollowing += arguments;
    withoutFollowing << target.onDisk;
    const std::function<void()> confirm = [target] {
        if (!isStill(target))
            throw refusal("files.error.replaced", target.path);
    };
    const ProcessTimeout::Result result =
        co_await PrivilegedRunner::runTryThenEscalate(chmod, withoutFollowing, auth, kChmodTimeout, confirm);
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
QCoro::Task<std::optional<ProcessTimeout::Result>> removeExplicit(Target target, CurrentACL current,
                                                                  AuthSession* auth) {
    if (!current.hasInherited) {
        const QStringList clear{QStringLiteral("-N")};
        const ProcessTimeout::Result cleared = co_await runChmod(clear, auth, target);
        co_return failed(cleared) ? std::optional<ProcessTimeout::Result>(cleared) : std::nullopt;
    }
    QList<int> numbers = current.explicitNumbers;
    std::sort(numbers.begin(), numbers.end(), std::greater<int>());
    for (const int number : numbers) {
        const QStringList remove{QStringLiteral("-a#"), QString::number(number)};
        const ProcessTimeout::Result removed = co_await runChmod(remove, auth, target);
        if (failed(removed))
            co_return removed;
    }
    co_return std::nullopt;
}

// Puts the explicit entries the item had back: what the write added goes, then what it removed returns. Nothing
// is added back while an added entry stays, so old and new entries never stand side by side. False when they
// could not all be put back. The item being replaced meanwhile ends it with that error.
QCoro::Task<bool> restore(Target target, bool isDirectory, QStringList previous, AuthSession* auth) {
    const std::optional<CurrentACL> now = co_await readCurrent(target.path, isDirectory);
    if (!now || now->unrepresentable)
        co_return false;
    QList<int> added;
    QStringList missing = previous;
    for (qsizetype i = 0; i < now->explicitTexts.size(); ++i)
        if (!missing.removeOne(now->explicitTexts[i]))
            added << now->explicitNumbers[i];
    std::sort(added.begin(), added.end(), std::greater<int>());
    for (const int number : added) {
        const QStringList remove{QStringLiteral("-a#"), QString::number(number)};
        const ProcessTimeout::Result removed = co_await runChmod(remove, auth, target);
        if (failed(removed))
            co_return false;
    }
    bool complete = true;
    for (const QString& text : missing) {
        const QStringList add{QStringLiteral("+a"), text};
        const ProcessTimeout::Result restored = co_await runChmod(add, auth, target);
        complete = complete && !failed(restored);
    }
    co_return complete;
}

UiText writeErrorText(const ProcessTimeout::Result& answer) {
    const QString error = answer.stderrText.trimmed();
    return error.isEmpty() ? UiText("files.error.writeFailed") : UiText::raw(error);
}

// A failed write, after the entries the item had were put back as far as chmod let them; when they could not
// all be, the error says so.
QCoro::Task<void> failWrite(Target target, bool isDirectory, QStringList previous, AuthSession* auth,
                            ProcessTimeout::Result answer) {
    const bool restored = co_await restore(target, isDirectory, previous, auth);
    const UiText error = writeErrorText(answer);
    throw BackendError::operationFailed(restored ? error : UiText("files.error.notRestored", error));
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

UiText describeHeld(const QString& path) {
    const std::optional<QList<SystemDiscovery::ACLListingLine>> lines = SystemDiscovery::readACLListing(path);
    if (!lines)
        return UiText("files.status.holdsUnread");
    QList<UiText> held;
    for (const SystemDiscovery::ACLListingLine& line : *lines) {
        if (!line.entry)
            held << UiText("files.status.holdsUnread");
        else if (!line.entry->inherited)
            held << UiText::raw(aclSpec(*line.entry, false));
    }
    return held.isEmpty() ? UiText("files.status.holdsNothing") : UiText::list(held, UiText::Join::entries);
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
    const Target target{path, onDisk, resolvedFolder(onDisk), info.st_dev, info.st_ino};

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

    const std::optional<ProcessTimeout::Result> removal = co_await removeExplicit(target, *current, auth);
    if (removal)
        co_await failWrite(target, isDirectory, current->explicitTexts, auth, *removal);
    for (const ACLEntry& entry : written) {
        const QStringList add{QStringLiteral("+a"), aclSpec(entry, isDirectory)};
        const ProcessTimeout::Result answer = co_await runChmod(add, auth, target);
        // One bad entry must not leave the item with half its list: the entries it had go back.
        if (failed(answer))
            co_await failWrite(target, isDirectory, current->explicitTexts, auth, answer);
    }
}

} // namespace FileACLService
