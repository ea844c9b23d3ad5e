#pragma once
// Writes RAR 5.0 archives with the store method (no compression): files with their CRC32,
// folders, links, and on request the damage that the tests need (wrong checksums, encryption
// records, truncation). Written from the public description of the RAR 5.0 archive format.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace rar5 {

enum class EntryKind { File, Folder, SymbolicLink, HardLink };

struct Entry {
    std::string name{}; // stored exactly as given (UTF-8; the format separates folders with "/")
    EntryKind kind = EntryKind::File;
    std::string data{};          // the file's bytes, or the link's target
    std::uint32_t mode = 0;      // Unix permission bits; 0 means 0644 for files, 0755 for folders
    std::uint32_t mtime = 0;     // seconds since 1970; 0 leaves the time out
    bool wrongDataCrc = false;   // stores a CRC32 that does not match the data
    bool wrongHeaderCrc = false; // stores a header CRC32 that does not match the header
    bool encrypted = false;      // adds an encryption record (the data itself stays plain)
};

struct Options {
    bool encryptedHeaders = false;           // puts an archive encryption header first
    std::optional<std::size_t> truncateTo{}; // cuts the archive after this many bytes
};

// The whole archive.
std::string archiveBytes(const std::vector<Entry>& entries, const Options& options = {});

// Writes the archive to path; throws std::runtime_error when the file cannot be written.
void writeArchive(const std::filesystem::path& path, const std::vector<Entry>& entries,
                  const Options& options = {});

// Every folder and regular file below root (sorted, folders before what they hold), named
// relative to root with "/" between folders, with its permission bits and time.
std::vector<Entry> entriesFromFolder(const std::filesystem::path& root);

// CRC32 as the format uses it (the common IEEE polynomial, as in zip and PNG).
std::uint32_t crc32(const void* data, std::size_t size);

} // namespace rar5
