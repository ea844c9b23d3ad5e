#pragma once
// A new file open for writing; it closes itself.

#include "syserror.h"
#include "uniquefd.h"

#include <QtGlobal>

namespace platform {

class WriteFile {
  public:
    WriteFile() = default;
    explicit WriteFile(UniqueFd fd) : fd_(std::move(fd)) {}

    // Writes all of data.
    SysError write(const char* data, qint64 size);
    // Closes the file, reporting what the close reports.
    SysError close() { return fd_.close(); }

  private:
    UniqueFd fd_;
};

} // namespace platform
