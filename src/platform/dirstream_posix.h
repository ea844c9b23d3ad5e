#pragma once
// The one owner of a directory stream.

#include <dirent.h>
#include <memory>

namespace platform {

struct CloseDirStream {
    void operator()(DIR* dir) const { ::closedir(dir); }
};
using DirStream = std::unique_ptr<DIR, CloseDirStream>;

} // namespace platform
