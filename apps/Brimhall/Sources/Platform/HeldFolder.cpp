#include "Platform/HeldFolder.h"

#include <QFile>
#include <QHashFunctions>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
        if (error)
            *error = errno;
        ::close(fd);
        return nullptr;
    }
    return std::shared_ptr<const HeldFolder>(new HeldFolder(fd, FileIdentity{info.st_dev, info.st_ino}));
}

HeldFolder::~HeldFolder() {
    ::close(m_fd);
}

std::optional<HeldFolder::Entry> HeldFolder::entry(const QString& name) const {
    struct stat info {};
    if (name.isEmpty() || name.contains(QLatin1Char('/')) ||
        ::fstatat(m_fd, QFile::encodeName(name).constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return Entry{FileIdentity{info.st_dev, info.st_ino}, S_ISREG(info.st_mode), S_ISDIR(info.st_mode),
                 S_ISLNK(info.st_mode)};
}

} // namespace Platform
