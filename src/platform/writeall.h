#pragma once

#include "syserror.h"

#include <QtGlobal>

namespace platform {

// Writes all of data to the descriptor fd, going on after interruptions.
SysError writeAll(int fd, const char* data, qint64 size);

} // namespace platform
