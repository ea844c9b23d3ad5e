#include "fileinfo.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {
bool statFollowing(const QString& path, struct stat& st) {
    const QByteArray native = QFile::encodeName(path);
    return !native.isEmpty() && ::stat(native.constData(), &st) == 0;
}
} // namespace

QString currentFolder() {
    std::string buf(4096, '\0');
    while (::getcwd(buf.data(), buf.size()) == nullptr) {
        if (errno != ERANGE)
            return {};
        buf.resize(buf.size() * 2);
    }
    QString path = QFile::decodeName(buf.c_str());
    if (path.size() > 1 && path.endsWith(sep()))
        path.chop(1);
    return path;
}

QString programFilePath() {
    return QCoreApplication::applicationFilePath();
}

bool fileExists(const QString& path) {
    struct stat st {};
    return statFollowing(path, st) && !S_ISDIR(st.st_mode);
}

bool folderExists(const QString& path) {
    struct stat st {};
    return statFollowing(path, st) && S_ISDIR(st.st_mode);
}

bool createFolder(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    return ::mkdir(native.constData(), 0777) == 0;
}

QString systemErrorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace platform
