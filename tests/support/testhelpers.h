#pragma once
// Small helpers that several tests share.

#include <QByteArray>
#include <QString>

#include <functional>
#ifndef _WIN32
#include <sys/resource.h>
#endif

// The message of the Failure that step raises, or the empty text when it raises none.
QString failureOf(const std::function<void()>& step);

// path with the system's own separators, as the program writes paths.
QString nativePath(const QString& path);

// The text in UTF-16 with its byte-order mark, little- or big-endian.
QByteArray utf16WithMark(const QString& text, bool bigEndian = false);

// Files written by this process may not grow beyond the given size while the object lives,
// as on a full disk. Windows has no such limit: there the object limits nothing.
class FileSizeLimit {
  public:
#ifdef _WIN32
    static constexpr bool supported = false;
#else
    static constexpr bool supported = true;
#endif
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
#ifndef _WIN32
    rlimit saved_{};
    void (*previousHandler_)(int) = nullptr;
#endif
};
