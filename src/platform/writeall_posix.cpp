/*
 * Calls write again and again until every byte is out, because one call may take only part of the
 * buffer.
 */
#include "writeall.h"

#include <cerrno>
#include <unistd.h>

namespace platform {

SysError writeAll(int fd, const char* data, qint64 size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
        if (n < 0) {
            // An interrupted write is tried again with the same pointer and the same size left.
            if (errno == EINTR)
                continue;
            return SysError::last();
        }
        data += n;
        size -= n;
    }
    return {};
}

} // namespace platform
