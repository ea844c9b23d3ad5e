#include "filecopy.h"

#include "fileinfo.h"
#include "uniquefd.h"
#include "writeall.h"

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

int copyBytes(int from, int to) {
    std::array<char, std::size_t{64} * 1024> buf;
    for (;;) {
        const ssize_t n = ::read(from, buf.data(), buf.size());
        if (n == 0)
            return 0;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (const int error = writeAll(to, buf.data(), n))
            return error;
    }
}

// Removes the temporary file unless it has been renamed into place.
class TemporaryFile {
  public:
    explicit TemporaryFile(QByteArray path) : path_(std::move(path)) {}
    ~TemporaryFile() {
        if (!path_.isEmpty())
            ::unlink(path_.constData());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    void keep() { path_.clear(); }

  private:
    QByteArray path_;
};

} // namespace

CopyResult copyFileReplacing(const QString& source, const QString& destination) {
    const QByteArray from = QFile::encodeName(source);
    const QByteArray to = QFile::encodeName(destination);
    if (from.isEmpty() || to.isEmpty())
        return failed(ENOENT);

    UniqueFd in(::open(from.constData(), O_RDONLY | O_CLOEXEC));
    if (!in.valid())
        return failed(errno);
    struct stat st {};
    if (::fstat(in.get(), &st) != 0)
        return failed(errno);
    if (S_ISDIR(st.st_mode))
        return failed(EISDIR);
    if (!S_ISREG(st.st_mode))
        return failed(EINVAL);

    const qsizetype slash = to.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : to.left(slash + 1);
    QByteArray temporaryPath = folder + ".tvcopy-XXXXXX";
    UniqueFd out(::mkostemp(temporaryPath.data(), O_CLOEXEC));
    if (!out.valid())
        return failed(errno);
    TemporaryFile temporary(temporaryPath);

    if (const int error = copyBytes(in.get(), out.get()))
        return failed(error);
    if (::fchmod(out.get(), st.st_mode & 0777) != 0 || ::fsync(out.get()) != 0)
        return failed(errno);
    if (::close(out.release()) != 0)
        return failed(errno);
    if (::rename(temporaryPath.constData(), to.constData()) != 0)
        return failed(errno);
    temporary.keep();

    // The rename itself must reach the disk before the caller may delete the source.
    UniqueFd dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid() && ::fsync(dir.get()) != 0 && errno != EINVAL)
        return failed(errno);
    return {};
}

} // namespace platform
