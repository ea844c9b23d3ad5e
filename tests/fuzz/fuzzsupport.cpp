/*
 * Helpers shared by the fuzz targets. A failed check prints what broke, with its place, and
 * aborts. One scratch folder is made on first use and kept for the whole process. Scratch files
 * are written or read whole.
 */
#include "fuzzsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace fuzz {

void broken(const char* what, const char* file, int line) {
    std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", what, file, line);
    std::abort();
}

const QString& scratch() {
    // tmpfs makes the many small synced writes of the readers cheap.
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                 ? QStringLiteral("/dev/shm/tvfuzz-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/tvfuzz-XXXXXX"));
    // Both statics are set up once, on the first call; an invalid folder stops the run at that
    // first call.
    static const QString path = dir.path();
    if (!dir.isValid())
        broken("a scratch folder can be made", __FILE__, __LINE__);
    return path;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // A short write counts as a failure, so a target never goes on with a file that holds less
    // than its input.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        broken("a scratch file can be written", __FILE__, __LINE__);
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    // A missing or unreadable file reads as empty instead of stopping the run.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void removeTree(const QString& folder) {
    QDir(folder).removeRecursively();
}

} // namespace fuzz
