#include "shellopen.h"

#include "fileinfo.h"

#include <QFileInfo>
#include <QProcess>

namespace platform {

// QProcess keeps no system code for a start that failed; the program (or xdg-open) not being
// there is what it reports most often.
SysError shellOpen(const QString& path) {
    const QFileInfo info(path);
    const bool started =
        info.isFile() && info.isExecutable()
            ? QProcess::startDetached(path, {}, currentFolder())
            : QProcess::startDetached(QStringLiteral("xdg-open"), {path}, currentFolder());
    return started ? SysError() : SysError::notFound();
}

} // namespace platform
