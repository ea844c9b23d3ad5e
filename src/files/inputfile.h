#pragma once
// A file read by the update steps and the publisher; a failure is raised with the operator's
// texts "Cannot open file "<path>". <reason>" and "Cannot read file "<path>". <reason>".

#include "platform/readfile.h"

#include <QByteArray>
#include <QString>

class InputFile {
  public:
    using Sharing = platform::ReadFile::Sharing;
    explicit InputFile(const QString& path, Sharing sharing = Sharing::everything);

    [[nodiscard]] const QString& path() const { return path_; }
    // For a library that reads the file itself.
    [[nodiscard]] int descriptor() const { return file_.descriptor(); }
    // Reads from the current position: up to size bytes, 0 at the end.
    qint64 read(char* buffer, qint64 size);
    // Reads at offset without moving the current position; fewer than size bytes only at the end.
    qint64 readAt(qint64 offset, char* buffer, qint64 size);
    // Everything from the current position to the end.
    QByteArray readAll();
    // Back to the first byte.
    void rewind();

  private:
    void check(platform::SysError error) const;
    platform::ReadFile file_;
    QString path_;
};
