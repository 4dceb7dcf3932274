// A folder opened once and held by its descriptor: what is done in it stays in that folder, whatever is renamed or
// swapped for a link at its path or above it afterwards.
#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>
#include <sys/types.h>

namespace Platform {

// Which file an item is, whatever its path: the device and inode it has.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;

    bool operator==(const FileIdentity&) const = default;
};

size_t qHash(const FileIdentity& identity, size_t seed = 0);

// The identity of what `path` names, a link itself rather than its target; nothing when it cannot be read.
std::optional<FileIdentity> identityOf(const QString& path);

class HeldFolder {
public:
    // Opens `path` as a folder, following links on the way as "cd -P" does. Null with `error` set to the errno
    // of the open when it fails (ENOENT, ENOTDIR, EACCES, ...).
    static std::shared_ptr<const HeldFolder> open(const QString& path, int* error);

    ~HeldFolder();
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;

    // The descriptor: a child started in it (ProcessTimeout's working folder) runs inside this very folder.
    int descriptor() const { return m_fd; }
    FileIdentity identity() const { return m_identity; }
    // The entry `name` of this folder, never through a link: its identity and whether it is a regular file, a
    // folder or a link.
    struct Entry {
        FileIdentity identity;
        bool isRegularFile = false;
        bool isDirectory = false;
        bool isSymbolicLink = false;
        qint64 size = 0;
        uid_t owner = 0;
    };
    std::optional<Entry> entry(const QString& name) const;
    // Where the folder is now, as the system names it (it may have been renamed since it was opened); nothing
    // when the system cannot say. The path is the host's, under any system root.
    std::optional<QString> currentPath() const;

private:
    HeldFolder(int fd, FileIdentity identity) : m_fd(fd), m_identity(identity) {}
    int m_fd;
    FileIdentity m_identity;
};

} // namespace Platform
