#include "shellopen.h"

#include "fileinfo.h"

#include <QFileInfo>
#include <QProcess>

namespace platform {

bool shellOpen(const QString& path) {
    const QFileInfo info(path);
    if (info.isFile() && info.isExecutable())
        return QProcess::startDetached(path, {}, currentFolder());
    return QProcess::startDetached(QStringLiteral("xdg-open"), {path}, currentFolder());
}

} // namespace platform
