#pragma once
// A new version of a file, written under a temporary name in the file's own folder and renamed
// over it only when complete, so the path always holds either the old file or the whole new
// one. Until then the temporary file goes with the object. Results are the errno of a
// failure, 0 for success.

#include "uniquefd.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace platform {

class ReplacementFile {
  public:
    ReplacementFile() = default;
    ~ReplacementFile();
    ReplacementFile(ReplacementFile&& other) noexcept;
    ReplacementFile& operator=(ReplacementFile&& other) noexcept;
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // Creates the temporary file beside path.
    [[nodiscard]] static int create(const QString& path, ReplacementFile& out);

    [[nodiscard]] int write(const char* data, qint64 size);
    // Back to empty, for a new start of the contents.
    [[nodiscard]] int truncate();
    // The rwx bits of mode for owner, group and others.
    [[nodiscard]] int setMode(unsigned mode);
    // Puts the contents on the disk.
    [[nodiscard]] int flush();
    // Closes the file and renames it over the path; with flushFolder, the rename is put on
    // the disk too.
    [[nodiscard]] int replace(bool flushFolder);

  private:
    void discard() noexcept;

    UniqueFd fd_;
    QByteArray temporary_; // empty once renamed into place
    QByteArray target_;
    QByteArray folder_;
};

} // namespace platform
