/*
 * Answers file-system questions on Windows. Links are followed by opening the path with
 * FILE_FLAG_BACKUP_SEMANTICS, which lets folders be opened too, and reading its information
 * through the handle. Folders are told apart by their volume serial number and file index.
 * othersMayWrite reads the path's owner and access list and hands them to win::othersMayWrite.
 */
#include "fileinfo.h"

#include "accesscontrol_win.h"
#include "handle_win.h"

#include <aclapi.h>

#include <QCoreApplication>
#include <QDir>

#include <string>

namespace platform {

namespace {

// The attributes of what path names, a link followed to its target.
DWORD attributesFollowing(const QString& path) {
    const DWORD attributes = ::GetFileAttributesW(win::wide(path));
    // Without the reparse-point mark the attributes already describe the file itself, so only
    // links cost a handle.
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return attributes;
    // CreateFileW without FILE_FLAG_OPEN_REPARSE_POINT opens the link's target; a link whose
    // target is gone fails here and gives INVALID_FILE_ATTRIBUTES.
    const win::UniqueHandle target(
        ::CreateFileW(win::wide(path), FILE_READ_ATTRIBUTES,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!target.valid() || !::GetFileInformationByHandle(target.get(), &info))
        return INVALID_FILE_ATTRIBUTES;
    return info.dwFileAttributes;
}

// The volume and the file index tell a folder apart, whatever name it is reached by.
bool folderIdentity(const QString& path, BY_HANDLE_FILE_INFORMATION& info) {
    const win::UniqueHandle folder(
        ::CreateFileW(win::wide(path), FILE_READ_ATTRIBUTES,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return folder.valid() && ::GetFileInformationByHandle(folder.get(), &info) &&
           (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace

SysError currentFolder(QString& folder) {
    std::wstring buf(MAX_PATH, L'\0');
    for (;;) {
        // When the path fits, n is the number of characters copied without the terminating null;
        // when it does not, n is the size needed with the null. A path of 300 characters in a 260
        // buffer returns 301; the buffer grows to 301, and the next call returns 300.
        const DWORD n = ::GetCurrentDirectoryW(static_cast<DWORD>(buf.size()), buf.data());
        if (n == 0)
            return SysError::last();
        if (n < buf.size()) {
            buf.resize(n);
            break;
        }
        buf.resize(n);
    }
    folder = QString::fromStdWString(buf);
    // "C:\" keeps its separator; every other folder is given without one.
    if (folder.size() > 3 && folder.endsWith(sep()))
        folder.chop(1);
    return {};
}

QString programFilePath() {
    return QDir::toNativeSeparators(QCoreApplication::applicationFilePath());
}

bool fileExists(const QString& path) {
    const DWORD attributes = attributesFollowing(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool folderExists(const QString& path) {
    const DWORD attributes = attributesFollowing(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool isSameFolder(const QString& a, const QString& b) {
    BY_HANDLE_FILE_INFORMATION first{};
    BY_HANDLE_FILE_INFORMATION second{};
    return folderIdentity(a, first) && folderIdentity(b, second) &&
           first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
           first.nFileIndexHigh == second.nFileIndexHigh &&
           first.nFileIndexLow == second.nFileIndexLow;
}

bool othersMayWrite(const QString& path) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // The descriptor is allocated by the system and is freed with LocalFree; a failure to read it
    // gives false.
    if (::GetNamedSecurityInfoW(win::wide(path), SE_FILE_OBJECT,
                                OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, nullptr,
                                nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS)
        return false;
    const bool others = win::othersMayWrite(descriptor);
    ::LocalFree(descriptor);
    return others;
}

SysError createFolder(const QString& path) {
    // CreateDirectoryW makes one level only, so a missing parent makes it fail.
    return ::CreateDirectoryW(win::wide(path), nullptr) ? SysError() : SysError::last();
}

} // namespace platform
