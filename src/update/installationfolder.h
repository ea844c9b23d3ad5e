#pragma once
// The Tavlin installation folder: the current folder, read afresh at each use.

#include <QString>

// The current folder without a trailing separator. Raises a Failure when the system cannot
// tell it (it was removed, or a folder above it may not be read), rather than letting paths
// start at the root.
QString installationFolder();
