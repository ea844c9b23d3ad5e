#include "folderlisting.h"

#include "handle_win.h"

namespace platform {

struct FolderListing::Search {
    explicit Search(HANDLE h) : find(h) {}
    ~Search() { ::FindClose(find); }
    Search(const Search&) = delete;
    Search& operator=(const Search&) = delete;
    HANDLE find;
    WIN32_FIND_DATAW pending{};
    bool hasPending = true;
};

FolderListing::FolderListing(const QString& path) {
    // A junction or folder link in path's last place is not listed: its entries belong elsewhere.
    const DWORD attributes = ::GetFileAttributesW(win::wide(path));
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return;
    WIN32_FIND_DATAW first{};
    const QString pattern = path + QStringLiteral("\\*");
    const HANDLE find = ::FindFirstFileExW(win::wide(pattern), FindExInfoBasic, &first,
                                           FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE)
        return;
    search_ = std::make_unique<Search>(find);
    search_->pending = first;
}

FolderListing::~FolderListing() = default;

bool FolderListing::next(Entry& entry) {
    if (!search_)
        return false;
    if (!search_->hasPending && !::FindNextFileW(search_->find, &search_->pending))
        return false;
    search_->hasPending = false;
    const WIN32_FIND_DATAW& found = search_->pending;
    entry.name = win::fromWide(found.cFileName);
    entry.isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                     !(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
    return true;
}

void FolderListing::close() {
    search_.reset();
}

} // namespace platform
