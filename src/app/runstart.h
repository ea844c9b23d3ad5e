#pragma once
// What a run of the program does before its window opens: the language, and the log's first
// line.

#include "platform/uilanguage.h"

#include <QString>

// Chooses the language from the configuration file beside the program (or the system's) and
// installs its catalogues.
platform::Language startLanguage(const QString& programFilePath);

// Starts the log beside the program and records the program's version, the system, the
// language and the installation folder.
void startRunLog(const QString& programFilePath, platform::Language language);
