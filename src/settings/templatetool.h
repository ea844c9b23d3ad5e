#pragma once
// "INI Kontrol / Yarat": makes sure that the settings file exists, creates the settings object
// that the import writes through, and enables the import.

#include "common/toolwindow.h"
#include "inifile.h"

#include <QString>
#include <memory>

// Replaces FIni with a new object bound to the program file's ".ini" file. When neither
// "tvayarlar.ini" in the current folder nor that file exists, writes the 47 keys of the layout
// with empty values. Enables Button3 in every case, also when a write fails.
void runTemplateTool(ToolWindow& window, std::unique_ptr<IniFile>& FIni,
                     const QString& programFilePath);
