#include "syserror.h"

#include "handle_win.h"

#include <QCoreApplication>

namespace platform {

SysError SysError::last() {
    return SysError(static_cast<int>(::GetLastError()));
}

SysError SysError::notFound() {
    return SysError(ERROR_FILE_NOT_FOUND);
}

SysError SysError::accessDenied() {
    return SysError(ERROR_ACCESS_DENIED);
}

// Socket failures have codes of the same kind, and the same call gives their texts.
QString SysError::text() const {
    wchar_t* buffer = nullptr;
    const DWORD n = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(code_), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    QString text = n == 0 ? QCoreApplication::translate("Platform", "System error %1").arg(code_)
                          : QString::fromWCharArray(buffer, static_cast<qsizetype>(n));
    ::LocalFree(buffer);
    // The system's texts end in ".\r\n"; strerror's, which the callers are written for, do not.
    while (!text.isEmpty() && (text.back().isSpace() || text.back() == u'.'))
        text.chop(1);
    return text;
}

// A reparse point where a folder was asked for is refused with ERROR_CANT_RESOLVE_FILENAME
// (heldfolder_win.cpp); a file there gives ERROR_DIRECTORY.
bool SysError::isNotAFolder() const {
    return code_ == ERROR_CANT_RESOLVE_FILENAME || code_ == ERROR_DIRECTORY;
}

} // namespace platform
