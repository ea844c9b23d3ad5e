#pragma once
// Copying a file onto a path, replacing what is there.

#include <QString>

namespace platform {

struct CopyResult {
    int error = 0;  // errno of the step that failed; 0 when the copy is in place
    QString reason; // the system's text for error; empty on success

    [[nodiscard]] bool ok() const { return error == 0; }
    explicit operator bool() const { return ok(); }
};

// Copies source onto destination. The bytes go to a temporary file in the destination's
// folder, which takes the source's permission bits (rwx for owner, group and others), is
// flushed to disk and then renamed over destination, and the folder is flushed too. So
// destination is always either the old file or the whole new one, and on success the copy
// is on disk: the caller may delete the source right away. On failure no temporary file
// is left behind. Never throws.
CopyResult copyFileReplacing(const QString& source, const QString& destination);

} // namespace platform
