#include "heldfolder.h"

#include "handle_win.h"
#include "windowsnames.h"

#include <winternl.h>

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

// Every name below a held folder is opened relative to the folder's handle with the system's
// native call, which takes one path component and, told so, opens a reparse point (junction or
// link) itself instead of following it: no write can pass through one.
namespace platform {

namespace {

constexpr DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD folderAccess =
    FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE;

struct Open {
    ACCESS_MASK access;
    ULONG disposition;
    ULONG options;
    ULONG attributes = FILE_ATTRIBUTE_NORMAL;
};

// The native calls take a name as it stands. A name found in a listing may be opened as it
// stands, but none that leads elsewhere: a separator, "." or "..", or a ":", which would open a
// stream of a file. A name to be made must be one that the rest of Windows can use as written
// (windowsnames.h): "a." would give a file that other programs cannot name. A longer name than
// a file system holds is refused here, the same for every call: wine would look it up and
// answer that it is not there.
DWORD nameError(const QString& name, bool making) {
    if (name.isEmpty() || name == u"." || name == u".." || name.contains(u'\\') ||
        name.contains(u'/') || name.contains(u':') || (making && !isWindowsName(name)))
        return ERROR_INVALID_NAME;
    return name.size() > 255 ? ERROR_FILENAME_EXCED_RANGE : 0;
}

// Opens or creates name in folder; answers the system's error code, 0 on success.
DWORD openAt(HANDLE folder, const QString& name, const Open& how, win::UniqueHandle& out) {
    if (const DWORD e = nameError(name, how.disposition != FILE_OPEN))
        return e;
    UNICODE_STRING objectName{};
    objectName.Buffer = const_cast<PWSTR>(win::wide(name));
    objectName.Length = static_cast<USHORT>(name.size() * sizeof(wchar_t));
    objectName.MaximumLength = objectName.Length;
    OBJECT_ATTRIBUTES attributes{};
    InitializeObjectAttributes(&attributes, &objectName, OBJ_CASE_INSENSITIVE, folder, nullptr);
    IO_STATUS_BLOCK status{};
    HANDLE handle = nullptr;
    const NTSTATUS result = ::NtCreateFile(
        &handle, how.access, &attributes, &status, nullptr, how.attributes, shareAll,
        how.disposition, how.options | FILE_OPEN_REPARSE_POINT | FILE_SYNCHRONOUS_IO_NONALERT,
        nullptr, 0);
    if (result < 0)
        return ::RtlNtStatusToDosError(result);
    out = win::UniqueHandle(handle);
    return 0;
}

DWORD attributesOf(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info{};
    return ::GetFileInformationByHandle(handle, &info) ? info.dwFileAttributes
                                                       : INVALID_FILE_ATTRIBUTES;
}

// Opens the folder name in folder, or creates it; a reparse point there is refused.
DWORD openFolderAt(HANDLE folder, const QString& name, ULONG disposition, win::UniqueHandle& out) {
    win::UniqueHandle sub;
    if (const DWORD e = openAt(folder, name, {folderAccess, disposition, FILE_DIRECTORY_FILE}, sub))
        return e;
    if (attributesOf(sub.get()) & FILE_ATTRIBUTE_REPARSE_POINT)
        return ERROR_CANT_RESOLVE_FILENAME;
    out = std::move(sub);
    return 0;
}

bool isRealFolder(DWORD attributes) {
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

SysError errorOf(DWORD code) {
    return SysError(static_cast<int>(code));
}

// Removes name from folder through a handle on the name itself: a real folder only when
// folderWanted, anything else (a link to a folder included) only when not.
SysError removeAt(HANDLE folder, const QString& name, bool folderWanted) {
    win::UniqueHandle target;
    if (const DWORD e = openAt(folder, name,
                               {DELETE | FILE_READ_ATTRIBUTES | SYNCHRONIZE, FILE_OPEN, 0}, target))
        return errorOf(e);
    const DWORD attributes = attributesOf(target.get());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return SysError::last();
    if (isRealFolder(attributes) != folderWanted)
        return SysError(folderWanted ? ERROR_DIRECTORY : ERROR_ACCESS_DENIED);
    FILE_DISPOSITION_INFO disposition{TRUE};
    if (!::SetFileInformationByHandle(target.get(), FileDispositionInfo, &disposition,
                                      sizeof(disposition)))
        return SysError::last();
    return {};
}

HeldFolder::Kind kindOfAttributes(DWORD attributes) {
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return HeldFolder::Kind::Link;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return HeldFolder::Kind::Folder;
    return attributes & FILE_ATTRIBUTE_DEVICE ? HeldFolder::Kind::Other : HeldFolder::Kind::File;
}

qsizetype nextSeparator(const QString& path, qsizetype from) {
    for (qsizetype i = from; i < path.size(); ++i)
        if (path.at(i) == u'\\' || path.at(i) == u'/')
            return i;
    return -1;
}

HANDLE handleOf(const UniqueFd& fd) {
    return win::handleOf(fd.get());
}

} // namespace

SysError HeldFolder::openCreating(const QString& path, HeldFolder& out) {
    if (path.isEmpty())
        return SysError(ERROR_PATH_NOT_FOUND);
    SysError createError;
    for (qsizetype end = 0; end >= 0;) {
        end = nextSeparator(path, end + 1);
        const QString prefix = end < 0 ? path : path.left(end);
        if (!prefix.endsWith(u':') && !::CreateDirectoryW(win::wide(prefix), nullptr) &&
            ::GetLastError() != ERROR_ALREADY_EXISTS)
            createError = SysError::last();
    }
    win::UniqueHandle folder(::CreateFileW(win::wide(path), folderAccess, shareAll, nullptr,
                                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!folder.valid())
        return createError ? createError : SysError::last();
    out = HeldFolder(win::descriptorOf(std::move(folder), _O_RDONLY));
    return out.fd_.valid() ? SysError() : errorOf(ERROR_TOO_MANY_OPEN_FILES);
}

SysError HeldFolder::open(const QString& path, HeldFolder& out) {
    if (path.isEmpty())
        return SysError(ERROR_PATH_NOT_FOUND);
    win::UniqueHandle folder(::CreateFileW(win::wide(path), folderAccess, shareAll, nullptr,
                                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!folder.valid())
        return SysError::last();
    if (!(attributesOf(folder.get()) & FILE_ATTRIBUTE_DIRECTORY))
        return errorOf(ERROR_DIRECTORY);
    out = HeldFolder(win::descriptorOf(std::move(folder), _O_RDONLY));
    return out.fd_.valid() ? SysError() : errorOf(ERROR_TOO_MANY_OPEN_FILES);
}

SysError HeldFolder::kindOf(const QString& name, Kind& kind) const {
    Entry entry;
    const SysError e = entryOf(name, entry);
    if (e.code() == ERROR_FILE_NOT_FOUND || e.code() == ERROR_PATH_NOT_FOUND) {
        kind = Kind::Missing;
        return {};
    }
    if (!e)
        kind = entry.kind;
    return e;
}

// The volume's serial number tells the file systems apart.
SysError HeldFolder::entryOf(const QString& name, Entry& out) const {
    win::UniqueHandle target;
    if (const DWORD e =
            openAt(handleOf(fd_), name, {FILE_READ_ATTRIBUTES | SYNCHRONIZE, FILE_OPEN, 0}, target))
        return errorOf(e);
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(target.get(), &info))
        return SysError::last();
    out = {kindOfAttributes(info.dwFileAttributes), quint64(info.dwVolumeSerialNumber)};
    return {};
}

SysError HeldFolder::openSubFolder(const QString& name, bool create, HeldFolder& out) const {
    win::UniqueHandle sub;
    if (const DWORD e = openFolderAt(handleOf(fd_), name, create ? FILE_OPEN_IF : FILE_OPEN, sub))
        return errorOf(e);
    out = HeldFolder(win::descriptorOf(std::move(sub), _O_RDONLY));
    return out.fd_.valid() ? SysError() : errorOf(ERROR_TOO_MANY_OPEN_FILES);
}

SysError HeldFolder::createUniqueSubFolder(const QString& prefix, QString& name,
                                           HeldFolder& out) const {
    for (int attempt = 0;; ++attempt) {
        const QString candidate = prefix + uniqueSuffix();
        win::UniqueHandle sub;
        const DWORD e = openFolderAt(handleOf(fd_), candidate, FILE_CREATE, sub);
        if (e == 0) {
            name = candidate;
            out = HeldFolder(win::descriptorOf(std::move(sub), _O_RDONLY));
            return out.fd_.valid() ? SysError() : errorOf(ERROR_TOO_MANY_OPEN_FILES);
        }
        if ((e != ERROR_FILE_EXISTS && e != ERROR_ALREADY_EXISTS) || attempt == 100)
            return errorOf(e);
    }
}

// Windows keeps no mode bits. Its read-only mark is not set for a file without write bits: a
// read-only installed file could not be replaced by the next update.
SysError HeldFolder::createFile(const QString& name, unsigned /*mode*/, WriteFile& out) const {
    win::UniqueHandle file;
    if (const DWORD e = openAt(
            handleOf(fd_), name,
            {GENERIC_WRITE | DELETE | SYNCHRONIZE, FILE_CREATE, FILE_NON_DIRECTORY_FILE}, file))
        return errorOf(e);
    UniqueFd fd = win::descriptorOf(std::move(file), _O_WRONLY);
    if (!fd.valid())
        return errorOf(ERROR_TOO_MANY_OPEN_FILES);
    out = WriteFile(std::move(fd));
    return {};
}

SysError HeldFolder::moveTo(const QString& name, const HeldFolder& to,
                            const QString& newName) const {
    if (const DWORD e = nameError(newName, true))
        return errorOf(e);
    win::UniqueHandle source;
    if (const DWORD e = openAt(handleOf(fd_), name, {DELETE | SYNCHRONIZE, FILE_OPEN, 0}, source))
        return errorOf(e);
    const auto nameBytes = static_cast<DWORD>(newName.size() * sizeof(wchar_t));
    std::vector<std::byte> buffer(sizeof(FILE_RENAME_INFO) + nameBytes);
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->ReplaceIfExists = TRUE;
    rename->RootDirectory = handleOf(to.fd_);
    rename->FileNameLength = nameBytes;
    std::copy_n(win::wide(newName), newName.size(), rename->FileName);
    // The native call takes the new name as it stands, relative to RootDirectory; the
    // SetFileInformationByHandle of wine reads it as a path of the current folder instead.
    IO_STATUS_BLOCK status{};
    constexpr auto fileRenameInformation = static_cast<FILE_INFORMATION_CLASS>(10);
    const NTSTATUS result = ::NtSetInformationFile(
        source.get(), &status, rename, static_cast<ULONG>(buffer.size()), fileRenameInformation);
    return result < 0 ? errorOf(::RtlNtStatusToDosError(result)) : SysError();
}

SysError HeldFolder::flushFile(const QString& name) const {
    win::UniqueHandle file;
    if (const DWORD e =
            openAt(handleOf(fd_), name,
                   {GENERIC_WRITE | SYNCHRONIZE, FILE_OPEN, FILE_NON_DIRECTORY_FILE}, file))
        return errorOf(e);
    return ::FlushFileBuffers(file.get()) ? SysError() : SysError::last();
}

// A folder's entries cannot be flushed through its handle on Windows; NTFS records a rename
// in its journal, and the files themselves are flushed by flushFile.
SysError HeldFolder::flush() const {
    return {};
}

SysError HeldFolder::removeFile(const QString& name) const {
    return removeAt(handleOf(fd_), name, false);
}

SysError HeldFolder::removeFolder(const QString& name) const {
    return removeAt(handleOf(fd_), name, true);
}

} // namespace platform
