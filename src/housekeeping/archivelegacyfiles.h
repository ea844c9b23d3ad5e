#pragma once
// Moving the legacy text files into the archive folder and removing the update folder.

class ToolWindow;
struct RunValues;

namespace housekeeping {

// Moves the seven legacy text files (legacyfiles::all), in the reverse of the import's order,
// from the current folder onto values.OldTextDir + name, replacing an archived one; a file is
// deleted from the current folder only once its copy is on disk. Files that are missing or
// cannot be copied or deleted stay where they are, in silence. Then removes values.UpdateDir
// (files::DeleteDirectory, whose box is the only thing ever shown). Must not run while an
// installation run owns UpdateDir; the caller guards that.
void archiveLegacyFiles(ToolWindow& window, const RunValues& values);

} // namespace housekeeping
