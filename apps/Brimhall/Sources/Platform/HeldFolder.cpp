/*
 * Ties file questions to a folder's descriptor and to device and inode numbers instead of paths.
 * HeldFolder::open takes the identity with fstat on the descriptor it just got, so both describe
 * the same folder even if the path changes in between. entry then looks names up relative to that
 * descriptor, and currentPath asks the system for the folder's present name. The descriptor is
 * closed with the last shared pointer.
 */
#include "Platform/HeldFolder.h"

#include <QFile>
#include <QHashFunctions>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __APPLE__
#include <sys/param.h>
#endif

namespace Platform {

size_t qHash(const FileIdentity& identity, size_t seed) {
    return qHashMulti(seed, quint64(identity.device), quint64(identity.inode));
}

std::optional<FileIdentity> identityOf(const QString& path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return FileIdentity{info.st_dev, info.st_ino};
}

std::shared_ptr<const HeldFolder> HeldFolder::open(const QString& path, int* error) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = errno;
        return nullptr;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        // errno is copied before close, which may overwrite it.
        if (error)
            *error = errno;
        ::close(fd);
        return nullptr;
    }
    // The constructor is private, so std::make_shared cannot be used; from here the object owns
    // fd.
    return std::shared_ptr<const HeldFolder>(new HeldFolder(fd, FileIdentity{info.st_dev, info.st_ino}));
}

HeldFolder::~HeldFolder() {
    ::close(m_fd);
}

std::optional<HeldFolder::Entry> HeldFolder::entry(const QString& name) const {
    struct stat info {};
    // A slash would let the lookup leave this folder, and an absolute path would make fstatat
    // ignore m_fd altogether.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) ||
        ::fstatat(m_fd, QFile::encodeName(name).constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return Entry{FileIdentity{info.st_dev, info.st_ino},
                 S_ISREG(info.st_mode),
                 S_ISDIR(info.st_mode),
                 S_ISLNK(info.st_mode),
                 qint64(info.st_size),
                 info.st_uid};
}

std::optional<QString> HeldFolder::currentPath() const {
#ifdef __APPLE__
    char path[MAXPATHLEN] = {};
    if (::fcntl(m_fd, F_GETPATH, path) != 0)
        return std::nullopt;
    return QFile::decodeName(path);
#else
    const QByteArray link = QByteArray("/proc/self/fd/") + QByteArray::number(m_fd);
    char path[4096] = {};
    // readlink adds no terminating NUL, so the returned length marks the end of the path.
    const ssize_t length = ::readlink(link.constData(), path, sizeof(path) - 1);
    if (length <= 0)
        return std::nullopt;
    const QString named = QFile::decodeName(QByteArray(path, length));
    // A folder that no longer has a name anywhere is shown by Linux with this mark.
    if (named.endsWith(QLatin1String(" (deleted)")))
        return std::nullopt;
    return named;
#endif
}

} // namespace Platform
