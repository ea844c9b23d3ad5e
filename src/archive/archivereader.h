#pragma once
// The archive reader of the update run: opens one RAR5 package at a time and extracts all of
// it into a folder. libarchive, with only its RAR5 format enabled, does the reading.
//
// Extraction is all or nothing per archive: every file entry is first written into a staging
// folder inside the target, and only when the whole archive has been read without error are
// the files renamed into place. A package that fails part-way (a checksum error, a truncated
// archive, a disk that is full, a refused entry) therefore leaves every file of the target as
// it was. Nothing is ever written outside the target: absolute paths, drives and ".." steps
// (with "/" or "\") are refused, link entries are never created, and nothing is written
// through a link that is already in the target. Encrypted archives and entries are refused
// when the archive is opened; no password is ever asked.

#include "files/inputfile.h"

#include <QString>
#include <QStringList>
#include <memory>

class I7zInArchive {
  public:
    virtual ~I7zInArchive() = default;

    // Opens a package, closing any archive that is open. A file that cannot be opened fails
    // with "Cannot open file "<path>". <reason>"; anything but a RAR5 archive fails with the
    // engine's message (for instance "Unrecognized archive format"); an encrypted archive or
    // entry fails naming it.
    virtual void OpenArchive(const QString& fileName) = 0;
    // The same for a package that is open already, which the reader then owns: the header pass
    // and the engine read through that one handle, whatever has become of its path.
    virtual void OpenArchive(InputFile file) = 0;

    // Writes every file entry of the open archive below folder (created when missing) with its
    // stored path, replacing files of the same name; folder entries are not created by
    // themselves. A failure names the entry and leaves the folder as it was.
    virtual void ExtractAllTo(const QString& folder) = 0;

    // The files that the last complete ExtractAllTo placed, each once, in the archive's order,
    // as paths below its folder with "/" between the parts.
    [[nodiscard]] virtual QStringList ExtractedFiles() const = 0;

    // Releases the open archive; does nothing when none is open. Never fails. The reader can
    // open another archive afterwards.
    virtual void CloseArchive() noexcept = 0;
};

// A reader with no archive open.
std::unique_ptr<I7zInArchive> CreateArchiveReader();
