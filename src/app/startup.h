#pragma once
// What the program does before its window opens.

#include "config/startupconfig.h"

#include <QString>

// Reads the configuration beside the program, and rolls back an update that was cut short in
// its swap (update/rollback.h); what the operator is to know of that is shown with the
// window's start-up warning.
StartupConfig startUp(const QString& programFilePath);
