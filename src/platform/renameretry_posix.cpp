/*
 * On POSIX only ETXTBSY counts as passing soon, and fileInUse() gives that same code.
 */
#include "renameretry.h"

#include <cerrno>

namespace platform {

bool mayPassSoon(SysError error) {
    return error.code() == ETXTBSY;
}

SysError fileInUse() {
    return SysError(ETXTBSY);
}

} // namespace platform
