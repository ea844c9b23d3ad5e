#include "removal.h"

#include <QFile>

#include <cerrno>
#include <unistd.h>

namespace platform {

int deleteFile(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    if (native.isEmpty())
        return ENOENT;
    return ::unlink(native.constData()) == 0 ? 0 : errno;
}

} // namespace platform
