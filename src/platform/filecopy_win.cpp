/*
 * Copies a file onto destination on Windows. The source is opened for reading and checked not to
 * be a folder, and its bytes are written to a new temporary file in destination's folder. That
 * file is flushed, closed and moved over destination with write-through. TemporaryFile deletes the
 * temporary on any early return and is told to keep it only after the move succeeds.
 * createTemporary draws random names until one can be created new.
 */
#include "filecopy.h"

#include "fileinfo.h"
#include "handle_win.h"

#include <QRandomGenerator>

#include <array>

namespace platform {

namespace {

CopyResult failed(DWORD error) {
    return {static_cast<int>(error), systemErrorText(static_cast<int>(error))};
}

DWORD copyBytes(HANDLE from, HANDLE to) {
    std::array<char, std::size_t{64} * 1024> buf;
    for (;;) {
        DWORD n = 0;
        if (!::ReadFile(from, buf.data(), static_cast<DWORD>(buf.size()), &n, nullptr))
            return ::GetLastError();
        if (n == 0)
            return 0;
        // WriteFile may write less than it was asked to, so the inner loop goes on from done until
        // the whole block is out.
        for (DWORD done = 0; done < n;) {
            DWORD written = 0;
            if (!::WriteFile(to, buf.data() + done, n - done, &written, nullptr))
                return ::GetLastError();
            done += written;
        }
    }
}

// Removes the temporary file unless it has been moved into place.
class TemporaryFile {
  public:
    explicit TemporaryFile(QString path) : path_(std::move(path)) {}
    ~TemporaryFile() {
        if (path_.isEmpty())
            return;
        ::SetFileAttributesW(win::wide(path_), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileW(win::wide(path_));
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    void keep() { path_.clear(); }

  private:
    QString path_;
};

// A new file beside destination, under a name no other file has.
win::UniqueHandle createTemporary(const QString& destination, QString& path) {
    // The later of either separator ends the folder: "C:\a\b.txt" gives cut 4 and folder "C:\a\".
    // With no separator the folder is empty, so the name is relative.
    const qsizetype cut = std::max(destination.lastIndexOf(u'\\'), destination.lastIndexOf(u'/'));
    const QString folder = cut < 0 ? QString() : destination.left(cut + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The name is a random 64-bit number written in base 36, and up to 100 names are tried.
        path = folder + QStringLiteral(".tvcopy-") +
               QString::number(QRandomGenerator::global()->generate64(), 36);
        win::UniqueHandle out(::CreateFileW(win::wide(path), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                            FILE_ATTRIBUTE_NORMAL, nullptr));
        // Only ERROR_FILE_EXISTS from CREATE_NEW, a name already taken, leads to another try. Any
        // other outcome, a handle or a different error, is returned as it is.
        if (out.valid() || ::GetLastError() != ERROR_FILE_EXISTS)
            return out;
    }
    return {};
}

} // namespace

CopyResult copyFileReplacing(const QString& source, const QString& destination) {
    if (source.isEmpty() || destination.isEmpty())
        return failed(ERROR_FILE_NOT_FOUND);
    // FILE_SHARE_DELETE lets others delete or rename the source while it is read.
    const win::UniqueHandle in(::CreateFileW(win::wide(source), GENERIC_READ,
                                             FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                             OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!in.valid())
        return failed(::GetLastError());
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(in.get(), &info))
        return failed(::GetLastError());
    // A folder as source is reported as access denied.
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return failed(ERROR_ACCESS_DENIED);

    QString temporaryPath;
    win::UniqueHandle out = createTemporary(destination, temporaryPath);
    if (!out.valid())
        return failed(::GetLastError());
    TemporaryFile temporary(temporaryPath);

    if (const DWORD error = copyBytes(in.get(), out.get()))
        return failed(error);
    if (!::FlushFileBuffers(out.get()))
        return failed(::GetLastError());
    // The temporary was opened with no sharing, so its handle is closed before the attribute
    // change and the move.
    out.reset();
    // The read-only mark travels with the copy, as the system's own copy keeps it.
    if (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
        ::SetFileAttributesW(win::wide(temporaryPath), FILE_ATTRIBUTE_READONLY);
    // MOVEFILE_WRITE_THROUGH returns only once the move has reached the disk.
    if (!::MoveFileExW(win::wide(temporaryPath), win::wide(destination),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return failed(::GetLastError());
    temporary.keep();
    return {};
}

} // namespace platform
