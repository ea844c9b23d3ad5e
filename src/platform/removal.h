#pragma once
// Deleting files. The answer is 0 on success, otherwise the errno.

#include <QString>

namespace platform {

// Deletes a file, or a link of any kind as the link itself.
int deleteFile(const QString& path);

} // namespace platform
