#include "archivereader.h"

#include "common/failure.h"
#include "common/filefailure.h"
#include "entrypath.h"
#include "files/inputfile.h"
#include "platform/fileinfo.h"
#include "platform/heldfolder.h"
#include "platform/utf8locale.h"
#include "rar5headers.h"

#include <QDir>
#include <QFileInfo>

#include <archive.h>
#include <archive_entry.h>
#include <zlib.h>

#include <algorithm>
#include <optional>
#include <set>
#include <vector>

namespace {

struct ArchiveReadFree {
    void operator()(archive* a) const noexcept { archive_read_free(a); }
};
using ArchiveHandle = std::unique_ptr<archive, ArchiveReadFree>;

constexpr std::size_t blockSize = std::size_t{256} * 1024;

QString engineMessage(archive* a) {
    const char* text = archive_error_string(a);
    return text != nullptr ? QString::fromUtf8(text) : QStringLiteral("Unknown archive error");
}

Failure entryFailure(const QString& archivePath, const QString& entry, const QString& reason) {
    return Failure(
        QStringLiteral("Cannot extract \"%1\" from \"%2\". %3").arg(entry, archivePath, reason));
}

// One extraction into a target folder. Files are read into a staging folder inside the target
// (so that renaming them into place cannot cross file systems) and renamed into place only
// after the whole archive has been read; the staging folder goes when the extraction ends,
// whatever happened.
class Extraction {
  public:
    Extraction(QString targetPath, QString archivePath)
        : archivePath_(std::move(archivePath)), targetPath_(std::move(targetPath)) {
        if (const platform::SysError e = platform::HeldFolder::openCreating(targetPath_, target_))
            failTarget(e);
        if (const platform::SysError e = target_.createUniqueSubFolder(
                QStringLiteral(".tvayarlar-extract-"), stagingName_, staging_))
            failTarget(e);
    }

    ~Extraction() {
        for (const Staged& f : files_)
            (void)staging_.removeFile(f.stagedName);
        (void)target_.removeFolder(stagingName_);
    }

    Extraction(const Extraction&) = delete;
    Extraction& operator=(const Extraction&) = delete;

    platform::WriteFile stage(const QString& entryName, const QStringList& path, unsigned mode) {
        const QString stagedName = QString::number(files_.size());
        platform::WriteFile out;
        if (const platform::SysError e = staging_.createFile(stagedName, mode, out))
            fail(entryName, e.text());
        files_.push_back({entryName, path, stagedName});
        return out;
    }

    // Checks every place first, so that a file that cannot be placed leaves the target alone,
    // then renames the files into place in the archive's order (a later entry of the same name
    // replaces an earlier one). Files of the installation are first flushed all together, and
    // their folders after the renames.
    void placeAll() {
        checkPlaces();
        const bool installed = installsFiles();
        if (installed)
            flushStaged();
        for (const Staged& f : files_) {
            const platform::HeldFolder* folder = &target_;
            platform::HeldFolder sub;
            for (qsizetype i = 0; i + 1 < f.path.size(); ++i) {
                platform::HeldFolder next;
                if (const platform::SysError e = folder->openSubFolder(f.path[i], true, next))
                    fail(f.entryName, e.text());
                sub = std::move(next);
                folder = &sub;
            }
            if (const platform::SysError e = staging_.moveTo(f.stagedName, *folder, f.path.last()))
                fail(f.entryName, e.text());
            if (installed && f.path.size() > 1)
                (void)folder->flush();
        }
        if (installed)
            (void)target_.flush();
    }

  private:
    // What is unpacked beside its own package (into its folder or below) is scratch like the
    // package; anything else lands in the installation.
    bool installsFiles() const {
        const QString package = QFileInfo(QDir::cleanPath(archivePath_)).absolutePath();
        const QString target = QDir::cleanPath(targetPath_);
        return target != package && !target.startsWith(package + QLatin1Char('/'));
    }

    void flushStaged() const {
        for (const Staged& f : files_)
            if (const platform::SysError e = staging_.flushFile(f.stagedName))
                fail(f.entryName, e.text());
    }

    struct Staged {
        QString entryName;
        QStringList path; // folders and file name below the target
        QString stagedName;
    };

    [[noreturn]] void fail(const QString& entry, const QString& reason) const {
        throw entryFailure(archivePath_, entry, reason);
    }
    [[noreturn]] void failTarget(platform::SysError error) const {
        throw Failure(QStringLiteral("Cannot extract \"%1\" into \"%2\". %3")
                          .arg(archivePath_, targetPath_, error.text()));
    }

    void checkPlaces() const {
        std::set<QString> files;
        std::set<QString> folders;
        for (const Staged& f : files_) {
            checkNamesInArchive(f, files, folders);
            checkOnDisk(f);
        }
    }

    void checkNamesInArchive(const Staged& f, std::set<QString>& files,
                             std::set<QString>& folders) const {
        for (qsizetype i = 0; i < f.path.size(); ++i) {
            const QString soFar = f.path.mid(0, i + 1).join(QLatin1Char('/'));
            const bool last = i + 1 == f.path.size();
            if (last ? folders.count(soFar) != 0 : files.count(soFar) != 0)
                fail(f.entryName,
                     QStringLiteral("Another entry of the archive is named \"%1\"").arg(soFar));
            (last ? files : folders).insert(soFar);
        }
    }

    // Only a name that does not exist counts as missing; any other failure to look stops the
    // extraction here, before anything is renamed. Below a missing folder, each further name is
    // still looked up in the deepest folder that exists, which reports a name the file system
    // cannot hold.
    void checkOnDisk(const Staged& f) const {
        const platform::HeldFolder* folder = &target_;
        platform::HeldFolder sub;
        bool onDisk = true;
        for (qsizetype i = 0; i < f.path.size(); ++i) {
            platform::HeldFolder::Kind kind{};
            if (const platform::SysError e = folder->kindOf(f.path[i], kind))
                fail(f.entryName, e.text());
            if (!onDisk)
                continue;
            const QString soFar = f.path.mid(0, i + 1).join(QLatin1Char('/'));
            const bool last = i + 1 == f.path.size();
            switch (kind) {
            case platform::HeldFolder::Kind::Missing:
                onDisk = false;
                break;
            case platform::HeldFolder::Kind::Link:
                fail(f.entryName, QStringLiteral("\"%1\" is a link in the target folder; "
                                                 "nothing is written through links")
                                      .arg(soFar));
            case platform::HeldFolder::Kind::Folder:
                if (last)
                    fail(f.entryName, QStringLiteral("\"%1\" is a folder").arg(soFar));
                sub = openExisting(*folder, f, i);
                folder = &sub;
                break;
            case platform::HeldFolder::Kind::File:
                if (!last)
                    fail(f.entryName, QStringLiteral("\"%1\" is not a folder").arg(soFar));
                break;
            case platform::HeldFolder::Kind::Other:
                fail(f.entryName, QStringLiteral("\"%1\" is not a regular file").arg(soFar));
            }
        }
    }

    platform::HeldFolder openExisting(const platform::HeldFolder& in, const Staged& f,
                                      qsizetype step) const {
        platform::HeldFolder next;
        if (const platform::SysError e = in.openSubFolder(f.path[step], false, next))
            fail(f.entryName, e.text());
        return next;
    }

    QString archivePath_;
    QString targetPath_;
    platform::HeldFolder target_;
    platform::HeldFolder staging_;
    QString stagingName_;
    std::vector<Staged> files_;
};

// libarchive names an entry with a version record "name;N".
bool sameEntry(const Rar5EntryHeader& header, const QString& name) {
    if (name == header.name)
        return true;
    const QString prefix = header.name + QLatin1Char(';');
    if (!name.startsWith(prefix) || name.size() == prefix.size())
        return false;
    return std::all_of(name.begin() + prefix.size(), name.end(),
                       [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

class RarArchiveReader final : public I7zInArchive {
  public:
    void OpenArchive(const QString& fileName) override;
    void ExtractAllTo(const QString& folder) override;
    void CloseArchive() noexcept override;

  private:
    void openEngine();
    void readHeader();
    void extractEntries(Extraction& extraction);
    void extractFile(Extraction& extraction, const Rar5EntryHeader& header, const QString& name,
                     const QStringList& path, std::vector<char>& buffer);
    [[noreturn]] void failEntry(const QString& entry, const QString& reason) const {
        throw entryFailure(path_, entry, reason);
    }
    [[noreturn]] void failRead(const QString& reason) const {
        throw Failure(QStringLiteral("Cannot read \"%1\". %2").arg(path_, reason));
    }

    QString path_;
    std::optional<InputFile> file_;
    Rar5Headers headers_;
    ArchiveHandle archive_;          // reads from file_: released before it
    archive_entry* entry_ = nullptr; // the entry read last, owned by archive_
    int status_ = ARCHIVE_EOF;       // of the last header read
    bool fresh_ = false;             // positioned at the first entry
};

void RarArchiveReader::OpenArchive(const QString& fileName) {
    CloseArchive();
    file_.emplace(fileName);
    path_ = fileName;
    try {
        openEngine();
        headers_ = readRar5Headers(*file_);
        if (headers_.encrypted)
            throw Failure(QStringLiteral("The archive \"%1\" is encrypted; encrypted packages are "
                                         "not supported")
                              .arg(fileName));
        for (const Rar5EntryHeader& h : headers_.entries)
            if (h.encrypted)
                throw Failure(QStringLiteral("The entry \"%1\" of \"%2\" is encrypted; encrypted "
                                             "packages are not supported")
                                  .arg(h.name, fileName));
        readHeader();
        if (status_ != ARCHIVE_OK && status_ != ARCHIVE_WARN && status_ != ARCHIVE_EOF)
            throw Failure(engineMessage(archive_.get()));
    } catch (...) {
        CloseArchive();
        throw;
    }
}

void RarArchiveReader::openEngine() {
    archive_.reset();
    file_->rewind();
    archive_.reset(archive_read_new());
    if (!archive_)
        throw cannotRead(path_, QStringLiteral("Out of memory"));
    archive_read_support_format_rar5(archive_.get());
    if (archive_read_open_fd(archive_.get(), file_->descriptor(), blockSize) != ARCHIVE_OK)
        throw Failure(engineMessage(archive_.get()));
    fresh_ = true;
}

void RarArchiveReader::readHeader() {
    status_ = archive_read_next_header(archive_.get(), &entry_);
    if (status_ != ARCHIVE_OK && status_ != ARCHIVE_WARN)
        entry_ = nullptr;
}

void RarArchiveReader::ExtractAllTo(const QString& folder) {
    if (!file_)
        throw Failure(QStringLiteral("No archive is open"));
    if (!fresh_) {
        openEngine();
        readHeader();
    }
    fresh_ = false;
    Extraction extraction(folder, path_);
    extractEntries(extraction);
    extraction.placeAll();
}

// libarchive and our own header pass must see the same entries in the same order: where they
// differ, one of them has misread the archive, and the checks that rely on our pass would miss
// what it did not see.
void RarArchiveReader::extractEntries(Extraction& extraction) {
    std::vector<char> buffer(blockSize);
    std::size_t index = 0;
    for (; status_ == ARCHIVE_OK || status_ == ARCHIVE_WARN; readHeader(), ++index) {
        const char* utf8 = archive_entry_pathname_utf8(entry_);
        const QString name = utf8 != nullptr ? QString::fromUtf8(utf8) : QString();
        if (index >= headers_.entries.size() || !sameEntry(headers_.entries[index], name))
            failRead(QStringLiteral("Its entries do not match its headers"));
        const auto path = entryPathInside(name);
        if (!path)
            failEntry(name, QStringLiteral("Its path leads outside the target folder"));
        const auto type = archive_entry_filetype(entry_);
        // A hard link is asked for in UTF-8: the plain form is given in the system's code page,
        // and on Windows a name that the code page cannot hold comes back as none at all.
        if (archive_entry_hardlink_utf8(entry_) != nullptr || type == AE_IFLNK)
            failEntry(name, QStringLiteral("Links are not extracted"));
        if (type == AE_IFDIR)
            continue;
        if (type != AE_IFREG)
            failEntry(name, QStringLiteral("It is not a regular file"));
        extractFile(extraction, headers_.entries[index], name, *path, buffer);
    }
    if (status_ != ARCHIVE_EOF)
        failRead(engineMessage(archive_.get()));
    if (index != headers_.entries.size())
        failRead(QStringLiteral("Its entries do not match its headers"));
}

void RarArchiveReader::extractFile(Extraction& extraction, const Rar5EntryHeader& header,
                                   const QString& name, const QStringList& path,
                                   std::vector<char>& buffer) {
    platform::WriteFile out = extraction.stage(name, path, archive_entry_perm(entry_));
    uLong crc = ::crc32(0, nullptr, 0);
    qint64 written = 0;
    for (;;) {
        const la_ssize_t n = archive_read_data(archive_.get(), buffer.data(), buffer.size());
        if (n < 0)
            failEntry(name, engineMessage(archive_.get()));
        if (n == 0)
            break;
        crc = ::crc32(crc, reinterpret_cast<const Bytef*>(buffer.data()), static_cast<uInt>(n));
        if (const platform::SysError e = out.write(buffer.data(), n))
            failEntry(name, e.text());
        written += n;
    }
    if (const platform::SysError e = out.close())
        failEntry(name, e.text());
    if (archive_entry_size_is_set(entry_) && written != archive_entry_size(entry_))
        failEntry(name, QStringLiteral("Its data ends early"));
    // libarchive checks the checksum of compressed data only.
    if (header.stored && header.crc32 && crc != *header.crc32)
        failEntry(name, QStringLiteral("Checksum error: CRC32"));
}

void RarArchiveReader::CloseArchive() noexcept {
    entry_ = nullptr;
    archive_.reset();
    file_.reset();
    headers_ = {};
    status_ = ARCHIVE_EOF;
    fresh_ = false;
}

} // namespace

std::unique_ptr<I7zInArchive> CreateArchiveReader() {
    static const bool converting = (platform::useUtf8CharacterConversions(), true);
    Q_UNUSED(converting);
    return std::make_unique<RarArchiveReader>();
}
