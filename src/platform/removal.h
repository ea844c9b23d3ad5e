#pragma once
// Deleting files.

#include "syserror.h"

#include <QString>

namespace platform {

// Deletes a file, or a link of any kind as the link itself.
SysError deleteFile(const QString& path);

} // namespace platform
