#include "folderlisting.h"

#include "heldfolder.h"

#include <QFile>

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

struct FolderListing::Stream {
    explicit Stream(DIR* d) : dir(d) {}
    ~Stream() { ::closedir(dir); }
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
    DIR* dir;
};

FolderListing::FolderListing(const HeldFolder& folder) {
    // The stream takes its own descriptor, so that reading it leaves the held one untouched.
    const int fd = ::openat(folder.fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        ::close(fd);
        return;
    }
    stream_ = std::make_unique<Stream>(dir);
}

FolderListing::~FolderListing() = default;

bool FolderListing::next(QString& name) {
    if (!stream_)
        return false;
    for (;;) {
        const dirent* d = ::readdir(stream_->dir);
        if (d == nullptr)
            return false;
        if (std::strcmp(d->d_name, ".") != 0 && std::strcmp(d->d_name, "..") != 0) {
            name = QFile::decodeName(d->d_name);
            return true;
        }
    }
}

} // namespace platform
