#pragma once
// One extraction into a target folder, all or nothing. Files are written into a staging folder
// inside the target (so that renaming them into place cannot cross file systems) and renamed
// into place only after the whole archive has been read; the staging folder goes when the
// extraction ends, whatever happened.

#include "common/failure.h"
#include "platform/heldfolder.h"
#include "platform/writefile.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <map>
#include <vector>

// "Cannot extract "<entry>" from "<archive>". <reason>"
Failure extractionFailure(const QString& archivePath, const QString& entry, const Text& reason);

// Whether name is one that an extraction gives its staging folder, or a file in it. A process
// killed during an extraction leaves them behind.
bool isStagingFolderName(QStringView name);
bool isStagedFileName(QStringView name);

class StagedExtraction {
  public:
    // Opens the target folder (created when missing) and makes the staging folder inside it.
    StagedExtraction(QString targetPath, QString archivePath);
    ~StagedExtraction();
    StagedExtraction(const StagedExtraction&) = delete;
    StagedExtraction& operator=(const StagedExtraction&) = delete;

    // A new staged file for the entry, which goes to path (folders and file name below the
    // target) once placed.
    platform::WriteFile stage(const QString& entryName, const QStringList& path, unsigned mode);

    // Checks every place first, so that a file that cannot be placed leaves the target alone,
    // then renames the files into place in the archive's order (a later entry of the same name
    // replaces an earlier one; names that differ only in letter case, which Windows takes for
    // one, are refused). Files of the installation are first flushed all together, and
    // their folders after the renames.
    void placeAll();

    // The paths of the files, each once, in the archive's order, with "/" between the parts.
    [[nodiscard]] QStringList placedPaths() const;

  private:
    struct Staged {
        QString entryName;
        QStringList path; // folders and file name below the target
        QString stagedName;
    };

    bool installsFiles() const;
    void flushStaged() const;
    [[noreturn]] void fail(const QString& entry, const Text& reason) const;
    [[noreturn]] void failTarget(platform::SysError error) const;
    void checkPlaces() const;
    // Names as Windows compares them, each with the spelling first seen.
    using NamesSeen = std::map<QString, QString>;
    void checkNamesInArchive(const Staged& f, NamesSeen& files, NamesSeen& folders) const;
    void checkOnDisk(const Staged& f) const;
    platform::HeldFolder openExisting(const platform::HeldFolder& in, const Staged& f,
                                      qsizetype step) const;

    QString archivePath_;
    QString targetPath_;
    platform::HeldFolder target_;
    platform::HeldFolder staging_;
    QString stagingName_;
    std::vector<Staged> files_;
};
