// The store's file tree and ACL actions; their status lines read in the interface language.
#include "Models/RadaVuvod.h"

#include "Auth/AuthSession.h"
#include "Localization/L10nFormat.h"
#include "Localization/LanguageManager.h"
#include "Models/RadaVuvodSupport.h"
#include "Platform/SystemRoot.h"
#include "Services/FileACLService.h"
#include "Services/SystemDiscovery.h"

#include <QDir>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <sys/stat.h>

using namespace RadaVuvodSupport;

namespace {

QString localized(const QString& key) {
    return LanguageManager::shared().t(key);
}

// A line break in a path would let the tools' line-based output be misread for another item.
bool hasLineBreak(const QString& path) {
    return path.contains(QLatin1Char('\n')) || path.contains(QLatin1Char('\r'));
}

const QString kLineBreakRefusal = QStringLiteral("路径含有换行符，已拒绝读写其 ACL");

// Every file and folder below `folder` on disk, depth first, each before its children, names in order.
// Hidden items are skipped as the tree skips them; symbolic links are neither written nor followed, and
// nothing on another file system (a mount point below the folder) is entered. Paths keep the spelling of
// `folder`; the walk itself runs on the mapped path.
QStringList walkBelow(const QString& folder) {
    QStringList paths;
    const QString root = Platform::systemPath(folder);
    struct stat rootInfo {};
    // A root that cannot be examined or is not a directory gives an empty list, the same result as
    // an empty folder.
    if (::lstat(QFile::encodeName(root).constData(), &rootInfo) != 0 || !S_ISDIR(rootInfo.st_mode))
        return paths;
    const dev_t volume = rootInfo.st_dev;

    // Two paths descend side by side: `disk` is the one the system calls use, `shown` the spelling
    // that is returned. A std::function is used because the lambda has to call itself by name.
    const std::function<void(const QString&, const QString&)> visit = [&](const QString& disk, const QString& shown) {
        const QStringList names =
            QDir(disk).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString& name : names) {
            const QString diskPath = disk + QLatin1Char('/') + name;
            const QString shownPath = shown + QLatin1Char('/') + name;
            struct stat info {};
            // An item that vanished since the listing, or cannot be examined, is skipped and the
            // walk goes on.
            if (::lstat(QFile::encodeName(diskPath).constData(), &info) != 0)
                continue;
            if (info.st_dev != volume)
                continue;
            // Links, sockets, devices and other special items match neither branch and so stay out
            // of the result.
            if (S_ISREG(info.st_mode)) {
                paths.append(shownPath);
            } else if (S_ISDIR(info.st_mode)) {
                paths.append(shownPath);
                visit(diskPath, shownPath);
            }
        }
    };
    QString shownRoot = folder;
    // Trailing slashes go so that joining does not double them: "/Volumes/SAN/" yields
    // "/Volumes/SAN/a". A lone "/" is kept.
    while (shownRoot.size() > 1 && shownRoot.endsWith(QLatin1Char('/')))
        shownRoot.chop(1);
    visit(root, shownRoot);
    return paths;
}

} // namespace

// Depth first, each node tested before its children. The result is a copy, so editing it does not
// touch the tree; changes go through replaceFileNode.
std::optional<FileNode> RadaVuvod::findFileNode(const QUuid& id, const QList<FileNode>& nodes) {
    for (const FileNode& node : nodes) {
        if (node.id == id)
            return node;
        if (auto below = findFileNode(id, node.children))
            return below;
    }
    return std::nullopt;
}

QList<FileNode> RadaVuvod::mapFileTree(const QList<FileNode>& nodes,
                                       const std::function<FileNode(const FileNode&)>& transform) {
    QList<FileNode> mapped;
    mapped.reserve(nodes.size());
    for (const FileNode& node : nodes) {
        FileNode changed = transform(node);
        // Children are rebuilt from the original node, after the transform. Anything the transform
        // does to `children` is therefore overwritten here.
        changed.children = mapFileTree(node.children, transform);
        mapped.append(std::move(changed));
    }
    return mapped;
}

// Rebuilds the whole tree and hands it to setFileRoots, even when no node has the identifier. The
// callback may change a node's own fields, but not its children, because mapFileTree replaces
// those afterwards.
void RadaVuvod::replaceFileNode(const QUuid& id, const std::function<void(FileNode&)>& change) {
    setFileRoots(mapFileTree(m_fileRoots, [&](const FileNode& node) {
        if (node.id != id)
            return node;
        FileNode changed = node;
        change(changed);
        return changed;
    }));
}

std::optional<FileNode> RadaVuvod::fileNode(const QUuid& id) const {
    return findFileNode(id, m_fileRoots);
}

QCoro::Task<> RadaVuvod::refreshFileRoots() {
    // Lives in the coroutine's frame, so it lasts across the co_await until the function ends.
    BusyHold busy(this);
    // Discovery runs on a pool thread and the lambda captures nothing of the store; the roots and
    // the status are set only after the await.
    QFuture<QList<FileNode>> discovering =
        QtConcurrent::run([] { return SystemDiscovery::discoverMountedVolumeRoots(2, 30); });
    const QList<FileNode> roots = co_await discovering;
    setFileRoots(roots);
    if (roots.isEmpty())
        setStatus(localized(QStringLiteral("files.status.noMounted")));
    else
        setStatus(L10nFormat::format(localized(QStringLiteral("files.status.refreshed")), roots.size()));
}

void RadaVuvod::reloadFileACL(const QUuid& id) {
    const std::optional<FileNode> node = fileNode(id);
    if (!node)
        return;
    if (hasLineBreak(node->absolutePath)) {
        setStatus(kLineBreakRefusal);
        return;
    }
    const QList<ACLEntry> entries = SystemDiscovery::readACLEntries(node->absolutePath);
    const QFileInfo info(Platform::systemPath(node->absolutePath));
    // exists() follows links and is false for a dangling one, so isSymLink() is needed to count
    // that link as present.
    const bool exists = info.exists() || info.isSymLink();
    const QString owner = info.owner();
    const QString group = info.group();
    replaceFileNode(id, [&](FileNode& changed) {
        changed.aclEntries = entries;
        // An owner or group that cannot be resolved comes back empty; the node then keeps the name
        // it had.
        if (exists && !owner.isEmpty())
            changed.owner = owner;
        if (exists && !group.isEmpty())
            changed.group = group;
    });
    if (entries.isEmpty())
        setStatus(L10nFormat::format(localized(QStringLiteral("files.status.readEmpty")), node->name));
    else
        setStatus(L10nFormat::format(localized(QStringLiteral("files.status.readCount")), node->name, entries.size()));
}

// Changes the tree in memory only. Nothing reaches the disk until applyFileACL writes the node's
// entries.
void RadaVuvod::updateFileACL(const QUuid& id, const QList<ACLEntry>& entries) {
    if (!fileNode(id))
        return;
    replaceFileNode(id, [&](FileNode& changed) { changed.aclEntries = entries; });
}

// The identifier is taken by value because a reference could dangle once the coroutine is
// suspended. On failure the status shows the error and the node keeps its entries.
QCoro::Task<> RadaVuvod::applyFileACL(QUuid id) {
    const std::optional<FileNode> node = fileNode(id);
    if (!node)
        co_return;
    if (hasLineBreak(node->absolutePath)) {
        setStatus(kLineBreakRefusal);
        co_return;
    }
    BusyHold busy(this);
    const QString path = node->absolutePath;
    std::optional<QString> failure;
    try {
        co_await FileACLService::applyACL(path, node->aclEntries, m_auth.data());
    } catch (...) {
        // The exception is available through current_exception only inside the handler, so its
        // text is taken here and acted on afterwards.
        failure = describeError(std::current_exception());
    }
    if (failure) {
        setStatus(*failure);
        co_return;
    }
    // Read back after the write, so the tree shows what the disk holds and not merely what was
    // requested.
    const QList<ACLEntry> onDisk = SystemDiscovery::readACLEntries(path);
    replaceFileNode(id, [&](FileNode& changed) { changed.aclEntries = onDisk; });
    setStatus(L10nFormat::format(localized(QStringLiteral("files.status.applied")), path));
}

QCoro::Task<> RadaVuvod::addFileACLEntry(QUuid id, ACLEntry entry) {
    const std::optional<FileNode> node = fileNode(id);
    if (!node)
        co_return;
    if (hasLineBreak(node->absolutePath)) {
        setStatus(kLineBreakRefusal);
        co_return;
    }
    QList<ACLEntry> entries = node->aclEntries;
    entries.append(entry);
    // The tree takes the new entry before the write, so it is already there during the wait. If
    // the write fails it stays in the tree, and reloadFileACL replaces the entries with those on
    // disk.
    replaceFileNode(id, [&](FileNode& changed) { changed.aclEntries = entries; });

    BusyHold busy(this);
    const QString path = node->absolutePath;
    std::optional<QString> failure;
    try {
        co_await FileACLService::applyACL(path, entries, m_auth.data());
    } catch (...) {
        failure = describeError(std::current_exception());
    }
    if (failure) {
        setStatus(*failure);
        co_return;
    }
    const QList<ACLEntry> onDisk = SystemDiscovery::readACLEntries(path);
    replaceFileNode(id, [&](FileNode& changed) { changed.aclEntries = onDisk; });
    setStatus(L10nFormat::format(localized(QStringLiteral("files.status.added")), entry.principal));
}

// Writes the folder's entries to the folder and then to everything below it. The order is fixed:
// list all paths, refuse line breaks, write the folder, then the items one by one. Anything but a
// directory is ignored.
QCoro::Task<> RadaVuvod::propagateFileACL(QUuid id) {
    const std::optional<FileNode> folder = fileNode(id);
    if (!folder || !folder->isDirectory)
        co_return;
    if (hasLineBreak(folder->absolutePath)) {
        setStatus(kLineBreakRefusal);
        co_return;
    }
    BusyHold busy(this);
    // Taken from the tree, not read from disk, so edits made with updateFileACL and not yet
    // applied are propagated as well.
    const QList<ACLEntry> entries = folder->aclEntries;
    const QString folderPath = folder->absolutePath;

    // Everything below the folder on disk, not only the levels the tree has loaded.
    QFuture<QStringList> walking = QtConcurrent::run([folderPath] { return walkBelow(folderPath); });
    const QStringList below = co_await walking;
    // Refused before anything is written, so a bad name never leaves the tree half propagated.
    if (std::any_of(below.cbegin(), below.cend(), hasLineBreak)) {
        setStatus(kLineBreakRefusal);
        co_return;
    }

    std::optional<QString> failure;
    try {
        co_await FileACLService::applyACL(folderPath, entries, m_auth.data());
    } catch (...) {
        failure = describeError(std::current_exception());
    }
    if (failure) {
        setStatus(*failure);
        co_return;
    }
    int written = 0;
    for (const QString& path : below) {
        try {
            co_await FileACLService::applyACL(path, entries, m_auth.data());
        } catch (...) {
            failure = describeError(std::current_exception());
        }
        // The first failure ends the run. Items written before it keep their new ACL, as nothing
        // is rolled back.
        if (failure) {
            setStatus(*failure);
            co_return;
        }
        // Counts the items below, not the folder itself: three files and a subfolder with two
        // files make 6.
        ++written;
    }
    // reloadFileACL sets a status of its own, so the final status has to follow it or it would be
    // replaced.
    reloadFileACL(id);
    setStatus(L10nFormat::format(localized(QStringLiteral("files.status.propagated")), written));
}
