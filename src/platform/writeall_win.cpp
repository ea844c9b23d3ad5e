#include "writeall.h"

#include <algorithm>
#include <io.h>
#include <stdlib.h>

namespace platform {

int writeAll(int fd, const char* data, qint64 size) {
    constexpr qint64 chunk = 1 << 30;
    while (size > 0) {
        const int n = ::_write(fd, data, static_cast<unsigned>(std::min(size, chunk)));
        if (n < 0)
            return static_cast<int>(_doserrno);
        data += n;
        size -= n;
    }
    return 0;
}

} // namespace platform
