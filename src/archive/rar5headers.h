#pragma once
// What a RAR5 archive's own headers say about its entries, read beside libarchive: libarchive
// 3.6 reports neither encrypted entries nor encrypted headers as such, does not check the
// CRC32 of stored entries, and takes an archive cut short at a header for a whole one.

#include <QString>
#include <QtGlobal>
#include <optional>
#include <vector>

class InputFile;

struct Rar5EntryHeader {
    QString name;
    bool encrypted = false;
    bool stored = false; // kept without compression
    std::optional<quint32> crc32;
};

struct Rar5Headers {
    bool encrypted = false;               // the headers themselves are encrypted
    std::vector<Rar5EntryHeader> entries; // the file headers, in the archive's order
};

// Longest stored entry name accepted, in bytes; longer ones are refused before libarchive,
// which allocates by the stored length before looking at it, reads them.
inline constexpr quint64 maxRar5NameBytes = 4096;
// Most entries an archive may hold.
inline constexpr std::size_t maxRar5Entries = 100000;

// Reads every header from the start of the file up to and including the end-of-archive block
// (or up to the header of an archive with encrypted headers, which ends the reading). Anything
// else fails with "Cannot read "<path>". <reason>": a header that does not match its CRC, a
// form this reader cannot take apart, limits above exceeded, or a file that ends before its
// end-of-archive block.
Rar5Headers readRar5Headers(InputFile& file);
