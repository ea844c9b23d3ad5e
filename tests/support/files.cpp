/*
 * Test helpers that read files whole and list folders and trees, hidden and system entries
 * included. They also make symbolic links, probe once whether links can be made, and set
 * permission bits.
 */
#include "files.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <filesystem>

#include <sys/stat.h>

namespace {
// Added to every listing so that hidden and system entries show, while . and .. never do.
constexpr QDir::Filters everyKind = QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
}

QByteArray readWholeFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList folderEntries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | everyKind, QDir::Name);
}

QStringList treeBelow(const QString& root, QDir::Filters filters) {
    QStringList found;
    const QDir base(root);
    QDirIterator it(root, filters | everyKind, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << base.relativeFilePath(it.next());
    found.sort();
    return found;
}

bool makeSymLink(const QString& target, const QString& link) {
    // The path is handed over in native form: wide characters on Windows, the local file-name
    // encoding elsewhere.
    const auto native = [](const QString& path) {
#ifdef _WIN32
        return std::filesystem::path(path.toStdWString());
#else
        return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
    };
    std::error_code error;
    // The target's kind picks a folder link or a file link; a target that does not exist gets a
    // file link.
    if (QFileInfo(target).isDir())
        std::filesystem::create_directory_symlink(native(target), native(link), error);
    else
        std::filesystem::create_symlink(native(target), native(link), error);
    return !error;
}

bool symLinksAvailable() {
    // Probed once per process by linking a new file in a temporary folder, which is removed when
    // the lambda returns.
    static const bool available = [] {
        const QTemporaryDir dir;
        QFile(dir.filePath(QStringLiteral("target"))).open(QIODevice::WriteOnly);
        return makeSymLink(dir.filePath(QStringLiteral("target")),
                           dir.filePath(QStringLiteral("link")));
    }();
    return available;
}

void setMode(const QString& path, mode_t mode) {
    if (::chmod(QFile::encodeName(path).constData(), mode) != 0)
        qFatal("cannot chmod %s", qPrintable(path));
}
