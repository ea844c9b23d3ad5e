#pragma once
// A file opened for reading.

#include "syserror.h"
#include "uniquefd.h"

#include <QString>

namespace platform {

class ReadFile {
  public:
    ReadFile() = default;

    static SysError open(const QString& path, ReadFile& out);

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
