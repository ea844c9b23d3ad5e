#include "readfile.h"

#include "handle_win.h"

#include <fcntl.h>
#include <io.h>
#include <utility>

namespace platform {

namespace {

// The C library keeps the system's code of its last failure beside errno.
int lastSystemError() {
    return static_cast<int>(_doserrno);
}

void closeDescriptor(int fd) {
    if (fd >= 0)
        ::_close(fd);
}

} // namespace

// Opened by the system, then wrapped in a C library descriptor: libarchive reads descriptors.
ReadFile::ReadFile(const QString& path) : path_(path) {
    win::UniqueHandle handle(::CreateFileW(win::wide(path), GENERIC_READ,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle.valid())
        throw fileOpenFailure(path, static_cast<int>(::GetLastError()));
    fd_ = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle.get()), _O_RDONLY | _O_BINARY);
    if (fd_ < 0)
        throw fileOpenFailure(path, ERROR_TOO_MANY_OPEN_FILES);
    handle.release();
}

ReadFile::~ReadFile() {
    closeDescriptor(fd_);
}

ReadFile::ReadFile(ReadFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

ReadFile& ReadFile::operator=(ReadFile&& other) noexcept {
    if (this != &other) {
        closeDescriptor(fd_);
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
    }
    return *this;
}

qint64 ReadFile::read(char* buffer, qint64 size) {
    constexpr qint64 chunk = 1 << 30;
    const int n = ::_read(fd_, buffer, static_cast<unsigned>(std::min(size, chunk)));
    if (n < 0)
        failRead(lastSystemError());
    return n;
}

qint64 ReadFile::readAt(qint64 offset, char* buffer, qint64 size) {
    const qint64 position = ::_lseeki64(fd_, 0, SEEK_CUR);
    if (position < 0 || ::_lseeki64(fd_, offset, SEEK_SET) < 0)
        failRead(lastSystemError());
    qint64 done = 0;
    while (done < size) {
        const qint64 n = read(buffer + done, size - done);
        if (n == 0)
            break;
        done += n;
    }
    if (::_lseeki64(fd_, position, SEEK_SET) < 0)
        failRead(lastSystemError());
    return done;
}

void ReadFile::rewind() {
    if (::_lseeki64(fd_, 0, SEEK_SET) < 0)
        failRead(lastSystemError());
}

} // namespace platform
