/*
 * Implements I7zInArchive for RAR5 packages by running two readers over one InputFile.
 * readRar5Headers walks the archive's own headers for encryption, names and CRCs, and libarchive
 * does the decoding. OpenArchive runs both, refuses any encryption and reads the first libarchive
 * header. ExtractAllTo then walks libarchive's entries in step with the header list, refuses
 * unsafe names, links and non-regular entries, and streams each file into a StagedExtraction that
 * places everything only at the end. fresh_ records whether libarchive still stands at the first
 * entry, so a second extraction reopens the engine from the start.
 */
#include "archivereader.h"

#include "common/failure.h"
#include "common/filefailure.h"
#include "entrypath.h"
#include "files/inputfile.h"
#include "platform/fileinfo.h"
#include "platform/utf8locale.h"
#include "platform/windowsnames.h"
#include "rar5headers.h"
#include "stagedextraction.h"

#include <archive.h>
#include <archive_entry.h>
#include <zlib.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// Lets unique_ptr free the libarchive read handle through archive_read_free.
struct ArchiveReadFree {
    void operator()(archive* a) const noexcept { archive_read_free(a); }
};
using ArchiveHandle = std::unique_ptr<archive, ArchiveReadFree>;

// Read block for archive_read_open_fd and size of the data buffer in extractEntries: 256 * 1024 =
// 262144 bytes.
constexpr std::size_t blockSize = std::size_t{256} * 1024;

// A null error string from libarchive gets a translated fallback text instead.
Text engineMessage(archive* a) {
    const char* text = archive_error_string(a);
    return text != nullptr ? Text(QString::fromUtf8(text))
                           : Text::translate("Archive", "Unknown archive error");
}

// libarchive names an entry with a version record "name;N".
bool sameEntry(const Rar5EntryHeader& header, const QString& name) {
    // An exact match is the usual case; otherwise name must be header.name, a ';' and at least one
    // digit, so "a.txt;12" matches "a.txt" but "a.txt;" and "a.txt;1x" do not.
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
    void OpenArchive(InputFile file) override;
    void ExtractAllTo(const QString& folder) override;
    [[nodiscard]] QStringList ExtractedFiles() const override { return extracted_; }
    void CloseArchive() noexcept override;

  private:
    void openEngine();
    void readHeader();
    void extractEntries(StagedExtraction& extraction);
    void extractFile(StagedExtraction& extraction, const Rar5EntryHeader& header,
                     const QString& name, const QStringList& path, std::vector<char>& buffer);
    [[noreturn]] void failEntry(const QString& entry, const Text& reason) const {
        throw extractionFailure(path_, entry, reason);
    }
    [[noreturn]] void failRead(const Text& reason) const { throw cannotRead(path_, reason); }

    // Copied from the file before it is moved into file_, so every failure can still name the
    // package.
    QString path_;
    std::optional<InputFile> file_;
    Rar5Headers headers_;
    ArchiveHandle archive_;          // reads from file_: released before it
    archive_entry* entry_ = nullptr; // the entry read last, owned by archive_
    int status_ = ARCHIVE_EOF;       // of the last header read
    bool fresh_ = false;             // positioned at the first entry
    QStringList extracted_;
};

void RarArchiveReader::OpenArchive(const QString& fileName) {
    // The previous archive is released before the new file is opened.
    CloseArchive();
    OpenArchive(InputFile(fileName));
}

void RarArchiveReader::OpenArchive(InputFile file) {
    // Everything of the previous archive goes before path_ and file_ are replaced.
    CloseArchive();
    path_ = file.path();
    const QString& fileName = path_;
    // file_ must hold the file before openEngine, which reads its descriptor, and before the
    // header pass.
    file_.emplace(std::move(file));
    try {
        openEngine();
        // The header pass and the encryption checks below finish before readHeader asks libarchive
        // for the first entry.
        headers_ = readRar5Headers(*file_);
        if (headers_.encrypted)
            throw Failure(Text::translate("Archive",
                                          "The archive \"%1\" is encrypted; encrypted packages are "
                                          "not supported")
                              .arg(fileName));
        for (const Rar5EntryHeader& h : headers_.entries)
            if (h.encrypted)
                throw Failure(Text::translate("Archive",
                                              "The entry \"%1\" of \"%2\" is encrypted; encrypted "
                                              "packages are not supported")
                                  .arg(h.name, fileName));
        readHeader();
        // ARCHIVE_EOF is accepted, so an archive without entries opens and ExtractAllTo then
        // places nothing.
        if (status_ != ARCHIVE_OK && status_ != ARCHIVE_WARN && status_ != ARCHIVE_EOF)
            throw Failure(engineMessage(archive_.get()));
    } catch (...) {
        CloseArchive();
        throw;
    }
}

void RarArchiveReader::openEngine() {
    // Any previous handle is freed before the rewind, so the new handle starts reading from the
    // file's beginning.
    archive_.reset();
    file_->rewind();
    archive_.reset(archive_read_new());
    if (!archive_)
        throw cannotRead(path_, Text::translate("Archive", "Out of memory"));
    // Only RAR5 is enabled, so any other format fails with libarchive's own message.
    archive_read_support_format_rar5(archive_.get());
    if (archive_read_open_fd(archive_.get(), file_->descriptor(), blockSize) != ARCHIVE_OK)
        throw Failure(engineMessage(archive_.get()));
    fresh_ = true;
}

void RarArchiveReader::readHeader() {
    // On ARCHIVE_OK or ARCHIVE_WARN entry_ points at the new entry; on EOF or an error it is
    // cleared so no stale entry remains.
    status_ = archive_read_next_header(archive_.get(), &entry_);
    if (status_ != ARCHIVE_OK && status_ != ARCHIVE_WARN)
        entry_ = nullptr;
}

void RarArchiveReader::ExtractAllTo(const QString& folder) {
    if (!file_)
        throw Failure(Text::translate("Archive", "No archive is open"));
    // Right after OpenArchive the engine still stands at the first entry; any later call reopens
    // it and reads the first header again, so each ExtractAllTo sees the whole archive.
    if (!fresh_) {
        openEngine();
        readHeader();
    }
    // Cleared before extracting, so even a failed extraction forces a reopen on the next call.
    fresh_ = false;
    extracted_.clear();
    // If anything below throws, the StagedExtraction destructor removes the staged files and
    // staging folder, and extracted_ stays empty.
    StagedExtraction extraction(folder, path_);
    extractEntries(extraction);
    extraction.placeAll();
    extracted_ = extraction.placedPaths();
}

// libarchive and our own header pass must see the same entries in the same order: where they
// differ, one of them has misread the archive, and the checks that rely on our pass would miss
// what it did not see.
void RarArchiveReader::extractEntries(StagedExtraction& extraction) {
    // One buffer serves every entry of the archive.
    std::vector<char> buffer(blockSize);
    std::size_t index = 0;
    // index follows the position in headers_.entries; the loop step reads the next header and
    // advances it, also after the folder continue.
    for (; status_ == ARCHIVE_OK || status_ == ARCHIVE_WARN; readHeader(), ++index) {
        const char* utf8 = archive_entry_pathname_utf8(entry_);
        const QString name = utf8 != nullptr ? QString::fromUtf8(utf8) : QString();
        // Comparing index with the size first keeps headers_.entries[index] in range when
        // libarchive reports more entries than the header pass found.
        if (index >= headers_.entries.size() || !sameEntry(headers_.entries[index], name))
            failRead(Text::translate("Archive", "Its entries do not match its headers"));
        const auto path = entryPathInside(name);
        if (!path)
            failEntry(name, Text::translate("Archive", "Its path leads outside the target folder"));
        for (const QString& step : *path)
            if (!platform::isWindowsName(step))
                failEntry(name,
                          Text::translate("Archive", "\"%1\" is not a valid file name on Windows")
                              .arg(step));
        const auto type = archive_entry_filetype(entry_);
        // A hard link is asked for in UTF-8: the plain form is given in the system's code page,
        // and on Windows a name that the code page cannot hold comes back as none at all.
        if (archive_entry_hardlink_utf8(entry_) != nullptr || type == AE_IFLNK)
            failEntry(name, Text::translate("Archive", "Links are not extracted"));
        // Folder entries create nothing; a folder appears only when a file below it is placed.
        if (type == AE_IFDIR)
            continue;
        if (type != AE_IFREG)
            failEntry(name, Text::translate("Archive", "It is not a regular file"));
        extractFile(extraction, headers_.entries[index], name, *path, buffer);
    }
    // The loop stops on anything but OK or WARN, and only EOF means libarchive read to the
    // archive's end.
    if (status_ != ARCHIVE_EOF)
        failRead(engineMessage(archive_.get()));
    // Fewer libarchive entries than headers is a mismatch too, for instance three headers but only
    // two entries read.
    if (index != headers_.entries.size())
        failRead(Text::translate("Archive", "Its entries do not match its headers"));
}

void RarArchiveReader::extractFile(StagedExtraction& extraction, const Rar5EntryHeader& header,
                                   const QString& name, const QStringList& path,
                                   std::vector<char>& buffer) {
    // The staged file is created with the entry's permission bits from libarchive.
    platform::WriteFile out = extraction.stage(name, path, archive_entry_perm(entry_));
    // crc32(0, nullptr, 0) yields zlib's initial value, which each decoded block then updates
    // before it is written.
    uLong crc = ::crc32(0, nullptr, 0);
    qint64 written = 0;
    for (;;) {
        // archive_read_data returns the bytes decoded into buffer, 0 at the entry's end and a
        // negative value on error.
        const la_ssize_t n = archive_read_data(archive_.get(), buffer.data(), buffer.size());
        if (n < 0)
            failEntry(name, engineMessage(archive_.get()));
        if (n == 0)
            break;
        crc = ::crc32(crc, reinterpret_cast<const Bytef*>(buffer.data()), static_cast<uInt>(n));
        if (const platform::SysError e = out.write(buffer.data(), n))
            failEntry(name, Text(e.text()));
        written += n;
    }
    if (const platform::SysError e = out.close())
        failEntry(name, Text(e.text()));
    // Only when the entry records a size must the bytes written equal it.
    if (archive_entry_size_is_set(entry_) && written != archive_entry_size(entry_))
        failEntry(name, Text::translate("Archive", "Its data ends early"));
    // libarchive checks the checksum of compressed data only.
    if (header.stored && header.crc32 && crc != *header.crc32)
        failEntry(name, Text::translate("Archive", "Checksum error: CRC32"));
}

void RarArchiveReader::CloseArchive() noexcept {
    // Resets every member so another archive can be opened; archive_ goes before file_ because the
    // handle reads from that file.
    entry_ = nullptr;
    archive_.reset();
    file_.reset();
    headers_ = {};
    status_ = ARCHIVE_EOF;
    fresh_ = false;
    extracted_.clear();
}

} // namespace

std::unique_ptr<I7zInArchive> CreateArchiveReader() {
    // The static initialiser calls useUtf8CharacterConversions once, on the first call, before any
    // reader exists; the comma expression gives it a bool to hold.
    static const bool converting = (platform::useUtf8CharacterConversions(), true);
    Q_UNUSED(converting);
    return std::make_unique<RarArchiveReader>();
}
