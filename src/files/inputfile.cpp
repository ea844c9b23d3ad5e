/*
 * Wraps platform::ReadFile so each system error becomes a Failure with the path: the constructor's
 * as cannotOpenFile, and those of read, readAt and rewind, through check, as cannotReadFile.
 */
#include "inputfile.h"

#include "common/filefailure.h"

#include <array>

InputFile::InputFile(const QString& path, Sharing sharing) : path_(path) {
    if (const platform::SysError e = platform::ReadFile::open(path, file_, sharing))
        throw cannotOpenFile(path, e.text());
}

void InputFile::check(platform::SysError error) const {
    if (error)
        throw cannotReadFile(path_, error.text());
}

qint64 InputFile::read(char* buffer, qint64 size) {
    qint64 got = 0;
    check(file_.read(buffer, size, got));
    return got;
}

qint64 InputFile::readAt(qint64 offset, char* buffer, qint64 size) {
    qint64 got = 0;
    check(file_.readAt(offset, buffer, size, got));
    return got;
}

QByteArray InputFile::readAll() {
    QByteArray all;
    std::array<char, 65536> buffer{};
    // Reads 64 KiB pieces until read returns 0 at the end; a failure midway throws and drops what
    // was gathered.
    while (const qint64 n = read(buffer.data(), buffer.size()))
        all.append(buffer.data(), n);
    return all;
}

void InputFile::rewind() {
    check(file_.rewind());
}
