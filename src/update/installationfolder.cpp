#include "installationfolder.h"

#include "common/failure.h"
#include "platform/fileinfo.h"

#include <cerrno>

QString installationFolder() {
    QString folder = platform::currentFolder();
    if (folder.isEmpty()) {
        const int error = errno; // left by the failed getcwd
        throw Failure(QStringLiteral("The current folder, which is the Tavlin installation "
                                     "folder, cannot be read: %1. Start the program again from "
                                     "the installation folder")
                          .arg(platform::systemErrorText(error)));
    }
    return folder;
}
