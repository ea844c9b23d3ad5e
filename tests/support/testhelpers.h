#pragma once
// Small helpers that several tests share.

#include <QByteArray>
#include <QString>

#include <functional>
#include <sys/resource.h>

// The message of the Failure that step raises, or the empty text when it raises none.
QString failureOf(const std::function<void()>& step);

// The text in UTF-16 with its byte-order mark, little- or big-endian.
QByteArray utf16WithMark(const QString& text, bool bigEndian = false);

// Files written by this process may not grow beyond the given size while the object lives,
// as on a full disk.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit saved_{};
    void (*previousHandler_)(int) = nullptr;
};
