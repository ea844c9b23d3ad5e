#pragma once
// Putting back what a swap replaced, from the files on the disk and the swap's journal: after a
// failure in the swap, and when the program starts and finds the journal of a swap cut short.

#include "common/text.h"
#include "heldtree.h"
#include "platform/syserror.h"
#include "runevents.h"
#include "swapjournal.h"

#include <optional>

namespace update {

// A file that could not be put back, and why.
struct FileFailure {
    QString target;
    platform::SysError error;
};

// Gives every file of the journal its old version again: an old version set aside is renamed
// back over the file, a new file that had no old version is removed once it is in place, and the
// temporaries go; then the folders made for new files go when they are empty, and every folder
// is put on the disk. Goes on after a failure, and gives the first.
std::optional<FileFailure> rollBack(HeldTree& tree, const SwapJournal& journal,
                                    RunEvents* events = nullptr);

// The operator's sentence on how a roll-back ended.
Text rollBackOutcome(const HeldTree& tree, const std::optional<FileFailure>& failure);

struct Recovery {
    bool found = false;    // a journal was there
    bool complete = false; // the swap is rolled back and the journal removed
    Text text;             // for the operator, when found
};

// Rolls back the swap whose journal lies in the installation folder, then removes the journal.
// A journal that cannot be read stays, and is reported.
Recovery rollBackInterruptedSwap(const QString& installationFolder);

} // namespace update
