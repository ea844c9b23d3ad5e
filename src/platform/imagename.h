#pragma once

#include <QString>

namespace platform {

// A process's executable name answers to exeFileName when the part after its last "\" or ":"
// equals it, or else the whole name does; letters a-z are compared without regard to case,
// every other code unit exactly.
bool imageNameMatches(const QString& name, const QString& exeFileName);

} // namespace platform
