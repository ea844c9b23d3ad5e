#pragma once
// The names in one held folder, in the system's order.

#include <QString>

#include <memory>

namespace platform {

class HeldFolder;

class FolderListing {
  public:
    // A folder that cannot be read gives an empty listing.
    explicit FolderListing(const HeldFolder& folder);
    ~FolderListing();
    FolderListing(const FolderListing&) = delete;
    FolderListing& operator=(const FolderListing&) = delete;

    // The next name, "." and ".." left out; false at the end.
    bool next(QString& name);

  private:
    struct Stream;
    std::unique_ptr<Stream> stream_;
};

} // namespace platform
