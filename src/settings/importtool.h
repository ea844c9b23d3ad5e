#pragma once
// "TXT  import INI": carries the values of the seven legacy text files in the current folder,
// or their defaults, into the settings file through the settings object in FIni.

#include "common/runvalues.h"
#include "common/toolwindow.h"
#include "inifile.h"

#include <QString>
#include <memory>

// Runs the whole import and enables Button5 in every case. Every write, the flush and the
// release reach the settings object through FIni afresh, since a template click served while
// the import waits for the window may replace it. With FIni empty at the start, the import
// opens the program file's ".ini" file itself.
//
// importBusy guards against an import started from a click served inside this one: while it
// is set, the call does nothing; for the length of the run it is set and Button3 disabled.
// Failures travel on to the caller, with Button5 already enabled and FIni still held.
void runImportTool(ToolWindow& window, RunValues& values, std::unique_ptr<IniFile>& FIni,
                   bool& importBusy, const QString& programFilePath);
