#include "folderlisting.h"

#include <QFile>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

struct FolderListing::Search {
    explicit Search(DIR* d) : dir(d) {}
    ~Search() { ::closedir(dir); }
    Search(const Search&) = delete;
    Search& operator=(const Search&) = delete;
    DIR* dir;
};

FolderListing::FolderListing(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    if (native.isEmpty())
        return;
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr)
        ::close(fd);
    else
        search_ = std::make_unique<Search>(dir);
}

FolderListing::~FolderListing() = default;

bool FolderListing::next(Entry& entry) {
    if (!search_)
        return false;
    const dirent* d = ::readdir(search_->dir);
    if (d == nullptr)
        return false;
    entry.name = QFile::decodeName(d->d_name);
    if (d->d_type != DT_UNKNOWN) {
        entry.isFolder = d->d_type == DT_DIR;
    } else {
        struct stat st {};
        entry.isFolder =
            ::fstatat(::dirfd(search_->dir), d->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISDIR(st.st_mode);
    }
    return true;
}

void FolderListing::close() {
    search_.reset();
}

} // namespace platform
