#pragma once
// Removal of a folder with everything in it.

#include <QString>

class ToolWindow;

namespace update {

// Removes the folder Name and everything below it, depth first. Links are removed as links,
// never followed. Files that cannot be deleted stay, silently; each folder that cannot be
// removed is reported in the window's message box ("CANT DELETE EMPTY DIRECTORY:" + its path
// + " " + the system's text), innermost first, and the walk goes on. Child paths are Name +
// "/" + entry name as joined, so a Name ending in the separator shows a doubled one. A Name
// that cannot be listed (missing, a file, a link) is left alone without a word. Never throws
// of its own.
void DeleteDirectory(ToolWindow& window, const QString& Name);

} // namespace update
