#pragma once
// What a run that was killed half-way can leave behind in the installation folder and in its
// report folder and the folders below that: the files of ours (platform::ReplacementFile's
// temporary names: the temporary file of a whole-file write, a new version prepared beside its
// file, an old one set aside by a swap, the journal's own temporary) and an extraction's staging
// folder with its numbered files (archive/stagedextraction.h). The installed files themselves
// are whole; these are only the unused leftovers. A swap that was cut short must have been
// rolled back first: its old versions are among them.

#include <QString>

namespace update {

// Removes the leftovers of exactly these forms from installationFolder and from its report
// folder and below, and nothing else: a name that only resembles one, a link (a report folder
// that is a link included, with what it leads to), or a staging folder that holds anything else
// than its numbered files stays. Failures are passed over.
void removeLeftovers(const QString& installationFolder);

} // namespace update
