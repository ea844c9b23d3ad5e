#pragma once
// Copying a file onto a path, replacing what is there.

#include "syserror.h"

#include <QString>

#include <vector>

namespace platform {

// Copies the regular file source to destination through a temporary file beside it, which is
// put on the disk and then renamed over destination, the rename put on the disk too: the
// destination is the old file or the whole copy, never a part, and the copy is safe on the
// disk before the caller may delete the source. The copy takes the source's mode bits.
SysError copyFileReplacing(const QString& source, const QString& destination);

// One copy of copyFilesReplacing, and how it ended.
struct FileCopy {
    QString source;
    QString destination;
    SysError result{};
};

// Copies each file as copyFileReplacing does, in passes over all of them: every copy is
// written, then every copy is put on the disk, then each is renamed into place. A failure ends
// only its own copy.
void copyFilesReplacing(std::vector<FileCopy>& copies);

} // namespace platform
