#include "removal.h"

#include "handle_win.h"

namespace platform {

SysError deleteFile(const QString& path) {
    const DWORD attributes = ::GetFileAttributesW(win::wide(path));
    // A link to a folder (a junction or a folder symbolic link) goes as a folder does, which
    // removes the link and leaves its target alone.
    const DWORD folderLink = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
    const bool ok = attributes != INVALID_FILE_ATTRIBUTES && (attributes & folderLink) == folderLink
                        ? ::RemoveDirectoryW(win::wide(path))
                        : ::DeleteFileW(win::wide(path));
    return ok ? SysError() : SysError::last();
}

} // namespace platform
