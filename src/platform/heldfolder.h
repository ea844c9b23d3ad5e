#pragma once
// A folder held open, for writing below it without ever leaving it: every name is taken
// relative to the held folder and no link is followed, so a link put in the way cannot lead a
// write somewhere else. Results are the errno of a failure, 0 for success.

#include <QString>
#include <QtGlobal>

namespace platform {

// A file open for writing; it closes itself.
class WriteFile {
  public:
    WriteFile() = default;
    explicit WriteFile(int fd) : fd_(fd) {}
    ~WriteFile();
    WriteFile(WriteFile&& other) noexcept;
    WriteFile& operator=(WriteFile&& other) noexcept;
    WriteFile(const WriteFile&) = delete;
    WriteFile& operator=(const WriteFile&) = delete;

    // Writes all of data.
    [[nodiscard]] int write(const char* data, qint64 size);
    // Puts the file's data on the disk.
    [[nodiscard]] int sync();
    // Closes the file, reporting what the close reports.
    int close();

  private:
    int fd_ = -1;
};

class HeldFolder {
  public:
    enum class Kind { Missing, File, Folder, Link, Other };

    HeldFolder() = default;
    ~HeldFolder();
    HeldFolder(HeldFolder&& other) noexcept;
    HeldFolder& operator=(HeldFolder&& other) noexcept;
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;

    // Opens the folder at path, after creating it and its missing parents. Links on the way to
    // it are followed: the caller names this folder.
    [[nodiscard]] static int openCreating(const QString& path, HeldFolder& out);

    // What name is in this folder, a link taken as a link.
    [[nodiscard]] Kind kindOf(const QString& name) const;

    // Opens the folder name in this folder, creating it when create is set and it is missing.
    // A link there is refused (ELOOP), whatever it points to.
    [[nodiscard]] int openSubFolder(const QString& name, bool create, HeldFolder& out) const;

    // Creates a new folder, readable by its owner only, named prefix + a unique suffix.
    [[nodiscard]] int createUniqueSubFolder(const QString& prefix, QString& name,
                                            HeldFolder& out) const;

    // Creates the file name, which must not exist yet, with the read, write and execute bits of
    // mode (less the umask); set-id and sticky bits are never set.
    [[nodiscard]] int createFile(const QString& name, unsigned mode, WriteFile& out) const;

    // Renames name to newName in folder to, replacing a file of that name there.
    [[nodiscard]] int moveTo(const QString& name, const HeldFolder& to,
                             const QString& newName) const;

    // Remove a file, or an empty folder; the result is of no interest to the callers.
    void removeFile(const QString& name) const;
    void removeFolder(const QString& name) const;

  private:
    explicit HeldFolder(int fd) : fd_(fd) {}
    int fd_ = -1;
};

} // namespace platform
