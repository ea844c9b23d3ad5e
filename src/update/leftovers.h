#pragma once
// What a run that was killed half-way can leave behind in the installation folder and in its
// "report" folder: the temporary file of a replacing copy (".tvcopy-" and six letters or
// digits), the temporary file of a whole-file write (a file name that we write, "." and six
// letters), and an extraction's staging folder (".tvayarlar-extract-" and a base-36 number,
// holding files named by numbers). The installed files themselves are always whole, old or
// new; these are only the unused leftovers.

#include <QString>
#include <QStringList>

namespace update {

// Removes the leftovers of exactly these forms from installationFolder and from its "report"
// folder, and nothing else: a name that only resembles one, a link, or a staging folder that
// holds anything else than its numbered files stays. wholeFileNames are the file names that
// the program writes whole into those folders. Failures are passed over.
void removeLeftovers(const QString& installationFolder, const QStringList& wholeFileNames);

} // namespace update
