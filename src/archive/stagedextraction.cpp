/*
 * Carries out one all-or-nothing extraction: the constructor opens the target and makes a uniquely
 * named staging folder in it, stage hands out numbered files there for the reader to write, and
 * placeAll renames them into place. Before any rename, checkPlaces tests every staged path against
 * the other entries and against what already exists on disk, so a refused entry leaves the target
 * untouched. Files bound for the installation are flushed before the renames and their folders
 * after. The destructor removes whatever staged files and staging folder remain, whether or not
 * placeAll ran.
 */
#include "stagedextraction.h"

#include "platform/windowsnames.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <set>

namespace {

// Both createUniqueSubFolder and isUniqueSubFolderName take this prefix, so leftover staging
// folders can be recognised later.
const QString stagingPrefix = QStringLiteral(".tvayarlar-extract-");

} // namespace

Failure extractionFailure(const QString& archivePath, const QString& entry, const Text& reason) {
    return Failure(Text::translate("Archive", R"(Cannot extract "%1" from "%2". %3)")
                       .arg(entry, archivePath, reason));
}

bool isStagingFolderName(QStringView name) {
    return platform::HeldFolder::isUniqueSubFolderName(name, stagingPrefix);
}

// The staged files are numbered from 0 in the order of the archive.
bool isStagedFileName(QStringView name) {
    // Staged names are QString::number of the file's index, so only non-empty all-digit names
    // qualify.
    return !name.isEmpty() && std::all_of(name.begin(), name.end(), [](QChar c) {
        return c.unicode() >= u'0' && c.unicode() <= u'9';
    });
}

StagedExtraction::StagedExtraction(QString targetPath, QString archivePath)
    : archivePath_(std::move(archivePath)), targetPath_(std::move(targetPath)) {
    // A failure throws before the object is complete, so the destructor does not run for it.
    if (const platform::SysError e = platform::HeldFolder::openCreating(targetPath_, target_))
        failTarget(e);
    if (const platform::SysError e =
            target_.createUniqueSubFolder(stagingPrefix, stagingName_, staging_))
        failTarget(e);
}

StagedExtraction::~StagedExtraction() {
    // Errors are ignored since a destructor must not throw; after a full placeAll the staged names
    // are gone, so only the folder is left to remove.
    for (const Staged& f : files_)
        (void)staging_.removeFile(f.stagedName);
    (void)target_.removeFolder(stagingName_);
}

platform::WriteFile StagedExtraction::stage(const QString& entryName, const QStringList& path,
                                            unsigned mode) {
    // The index in files_ names the file, 0, 1, 2 and on, unique within this staging folder.
    const QString stagedName = QString::number(files_.size());
    platform::WriteFile out;
    if (const platform::SysError e = staging_.createFile(stagedName, mode, out))
        fail(entryName, Text(e.text()));
    // Recorded only after creation succeeds, so files_ lists just the staged files that were
    // created.
    files_.push_back({entryName, path, stagedName});
    return out;
}

void StagedExtraction::placeAll() {
    // Every check runs before anything moves, so a failure here leaves the target as it was.
    checkPlaces();
    const bool installed = installsFiles();
    if (installed)
        flushStaged();
    for (const Staged& f : files_) {
        const platform::HeldFolder* folder = &target_;
        platform::HeldFolder sub;
        // Every step but the last is a folder, opened and created when missing; sub keeps the
        // deepest one open while folder points at it.
        for (qsizetype i = 0; i + 1 < f.path.size(); ++i) {
            platform::HeldFolder next;
            if (const platform::SysError e = folder->openSubFolder(f.path[i], true, next))
                fail(f.entryName, Text(e.text()));
            sub = std::move(next);
            folder = &sub;
        }
        // The staging folder lies inside the target, so this rename never crosses file systems.
        if (const platform::SysError e = staging_.moveTo(f.stagedName, *folder, f.path.last()))
            fail(f.entryName, Text(e.text()));
        // Files directly in the target are covered by the single target_ flush at the end.
        if (installed && f.path.size() > 1)
            (void)folder->flush();
    }
    if (installed)
        (void)target_.flush();
}

QStringList StagedExtraction::placedPaths() const {
    QStringList paths;
    std::set<QString> seen;
    for (const Staged& f : files_) {
        const QString path = f.path.join(QLatin1Char('/'));
        // insert reports false for a path already seen, so a repeated entry keeps the place of its
        // first occurrence.
        if (seen.insert(path).second)
            paths << path;
    }
    return paths;
}

// What is unpacked beside its own package (into its folder or below) is scratch like the
// package; anything else lands in the installation.
bool StagedExtraction::installsFiles() const {
    // package is the archive's folder: archive C:/tmp/p.rar gives C:/tmp, so targets C:/tmp and
    // C:/tmp/x count as scratch and C:/app as installation.
    const QString package = QFileInfo(QDir::cleanPath(archivePath_)).absolutePath();
    const QString target = QDir::cleanPath(targetPath_);
    // The added '/' keeps C:/tmpx from counting as below C:/tmp.
    return target != package && !target.startsWith(package + QLatin1Char('/'));
}

void StagedExtraction::flushStaged() const {
    for (const Staged& f : files_)
        if (const platform::SysError e = staging_.flushFile(f.stagedName))
            fail(f.entryName, Text(e.text()));
}

void StagedExtraction::fail(const QString& entry, const Text& reason) const {
    throw extractionFailure(archivePath_, entry, reason);
}

void StagedExtraction::failTarget(platform::SysError error) const {
    throw Failure(Text::translate("Archive", R"(Cannot extract "%1" into "%2". %3)")
                      .arg(archivePath_, targetPath_, error.text()));
}

void StagedExtraction::checkPlaces() const {
    NamesSeen files;
    NamesSeen folders;
    for (const Staged& f : files_) {
        checkNamesInArchive(f, files, folders);
        checkOnDisk(f);
    }
}

void StagedExtraction::checkNamesInArchive(const Staged& f, NamesSeen& files,
                                           NamesSeen& folders) const {
    // Each prefix of the path is checked, the last as a file name and every other as a folder,
    // keyed by windowsNameKey so that case variants collide.
    for (qsizetype i = 0; i < f.path.size(); ++i) {
        const QString soFar = f.path.mid(0, i + 1).join(QLatin1Char('/'));
        const QString key = platform::windowsNameKey(soFar);
        const bool last = i + 1 == f.path.size();
        // A file may not share a name with a folder of another entry, nor a folder with a file.
        const NamesSeen& others = last ? folders : files;
        if (const auto other = others.find(key); other != others.end())
            fail(f.entryName,
                 Text::translate("Archive", "Another entry of the archive is named \"%1\"")
                     .arg(other->second));
        // The same spelling again is allowed, since a later file replaces an earlier one and
        // folders are shared; only another spelling of the same key is refused, such as "A/x"
        // after "a/y".
        const auto [seen, added] = (last ? files : folders).emplace(key, soFar);
        if (!added && seen->second != soFar)
            fail(f.entryName, Text::translate("Archive", "Another entry of the archive, \"%1\", "
                                                         "differs from it only in letter case")
                                  .arg(seen->second));
    }
}

// Only a name that does not exist counts as missing; any other failure to look stops the
// extraction here, before anything is renamed. Below a missing folder, each further name is
// still looked up in the deepest folder that exists, which reports a name the file system
// cannot hold.
void StagedExtraction::checkOnDisk(const Staged& f) const {
    const platform::HeldFolder* folder = &target_;
    platform::HeldFolder sub;
    bool onDisk = true;
    for (qsizetype i = 0; i < f.path.size(); ++i) {
        platform::HeldFolder::Kind kind{};
        if (const platform::SysError e = folder->kindOf(f.path[i], kind))
            fail(f.entryName, Text(e.text()));
        // Once a step is missing, nothing below it can clash with the disk.
        if (!onDisk)
            continue;
        const QString soFar = f.path.mid(0, i + 1).join(QLatin1Char('/'));
        const bool last = i + 1 == f.path.size();
        switch (kind) {
        case platform::HeldFolder::Kind::Missing:
            onDisk = false;
            break;
        // fail never returns, so no case falls through into the next.
        case platform::HeldFolder::Kind::Link:
            fail(f.entryName, Text::translate("Archive", "\"%1\" is a link in the target folder; "
                                                         "nothing is written through links")
                                  .arg(soFar));
        case platform::HeldFolder::Kind::Folder:
            if (last)
                fail(f.entryName, Text::translate("Archive", "\"%1\" is a folder").arg(soFar));
            // Opened without creating, since it exists; folder moves down to it for the next step.
            sub = openExisting(*folder, f, i);
            folder = &sub;
            break;
        // An existing file as the last step is allowed and gets replaced on placing.
        case platform::HeldFolder::Kind::File:
            if (!last)
                fail(f.entryName, Text::translate("Archive", "\"%1\" is not a folder").arg(soFar));
            break;
        case platform::HeldFolder::Kind::Other:
            fail(f.entryName,
                 Text::translate("Archive", "\"%1\" is not a regular file").arg(soFar));
        }
    }
}

platform::HeldFolder StagedExtraction::openExisting(const platform::HeldFolder& in, const Staged& f,
                                                    qsizetype step) const {
    platform::HeldFolder next;
    // false opens only and never creates, as these checks must not change the target.
    if (const platform::SysError e = in.openSubFolder(f.path[step], false, next))
        fail(f.entryName, Text(e.text()));
    return next;
}
