/*
 * Deletes with unlink, which removes a symbolic link itself; an empty encoded path is reported as
 * not found.
 */
#include "removal.h"

#include <QFile>

#include <unistd.h>

namespace platform {

SysError deleteFile(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    if (native.isEmpty())
        return SysError::notFound();
    return ::unlink(native.constData()) == 0 ? SysError() : SysError::last();
}

} // namespace platform
