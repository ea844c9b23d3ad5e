/*
 * Reads a file on Windows through a C runtime descriptor that wraps a handle from CreateFileW.
 * open() chooses the sharing, and read() and readAt() go through _read. C runtime failures are
 * reported by their _doserrno system code. readAt() seeks, reads and seeks back, so it uses the
 * same current position that read() and rewind() move.
 */
#include "readfile.h"

#include "handle_win.h"

#include <fcntl.h>
#include <io.h>
#include <stdlib.h>

#include <algorithm>

namespace platform {

namespace {

// The C library keeps the system's code of its last failure beside errno.
SysError lastLibraryError() {
    return SysError(static_cast<int>(_doserrno));
}

} // namespace

// Opened by the system, then wrapped in a C library descriptor: libarchive reads descriptors.
SysError ReadFile::open(const QString& path, ReadFile& out, Sharing sharing) {
    const DWORD share = sharing == Sharing::readersOnly
                            ? FILE_SHARE_READ
                            : FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    win::UniqueHandle handle(::CreateFileW(win::wide(path), GENERIC_READ, share, nullptr,
                                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle.valid())
        return SysError::last();
    UniqueFd fd = win::descriptorOf(std::move(handle), _O_RDONLY);
    // A handle that cannot be wrapped in a descriptor is reported as too many open files.
    if (!fd.valid())
        return SysError(ERROR_TOO_MANY_OPEN_FILES);
    out.fd_ = std::move(fd);
    return {};
}

SysError ReadFile::fileMode(unsigned& mode) const {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(win::handleOf(fd_.get()), &info))
        return SysError::last();
    // A directory is refused with access denied; any other file is accepted.
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return SysError(ERROR_ACCESS_DENIED);
    mode = 0777; // Windows keeps no mode bits
    return {};
}

SysError ReadFile::read(char* buffer, qint64 size, qint64& got) {
    // _read takes an unsigned count and returns an int, so one call asks at most 1 << 30 bytes (1
    // GiB); a larger request gets fewer bytes and the caller reads again.
    constexpr qint64 chunk = 1 << 30;
    const int n = ::_read(fd_.get(), buffer, static_cast<unsigned>(std::min(size, chunk)));
    if (n < 0)
        return lastLibraryError();
    got = n;
    return {};
}

SysError ReadFile::readAt(qint64 offset, char* buffer, qint64 size, qint64& got) {
    got = 0;
    // The current position is saved first, so that it can be restored after the read.
    const qint64 position = ::_lseeki64(fd_.get(), 0, SEEK_CUR);
    if (position < 0 || ::_lseeki64(fd_.get(), offset, SEEK_SET) < 0)
        return lastLibraryError();
    while (got < size) {
        qint64 n = 0;
        if (const SysError e = read(buffer + got, size - got, n))
            return e;
        if (n == 0)
            break;
        got += n;
    }
    // Restoring the saved position lets read() carry on from where it was.
    if (::_lseeki64(fd_.get(), position, SEEK_SET) < 0)
        return lastLibraryError();
    return {};
}

SysError ReadFile::rewind() {
    return ::_lseeki64(fd_.get(), 0, SEEK_SET) < 0 ? lastLibraryError() : SysError();
}

} // namespace platform
