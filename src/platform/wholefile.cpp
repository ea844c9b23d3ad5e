/*
 * Saves a whole file by writing the data to a ReplacementFile beside the target. The file is
 * flushed and then renamed over the target, and the first failing step ends the save with its
 * error.
 */
#include "wholefile.h"

#include "replacementfile.h"

#include <QFileInfo>

namespace platform {

SysError writeWholeFile(const QString& path, QByteArrayView data,
                        std::optional<unsigned> newFileMode) {
    const QFileInfo info(path);
    const bool existed = info.exists();
    if (existed && !info.isWritable())
        return SysError::accessDenied();
    // A link is resolved so that the temporary file is made in the linked file's folder and the
    // rename replaces that file. The link itself stays in place.
    const QString target = existed && info.isSymbolicLink() ? info.canonicalFilePath() : path;
    ReplacementFile file;
    if (const SysError e = ReplacementFile::create(target, file))
        return e;
    if (!existed && newFileMode)
        if (const SysError e = file.setMode(*newFileMode))
            return e;
    if (const SysError e = file.write(data.data(), data.size()))
        return e;
    if (const SysError e = file.flush())
        return e;
    // With false, the data is already flushed, but the call does not wait for the rename to reach
    // the disk.
    return file.replace(false);
}

} // namespace platform
