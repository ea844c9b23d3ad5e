#pragma once
// Putting a checked release in place in the update server's root folder. Each staged file is
// renamed over the one it replaces, which is first kept under a second name in the staging
// folder; when one cannot be placed, every file replaced so far is put back, so that the output
// holds the old release again. A reader fetching between two renames can still see a mix: the
// README says how to make the switch atomic for readers.

#include <QString>

#include <vector>

struct Placement {
    QString staged; // the file's name in the staging folder
    QString target; // its path relative to the output folder
};

// Places the files in their order; the folders on the way to a target are created when
// missing. Raises a Failure that names the file that could not be placed and says whether the
// output folder is as it was.
void putInPlace(const std::vector<Placement>& files, const QString& stagingFolder,
                const QString& outputFolder);
