// The ownership of a WriteFile's descriptor, the same on every system; writing and closing
// are the system's own (heldfolder_posix.cpp, heldfolder_win.cpp).

#include "heldfolder.h"

#include <utility>

namespace platform {

WriteFile::~WriteFile() {
    close();
}

WriteFile::WriteFile(WriteFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

WriteFile& WriteFile::operator=(WriteFile&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

} // namespace platform
