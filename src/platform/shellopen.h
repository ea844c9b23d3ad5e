#pragma once

#include "syserror.h"

#include <QString>

namespace platform {

// Opens path the way the desktop shell would: an executable file is started detached, in a
// session of its own, with no arguments and the current folder as its working folder;
// anything else is handed to xdg-open (on Windows: to the shell).
SysError shellOpen(const QString& path);

} // namespace platform
