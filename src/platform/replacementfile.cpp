#include "replacementfile.h"

#include "writeall.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {

ReplacementFile::~ReplacementFile() {
    discard();
}

ReplacementFile::ReplacementFile(ReplacementFile&& other) noexcept
    : fd_(std::move(other.fd_)), temporary_(std::exchange(other.temporary_, {})),
      target_(std::move(other.target_)), folder_(std::move(other.folder_)) {}

ReplacementFile& ReplacementFile::operator=(ReplacementFile&& other) noexcept {
    if (this != &other) {
        discard();
        fd_ = std::move(other.fd_);
        temporary_ = std::exchange(other.temporary_, {});
        target_ = std::move(other.target_);
        folder_ = std::move(other.folder_);
    }
    return *this;
}

void ReplacementFile::discard() noexcept {
    fd_.reset();
    if (!temporary_.isEmpty())
        ::unlink(temporary_.constData());
    temporary_.clear();
}

int ReplacementFile::create(const QString& path, ReplacementFile& out) {
    const QByteArray target = QFile::encodeName(path);
    if (target.isEmpty())
        return ENOENT;
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : target.left(slash + 1);
    // One name pattern for every temporary file of ours, so that leftovers are recognised.
    QByteArray temporary = folder + ".tvcopy-XXXXXX";
    UniqueFd fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!fd.valid())
        return errno;
    // The mode a new file would get, or the one of the file it replaces.
    struct stat st {};
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const mode_t mode = ::stat(target.constData(), &st) == 0 ? st.st_mode : 0666 & ~mask;
    if (::fchmod(fd.get(), mode & 0777) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        return error;
    }
    out = ReplacementFile();
    out.fd_ = std::move(fd);
    out.temporary_ = temporary;
    out.target_ = target;
    out.folder_ = folder;
    return 0;
}

int ReplacementFile::write(const char* data, qint64 size) {
    return writeAll(fd_.get(), data, size);
}

int ReplacementFile::truncate() {
    if (::ftruncate(fd_.get(), 0) != 0 || ::lseek(fd_.get(), 0, SEEK_SET) != 0)
        return errno;
    return 0;
}

int ReplacementFile::setMode(unsigned mode) {
    return ::fchmod(fd_.get(), mode & 0777) == 0 ? 0 : errno;
}

int ReplacementFile::flush() {
    return ::fsync(fd_.get()) == 0 ? 0 : errno;
}

int ReplacementFile::replace(bool flushFolder) {
    if (::close(fd_.release()) != 0)
        return errno;
    if (::rename(temporary_.constData(), target_.constData()) != 0)
        return errno;
    temporary_.clear();
    if (!flushFolder)
        return 0;
    UniqueFd dir(::open(folder_.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid() && ::fsync(dir.get()) != 0 && errno != EINVAL)
        return errno;
    return 0;
}

} // namespace platform
