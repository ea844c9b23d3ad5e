/*
 * Runs two steps before the window opens: it chooses and installs the interface language from the
 * settings file beside the program. It then opens the run log beside the program and writes a
 * first event with the version, system, language and folders.
 */
#include "runstart.h"

#include "config/appconfig.h"
#include "config/language.h"
#include "log/runlog.h"
#include "platform/fileinfo.h"
#include "update/installationfolder.h"

#include <QCoreApplication>
#include <QSysInfo>

platform::Language startLanguage(const QString& programFilePath) {
    const platform::Language language = chosenLanguage(configPathBeside(programFilePath));
    // Installed before any box or log text is made, so later translate calls use it.
    installLanguage(language);
    return language;
}

void startRunLog(const QString& programFilePath, platform::Language language) {
    runlog::start(platform::fileBeside(programFilePath, runlog::fileName()));
    runlog::event(QStringLiteral("start: tvayarlar %1 on %2 (%3), language %4, program %5, "
                                 "installation folder %6")
                      .arg(QCoreApplication::applicationVersion(), QSysInfo::prettyProductName(),
                           QSysInfo::currentCpuArchitecture(), languageCode(language),
                           programFilePath, installationFolder()));
}
