#pragma once
// Saving the whole contents of a file, as an editor saves it.

#include "syserror.h"

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace platform {

// Replaces the contents of the file at path with data through a ReplacementFile that is put on
// the disk before it takes the old file's place: path holds the old contents or all of the new.
// It saves the file rather than its name: a link at path is followed to the file that it names,
// and an existing file that may not be written is left as it is (accessDenied). A file that
// did not exist gets newFileMode, when one is given, before any of data is written; otherwise
// the mode that a new file gets.
SysError writeWholeFile(const QString& path, QByteArrayView data,
                        std::optional<unsigned> newFileMode = std::nullopt);

} // namespace platform
