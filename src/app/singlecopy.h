#pragma once
// One copy of the program per installation folder: two would share the update folder, the
// leftover clean-up and the state file, and remove each other's files in the middle of a run.

#include "platform/lockfile.h"

#include <QString>

#include <functional>
#include <optional>

// Takes the lock file in the installation folder, for the life of the returned object. When a
// running copy holds it, tell is given the sentence for the operator and nothing is returned.
// Where the file cannot be had at all (a folder that may not be written), the program goes on
// without it: a copy there cannot write anything the lock would protect.
std::optional<platform::LockFile>
claimInstallationFolder(const QString& folder, const std::function<void(const QString&)>& tell);
