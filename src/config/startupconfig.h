#pragma once
// What the window starts with: the program's configuration read from the file beside the
// program, or why it could not be read, and the HTTP component's bounds taken from it.

#include "appconfig.h"
#include "common/text.h"
#include "net/httpsettings.h"

#include <QString>

struct StartupConfig {
    QString path;
    AppConfig config;
    Text error;   // not empty: the file could not be read and the gate stays locked
    Text warning; // not empty: shown when the window opens
};

StartupConfig readStartupConfig(const QString& programFilePath);

// The [http] section as the HTTP component takes it.
HttpSettings httpSettingsOf(const AppConfig& config);
