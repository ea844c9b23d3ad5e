/*
 * Builds a RAR 5.0 archive in memory as one byte string and writes it in one go. Each header is a
 * block made of a CRC32, a variable-length size and a body. A regular file's data follows its
 * block uncompressed. archiveBytes lays out the signature, an optional encryption header, the main
 * header, one file block per entry and the end header. Damage flags on entries or options change
 * checksums, add records or cut the result.
 */
#include "rar5writer.h"

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string_view>
#include <system_error>

namespace rar5 {

namespace {

// The explicit length of 8 keeps the trailing NUL byte, which would be lost if the view were built
// from the literal alone.
constexpr std::string_view signature{"Rar!\x1A\x07\x01\x00", 8};

// Header types
constexpr std::uint64_t MainHeader = 1, FileHeader = 2, EncryptionHeader = 4, EndHeader = 5;
// Header flags
constexpr std::uint64_t HasExtraArea = 0x0001, HasDataArea = 0x0002;
// File flags
constexpr std::uint64_t IsFolder = 0x0001, HasUnixTime = 0x0002, HasCrc32 = 0x0004;
// Extra records of a file header, and the kinds of redirection
constexpr std::uint64_t FileEncryption = 0x01, Redirection = 0x05;
constexpr std::uint64_t UnixSymbolicLink = 1, HardLinkRedirection = 4;
constexpr std::uint64_t unixHost = 1;

// Unix file-type bits in octal, combined with the permission bits into the attributes field.
constexpr std::uint32_t typeFile = 0100000;
constexpr std::uint32_t typeFolder = 0040000;
constexpr std::uint32_t typeLink = 0120000;

// Base-128 with the low seven bits first and the high bit set while more bytes follow: 300 becomes
// 0xAC 0x02. Zero still writes one byte.
void putVint(std::string& out, std::uint64_t value) {
    do {
        auto byte = static_cast<unsigned char>(value & 0x7f);
        value >>= 7;
        if (value != 0)
            byte |= 0x80;
        out.push_back(static_cast<char>(byte));
    } while (value != 0);
}

// Little-endian: 0x12345678 is written as 78 56 34 12.
void putUint32(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

// A header block: CRC32 of everything after it, the size of what follows the size field,
// then the body (type, flags, type-specific fields, extra area).
std::string block(const std::string& body, bool wrongCrc = false) {
    // The CRC covers the size field and the body but not itself. wrongCrc inverts all 32 bits, so
    // the stored value cannot match.
    std::string sized;
    putVint(sized, body.size());
    sized += body;
    std::uint32_t crc = crc32(sized.data(), sized.size());
    if (wrongCrc)
        crc ^= 0xffffffffu;
    std::string out;
    putUint32(out, crc);
    return out + sized;
}

// The leading size counts the type and the data but not the size field itself.
std::string extraRecord(std::uint64_t type, const std::string& data) {
    std::string typed;
    putVint(typed, type);
    typed += data;
    std::string out;
    putVint(out, typed.size());
    return out + typed;
}

std::string encryptionRecord() {
    std::string data;
    putVint(data, 0);        // AES-256
    putVint(data, 0);        // no password check value, plain checksums
    data.push_back('\x0f');  // key derivation count (log2)
    data.append(16, '\x5a'); // salt
    data.append(16, '\xa5'); // initialisation vector
    return extraRecord(FileEncryption, data);
}

// Fields: the redirection type, flags 0, then the target's length and bytes.
std::string redirectionRecord(std::uint64_t type, const std::string& target) {
    std::string data;
    putVint(data, type);
    putVint(data, 0);
    putVint(data, target.size());
    data += target;
    return extraRecord(Redirection, data);
}

// What an entry's kind puts into its file header.
struct KindFields {
    std::uint32_t mode = 0;
    std::uint32_t type = typeFile;
    std::uint64_t fileFlags = 0;
    std::string extra{};
};

// A mode of 0 picks the kind's default. Only regular files get HasCrc32, and an encryption record
// is put before any redirection record.
KindFields kindFields(const Entry& e) {
    KindFields k;
    k.mode = e.mode;
    switch (e.kind) {
    case EntryKind::File:
        if (k.mode == 0)
            k.mode = 0644;
        k.fileFlags |= HasCrc32;
        break;
    case EntryKind::Folder:
        if (k.mode == 0)
            k.mode = 0755;
        k.type = typeFolder;
        k.fileFlags |= IsFolder;
        break;
    case EntryKind::SymbolicLink:
        // Symbolic links get 0777 whatever mode the entry holds.
        k.mode = 0777;
        k.type = typeLink;
        k.extra += redirectionRecord(UnixSymbolicLink, e.data);
        break;
    case EntryKind::HardLink:
        if (k.mode == 0)
            k.mode = 0644;
        // A hard link keeps the regular-file type bits and differs only by its redirection record.
        k.extra += redirectionRecord(HardLinkRedirection, e.data);
        break;
    }
    if (e.encrypted)
        k.extra = encryptionRecord() + k.extra;
    if (e.mtime != 0)
        k.fileFlags |= HasUnixTime;
    return k;
}

std::string fileBlock(const Entry& e) {
    // Only regular files store data after the header; for links, data holds the target, which goes
    // into the redirection record instead.
    const bool isFile = e.kind == EntryKind::File;
    const auto [mode, type, fileFlags, extra] = kindFields(e);

    std::string body;
    putVint(body, FileHeader);
    // Folders and links carry an empty data area: libarchive refuses file headers without one.
    putVint(body, (extra.empty() ? 0 : HasExtraArea) | HasDataArea);
    if (!extra.empty())
        putVint(body, extra.size());
    // The packed size equals the data size under the store method; folders and links give 0.
    putVint(body, isFile ? e.data.size() : 0);
    putVint(body, fileFlags);
    putVint(body, isFile ? e.data.size() : 0); // unpacked size
    // mode & 07777 keeps the permission, setuid, setgid and sticky bits, and the type bits are
    // added: a file with mode 0644 gives 0100644.
    putVint(body, type | (mode & 07777));      // attributes: the Unix mode
    if (fileFlags & HasUnixTime)
        putUint32(body, e.mtime);
    if (fileFlags & HasCrc32) {
        std::uint32_t crc = crc32(e.data.data(), e.data.size());
        if (e.wrongDataCrc)
            crc ^= 0xffffffffu;
        putUint32(body, crc);
    }
    putVint(body, 0); // compression: version 0, not solid, method 0 (store), smallest dictionary
    putVint(body, unixHost);
    putVint(body, e.name.size());
    body += e.name;
    body += extra;

    std::string out = block(body, e.wrongHeaderCrc);
    if (isFile)
        out += e.data;
    return out;
}

// Header flags 0: these blocks have neither an extra area nor a data area.
std::string simpleBlock(std::uint64_t type, const std::string& fields) {
    std::string body;
    putVint(body, type);
    putVint(body, 0); // header flags
    body += fields;
    return block(body);
}

} // namespace

// zlib's crc32 takes a uInt length, so large inputs are fed in pieces of at most 2^30 bytes,
// starting from zlib's initial value.
std::uint32_t crc32(const void* data, std::size_t size) {
    uLong crc = ::crc32(0, nullptr, 0);
    const auto* bytes = static_cast<const Bytef*>(data);
    for (std::size_t done = 0; done < size;) {
        const auto piece = static_cast<uInt>(std::min<std::size_t>(size - done, 1u << 30));
        crc = ::crc32(crc, bytes + done, piece);
        done += piece;
    }
    return static_cast<std::uint32_t>(crc);
}

std::string archiveBytes(const std::vector<Entry>& entries, const Options& options) {
    std::string out(signature);
    // Only the header is added before the main header; nothing after it is encrypted.
    if (options.encryptedHeaders) {
        std::string fields;
        putVint(fields, 0); // AES-256
        putVint(fields, 0); // no password check value
        fields.push_back('\x0f');
        fields.append(16, '\x5a');
        out += simpleBlock(EncryptionHeader, fields);
    }
    std::string archiveFlags;
    putVint(archiveFlags, 0); // not a volume, not solid
    out += simpleBlock(MainHeader, archiveFlags);
    for (const Entry& e : entries)
        out += fileBlock(e);
    std::string endFlags;
    putVint(endFlags, 0); // last volume
    out += simpleBlock(EndHeader, endFlags);
    // A limit at or above the full size leaves the archive whole.
    if (options.truncateTo && *options.truncateTo < out.size())
        out.resize(*options.truncateTo);
    return out;
}

void writeArchive(const std::filesystem::path& path, const std::vector<Entry>& entries,
                  const Options& options) {
    const std::string bytes = archiveBytes(entries, options);
    // trunc replaces any existing file. The error is checked after close, so a failure in the
    // final flush is caught too.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out)
        throw std::runtime_error(
            "cannot write " + std::string(reinterpret_cast<const char*>(path.u8string().c_str())));
}

// Sorting full paths puts a folder before what it holds, because its path is a prefix of theirs.
// symlink_status looks at a link itself, so a link is refused instead of followed.
std::vector<Entry> entriesFromFolder(const std::filesystem::path& root) {
    namespace fs = std::filesystem;
    std::vector<fs::path> paths;
    for (const auto& item : fs::recursive_directory_iterator(root))
        paths.push_back(item.path());
    std::sort(paths.begin(), paths.end());

    std::vector<Entry> entries;
    for (const fs::path& p : paths) {
        const fs::file_status st = fs::symlink_status(p);
        Entry e;
        e.name = fs::relative(p, root).generic_string();
        e.mode = static_cast<std::uint32_t>(st.permissions() & fs::perms::mask);
        // The write time is converted from the file clock to system time, then cut to 32-bit
        // seconds.
        const auto written = std::chrono::file_clock::to_sys(fs::last_write_time(p));
        e.mtime = static_cast<std::uint32_t>(
            std::chrono::duration_cast<std::chrono::seconds>(written.time_since_epoch()).count());
        if (fs::is_directory(st)) {
            e.kind = EntryKind::Folder;
        } else if (fs::is_regular_file(st)) {
            std::ifstream in(p, std::ios::binary);
            e.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            // A stream that stops at end of file is fine; any other failed state, such as a file
            // that did not open, throws.
            if (!in && !in.eof())
                throw std::runtime_error("cannot read " + p.string());
        } else {
            throw std::runtime_error("neither a file nor a folder: " + p.string());
        }
        entries.push_back(std::move(e));
    }
    return entries;
}

} // namespace rar5
