/*
 * Walks a RAR5 archive's block headers from just after the signature, checking each header's
 * CRC32. For each file header it collects the name, whether the entry is stored and encrypted, and
 * its CRC32. The walk stops at the end header, at an encryption header, or at the first header
 * that cannot be read whole or fails its checks, and returns what was gathered so far. Cursor
 * keeps every field read within one header's bytes.
 */
#include "rar5headers.h"

#include "platform/readfile.h"

#include <zlib.h>

#include <array>
#include <limits>
#include <string_view>

namespace {

// The length is given explicitly because the literal holds a NUL byte.
constexpr std::string_view signature{"Rar!\x1A\x07\x01\x00", 8};
constexpr quint64 fileHeader = 2, encryptionHeader = 4, endHeader = 5;
constexpr quint64 hasExtraArea = 0x0001, hasDataArea = 0x0002;
constexpr quint64 hasUnixTime = 0x0002, hasCrc32 = 0x0004;
constexpr quint64 encryptionRecord = 0x01;
// The format limits a header to 2 MB, so its size takes at most three bytes.
constexpr int maxSizeBytes = 3;

// Reads the format's variable-length integers and fixed fields from a header, never past its
// end.
class Cursor {
  public:
    Cursor(const QByteArray& bytes, qsizetype begin, qsizetype end)
        : bytes_(bytes), pos_(begin), end_(end) {}

    // Seven bits per byte, lowest first, with the high bit set while more bytes follow: 0x85 0x01
    // gives 5 | 1 << 7 = 133. Running off the end or past ten bytes gives nullopt, with the
    // position already moved.
    std::optional<quint64> vint() {
        quint64 value = 0;
        for (int shift = 0; pos_ < end_ && shift < 64; shift += 7) {
            const auto byte = static_cast<unsigned char>(bytes_[pos_++]);
            value |= quint64(byte & 0x7f) << shift;
            if ((byte & 0x80) == 0)
                return value;
        }
        return std::nullopt;
    }
    // Little-endian. With fewer than four bytes left, the position stays where it was.
    std::optional<quint32> uint32() {
        if (end_ - pos_ < 4)
            return std::nullopt;
        quint32 value = 0;
        for (int i = 0; i < 4; ++i)
            value |= quint32(static_cast<unsigned char>(bytes_[pos_ + i])) << (8 * i);
        pos_ += 4;
        return value;
    }
    bool skip(quint64 n) {
        if (quint64(end_ - pos_) < n)
            return false;
        pos_ += qsizetype(n);
        return true;
    }
    [[nodiscard]] qsizetype pos() const { return pos_; }

  private:
    const QByteArray& bytes_;
    qsizetype pos_;
    qsizetype end_;
};

// The fields of a file header after the common block fields; false when it is malformed.
bool readFileHeader(Cursor& c, const QByteArray& header, quint64 extraSize,
                    Rar5EntryHeader& entry) {
    const auto flags = c.vint();
    if (!flags || !c.vint() /* unpacked size */ || !c.vint() /* attributes */)
        return false;
    if ((*flags & hasUnixTime) && !c.uint32())
        return false;
    if (*flags & hasCrc32) {
        entry.crc32 = c.uint32();
        if (!entry.crc32)
            return false;
    }
    const auto compression = c.vint();
    const auto nameSize = (compression && c.vint() /* host system */) ? c.vint() : std::nullopt;
    if (!nameSize || quint64(header.size() - c.pos()) < *nameSize)
        return false;
    // Bits 7 to 9 of the compression info hold the method, and 0 means stored; 0x80 gives method
    // 1, which is not stored.
    entry.stored = ((*compression >> 7) & 7) == 0;
    entry.name = QString::fromUtf8(header.constData() + c.pos(), qsizetype(*nameSize));

    if (extraSize > quint64(header.size()))
        return false;
    // The extra area is the header's last extraSize bytes. Each record's size counts from after
    // its size field, and that field's own byte keeps pos moving even when a size is 0.
    for (qsizetype pos = header.size() - qsizetype(extraSize); pos < header.size();) {
        Cursor record(header, pos, header.size());
        const auto size = record.vint();
        const qsizetype start = record.pos();
        const auto type = record.vint();
        if (!size || !type || *size > quint64(header.size() - start))
            return false;
        if (*type == encryptionRecord)
            entry.encrypted = true;
        pos = start + qsizetype(*size);
    }
    return true;
}

} // namespace

Rar5Headers readRar5Headers(platform::ReadFile& file) {
    Rar5Headers result;
    std::array<char, signature.size()> start{};
    if (file.readAt(0, start.data(), start.size()) != qint64(start.size()) ||
        std::string_view(start.data(), start.size()) != signature)
        return result;

    for (auto pos = qint64(signature.size());;) {
        // Four CRC bytes, then the header size in at most three bytes.
        std::array<char, 4 + maxSizeBytes> prefix{};
        const qint64 got = file.readAt(pos, prefix.data(), prefix.size());
        const QByteArray prefixBytes(prefix.data(), got);
        Cursor sizeField(prefixBytes, 4, got);
        const auto headerSize = sizeField.vint();
        // Fewer than five bytes leaves no size field. A size running past three bytes fails vint
        // within the prefix.
        if (got < 5 || !headerSize || *headerSize > quint64{2} * 1024 * 1024)
            return result;
        const qsizetype sizeBytes = sizeField.pos() - 4;

        // The CRC covers the size field and the header together: with size byte 0x25, sizeBytes is
        // 1 and 38 bytes are read from pos + 4.
        QByteArray sized(sizeBytes + qsizetype(*headerSize), Qt::Uninitialized);
        if (file.readAt(pos + 4, sized.data(), sized.size()) != sized.size())
            return result;
        const uLong crc =
            ::crc32(::crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(sized.constData()),
                    static_cast<uInt>(sized.size()));
        quint32 storedCrc = 0;
        for (int i = 0; i < 4; ++i)
            storedCrc |= quint32(static_cast<unsigned char>(prefix[i])) << (8 * i);
        if (crc != storedCrc)
            return result;

        const QByteArray header = sized.mid(sizeBytes);
        Cursor c(header, 0, header.size());
        const auto type = c.vint();
        const auto flags = c.vint();
        if (!type || !flags)
            return result;
        // An absent extra area or data area counts as size 0.
        const auto extraSize = (*flags & hasExtraArea) ? c.vint() : std::optional<quint64>(0);
        const auto dataSize = (*flags & hasDataArea) ? c.vint() : std::optional<quint64>(0);
        if (!extraSize || !dataSize)
            return result;

        if (*type == encryptionHeader) {
            result.encrypted = true;
            return result;
        }
        if (*type == endHeader)
            return result;
        if (*type == fileHeader) {
            Rar5EntryHeader entry;
            if (!readFileHeader(c, header, *extraSize, entry))
                return result;
            result.entries.push_back(std::move(entry));
        }
        // The next block starts after the CRC, the size field, the header and the data area;
        // headers of other types are passed over this way.
        const quint64 next = quint64(pos) + 4 + quint64(sized.size()) + *dataSize;
        if (next > quint64(std::numeric_limits<qint64>::max()))
            return result;
        pos = qint64(next);
    }
}
