#include "heldfolder.h"

#include "writeall.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

QByteArray native(const QString& name) {
    return QFile::encodeName(name);
}

int openFolderAt(int dirFd, const QByteArray& name) {
    return ::openat(dirFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

HeldFolder::Kind kindOfMode(mode_t mode) {
    if (S_ISLNK(mode))
        return HeldFolder::Kind::Link;
    if (S_ISDIR(mode))
        return HeldFolder::Kind::Folder;
    return S_ISREG(mode) ? HeldFolder::Kind::File : HeldFolder::Kind::Other;
}

} // namespace

int WriteFile::write(const char* data, qint64 size) {
    return writeAll(fd_, data, size);
}

int WriteFile::close() {
    if (fd_ < 0)
        return 0;
    const int result = ::close(std::exchange(fd_, -1));
    return result == 0 ? 0 : errno;
}

HeldFolder::~HeldFolder() {
    if (fd_ >= 0)
        ::close(fd_);
}

HeldFolder::HeldFolder(HeldFolder&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

HeldFolder& HeldFolder::operator=(HeldFolder&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

int HeldFolder::openCreating(const QString& path, HeldFolder& out) {
    const QByteArray full = native(path);
    if (full.isEmpty())
        return ENOENT;
    int mkdirError = 0;
    for (qsizetype end = full.indexOf('/', 1);; end = full.indexOf('/', end + 1)) {
        const QByteArray prefix = end < 0 ? full : full.left(end);
        if (::mkdir(prefix.constData(), 0777) != 0 && errno != EEXIST)
            mkdirError = errno;
        if (end < 0)
            break;
    }
    const int fd = ::open(full.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return mkdirError != 0 ? mkdirError : errno;
    out = HeldFolder(fd);
    return 0;
}

int HeldFolder::open(const QString& path, HeldFolder& out) {
    const QByteArray full = native(path);
    if (full.isEmpty())
        return ENOENT;
    const int fd = ::open(full.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    out = HeldFolder(fd);
    return 0;
}

int HeldFolder::kindOf(const QString& name, Kind& kind) const {
    struct stat st {};
    if (::fstatat(fd_, native(name).constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        kind = kindOfMode(st.st_mode);
    else if (errno == ENOENT)
        kind = Kind::Missing;
    else
        return errno;
    return 0;
}

int HeldFolder::entryOf(const QString& name, Entry& out) const {
    struct stat st {};
    if (::fstatat(fd_, native(name).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    out = {kindOfMode(st.st_mode), quint64(st.st_dev)};
    return 0;
}

int HeldFolder::openSubFolder(const QString& name, bool create, HeldFolder& out) const {
    const QByteArray n = native(name);
    int fd = openFolderAt(fd_, n);
    if (fd < 0 && errno == ENOENT && create) {
        if (::mkdirat(fd_, n.constData(), 0777) != 0 && errno != EEXIST)
            return errno;
        fd = openFolderAt(fd_, n);
    }
    if (fd < 0)
        return errno;
    out = HeldFolder(fd);
    return 0;
}

int HeldFolder::createUniqueSubFolder(const QString& prefix, QString& name, HeldFolder& out) const {
    for (int attempt = 0;; ++attempt) {
        const QString candidate =
            prefix + QString::number(QRandomGenerator::global()->generate64(), 36);
        if (::mkdirat(fd_, native(candidate).constData(), 0700) == 0) {
            name = candidate;
            return openSubFolder(candidate, false, out);
        }
        if (errno != EEXIST || attempt == 100)
            return errno;
    }
}

int HeldFolder::createFile(const QString& name, unsigned mode, WriteFile& out) const {
    const int fd = ::openat(fd_, native(name).constData(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode & 0777);
    if (fd < 0)
        return errno;
    out = WriteFile(fd);
    return 0;
}

int HeldFolder::moveTo(const QString& name, const HeldFolder& to, const QString& newName) const {
    if (::renameat(fd_, native(name).constData(), to.fd_, native(newName).constData()) != 0)
        return errno;
    return 0;
}

int HeldFolder::flushFile(const QString& name) const {
    const int fd = ::openat(fd_, native(name).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int result = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return result;
}

int HeldFolder::flush() const {
    return ::fsync(fd_) == 0 || errno == EINVAL ? 0 : errno;
}

int HeldFolder::removeFile(const QString& name) const {
    return ::unlinkat(fd_, native(name).constData(), 0) == 0 ? 0 : errno;
}

int HeldFolder::removeFolder(const QString& name) const {
    return ::unlinkat(fd_, native(name).constData(), AT_REMOVEDIR) == 0 ? 0 : errno;
}

} // namespace platform
