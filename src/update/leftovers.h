#pragma once
// What a run that was killed half-way can leave behind in the installation folder and in its
// report folder: the temporary file of a whole-file write (platform::ReplacementFile, which
// every such write goes through) and an extraction's staging folder with its numbered files
// (archive/stagedextraction.h). The installed files themselves are always whole, old or new;
// these are only the unused leftovers.

#include <QString>

namespace update {

// Removes the leftovers of exactly these forms from installationFolder and from its report
// folder, and nothing else: a name that only resembles one, a link (a report folder that is a
// link included, with what it leads to), or a staging folder that holds anything else than its
// numbered files stays. Failures are passed over.
void removeLeftovers(const QString& installationFolder);

} // namespace update
