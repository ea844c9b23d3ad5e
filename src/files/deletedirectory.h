#pragma once
// Removal of a folder with everything in it.

#include <QString>

class ToolWindow;

namespace files {

// Removes the folder Name and everything below it, depth first, walking held folders: links
// are removed as links and never followed, not even when a folder is swapped for one during
// the walk, and a file system mounted inside the tree is never entered. Files that cannot be
// deleted stay, silently; each folder that cannot be removed is reported in the window's
// message box ("CANT DELETE EMPTY DIRECTORY:" + its path + " " + the system's text),
// innermost first, and the walk goes on. Child paths are Name, the system's separator and the
// entry name joined as they are, so a Name ending in a separator shows a doubled one. Name
// itself being a link: the link is removed, its target is untouched. A Name that is missing, a
// file, or cannot be listed is left alone without a word. Never throws of its own.
void DeleteDirectory(ToolWindow& window, const QString& Name);

} // namespace files
