/*
 * Reads the current folder as the installation folder. Before an update starts, it checks that
 * this folder is the folder of the running program's file.
 */
#include "installationfolder.h"

#include "common/failure.h"
#include "platform/fileinfo.h"

#include <QFileInfo>

QString installationFolder() {
    QString folder;
    // When the system cannot tell the current folder, the Failure carries the system's own error
    // text.
    if (const platform::SysError error = platform::currentFolder(folder)) {
        throw Failure(Text::translate("Update", "The current folder, which is the Tavlin "
                                                "installation folder, cannot be read: %1. Start "
                                                "the program again from the installation folder")
                          .arg(error.text()));
    }
    return folder;
}

void requireProgramFolder(const QString& programFilePath) {
    const QString here = installationFolder();
    const QString programFolder = platform::absoluteNativePath(QFileInfo(programFilePath).path());
    // Started from a shortcut whose start folder lies elsewhere, the two folders differ. The
    // update then stops here, before anything is terminated or written.
    if (!platform::isSameFolder(here, programFolder))
        throw Failure(Text::translate("Update", "The update was not started: the current folder "
                                                "\"%1\" is not the folder of the program \"%2\". "
                                                "Start the program from its folder, the Tavlin "
                                                "installation folder (a shortcut to it needs that "
                                                "folder as its start folder)")
                          .arg(here, platform::absoluteNativePath(programFilePath)));
}
