#include "folderlisting.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

FolderListing::FolderListing(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    if (native.isEmpty())
        return;
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    dir_ = ::fdopendir(fd);
    if (dir_ == nullptr)
        ::close(fd);
}

bool FolderListing::next(Entry& entry) {
    if (dir_ == nullptr)
        return false;
    const dirent* d = ::readdir(dir_);
    if (d == nullptr)
        return false;
    entry.name = QFile::decodeName(d->d_name);
    if (d->d_type != DT_UNKNOWN) {
        entry.isFolder = d->d_type == DT_DIR;
    } else {
        struct stat st {};
        entry.isFolder = ::fstatat(::dirfd(dir_), d->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                         S_ISDIR(st.st_mode);
    }
    return true;
}

void FolderListing::close() {
    if (dir_ != nullptr)
        ::closedir(dir_);
    dir_ = nullptr;
}

} // namespace platform
