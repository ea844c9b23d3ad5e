/*
 * Reads a file through a POSIX descriptor. open() gives the descriptor, and read() and rewind()
 * use and move its position. readAt() uses pread, which leaves that position alone. The sharing
 * argument is ignored here.
 */
#include "readfile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

SysError ReadFile::open(const QString& path, ReadFile& out, Sharing /*sharing*/) {
    const QByteArray native = QFile::encodeName(path);
    // An empty encoded path is reported as not found instead of being passed to open.
    if (native.isEmpty())
        return SysError::notFound();
    UniqueFd fd(::open(native.constData(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid())
        return SysError::last();
    out.fd_ = std::move(fd);
    return {};
}

SysError ReadFile::fileMode(unsigned& mode) const {
    struct stat st {};
    if (::fstat(fd_.get(), &st) != 0)
        return SysError::last();
    // A directory gives EISDIR and any other non-regular file gives EINVAL. Only the 0777 bits are
    // kept, which drops the type, setuid, setgid and sticky bits.
    if (S_ISDIR(st.st_mode))
        return SysError(EISDIR);
    if (!S_ISREG(st.st_mode))
        return SysError(EINVAL);
    mode = st.st_mode & 0777;
    return {};
}

SysError ReadFile::read(char* buffer, qint64 size, qint64& got) {
    for (;;) {
        // A read cut short by a signal (EINTR) is tried again; a short read is returned as it is.
        const ssize_t n = ::read(fd_.get(), buffer, static_cast<size_t>(size));
        if (n >= 0) {
            got = n;
            return {};
        }
        if (errno != EINTR)
            return SysError::last();
    }
}

SysError ReadFile::readAt(qint64 offset, char* buffer, qint64 size, qint64& got) {
    got = 0;
    // pread may give fewer bytes than asked, so it is called again for the rest, stopping early
    // only at the end of the file (0).
    while (got < size) {
        const ssize_t n =
            ::pread(fd_.get(), buffer + got, static_cast<size_t>(size - got), offset + got);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return SysError::last();
        }
        got += n;
    }
    return {};
}

SysError ReadFile::rewind() {
    return ::lseek(fd_.get(), 0, SEEK_SET) < 0 ? SysError::last() : SysError();
}

} // namespace platform
