/*
 * Writes go through writeAll, so a short write is carried on until done.
 */
#include "writefile.h"

#include "writeall.h"

namespace platform {

SysError WriteFile::write(const char* data, qint64 size) {
    return writeAll(fd_.get(), data, size);
}

} // namespace platform
