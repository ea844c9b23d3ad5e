#pragma once
// Questions about the file system and the process's own place in it.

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

// The current folder, without a trailing separator (except for the root itself).
QString currentFolder();

// Full path of the running program file.
QString programFilePath();

// A file exists at path: a link to a file counts, a folder does not.
bool fileExists(const QString& path);

// A folder exists at path: a link to a folder counts.
bool folderExists(const QString& path);

// Creates one folder level; the outcome is reported, callers may ignore it.
bool createFolder(const QString& path);

// The system's text for an error number (errno; on Windows the system's error code).
QString systemErrorText(int error);

} // namespace platform
