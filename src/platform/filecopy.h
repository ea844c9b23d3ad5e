#pragma once
// Copying a file onto a path, replacing what is there.

#include "syserror.h"

#include <QString>

namespace platform {

// Copies the regular file source to destination through a temporary file beside it, which is
// put on the disk and then renamed over destination, the rename put on the disk too: the
// destination is the old file or the whole copy, never a part, and the copy is safe on the
// disk before the caller may delete the source. The copy takes the source's mode bits.
SysError copyFileReplacing(const QString& source, const QString& destination);

} // namespace platform
