#pragma once
// The second phase of an installation: every new file written beside the file it replaces, all
// of them, then all put on the disk, before anything installed changes or any program is
// terminated.

#include "heldtree.h"
#include "swapjournal.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace update {

// One file that a release installs.
struct ReleaseFile {
    QString staged;  // its new version, unpacked in the working folder
    QString target;  // below the installation folder, "/" between the parts
    QString program; // the program that runs from it and is terminated to replace it, if any
};

// Writes the new version of every file whose installed version differs from it in a new
// temporary file beside it (and the folders that new files need), then puts them all on the
// disk. Gives the swap that would install them, and the programs it replaces, in the order of
// files, each once. A file equal byte for byte to its new version needs no copy: a program none
// of whose files change is not among them. A failure removes what was made and raises a Failure
// that names the file and says that nothing installed changed.
SwapJournal prepareSwap(HeldTree& tree, const std::vector<ReleaseFile>& files,
                        QStringList& programs);

// Removes the temporaries of a prepared swap that never began, and the folders made for it.
void discardPrepared(HeldTree& tree, const SwapJournal& prepared);

} // namespace update
