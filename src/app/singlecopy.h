#pragma once
// One copy of the program per installation folder: two would share the update folder, the
// leftover clean-up and the state file, and remove each other's files in the middle of a run.

#include "platform/lockfile.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

// Takes the lock file in the installation folder, for the life of the returned object. When a
// running copy holds it, tell is given the sentence for the operator and nothing is returned.
// Where the file cannot be had at all (a folder that may not be written), the program goes on
// without it: a copy there cannot write anything the lock would protect.
std::optional<platform::LockFile>
claimInstallationFolder(const QString& folder, const std::function<void(const QString&)>& tell);

// Holds both folders a copy of the program works in: the current one (the settings, update/
// and the leftovers) and, when that is another, the program's own, whose update journal a copy
// started elsewhere would otherwise roll back under a run in the middle of its swap.
std::optional<std::vector<platform::LockFile>>
claimProgramFolders(const QString& current, const QString& programFolder,
                    const std::function<void(const QString&)>& tell);
