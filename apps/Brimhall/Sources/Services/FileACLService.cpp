#include "Services/FileACLService.h"

#include "Auth/AuthSession.h"
#include "Localization/L10nFormat.h"
#include "Localization/LanguageManager.h"
#include "Platform/HeldFolder.h"
#include "Platform/SystemRoot.h"
#include "Runner/PrivilegedRunner.h"
#include "Runner/ProcessTimeout.h"
#include "Runner/ToolFailure.h"
#include "Services/BackendError.h"
#include "Services/LiveHostServices.h"
#include "Services/SystemDiscovery.h"

#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <functional>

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

bool failed(const ProcessTimeout::Result& result) {
    return result.timedOut || result.exitCode != 0;
}

// What the item holds now, as far as a rewrite of its ACL is concerned.
struct CurrentACL {
    QStringList inheritedTexts; // the inherited entries in chmod's syntax, marked "inherited", in listing order
    bool unrepresentable = false;

    bool operator==(const CurrentACL&) const = default;
};

QCoro::Task<Outcome<CurrentACL>> readCurrent(QString path, bool isDirectory) {
    QFuture<Outcome<QList<SystemDiscovery::ACLListingLine>>> listing =
        QtConcurrent::run([path] { return SystemDiscovery::readACLListing(path); });
    const Outcome<QList<SystemDiscovery::ACLListingLine>> lines = co_await listing;
    if (!lines.ok())
        co_return Outcome<CurrentACL>::failed(*lines.failure());
    CurrentACL current;
    for (const SystemDiscovery::ACLListingLine& line : lines.value()) {
        if (!line.entry) {
            current.unrepresentable = true;
        } else if (line.entry->inherited) {
            const QString text = aclSpec(*line.entry, isDirectory);
            const qsizetype blank = text.indexOf(QLatin1Char(' '));
            current.inheritedTexts << text.left(blank) + QStringLiteral(" inherited") + text.mid(blank);
        }
    }
    co_return Outcome<CurrentACL>::success(current);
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

} // namespace FileACLService

// ---- The live ACL service ----------------------------------------------------------------------------------------

using namespace FileACLService;

QCoro::Task<void> LiveACLService::apply(QString path, QList<ACLEntry> entries,
                                        std::optional<Platform::FileIdentity> expected) {
    const QPointer<AuthSession> auth = m_auth;
    // The item's folder is held from here to the end, and chmod runs inside it on the item's name: no folder
    // renamed or swapped for a link at the path or above it meanwhile can send the write elsewhere.
    const QString onDisk = Platform::systemPath(path);
    const QString name = onDisk.mid(onDisk.lastIndexOf(QLatin1Char('/')) + 1);
    const QString folderPath = onDisk.left(std::max<qsizetype>(onDisk.lastIndexOf(QLatin1Char('/')), 1));
    const std::shared_ptr<const Platform::HeldFolder> folder = Platform::HeldFolder::open(folderPath, nullptr);
    const std::optional<Platform::HeldFolder::Entry> item = folder ? folder->entry(name) : std::nullopt;
    if (!item)
        throw refusal("files.error.pathMissing", path);
    // chmod would change the link's target, which may lie anywhere.
    if (item->isSymbolicLink)
        throw refusal("files.error.symlink", path);
    // The item the caller checked (a propagation's walk) is the one written, or nothing is.
    if (expected && item->identity != *expected)
        throw refusal("files.error.replaced", path);
    const bool isDirectory = item->isDirectory;

    QStringList texts;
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
            throw BackendError::operationFailed(UiText(
                "files.error.noPermission", rawValue(trimmed.principalKind) + QLatin1Char(':') + trimmed.principal));
        texts << aclSpec(trimmed, isDirectory);
    }

    // The listing names the item by its path: it counts only when that path still leads to the held item.
    const auto stillThere = [folder, name, identity = item->identity, onDisk] {
        const std::optional<Platform::HeldFolder::Entry> now = folder->entry(name);
        return now && !now->isSymbolicLink && now->identity == identity && Platform::identityOf(onDisk) == identity;
    };
    const Outcome<CurrentACL> current = co_await readCurrent(path, isDirectory);
    if (!stillThere())
        throw refusal("files.error.replaced", path);
    if (!current.ok())
        throw BackendError::operationFailed(
            UiText::list({UiText("files.error.aclUnreadable", path), *current.failure()}, UiText::Join::lines));
    // Rewriting the list would drop what could not be read into it.
    if (current.value().unrepresentable)
        throw refusal("files.error.aclUnrepresentable", path);
    // The entries the item inherits stay as they are, after its own.
    texts += current.value().inheritedTexts;

    // One run replaces the whole ACL with the list on its input: chmod takes all of it or none of it, so no
    // moment holds half a list, whenever the run or the application ends.
    QByteArray input;
    for (const QString& text : texts)
        input += text.toUtf8() + '\n';
    const QString chmod = Platform::systemPath(QStringLiteral("/bin/chmod"));
    const QStringList arguments{QStringLiteral("-h"), QStringLiteral("-E"), QStringLiteral("./") + name};
    const std::function<void()> confirm = [folder, name, identity = item->identity, path] {
        const std::optional<Platform::HeldFolder::Entry> now = folder->entry(name);
        if (!now || now->isSymbolicLink || now->identity != identity)
            throw refusal("files.error.replaced", path);
    };
    const ProcessTimeout::Result answer = co_await PrivilegedRunner::runTryThenEscalate(
        chmod, arguments, auth, kChmodTimeout, confirm, input, folder->descriptor());
    // An item replaced while the run waited is why the run failed, whatever chmod made of what it found.
    if (failed(answer))
        confirm();
    // A run still going when its limit passed may have written all of the list or none: that is said, not
    // "nothing was written".
    if (answer.timedOut)
        throw BackendError::operationFailed(UiText("error.commandTimedOut", QStringLiteral("/bin/chmod")));
    if (failed(answer)) {
        throw BackendError::operationFailed(UiText(
            "files.error.nothingWritten", ToolFailure::describe(answer.stderrText, UiText("files.error.writeFailed"))));
    }
}

QCoro::Task<Outcome<QList<ACLEntry>>> LiveACLService::readEntries(QString path) {
    // Named before the await: g++ 12 destroys a lambda temporary of a co_await operand twice.
    QFuture<Outcome<QList<ACLEntry>>> reading =
        QtConcurrent::run([path] { return SystemDiscovery::readACLEntries(path); });
    co_return co_await reading;
}

QCoro::Task<UiText> LiveACLService::describeHeld(QString path) {
    QFuture<UiText> reading = QtConcurrent::run([path] {
        const Outcome<QList<SystemDiscovery::ACLListingLine>> lines = SystemDiscovery::readACLListing(path);
        if (!lines.ok())
            return UiText("files.status.holdsUnread");
        QList<UiText> held;
        for (const SystemDiscovery::ACLListingLine& line : lines.value()) {
            if (!line.entry)
                held << UiText("files.status.holdsUnread");
            else if (!line.entry->inherited)
                held << UiText::raw(aclSpec(*line.entry, false));
        }
        return held.isEmpty() ? UiText("files.status.holdsNothing") : UiText::list(held, UiText::Join::entries);
    });
    co_return co_await reading;
}
