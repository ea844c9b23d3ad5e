/*
 * Closes descriptors with the POSIX close call.
 */
#include "uniquefd.h"

#include <unistd.h>

namespace platform {

void UniqueFd::closeDescriptor(int fd) {
    ::close(fd);
}

SysError UniqueFd::close() {
    if (fd_ < 0)
        return {};
    // The descriptor is taken out before close runs, so even a failed close leaves nothing for the
    // destructor to close again.
    return ::close(std::exchange(fd_, -1)) == 0 ? SysError() : SysError::last();
}

} // namespace platform
