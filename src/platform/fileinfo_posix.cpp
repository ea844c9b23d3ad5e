/*
 * Answers file-system questions on POSIX with stat, which follows links, so a link counts as what
 * it points to. Paths are encoded with QFile::encodeName, and an empty encoding counts as a failed
 * stat.
 */
#include "fileinfo.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {
bool statFollowing(const QString& path, struct stat& st) {
    const QByteArray native = QFile::encodeName(path);
    return !native.isEmpty() && ::stat(native.constData(), &st) == 0;
}
} // namespace

SysError currentFolder(QString& folder) {
    std::string buf(4096, '\0');
    // getcwd fails with ERANGE when the buffer is too small. The buffer then doubles, 4096 to 8192
    // and on, until the path fits, and any other error is returned.
    while (::getcwd(buf.data(), buf.size()) == nullptr) {
        if (errno != ERANGE)
            return SysError::last();
        buf.resize(buf.size() * 2);
    }
    folder = QFile::decodeName(buf.c_str());
    // "/" stays as it is, while "/home/" becomes "/home".
    if (folder.size() > 1 && folder.endsWith(sep()))
        folder.chop(1);
    return {};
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

bool isSameFolder(const QString& a, const QString& b) {
    struct stat first {};
    struct stat second {};
    // The same device and inode mean the same folder, whatever path reaches it.
    return statFollowing(a, first) && statFollowing(b, second) && S_ISDIR(first.st_mode) &&
           S_ISDIR(second.st_mode) && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

bool othersMayWrite(const QString& path) {
    struct stat st {};
    // Only the group and other write bits count; the owner's own bit does not.
    return statFollowing(path, st) && (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

SysError createFolder(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    // The 0777 permissions are narrowed by the process's umask.
    return ::mkdir(native.constData(), 0777) == 0 ? SysError() : SysError::last();
}

} // namespace platform
