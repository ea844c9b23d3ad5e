#pragma once
// Questions about the file system and the process's own place in it.

#include "syserror.h"

#include <QString>

namespace platform {

// The native separator, standing where the Windows program had "\".
inline QString sep() {
#ifdef _WIN32
    return QStringLiteral("\\");
#else
    return QStringLiteral("/");
#endif
}

// A character that separates the parts of a path: "/", and on Windows "\" as well.
inline bool isSeparator(QChar c) {
#ifdef _WIN32
    return c == u'/' || c == u'\\';
#else
    return c == u'/';
#endif
}

// The current folder, without a trailing separator (except for the root itself). It cannot
// be read when it has been removed, or a folder on the way may not be entered.
SysError currentFolder(QString& folder);
// The same, empty when it cannot be read.
inline QString currentFolder() {
    QString folder;
    (void)currentFolder(folder);
    return folder;
}

// Full path of the running program file.
QString programFilePath();

// The absolute path of path, with the system's separators.
QString absoluteNativePath(const QString& path);

// The path of the file called name in the folder that holds filePath, with the system's
// separators.
QString fileBeside(const QString& filePath, const QString& name);

// A file exists at path: a link to a file counts, a folder does not.
bool fileExists(const QString& path);

// A folder exists at path: a link to a folder counts.
bool folderExists(const QString& path);

// a and b name one and the same existing folder, however each is written (links followed).
bool isSameFolder(const QString& a, const QString& b);

// Users other than the file's owner may change it: its group or others have write permission,
// or on Windows its access control list gives a write right to anyone but the owner, the
// Administrators and SYSTEM (or has no list at all). False when the file cannot be looked at.
bool othersMayWrite(const QString& path);

// Creates one folder level.
SysError createFolder(const QString& path);

} // namespace platform
