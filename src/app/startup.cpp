/*
 * Prepares the start-up configuration and undoes an interrupted update swap in the program's
 * folder before the window opens.
 */
#include "startup.h"

#include "platform/fileinfo.h"
#include "update/rollback.h"

#include <QFileInfo>

StartupConfig startUp(const QString& programFilePath) {
    StartupConfig startup = readStartupConfig(programFilePath);
    const update::Recovery recovery = update::rollBackInterruptedSwap(
        platform::absoluteNativePath(QFileInfo(programFilePath).path()));
    // The recovery note follows any configuration warning after a blank line, so both reach the
    // operator in one box.
    if (recovery.found)
        startup.warning = startup.warning.isEmpty()
                              ? recovery.text
                              : startup.warning + Text(QStringLiteral("\n\n")) + recovery.text;
    return startup;
}
