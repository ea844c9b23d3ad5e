#pragma once

#include <QtGlobal>

namespace platform {

// Writes all size bytes to fd, going on after short writes and interruptions. Returns 0, or
// the errno of the write that failed.
int writeAll(int fd, const char* data, qint64 size);

} // namespace platform
