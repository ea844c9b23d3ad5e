#include "singlecopy.h"

#include "platform/fileinfo.h"

std::optional<platform::LockFile>
claimInstallationFolder(const QString& folder, const std::function<void(const QString&)>& tell) {
    platform::LockFile lock;
    if (folder.isEmpty())
        return lock;
    const QString path = folder + platform::sep() + QStringLiteral("tvayarlar.lock");
    if (platform::LockFile::take(path, lock) != platform::LockFile::Outcome::HeldByAnother)
        return lock;
    tell(QStringLiteral("Another copy of the program is already running in \"%1\". Use that "
                        "copy, or close it before starting the program again.")
             .arg(folder));
    return std::nullopt;
}
