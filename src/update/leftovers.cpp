#include "leftovers.h"

#include "platform/fileinfo.h"
#include "platform/folderlisting.h"
#include "platform/heldfolder.h"

#include <QRegularExpression>

namespace update {

namespace {

using platform::HeldFolder;

// The names that platform::copyFileReplacing (mkostemp) and QSaveFile give their temporary
// files, and that the archive reader gives its staging folders and the files in them.
const QRegularExpression copyTemporary(QStringLiteral("^\\.tvcopy-[A-Za-z0-9]{6}$"));
const QRegularExpression stagingFolder(QStringLiteral("^\\.tvayarlar-extract-[0-9a-z]{1,13}$"));
const QRegularExpression stagedFile(QStringLiteral("^[0-9]+$"));

QRegularExpression wholeFileTemporary(const QStringList& names) {
    QStringList alternatives;
    for (const QString& n : names)
        if (!n.isEmpty())
            alternatives << QRegularExpression::escape(n);
    if (alternatives.isEmpty())
        return QRegularExpression(QStringLiteral("(?!)"));
    return QRegularExpression(QStringLiteral("^(%1)\\.[A-Za-z]{6}$").arg(alternatives.join('|')));
}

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
        if (!stagedFile.match(entry).hasMatch() || !isA(staging, entry, HeldFolder::Kind::File))
            return;
        staged << entry;
    }
    for (const QString& file : staged)
        (void)staging.removeFile(file);
    (void)folder.removeFolder(name);
}

void removeFrom(const QString& path, const QRegularExpression& wholeFile) {
    HeldFolder folder;
    if (HeldFolder::open(path, folder))
        return;
    platform::FolderListing listing(folder);
    QString name;
    while (listing.next(name)) {
        if (copyTemporary.match(name).hasMatch() || wholeFile.match(name).hasMatch()) {
            if (isA(folder, name, HeldFolder::Kind::File))
                (void)folder.removeFile(name);
        } else if (stagingFolder.match(name).hasMatch() &&
                   isA(folder, name, HeldFolder::Kind::Folder)) {
            removeStagingFolder(folder, name);
        }
    }
}

} // namespace

void removeLeftovers(const QString& installationFolder, const QStringList& wholeFileNames) {
    const QRegularExpression wholeFile = wholeFileTemporary(wholeFileNames);
    removeFrom(installationFolder, wholeFile);
    removeFrom(installationFolder + platform::sep() + QStringLiteral("report"), wholeFile);
}

} // namespace update
