/*
 * Keeps one running copy per folder by taking a lock file in each folder the copy works in. When
 * another copy holds one, the operator is told through the callback and the caller gets nothing.
 */
#include "singlecopy.h"

#include "platform/fileinfo.h"

#include <QCoreApplication>
#include <QStringList>

std::optional<platform::LockFile>
claimInstallationFolder(const QString& folder, const std::function<void(const QString&)>& tell) {
    platform::LockFile lock;
    // An empty folder path gives a default lock object without touching the disk.
    if (folder.isEmpty())
        return lock;
    const QString path = folder + platform::sep() + QStringLiteral("tvayarlar.lock");
    // Only a lock held by another copy stops the start; any other outcome lets the run go on.
    if (platform::LockFile::take(path, lock) != platform::LockFile::Outcome::HeldByAnother)
        return lock;
    tell(QCoreApplication::translate("App", "Another copy of the program is already running in "
                                            "\"%1\". Use that copy, or close it before starting "
                                            "the program again.")
             .arg(folder));
    return std::nullopt;
}

std::optional<std::vector<platform::LockFile>>
claimProgramFolders(const QString& current, const QString& programFolder,
                    const std::function<void(const QString&)>& tell) {
    QStringList folders{current};
    // When both paths name the same folder it is listed once, so its lock is taken only once.
    if (!platform::isSameFolder(current, programFolder))
        folders << programFolder;
    std::vector<platform::LockFile> locks;
    for (const QString& folder : folders) {
        auto lock = claimInstallationFolder(folder, tell);
        // Locks already taken stay in the local vector and end with it.
        if (!lock)
            return std::nullopt;
        locks.push_back(std::move(*lock));
    }
    return locks;
}
