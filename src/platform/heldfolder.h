#pragma once
// A folder held open, for writing below it without ever leaving it: every name is taken
// relative to the held folder and no link is followed, so a link put in the way cannot lead a
// write somewhere else.

#include "syserror.h"
#include "uniquefd.h"
#include "writefile.h"

#include <QString>
#include <QtGlobal>

namespace platform {

class HeldFolder {
  public:
    enum class Kind { Missing, File, Folder, Link, Other };
    struct Entry {
        Kind kind = Kind::Missing;
        quint64 device = 0; // the file system that holds it
    };

    HeldFolder() = default;

    // Opens the folder at path, after creating it and its missing parents. Links on the way to
    // it are followed: the caller names this folder.
    static SysError openCreating(const QString& path, HeldFolder& out);

    // Opens the existing folder at path, following links on the way to it and at its end.
    static SysError open(const QString& path, HeldFolder& out);

    // What name is in this folder, a link taken as a link. Only a name that does not exist is
    // Missing; any other failure to look is reported, and kind is then not set.
    SysError kindOf(const QString& name, Kind& kind) const;
    SysError entryOf(const QString& name, Entry& out) const;

    // Opens the folder name in this folder, creating it when create is set and it is missing.
    // A link there is refused (isNotAFolder), whatever it points to.
    SysError openSubFolder(const QString& name, bool create, HeldFolder& out) const;

    // Creates a new folder, readable by its owner only, named prefix + a unique suffix.
    SysError createUniqueSubFolder(const QString& prefix, QString& name, HeldFolder& out) const;
    // Whether name is one that createUniqueSubFolder gives for prefix: the prefix and a
    // suffix of 1 to 13 lower-case ASCII letters or digits.
    static bool isUniqueSubFolderName(QStringView name, QStringView prefix);

    // Creates the file name, which must not exist yet, with the read, write and execute bits of
    // mode (less the umask); set-id and sticky bits are never set.
    SysError createFile(const QString& name, unsigned mode, WriteFile& out) const;

    // Renames name to newName in folder to, replacing a file of that name there.
    SysError moveTo(const QString& name, const HeldFolder& to, const QString& newName) const;

    // Puts the contents of the file name in this folder on the disk.
    SysError flushFile(const QString& name) const;
    // Puts this folder's entries on the disk.
    SysError flush() const;

    // Remove a file or a link (as the link itself), or an empty folder.
    SysError removeFile(const QString& name) const;
    SysError removeFolder(const QString& name) const;

  private:
    friend class FolderListing;
    static QString uniqueSuffix();
    explicit HeldFolder(UniqueFd fd) : fd_(std::move(fd)) {}
    UniqueFd fd_;
};

} // namespace platform
