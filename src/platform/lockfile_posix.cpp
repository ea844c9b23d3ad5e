#include "lockfile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>

namespace platform {

// flock belongs to the open file, so that a second open in the same process is refused as well;
// the descriptor is not handed to the programs started later.
LockFile::Outcome LockFile::take(const QString& path, LockFile& out) {
    const QByteArray native = QFile::encodeName(path);
    UniqueFd fd(::open(native.constData(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!fd.valid())
        return Outcome::Unavailable;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
        return errno == EWOULDBLOCK ? Outcome::HeldByAnother : Outcome::Unavailable;
    out.fd_ = std::move(fd);
    return Outcome::Taken;
}

} // namespace platform
