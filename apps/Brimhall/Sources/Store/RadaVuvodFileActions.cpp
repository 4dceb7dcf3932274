#include "Store/RadaVuvodFileActions.h"

#include "Auth/AuthSession.h"
#include "Localization/LocalizedError.h"
#include "Platform/SystemRoot.h"
#include "Runner/TextRules.h"
#include "Services/FileACLService.h"
#include "Services/Outcome.h"
#include "Services/SystemDiscovery.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <sys/stat.h>

namespace {

// A line break in a path (by the application's one rule) would let the tools' line-based output be misread for
// another item.
const UiText kLineBreakRefusal("files.error.lineBreak");

// One item a propagation writes: the file the walk found, written only while its path still leads to it.
struct PropagationTarget {
    QString path;
    bool isDirectory = false;
    Platform::FileIdentity identity;
};

// Every file and folder below `folder` on disk, depth first, each before its children, names in order.
// Hidden items are skipped as the tree skips them; symbolic links are neither written nor followed, nothing on
// another file system (a mount point below the folder) is entered, and an item reached again through a hard link
// is listed once. Paths keep the spelling of `folder`; the walk itself runs on the mapped path.
QList<PropagationTarget> walkBelow(const QString& folder) {
    QList<PropagationTarget> targets;
    const QString root = Platform::systemPath(folder);
    struct stat rootInfo {};
    if (::lstat(QFile::encodeName(root).constData(), &rootInfo) != 0 || !S_ISDIR(rootInfo.st_mode))
        return targets;
    const dev_t volume = rootInfo.st_dev;
    QSet<ino_t> linkedFiles;

    const std::function<void(const QString&, const QString&)> visit = [&](const QString& disk, const QString& shown) {
        const QStringList names =
            QDir(disk).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString& name : names) {
            const QString diskPath = disk + QLatin1Char('/') + name;
            const QString shownPath = shown + QLatin1Char('/') + name;
            struct stat info {};
            if (::lstat(QFile::encodeName(diskPath).constData(), &info) != 0)
                continue;
            if (info.st_dev != volume)
                continue;
            if (S_ISREG(info.st_mode)) {
                if (info.st_nlink > 1) {
                    if (linkedFiles.contains(info.st_ino))
                        continue;
                    linkedFiles.insert(info.st_ino);
                }
                targets.append({shownPath, false, {info.st_dev, info.st_ino}});
            } else if (S_ISDIR(info.st_mode)) {
                targets.append({shownPath, true, {info.st_dev, info.st_ino}});
                visit(diskPath, shownPath);
            }
        }
    };
    QString shownRoot = folder;
    while (shownRoot.size() > 1 && shownRoot.endsWith(QLatin1Char('/')))
        shownRoot.chop(1);
    visit(root, shownRoot);
    return targets;
}

QString canonicalPath(const QString& path) {
    return QFileInfo(Platform::systemPath(path)).canonicalFilePath();
}

// Whether `path`, all links resolved, lies on the volume whose resolved root is `volumeRoot`.
bool staysOnVolume(const QString& path, const QString& volumeRoot) {
    const QString resolved = canonicalPath(path);
    return !volumeRoot.isEmpty() && !resolved.isEmpty() &&
           (resolved == volumeRoot || resolved.startsWith(volumeRoot + QLatin1Char('/')));
}

bool isSymbolicLink(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(Platform::systemPath(path)).constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

bool exists(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(Platform::systemPath(path)).constData(), &info) == 0;
}

// The item's mode and owners as they are now, read on a worker thread; none when it is gone.
QCoro::Task<std::optional<FileNode>> readAttributes(QString path) {
    // Named before the await: g++ 12 destroys a lambda temporary of a co_await operand twice.
    QFuture<std::optional<FileNode>> reading = QtConcurrent::run([path]() -> std::optional<FileNode> {
        if (!exists(path))
            return std::nullopt;
        return SystemDiscovery::buildFileNode(path, 0, 0, 0, false);
    });
    co_return co_await reading;
}

UiText refusalText(const char* key, const QString& path) {
    return UiText(key, path);
}

// One item however it is named: by a hard link, or through a folder above it reached by a link.
std::optional<Platform::FileIdentity> writeKey(const QString& path) {
    return Platform::identityOf(Platform::systemPath(path));
}

// A write's outcome followed by what the item holds now, read again after the write, failed or not.
QCoro::Task<UiText> withWhatItHolds(std::shared_ptr<ACLReads> acls, UiText message, QString path) {
    const UiText held = co_await acls->describeHeld(path);
    co_return UiText("files.status.nowHolds", message, held);
}

// Progress of a propagation in the status line, at most a few times a second so a large tree is not slowed by
// redrawing it.
class PropagationProgress {
public:
    PropagationProgress(RadaVuvod::StatusLine status, int total) : m_status(status), m_total(total) { show(0); }
    void written(int count) {
        if (m_clock.elapsed() >= 100 || count == m_total)
            show(count);
    }

private:
    void show(int count) {
        m_status.set(UiText("files.status.propagating", count, m_total));
        m_clock.restart();
    }
    RadaVuvod::StatusLine m_status;
    int m_total;
    QElapsedTimer m_clock;
};

} // namespace

std::optional<FileNode> RadaVuvodFileActions::findFileNode(const QUuid& id, const QList<FileNode>& nodes) {
    for (const FileNode& node : nodes) {
        if (node.id == id)
            return node;
        if (auto below = findFileNode(id, node.children))
            return below;
    }
    return std::nullopt;
}

QList<FileNode> RadaVuvodFileActions::mapFileTree(const QList<FileNode>& nodes,
                                                  const std::function<FileNode(const FileNode&)>& transform) {
    QList<FileNode> mapped;
    mapped.reserve(nodes.size());
    for (const FileNode& node : nodes) {
        FileNode changed = transform(node);
        changed.children = mapFileTree(node.children, transform);
        mapped.append(std::move(changed));
    }
    return mapped;
}

QList<FileNode> RadaVuvodFileActions::withoutNode(const QList<FileNode>& nodes, const QUuid& id) {
    QList<FileNode> kept;
    for (const FileNode& node : nodes) {
        if (node.id == id)
            continue;
        FileNode copy = node;
        copy.children = withoutNode(node.children, id);
        kept.append(std::move(copy));
    }
    return kept;
}

void RadaVuvodFileActions::replaceFileNode(const QUuid& id, const std::function<void(FileNode&)>& change) {
    m_state.setFileRoots(mapFileTree(m_store.fileRoots(), [&](const FileNode& node) {
        if (node.id != id)
            return node;
        FileNode changed = node;
        change(changed);
        return changed;
    }));
}

std::optional<FileNode> RadaVuvodFileActions::fileNode(const QUuid& id) const {
    return findFileNode(id, m_store.fileRoots());
}

QCoro::Task<> RadaVuvodFileActions::refreshFileRoots() {
    OperationRunner::BusyHold busy(&m_runner);
    const std::shared_ptr<HostDiscovery> discovery = m_runner.services().discovery;
    const quint64 read = m_state.beginRootsRead();
    const QList<FileNode> roots = co_await discovery->mountedVolumeRoots();
    // A read that started later has shown newer roots already; those stay, and the status counts them.
    m_state.applyReadRoots(read, roots);
    const qsizetype shown = m_store.fileRoots().size();
    if (shown == 0)
        setStatus(UiText("files.status.noMounted"));
    else
        setStatus(UiText("files.status.refreshed", shown));
}

QCoro::Task<> RadaVuvodFileActions::reloadFileACL(QUuid id) {
    const std::optional<FileNode> node = fileNode(id);
    if (!node)
        co_return;
    if (TextRules::containsLineBreak(node->absolutePath)) {
        setStatus(kLineBreakRefusal);
        co_return;
    }
    const QPointer<RadaVuvodFileActions> self(this);
    const std::shared_ptr<ACLReads> acls = m_runner.services().acls;
    const QString path = node->absolutePath;
    const quint64 read = startRead();
    const Outcome<QList<ACLEntry>> entries = co_await acls->readEntries(path);
    const std::optional<FileNode> now = co_await readAttributes(path);
    if (!self)
        co_return;
    if (!entries.ok()) {
        showReadFailure(id, read, *entries.failure());
        co_return;
    }
    if (!showRead(id, read, entries.value()))
        co_return;
    if (now)
        replaceFileNode(id, [&](FileNode& changed) {
            changed.owner = now->owner;
            changed.group = now->group;
        });
    if (entries.value().isEmpty())
        setStatus(UiText("files.status.readEmpty", node->name));
    else
        setStatus(UiText("files.status.readCount", node->name, entries.value().size()));
}

std::optional<RadaVuvodFileActions::FileACLWriteHold>
RadaVuvodFileActions::holdFileACLWrite(const QString& path, std::optional<Platform::FileIdentity> item) {
    // A missing item holds nothing: the writer refuses it.
    const std::optional<Platform::FileIdentity> key = item ? item : writeKey(path);
    if (key && m_fileACLWrites.contains(*key)) {
        setStatus(refusalText("files.error.writeInProgress", path));
        return std::nullopt;
    }
    if (key) {
        m_fileACLWrites.insert(*key);
        // Part of what the screens show as busy: the writes they offer follow it.
        m_state.writingChanged();
    }
    return std::optional<FileACLWriteHold>(std::in_place, this, key);
}

RadaVuvodFileActions::FileACLWriteHold::FileACLWriteHold(RadaVuvodFileActions* actions,
                                                         std::optional<Platform::FileIdentity> item)
    : m_actions(actions), m_item(item) {}

RadaVuvodFileActions::FileACLWriteHold::~FileACLWriteHold() {
    if (m_actions && m_item && m_actions->m_fileACLWrites.remove(*m_item))
        m_actions->m_state.writingChanged();
}

bool RadaVuvodFileActions::writingItem(const QString& path) const {
    const std::optional<Platform::FileIdentity> key = writeKey(path);
    return key && m_fileACLWrites.contains(*key);
}

bool RadaVuvodFileActions::isWritingFileACL(const QUuid& id) const {
    const std::optional<FileNode> node = fileNode(id);
    if (!node)
        return false;
    const std::optional<Platform::FileIdentity> key = writeKey(node->absolutePath);
    return key && m_fileACLWrites.contains(*key);
}

QCoro::Task<> RadaVuvodFileActions::updateFileACL(QUuid id, QList<ACLEntry> entries) {
    const std::optional<FileNode> node = fileNode(id);
    if (!node)
        co_return;
    // The list is replaced by what the item holds when the write ends; an edit now would be lost unseen.
    if (isWritingFileACL(id)) {
        setStatus(refusalText("files.error.writeInProgress", node->absolutePath));
        co_return;
    }
    // A read started before the edit would show the item over it.
    fenceReads(id);
    m_editedEntries.insert(id, entries);
    replaceFileNode(id, [&](FileNode& changed) { changed.aclEntries = entries; });
    // The edit begins from what the item held: what was read, or, when nothing was, what it holds now.
    if (!TextRules::containsLineBreak(node->absolutePath))
        co_await readEntriesOf(*node);
}

QCoro::Task<std::optional<QList<ACLEntry>>> RadaVuvodFileActions::readEntriesOf(FileNode node) {
    if (!m_readEntries.contains(node.id)) {
        const QPointer<RadaVuvodFileActions> self(this);
        const std::shared_ptr<ACLReads> acls = m_runner.services().acls;
        const quint64 read = startRead();
        const Outcome<QList<ACLEntry>> entries = co_await acls->readEntries(node.absolutePath);
        if (!self)
            co_return std::nullopt;
        if (!entries.ok())
            showReadFailure(node.id, read, *entries.failure());
        else if (lands(node.id, read))
            m_readEntries.insert(node.id, entries.value());
    }
    // A newer read may have landed meanwhile: what it read is the base.
    if (!m_readEntries.contains(node.id))
        co_return std::nullopt;
    co_return m_readEntries.value(node.id);
}

bool RadaVuvodFileActions::isFileACLShownAsRead(const QUuid& id) const {
    const std::optional<FileNode> node = fileNode(id);
    if (!node || !m_readEntries.contains(id))
        return false;
    const auto edited = m_editedEntries.constFind(id);
    return node->aclEntries == m_readEntries.value(id) ||
           (edited != m_editedEntries.cend() && node->aclEntries == *edited);
}

void RadaVuvodFileActions::forgetVanished(const QUuid& id, const QString& path) {
    m_readEntries.remove(id);
    m_editedEntries.remove(id);
    m_state.setFileRoots(withoutNode(m_store.fileRoots(), id));
    setStatus(UiText("files.error.vanished", path));
}

bool RadaVuvodFileActions::lands(const QUuid& id, quint64 read) {
    if (read <= m_newest.value(id))
        return false;
    m_newest.insert(id, read);
    return true;
}

bool RadaVuvodFileActions::showRead(const QUuid& id, quint64 read, const QList<ACLEntry>& entries) {
    if (!lands(id, read))
        return false;
    m_readEntries.insert(id, entries);
    m_editedEntries.remove(id);
    replaceFileNode(id, [&](FileNode& changed) {
        changed.aclEntries = entries;
        changed.aclReadFailure.reset();
    });
    return true;
}

void RadaVuvodFileActions::showReadFailure(const QUuid& id, quint64 read, const UiText& reason) {
    if (!lands(id, read))
        return;
    // Nothing read is known to be current: no write may take it as what the item holds.
    m_readEntries.remove(id);
    replaceFileNode(id, [&](FileNode& changed) { changed.aclReadFailure = reason; });
    const std::optional<FileNode> node = fileNode(id);
    m_state.status().fail(UiText("files.status.readFailed", node ? node->absolutePath : QString(), reason));
}

QCoro::Task<bool> RadaVuvodFileActions::checkShownList(FileNode node) {
    // A write replaces the whole list: without a read of what the item holds, the user's change cannot be told
    // from the entries it would drop.
    const std::optional<QList<ACLEntry>> base = co_await readEntriesOf(node);
    if (!base)
        co_return false;
    if (isFileACLShownAsRead(node.id))
        co_return true;
    // A list that is neither (emptied or left stale by a refresh) would overwrite what the item holds.
    co_await reloadFileACL(node.id);
    setStatus(refusalText("files.error.staleList", node.absolutePath));
    co_return false;
}

QCoro::Task<bool> RadaVuvodFileActions::checkUnchangedOnDisk(OperationRunner::Operation& operation, QUuid id,
                                                             QString path) {
    const std::shared_ptr<ACLReads> acls = m_runner.services().acls;
    const quint64 read = startRead();
    const Outcome<QList<ACLEntry>> now = co_await acls->readEntries(path);
    const bool present = (co_await readAttributes(path)).has_value();
    // Each way out but the last writes nothing: the operation did not succeed.
    if (!present) {
        forgetVanished(id, path);
        operation.fail(UiText("files.error.vanished", path));
        co_return false;
    }
    if (!now.ok()) {
        showReadFailure(id, read, *now.failure());
        operation.fail(*now.failure());
        co_return false;
    }
    if (now.value() == m_readEntries.value(id))
        co_return true;
    showRead(id, read, now.value());
    const UiText changed = refusalText("files.error.changedOnDisk", path);
    setStatus(changed);
    operation.fail(changed);
    co_return false;
}

QCoro::Task<std::optional<UiText>> RadaVuvodFileActions::fileWriteRefusal(FileNode node) const {
    if (TextRules::containsLineBreak(node.absolutePath))
        co_return kLineBreakRefusal;
    std::optional<QString> volume;
    for (const FileNode& root : m_store.fileRoots())
        if (findFileNode(node.id, {root}))
            volume = root.absolutePath;
    // The item is looked at on a worker thread, as every read of the host is.
    QFuture<std::optional<UiText>> checking = QtConcurrent::run([node, volume]() -> std::optional<UiText> {
        // A missing item is the writer's to report.
        if (!exists(node.absolutePath))
            return std::nullopt;
        if (node.isSymbolicLink || isSymbolicLink(node.absolutePath))
            return refusalText("files.error.symlink", node.absolutePath);
        if (volume && staysOnVolume(node.absolutePath, canonicalPath(*volume)))
            return std::nullopt;
        return refusalText("files.error.outsideVolume", node.absolutePath);
    });
    co_return co_await checking;
}

QCoro::Task<> RadaVuvodFileActions::applyFileACL(QUuid id) {
    const std::optional<FileNode> node = fileNode(id);
    if (!node)
        co_return;
    // Awaited apart from the condition: g++ 12 resumes a co_await in an if's declaration into a freed frame.
    const std::optional<UiText> refused = co_await fileWriteRefusal(*node);
    if (refused) {
        setStatus(*refused);
        co_return;
    }
    const QString path = node->absolutePath;
    const bool shownAsRead = co_await checkShownList(*node);
    if (!shownAsRead)
        co_return;
    if (node->aclEntries == m_readEntries.value(id)) {
        m_editedEntries.remove(id);
        setStatus(refusalText("files.status.unchanged", path));
        co_return;
    }
    OperationRunner::Operation operation(&m_runner, OperationKind::writeFileACL, path);
    const auto hold = holdFileACLWrite(path);
    if (!hold)
        co_return;
    fenceReads(id);
    if (!co_await checkUnchangedOnDisk(operation, id, path))
        co_return;
    if (!co_await writeFileACL(operation, id, path, node->aclEntries))
        co_return;
    const UiText status =
        co_await withWhatItHolds(m_runner.services().acls, UiText("files.status.applied", path), path);
    setStatus(status);
}

QCoro::Task<> RadaVuvodFileActions::addFileACLEntry(QUuid id, ACLEntry entry) {
    const std::optional<FileNode> node = fileNode(id);
    if (!node)
        co_return;
    const std::optional<UiText> refused = co_await fileWriteRefusal(*node);
    if (refused) {
        setStatus(*refused);
        co_return;
    }
    const QString path = node->absolutePath;
    OperationRunner::Operation operation(&m_runner, OperationKind::writeFileACL, path);
    const auto hold = holdFileACLWrite(path);
    if (!hold)
        co_return;
    fenceReads(id);
    // Refused before the entry joins the list, so the next Apply is not held up by it.
    const QString principal = entry.principal.trimmed();
    if (!principal.isEmpty() && !ACLEntry::isWritablePrincipal(principal)) {
        setStatus(refusalText("files.error.badPrincipal", principal));
        co_return;
    }
    const bool shownAsRead = co_await checkShownList(*node);
    if (!shownAsRead)
        co_return;
    QList<ACLEntry> entries = node->aclEntries;
    entries.append(entry);
    m_editedEntries.insert(id, entries);
    replaceFileNode(id, [&](FileNode& changed) { changed.aclEntries = entries; });
    if (!co_await checkUnchangedOnDisk(operation, id, path))
        co_return;

    if (!co_await writeFileACL(operation, id, path, entries))
        co_return;
    const UiText status =
        co_await withWhatItHolds(m_runner.services().acls, UiText("files.status.added", entry.principal), path);
    setStatus(status);
}

QCoro::Task<bool> RadaVuvodFileActions::writeFileACL(OperationRunner::Operation& operation, QUuid id, QString path,
                                                     QList<ACLEntry> entries) {
    const std::shared_ptr<ACLReads> acls = m_runner.services().acls;
    const std::optional<UiText> failure = (co_await settle(operation.acls()->apply(path, entries))).failure();
    if (failure)
        operation.fail(*failure);
    // Read again whatever the outcome: a failed write may have changed the item too.
    const quint64 read = startRead();
    const Outcome<QList<ACLEntry>> onDisk = co_await acls->readEntries(path);
    if (!failure) {
        if (onDisk.ok())
            showRead(id, read, onDisk.value());
        else
            showReadFailure(id, read, *onDisk.failure());
        co_return true;
    }
    // After a failure the tree shows the item as it is now: gone from it when it no longer exists, else with the
    // entries, mode and owners it holds, unless a newer read of it was shown meanwhile.
    const std::optional<FileNode> now = co_await readAttributes(path);
    if (!now) {
        forgetVanished(id, path);
        co_return false;
    }
    if (lands(id, read)) {
        if (onDisk.ok())
            m_readEntries.insert(id, onDisk.value());
        else
            m_readEntries.remove(id);
        m_editedEntries.remove(id);
        replaceFileNode(id, [&](FileNode& changed) {
            if (onDisk.ok())
                changed.aclEntries = onDisk.value();
            changed.aclReadFailure = onDisk.ok() ? std::nullopt : onDisk.failure();
            changed.posixMode = now->posixMode;
            changed.owner = now->owner;
            changed.group = now->group;
        });
    }
    const UiText status = co_await withWhatItHolds(acls, *failure, path);
    setStatus(status);
    co_return false;
}

QCoro::Task<> RadaVuvodFileActions::propagateFileACL(QUuid id, PropagationConfirmation confirm) {
    const std::optional<FileNode> folder = fileNode(id);
    if (!folder || !folder->isDirectory || m_propagating)
        co_return;
    // Taken before the first await, so a second request meanwhile finds it.
    QPointer<RadaVuvodFileActions> self(this);
    m_propagating = true;
    const auto done = qScopeGuard([self, this] {
        if (self)
            m_propagating = false;
    });
    const std::optional<UiText> refused = co_await fileWriteRefusal(*folder);
    if (refused) {
        setStatus(*refused);
        co_return;
    }
    const bool shownAsRead = co_await checkShownList(*folder);
    if (!shownAsRead || !self)
        co_return;
    const QString folderPath = folder->absolutePath;
    if (writingItem(folderPath)) {
        setStatus(refusalText("files.error.writeInProgress", folderPath));
        co_return;
    }
    std::optional<OperationRunner::BusyHold> busy(std::in_place, &m_runner);
    const QList<ACLEntry> entries = folder->aclEntries;
    const std::shared_ptr<ACLReads> acls = m_runner.services().acls;
    QString volumeRoot;
    for (const FileNode& root : m_store.fileRoots())
        if (findFileNode(id, {root}))
            volumeRoot = canonicalPath(root.absolutePath);

    // Everything below the folder on disk, not only the levels the tree has loaded.
    QFuture<QList<PropagationTarget>> walking = QtConcurrent::run([folderPath] { return walkBelow(folderPath); });
    const QList<PropagationTarget> below = co_await walking;
    if (!self)
        co_return;
    // Refused before anything is written, so a bad name never leaves the tree half propagated.
    if (std::any_of(below.cbegin(), below.cend(),
                    [](const PropagationTarget& t) { return TextRules::containsLineBreak(t.path); })) {
        setStatus(kLineBreakRefusal);
        co_return;
    }
    const int total = int(below.size()) + 1;
    // Not busy while the question waits for an answer.
    busy.reset();
    if (confirm) {
        const bool go = co_await confirm(total);
        if (!self || !go)
            co_return;
    }

    // Only the write holds anything, not the question before it: from here to the end one propagation writes each
    // item once, nothing else writes the folder meanwhile, and quitting waits for it.
    OperationRunner::Operation operation(&m_runner, OperationKind::propagateFileACL, folderPath);
    const auto hold = holdFileACLWrite(folderPath);
    if (!hold)
        co_return;
    fenceReads(id);
    if (!co_await checkUnchangedOnDisk(operation, id, folderPath) || !self)
        co_return;
    PropagationProgress progress(m_state.status(), total);
    std::optional<UiText> failure = (co_await settle(operation.acls()->apply(folderPath, entries))).failure();
    if (!self)
        co_return;
    if (failure)
        operation.fail(*failure);
    if (failure) {
        const UiText status = co_await withWhatItHolds(acls, *failure, folderPath);
        if (self)
            setStatus(status);
        co_return;
    }
    progress.written(1);
    const QList<ACLEntry> fileEntries = FileACLService::entriesForFile(entries);
    int written = 0;
    for (const PropagationTarget& target : below) {
        // Each item is written whole; when the application is ending, the propagation stops between two of them.
        if (UnfinishedWrites::shared().isEnding()) {
            const UiText stopped("files.status.propagationStopped", written + 1, total);
            operation.fail(stopped);
            setStatus(stopped);
            co_return;
        }
        // The walk follows no link, but the tree may change while it is written.
        if (!staysOnVolume(target.path, volumeRoot)) {
            setStatus(refusalText("files.error.outsideVolume", target.path));
            co_return;
        }
        std::optional<FileACLWriteHold> item = holdFileACLWrite(target.path, target.identity);
        if (!item)
            co_return;
        failure = (co_await settle(operation.acls()->apply(target.path, target.isDirectory ? entries : fileEntries,
                                                           target.identity)))
                      .failure();
        if (!self)
            co_return;
        item.reset();
        if (failure)
            operation.fail(*failure);
        if (failure) {
            const UiText status = co_await withWhatItHolds(acls, *failure, target.path);
            if (self)
                setStatus(status);
            co_return;
        }
        ++written;
        progress.written(written + 1);
    }
    co_await reloadFileACL(id);
    if (self)
        setStatus(UiText("files.status.propagated", written));
}
