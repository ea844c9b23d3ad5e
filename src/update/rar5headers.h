#pragma once
// What a RAR5 archive's own headers say about its entries, read beside libarchive: libarchive
// 3.6 reports neither encrypted entries nor encrypted headers as such, and does not check the
// CRC32 of stored entries.

#include <QString>
#include <QtGlobal>
#include <optional>
#include <vector>

namespace platform {
class ReadFile;
}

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

// Reads the headers from the start of the file as far as they are whole and intact; damage is
// left for libarchive to report.
Rar5Headers readRar5Headers(platform::ReadFile& file);
