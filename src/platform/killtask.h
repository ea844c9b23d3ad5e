#pragma once
// Termination of running programs by the name of their executable file.

#include <QString>
#include <QtGlobal>

namespace platform {

// Kills (SIGKILL) every process whose executable name equals exeFileName, then waits up to
// 5 s in all for them to end, so that their files are free when this returns.
//
// A process's executable name is the file name of its /proc/PID/exe link (a " (deleted)"
// suffix dropped), or its /proc/PID/comm where the link cannot be read. It matches when the
// part after its last "\" or ":" equals exeFileName, or else the whole name does; letters
// a-z are compared without regard to case, every other code unit exactly.
//
// Returns 1 when the request for the last matching process was accepted, 0 when it failed
// or nothing matched. Never throws, shows nothing.
qint32 KillTask(const QString& exeFileName);

} // namespace platform
