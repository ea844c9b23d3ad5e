/*
 * Builds SysError from errno and its standard codes. The text comes from strerror, decoded from
 * the local 8-bit encoding.
 */
#include "syserror.h"

#include <cerrno>
#include <cstring>

namespace platform {

// errno must be read straight after the failing call, because any call in between may change it.
SysError SysError::last() {
    return SysError(errno);
}

SysError SysError::notFound() {
    return SysError(ENOENT);
}

SysError SysError::accessDenied() {
    return SysError(EACCES);
}

QString SysError::text() const {
    return QString::fromLocal8Bit(std::strerror(code_));
}

// Opening a link with no following fails as ELOOP, and a file in the path gives ENOTDIR.
bool SysError::isNotAFolder() const {
    return code_ == ELOOP || code_ == ENOTDIR;
}

} // namespace platform
