#pragma once

#include <QString>

namespace platform {

// Opens path the way the desktop shell would: an executable file is started detached, in a
// session of its own, with no arguments and the current folder as its working folder;
// anything else is handed to xdg-open. Returns whether it could be started.
bool shellOpen(const QString& path);

} // namespace platform
