#pragma once
// One rename of a swap or of its roll-back, within one folder, tried again while the system
// says that the file is in use (platform/renameretry.h).

#include "platform/heldfolder.h"
#include "runevents.h"

namespace update {

// Renames from to to in folder, replacing a file of that name. target (below the installation
// folder) and step are what events, when given, are told; an answer of theirs stands for the
// system's.
platform::SysError renameInSwap(const platform::HeldFolder& folder, const QString& from,
                                const QString& to, const QString& target, RunEvents::Rename step,
                                RunEvents* events);

} // namespace update
