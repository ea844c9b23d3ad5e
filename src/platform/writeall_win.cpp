#include "writeall.h"

#include "handle_win.h"

#include <algorithm>

namespace platform {

// Written through the system handle behind the descriptor: no text-mode translation.
SysError writeAll(int fd, const char* data, qint64 size) {
    constexpr qint64 chunk = 1 << 30;
    const HANDLE file = win::handleOf(fd);
    while (size > 0) {
        DWORD written = 0;
        if (!::WriteFile(file, data, static_cast<DWORD>(std::min(size, chunk)), &written, nullptr))
            return SysError::last();
        data += written;
        size -= written;
    }
    return {};
}

} // namespace platform
