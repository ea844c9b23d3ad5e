#include "fileinfo.h"

#include "handle_win.h"

#include <QCoreApplication>
#include <QDir>

#include <string>

namespace platform {

namespace {

// The attributes of what path names, a link followed to its target.
DWORD attributesFollowing(const QString& path) {
    const DWORD attributes = ::GetFileAttributesW(win::wide(path));
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return attributes;
    const win::UniqueHandle target(
        ::CreateFileW(win::wide(path), FILE_READ_ATTRIBUTES,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!target.valid() || !::GetFileInformationByHandle(target.get(), &info))
        return INVALID_FILE_ATTRIBUTES;
    return info.dwFileAttributes;
}

} // namespace

QString currentFolder() {
    std::wstring buf(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetCurrentDirectoryW(static_cast<DWORD>(buf.size()), buf.data());
        if (n == 0)
            return {};
        if (n < buf.size()) {
            buf.resize(n);
            break;
        }
        buf.resize(n);
    }
    QString path = QString::fromStdWString(buf);
    // "C:\" keeps its separator; every other folder is given without one.
    if (path.size() > 3 && path.endsWith(sep()))
        path.chop(1);
    return path;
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

bool createFolder(const QString& path) {
    return ::CreateDirectoryW(win::wide(path), nullptr) != 0;
}

QString systemErrorText(int error) {
    wchar_t* buffer = nullptr;
    const DWORD n = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    QString text = n == 0 ? QStringLiteral("System error %1").arg(error)
                          : QString::fromWCharArray(buffer, static_cast<qsizetype>(n));
    ::LocalFree(buffer);
    // The system's texts end in ".\r\n"; strerror's, which the callers are written for, do not.
    while (!text.isEmpty() && (text.back().isSpace() || text.back() == u'.'))
        text.chop(1);
    return text;
}

} // namespace platform
