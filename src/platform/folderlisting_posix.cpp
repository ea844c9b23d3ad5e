#include "folderlisting.h"

#include "dirstream_posix.h"
#include "heldfolder.h"

#include <QFile>

#include <cstring>
#include <fcntl.h>

namespace platform {

struct FolderListing::Stream {
    DirStream dir;
};

FolderListing::FolderListing(const HeldFolder& folder) {
    // The stream takes its own descriptor, so that reading it leaves the held one untouched.
    UniqueFd fd(::openat(folder.fd_.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid())
        return;
    DirStream dir(::fdopendir(fd.get()));
    if (!dir)
        return;
    fd.release(); // the stream owns it now
    stream_ = std::make_unique<Stream>(Stream{std::move(dir)});
}

FolderListing::~FolderListing() = default;

bool FolderListing::next(QString& name) {
    if (!stream_)
        return false;
    for (;;) {
        const dirent* d = ::readdir(stream_->dir.get());
        if (d == nullptr)
            return false;
        if (std::strcmp(d->d_name, ".") != 0 && std::strcmp(d->d_name, "..") != 0) {
            name = QFile::decodeName(d->d_name);
            return true;
        }
    }
}

} // namespace platform
