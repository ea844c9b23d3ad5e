/*
 * Carries out ReplacementFile on POSIX. create() makes a unique temporary file in the target's
 * folder with mkostemp and gives it the target's mode or the default one. write(), truncate(),
 * setMode() and flush() act on its descriptor, and replace() closes it and renames it over the
 * target. Keeping the temporary file in the same folder lets rename swap the target in one step.
 * Until replace() succeeds, discard() closes the descriptor and unlinks the temporary file.
 */
#include "replacementfile.h"

#include "writeall.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

} // namespace

void ReplacementFile::discard() noexcept {
    fd_.reset();
    if (!temporary_.isEmpty())
        ::unlink(native(temporary_).constData());
    temporary_.clear();
}

SysError ReplacementFile::create(const QString& path, ReplacementFile& out) {
    const QByteArray target = native(path);
    if (target.isEmpty())
        return SysError::notFound();
    const qsizetype slash = target.lastIndexOf('/');
    // The folder keeps its trailing slash, so the prefix is appended directly; for example,
    // "/a/b.txt" gives "/a/".
    const QByteArray folder = slash < 0 ? QByteArray(".") : target.left(slash + 1);
    // mkostemp puts letters and digits in place of the Xs.
    QByteArray temporary = folder + temporaryPrefix + QByteArray(temporaryRandomChars, 'X');
    UniqueFd fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!fd.valid())
        return SysError::last();
    // The mode a new file would get, or the one of the file it replaces.
    struct stat st {};
    // umask can only be read by setting it, so it is set to 0 and put straight back.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // An existing target passes on its own mode; otherwise the mode is 0666 less the umask, so a
    // umask of 022 gives 0644.
    const mode_t mode = ::stat(target.constData(), &st) == 0 ? st.st_mode : 0666 & ~mask;
    if (::fchmod(fd.get(), mode & 0777) != 0) {
        const SysError error = SysError::last();
        ::unlink(temporary.constData());
        return error;
    }
    // out is reset first, so any temporary file it already held is discarded.
    out = ReplacementFile();
    out.fd_ = std::move(fd);
    out.temporary_ = QFile::decodeName(temporary);
    out.target_ = path;
    out.folder_ = QFile::decodeName(folder);
    return {};
}

SysError ReplacementFile::write(const char* data, qint64 size) {
    return writeAll(fd_.get(), data, size);
}

SysError ReplacementFile::truncate() {
    if (::ftruncate(fd_.get(), 0) != 0 || ::lseek(fd_.get(), 0, SEEK_SET) != 0)
        return SysError::last();
    return {};
}

SysError ReplacementFile::setMode(unsigned mode) {
    return ::fchmod(fd_.get(), mode & 0777) == 0 ? SysError() : SysError::last();
}

SysError ReplacementFile::flush() {
    return ::fsync(fd_.get()) == 0 ? SysError() : SysError::last();
}

SysError ReplacementFile::replace(bool flushFolder) {
    if (const SysError e = fd_.close())
        return e;
    // temporary_ is cleared only after the rename, so a failed rename leaves the file for
    // discard() to delete.
    if (::rename(native(temporary_).constData(), native(target_).constData()) != 0)
        return SysError::last();
    temporary_.clear();
    if (!flushFolder)
        return {};
    const UniqueFd dir(::open(native(folder_).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // A folder that cannot be opened is skipped. EINVAL from fsync, which it gives for a
    // descriptor that does not support syncing, is not counted as a failure.
    if (dir.valid() && ::fsync(dir.get()) != 0 && errno != EINVAL)
        return SysError::last();
    return {};
}

} // namespace platform
