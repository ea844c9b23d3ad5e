#include "readfile.h"

#include "fileinfo.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

ReadFile::ReadFile(const QString& path) : path_(path) {
    const QByteArray native = QFile::encodeName(path);
    fd_ = native.isEmpty() ? -1 : ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0)
        throw fileOpenFailure(path, native.isEmpty() ? ENOENT : errno);
}

ReadFile::~ReadFile() {
    if (fd_ >= 0)
        ::close(fd_);
}

ReadFile::ReadFile(ReadFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

ReadFile& ReadFile::operator=(ReadFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
    }
    return *this;
}

qint64 ReadFile::read(char* buffer, qint64 size) {
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, static_cast<size_t>(size));
        if (n >= 0)
            return n;
        if (errno != EINTR)
            failRead(errno);
    }
}

qint64 ReadFile::readAt(qint64 offset, char* buffer, qint64 size) {
    qint64 done = 0;
    while (done < size) {
        const ssize_t n =
            ::pread(fd_, buffer + done, static_cast<size_t>(size - done), offset + done);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            failRead(errno);
        }
        done += n;
    }
    return done;
}

void ReadFile::rewind() {
    if (::lseek(fd_, 0, SEEK_SET) < 0)
        failRead(errno);
}

} // namespace platform
