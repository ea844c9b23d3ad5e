#pragma once
// A new version of a file, written under a temporary name in the file's own folder and renamed
// over it only when complete, so the path always holds either the old file or the whole new
// one. Until then the temporary file goes with the object. Every file that the program writes
// whole goes through here, so that one name tells the temporary files of ours.

#include "syserror.h"
#include "uniquefd.h"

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
    static SysError create(const QString& path, ReplacementFile& out);

    // Whether name is one that create() gives a temporary file: ".tvcopy-" and six ASCII
    // letters or digits. A process killed before the rename leaves such a file behind.
    static bool isTemporaryName(QStringView name);
    // A new name of that form, its letters and digits drawn at random, for a file of ours that
    // is to be recognised as one (a new version waiting beside its file, an old one set aside).
    static QString temporaryName();

    SysError write(const char* data, qint64 size);
    // Back to empty, for a new start of the contents.
    SysError truncate();
    // The rwx bits of mode for owner, group and others (Windows keeps no such bits).
    SysError setMode(unsigned mode);
    // Puts the contents on the disk.
    SysError flush();
    // Closes the file and renames it over the path; with flushFolder, the rename is put on
    // the disk too.
    SysError replace(bool flushFolder);

  private:
    static constexpr const char* temporaryPrefix = ".tvcopy-";
    static constexpr int temporaryRandomChars = 6;

    void discard() noexcept;

    UniqueFd fd_;
    QString temporary_; // empty once renamed into place
    QString target_;
    QString folder_;
};

} // namespace platform
