#include "shellopen.h"

#include "fileinfo.h"
#include "handle_win.h"

#include <shellapi.h>

namespace platform {

// A failed open leaves its code as the thread's last error.
SysError shellOpen(const QString& path) {
    const QString folder = currentFolder();
    const auto result = reinterpret_cast<INT_PTR>(::ShellExecuteW(
        nullptr, L"open", win::wide(path), nullptr, win::wide(folder), SW_SHOWNORMAL));
    return result > 32 ? SysError() : SysError::last();
}

} // namespace platform
