#include "installationfolder.h"

#include "common/failure.h"
#include "platform/fileinfo.h"

QString installationFolder() {
    QString folder;
    if (const platform::SysError error = platform::currentFolder(folder)) {
        throw Failure(QStringLiteral("The current folder, which is the Tavlin installation "
                                     "folder, cannot be read: %1. Start the program again from "
                                     "the installation folder")
                          .arg(error.text()));
    }
    return folder;
}
