#include "uniquefd.h"

#include <io.h>
#include <stdlib.h>

namespace platform {

void UniqueFd::closeDescriptor(int fd) {
    ::_close(fd);
}

// The C library keeps the system's code of its last failure beside errno.
SysError UniqueFd::close() {
    if (fd_ < 0)
        return {};
    return ::_close(std::exchange(fd_, -1)) == 0 ? SysError() : SysError(int(_doserrno));
}

} // namespace platform
