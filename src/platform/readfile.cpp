/*
 * Builds the messages for a file that cannot be opened or read, and reads a whole file in 64 KiB
 * chunks.
 */
#include "readfile.h"

#include "fileinfo.h"

#include <array>

namespace platform {

Failure fileOpenFailure(const QString& path, int error) {
    return Failure(QStringLiteral("Cannot open file \"%1\". %2").arg(path, systemErrorText(error)));
}

void ReadFile::failRead(int error) const {
    throw Failure(QStringLiteral("Cannot read file \"%1\". %2").arg(path_, systemErrorText(error)));
}

QByteArray ReadFile::readAll() {
    QByteArray all;
    std::array<char, 65536> buffer{};
    // The loop ends when a read gives 0 bytes, the end of the file.
    while (const qint64 n = read(buffer.data(), buffer.size()))
        all.append(buffer.data(), n);
    return all;
}

} // namespace platform
