#pragma once
// A lock on a file, held for the life of the object and released by the system when the
// process ends, however it ends: a copy of the program that dies leaves no lock behind.

#include "uniquefd.h"

#include <QString>

namespace platform {

class LockFile {
  public:
    enum class Outcome {
        Taken, // held now
        HeldByAnother,
        Unavailable // the file cannot be opened or locked; nothing is held
    };

    LockFile() = default;

    // Takes the lock of the file at path without waiting, creating the file when missing. A
    // link there is not followed.
    static Outcome take(const QString& path, LockFile& out);

    [[nodiscard]] bool held() const { return fd_.valid(); }

  private:
    UniqueFd fd_;
};

} // namespace platform
