#pragma once
// Deleting files and removing folders. Both answer 0 on success, otherwise the errno.

#include <QString>

namespace platform {

// Deletes a file, or a link of any kind as the link itself.
int deleteFile(const QString& path);

// Removes an empty folder.
int removeFolder(const QString& path);

} // namespace platform
