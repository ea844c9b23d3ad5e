#pragma once
// The entries of one folder, read without following links.

#include <QString>

#include <dirent.h>

namespace platform {

class FolderListing {
  public:
    struct Entry {
        QString name;
        // A folder itself; a link to a folder is not one (it is removed as a file would be).
        bool isFolder = false;
    };

    // Opens the listing; a link in the last place of path, a file, or a folder that cannot be
    // read leaves it closed.
    explicit FolderListing(const QString& path);
    ~FolderListing() { close(); }
    FolderListing(const FolderListing&) = delete;
    FolderListing& operator=(const FolderListing&) = delete;

    [[nodiscard]] bool isOpen() const { return dir_ != nullptr; }

    // The next entry in the system's order, "." and ".." included; false at the end.
    bool next(Entry& entry);

    void close();

  private:
    DIR* dir_ = nullptr;
};

} // namespace platform
