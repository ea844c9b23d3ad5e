#pragma once
// The Tavlin installation folder: the current folder, read afresh at each use.

#include <QString>

// The current folder without a trailing separator. Raises a Failure when the system cannot
// tell it (it was removed, or a folder above it may not be read), rather than letting paths
// start at the root.
QString installationFolder();

// Raises a Failure, telling the operator to start the program from its folder, unless the
// current folder is the folder of the program file: started from a shortcut without its start
// folder, an update would terminate and install in the wrong place.
void requireProgramFolder(const QString& programFilePath);
