/*
 * Builds absolute paths with the system's separators through QFileInfo and QDir.
 */
#include "fileinfo.h"

#include <QDir>
#include <QFileInfo>

namespace platform {

QString fileBeside(const QString& filePath, const QString& name) {
    // For "a/b.txt" and "c.ini" the result is the absolute form of "a/c.ini".
    return absoluteNativePath(QFileInfo(filePath).absolutePath() + QLatin1Char('/') + name);
}

QString absoluteNativePath(const QString& path) {
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

} // namespace platform
