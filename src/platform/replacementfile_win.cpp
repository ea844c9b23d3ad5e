#include "replacementfile.h"

#include "handle_win.h"
#include "writeall.h"

#include <algorithm>

namespace platform {

void ReplacementFile::discard() noexcept {
    fd_.reset();
    if (!temporary_.isEmpty())
        ::DeleteFileW(win::wide(temporary_));
    temporary_.clear();
}

SysError ReplacementFile::create(const QString& path, ReplacementFile& out) {
    if (path.isEmpty())
        return SysError::notFound();
    const qsizetype cut = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
    const QString folder = cut < 0 ? QString() : path.left(cut + 1);
    for (int attempt = 0;; ++attempt) {
        const QString temporary = folder + temporaryName();
        win::UniqueHandle file(::CreateFileW(win::wide(temporary), GENERIC_READ | GENERIC_WRITE,
                                             FILE_SHARE_READ, nullptr, CREATE_NEW,
                                             FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.valid()) {
            if (::GetLastError() == ERROR_FILE_EXISTS && attempt < 100)
                continue;
            return SysError::last();
        }
        UniqueFd fd = win::descriptorOf(std::move(file), 0);
        if (!fd.valid()) {
            ::DeleteFileW(win::wide(temporary));
            return SysError(ERROR_TOO_MANY_OPEN_FILES);
        }
        out = ReplacementFile();
        out.fd_ = std::move(fd);
        out.temporary_ = temporary;
        out.target_ = path;
        out.folder_ = folder;
        return {};
    }
}

SysError ReplacementFile::write(const char* data, qint64 size) {
    return writeAll(fd_.get(), data, size);
}

SysError ReplacementFile::truncate() {
    const HANDLE file = win::handleOf(fd_.get());
    LARGE_INTEGER start{};
    if (!::SetFilePointerEx(file, start, nullptr, FILE_BEGIN) || !::SetEndOfFile(file))
        return SysError::last();
    return {};
}

// Windows keeps no mode bits. Its read-only mark is not set for a file without write bits:
// a read-only program file could not be replaced by the next update.
SysError ReplacementFile::setMode(unsigned /*mode*/) {
    return {};
}

SysError ReplacementFile::flush() {
    return ::FlushFileBuffers(win::handleOf(fd_.get())) ? SysError() : SysError::last();
}

// The rename replaces the file in one step; with flushFolder it returns only once the
// rename is on the disk (MOVEFILE_WRITE_THROUGH).
SysError ReplacementFile::replace(bool flushFolder) {
    if (const SysError e = fd_.close())
        return e;
    const DWORD flags = MOVEFILE_REPLACE_EXISTING | (flushFolder ? MOVEFILE_WRITE_THROUGH : 0);
    if (!::MoveFileExW(win::wide(temporary_), win::wide(target_), flags))
        return SysError::last();
    temporary_.clear();
    return {};
}

} // namespace platform
