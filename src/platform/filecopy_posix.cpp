/*
 * Copies a regular file onto destination on POSIX. It opens the source, checks it with fstat,
 * streams its bytes into a ReplacementFile, gives that file the source's mode, then flushes it and
 * renames it over destination. Each step's errno becomes a CopyResult carrying the system's text,
 * through failed.
 */
#include "filecopy.h"

#include "fileinfo.h"
#include "replacementfile.h"
#include "uniquefd.h"

#include <QFile>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

CopyResult failed(int error) {
    return {error, systemErrorText(error)};
}

int copyBytes(int from, ReplacementFile& to) {
    std::array<char, std::size_t{64} * 1024> buf;
    for (;;) {
        const ssize_t n = ::read(from, buf.data(), buf.size());
        if (n == 0)
            return 0;
        if (n < 0) {
            // A read interrupted by a signal is tried again rather than failing the copy.
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (const int error = to.write(buf.data(), n))
            return error;
    }
}

} // namespace

CopyResult copyFileReplacing(const QString& source, const QString& destination) {
    const QByteArray from = QFile::encodeName(source);
    // A name that encodes to nothing is reported as ENOENT without calling open.
    if (from.isEmpty())
        return failed(ENOENT);

    UniqueFd in(::open(from.constData(), O_RDONLY | O_CLOEXEC));
    if (!in.valid())
        return failed(errno);
    struct stat st {};
    // fstat on the open descriptor checks the very file that was opened, not whatever the path
    // names later.
    if (::fstat(in.get(), &st) != 0)
        return failed(errno);
    // A folder gives EISDIR; any other non-regular file, such as a pipe or a device, gives EINVAL.
    if (S_ISDIR(st.st_mode))
        return failed(EISDIR);
    if (!S_ISREG(st.st_mode))
        return failed(EINVAL);

    ReplacementFile out;
    if (const int error = ReplacementFile::create(destination, out))
        return failed(error);
    if (const int error = copyBytes(in.get(), out))
        return failed(error);
    if (const int error = out.setMode(st.st_mode))
        return failed(error);
    // The copy and its rename reach the disk before the caller may delete the source.
    if (const int error = out.flush())
        return failed(error);
    if (const int error = out.replace(true))
        return failed(error);
    return {};
}

} // namespace platform
