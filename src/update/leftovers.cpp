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

// With below, the folders in folder are cleaned up too, and theirs: the report templates lie
// in folders of their own. Links are never followed.
void removeFrom(const HeldFolder& folder, bool below) {
    QStringList subFolders;
    platform::FolderListing listing(folder);
    QString name;
    while (listing.next(name)) {
        if (platform::ReplacementFile::isTemporaryName(name)) {
            if (isA(folder, name, HeldFolder::Kind::File))
                (void)folder.removeFile(name);
        } else if (isStagingFolderName(name) && isA(folder, name, HeldFolder::Kind::Folder)) {
            removeStagingFolder(folder, name);
        } else if (below && isA(folder, name, HeldFolder::Kind::Folder)) {
            subFolders << name;
        }
    }
    for (const QString& sub : subFolders) {
        HeldFolder inner;
        if (!folder.openSubFolder(sub, false, inner))
            removeFrom(inner, true);
    }
}

} // namespace

void removeLeftovers(const QString& installationFolder) {
    HeldFolder here;
    if (HeldFolder::open(installationFolder, here))
        return;
    removeFrom(here, false);
    HeldFolder report;
    if (!here.openSubFolder(folders::report, false, report))
        removeFrom(report, true);
}

} // namespace update
