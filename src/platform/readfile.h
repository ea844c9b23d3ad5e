#pragma once
// Files opened for reading, and the failure of a file that cannot be opened.

#include "common/failure.h"

#include <QByteArray>
#include <QString>

namespace platform {

// "Cannot open file "<path>". <the system's reason>"
Failure fileOpenFailure(const QString& path, int error);

// A file open for reading; it closes itself. A failing read raises a Failure that names the
// file.
class ReadFile {
  public:
    // Opens path, or raises the file-open failure.
    explicit ReadFile(const QString& path);
    ~ReadFile();
    ReadFile(ReadFile&& other) noexcept;
    ReadFile& operator=(ReadFile&& other) noexcept;
    ReadFile(const ReadFile&) = delete;
    ReadFile& operator=(const ReadFile&) = delete;

    [[nodiscard]] const QString& path() const { return path_; }
    // For a library that reads the file itself.
    [[nodiscard]] int descriptor() const { return fd_; }

    // Reads from the current position: up to size bytes, 0 at the end.
    qint64 read(char* buffer, qint64 size);
    // Reads at offset without moving the current position; fewer than size bytes only at the end.
    qint64 readAt(qint64 offset, char* buffer, qint64 size);
    // Everything from the current position to the end.
    QByteArray readAll();
    // Back to the first byte.
    void rewind();

  private:
    [[noreturn]] void failRead(int error) const;

    int fd_ = -1;
    QString path_;
};

} // namespace platform
