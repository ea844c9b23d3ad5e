#pragma once
// A file opened for reading.

#include "syserror.h"
#include "uniquefd.h"

#include <QString>

namespace platform {

class ReadFile {
  public:
    // What others may do with the file while it is open here. readersOnly keeps every writer,
    // rename and removal away on Windows, so that what is read is the file as it was opened;
    // Linux keeps no such rule, but an open file stays the file it was, whatever another
    // process renames over its name.
    enum class Sharing { everything, readersOnly };

    ReadFile() = default;

    static SysError open(const QString& path, ReadFile& out, Sharing sharing = Sharing::everything);

    // For a library that reads the file itself.
    [[nodiscard]] int descriptor() const { return fd_.get(); }
    // The rwx bits of the file (all of them on Windows, which keeps none); anything but a
    // regular file is refused.
    SysError fileMode(unsigned& mode) const;
    // Reads from the current position: up to size bytes into got, 0 at the end.
    SysError read(char* buffer, qint64 size, qint64& got);
    // Reads at offset without moving the current position; fewer than size bytes only at the end.
    SysError readAt(qint64 offset, char* buffer, qint64 size, qint64& got);
    // Back to the first byte.
    SysError rewind();

  private:
    UniqueFd fd_;
};

} // namespace platform
