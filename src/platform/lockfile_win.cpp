#include "lockfile.h"

#include "handle_win.h"

namespace platform {

// A byte-range lock belongs to the handle, so that a second open in the same process is
// refused as well; the handle is not inherited by the programs started later.
LockFile::Outcome LockFile::take(const QString& path, LockFile& out) {
    win::UniqueHandle file(::CreateFileW(
        win::wide(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file.valid())
        return Outcome::Unavailable;
    OVERLAPPED first{};
    if (!::LockFileEx(file.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                      &first))
        return ::GetLastError() == ERROR_LOCK_VIOLATION ? Outcome::HeldByAnother
                                                        : Outcome::Unavailable;
    out.fd_ = win::descriptorOf(std::move(file), _O_RDONLY);
    return out.fd_.valid() ? Outcome::Taken : Outcome::Unavailable;
}

} // namespace platform
