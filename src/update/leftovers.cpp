#include "leftovers.h"

#include "archive/stagedextraction.h"
#include "common/installationfolders.h"
#include "platform/folderlisting.h"
#include "platform/heldfolder.h"
#include "platform/replacementfile.h"

namespace update {

namespace {

using platform::HeldFolder;

bool isA(const HeldFolder& folder, const QString& name, HeldFolder::Kind kind) {
    HeldFolder::Entry entry;
    return !folder.entryOf(name, entry) && entry.kind == kind;
}

// Only a staging folder that holds nothing but its numbered files is ours to remove.
void removeStagingFolder(const HeldFolder& folder, const QString& name) {
    HeldFolder staging;
    if (folder.openSubFolder(name, false, staging))
        return;
    QStringList staged;
    platform::FolderListing listing(staging);
    QString entry;
    while (listing.next(entry)) {
        if (!isStagedFileName(entry) || !isA(staging, entry, HeldFolder::Kind::File))
            return;
        staged << entry;
    }
    for (const QString& file : staged)
        (void)staging.removeFile(file);
    (void)folder.removeFolder(name);
}

void removeFrom(const HeldFolder& folder) {
    platform::FolderListing listing(folder);
    QString name;
    while (listing.next(name)) {
        if (platform::ReplacementFile::isTemporaryName(name)) {
            if (isA(folder, name, HeldFolder::Kind::File))
                (void)folder.removeFile(name);
        } else if (isStagingFolderName(name) && isA(folder, name, HeldFolder::Kind::Folder)) {
            removeStagingFolder(folder, name);
        }
    }
}

} // namespace

void removeLeftovers(const QString& installationFolder) {
    HeldFolder folder;
    if (HeldFolder::open(installationFolder, folder))
        return;
    removeFrom(folder);
    HeldFolder report; // a link there leads elsewhere and is left alone
    if (!folder.openSubFolder(folders::report, false, report))
        removeFrom(report);
}

} // namespace update
