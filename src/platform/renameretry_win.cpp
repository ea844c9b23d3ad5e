#include "renameretry.h"

#include "handle_win.h"

namespace platform {

// Access denied is also what a scanner's or indexer's open handle gives; a name not found comes
// right after another rename, before the file system has settled.
bool mayPassSoon(SysError error) {
    switch (error.code()) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_ACCESS_DENIED:
    case ERROR_FILE_NOT_FOUND:
        return true;
    default:
        return false;
    }
}

SysError fileInUse() {
    return SysError(ERROR_SHARING_VIOLATION);
}

} // namespace platform
