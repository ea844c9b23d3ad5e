/*
 * Lists the names in a held folder on Windows through GetFileInformationByHandleEx, which fills a
 * 64 KiB buffer with a chain of FILE_FULL_DIR_INFO records. next walks the chain by
 * NextEntryOffset and refills the buffer once the last record is used. The first fill asks for a
 * restart so the listing begins at the folder's start. "." and ".." are skipped.
 */
#include "folderlisting.h"

#include "handle_win.h"
#include "heldfolder.h"

#include <array>
#include <cstddef>

namespace platform {

// The names are read through a handle of the listing's own on the held folder, so that the
// held one keeps no listing position.
struct FolderListing::Stream {
    win::UniqueHandle folder;
    // The records are read in place through a cast, so the buffer needs their alignment.
    alignas(8) std::array<std::byte, 64 * 1024> buffer{};
    std::size_t offset = 0;
    bool filled = false;
    bool restart = true;
};

FolderListing::FolderListing(const HeldFolder& folder) {
    HANDLE own = nullptr;
    if (!::DuplicateHandle(::GetCurrentProcess(), win::handleOf(folder.fd_.get()),
                           ::GetCurrentProcess(), &own, 0, FALSE, DUPLICATE_SAME_ACCESS))
        return;
    stream_ = std::make_unique<Stream>();
    stream_->folder = win::UniqueHandle(own);
}

FolderListing::~FolderListing() = default;

bool FolderListing::next(QString& name) {
    if (!stream_)
        return false;
    Stream& s = *stream_;
    for (;;) {
        if (!s.filled) {
            // Only the first fill restarts; later fills go on from where the last one ended.
            const auto kind = s.restart ? FileFullDirectoryRestartInfo : FileFullDirectoryInfo;
            s.restart = false;
            if (!::GetFileInformationByHandleEx(s.folder.get(), kind, s.buffer.data(),
                                                static_cast<DWORD>(s.buffer.size())))
                return false;
            s.offset = 0;
            s.filled = true;
        }
        const auto* entry = reinterpret_cast<const FILE_FULL_DIR_INFO*>(s.buffer.data() + s.offset);
        // A NextEntryOffset of zero marks the buffer's last record, so the next call refills.
        if (entry->NextEntryOffset == 0)
            s.filled = false;
        else
            s.offset += entry->NextEntryOffset;
        const QString found = QString::fromWCharArray(
            entry->FileName, static_cast<qsizetype>(entry->FileNameLength / sizeof(wchar_t)));
        if (found != u"." && found != u"..") {
            name = found;
            return true;
        }
    }
}

} // namespace platform
