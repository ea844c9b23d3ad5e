/*
 * Walks the block chain of a RAR5 archive with positional reads, apart from libarchive, and
 * collects each file header's name, encryption, stored flag and CRC32. HeaderWalk checks the
 * signature, then handles one block at a time: it reads the header size, loads the whole header,
 * checks its CRC, parses type and flags through a Cursor, and skips the block's data area to find
 * the next block. The walk ends at an end-of-archive or encryption header. Every format problem is
 * thrown as Malformed, which readRar5Headers turns into a cannotRead failure naming the file.
 */
#include "rar5headers.h"

#include "common/filefailure.h"
#include "files/inputfile.h"

#include <zlib.h>

#include <array>
#include <limits>
#include <string_view>

namespace {

constexpr std::string_view signature{"Rar!\x1A\x07\x01\x00", 8};
constexpr quint64 fileHeader = 2, encryptionHeader = 4, endHeader = 5;
constexpr quint64 hasExtraArea = 0x0001, hasDataArea = 0x0002;
constexpr quint64 hasUnixTime = 0x0002, hasCrc32 = 0x0004;
constexpr quint64 encryptionRecord = 0x01;
// Largest header accepted, 2 * 1024 * 1024 bytes; it bounds the buffer allocated for a single
// header.
constexpr quint64 maxHeaderSize = quint64{2} * 1024 * 1024;
// A variable-length integer of 64 bits takes at most ten bytes.
constexpr int maxVintBytes = 10;
// Each block starts with a 4-byte CRC32 covering everything after it in the header.
constexpr qint64 crcBytes = 4;

// reason is an untranslated literal marked with QT_TRANSLATE_NOOP; readRar5Headers translates it
// in the Archive context.
struct Malformed {
    const char* reason;
};

// Reads the format's variable-length integers and fixed fields from a header, never past its
// end; a field that does not fit raises Malformed.
class Cursor {
  public:
    Cursor(QByteArrayView bytes, qsizetype begin) : bytes_(bytes), pos_(begin) {}

    // Little-endian base 128: each byte gives 7 bits, lowest group first, and a clear top bit ends
    // the number; for instance bytes 0x81 0x01 give 1 + (1 << 7) = 129.
    quint64 vint() {
        quint64 value = 0;
        for (int i = 0; i < maxVintBytes && pos_ < bytes_.size(); ++i) {
            const auto byte = static_cast<unsigned char>(bytes_[pos_++]);
            // Nine bytes already fill 63 bits, so bits 1 to 6 of the tenth byte cannot fit; a set
            // continuation bit there also ends the loop, and both cases throw.
            if (i == maxVintBytes - 1 && (byte & 0x7e) != 0)
                break;
            value |= quint64(byte & 0x7f) << (7 * i);
            if ((byte & 0x80) == 0)
                return value;
        }
        // Reached on running out of bytes, on overflow, or when ten bytes all ask to continue.
        throw Malformed{QT_TRANSLATE_NOOP("Archive", "A header field cannot be read")};
    }
    // Four bytes, little-endian.
    quint32 uint32() {
        need(4);
        quint32 value = 0;
        for (int i = 0; i < 4; ++i)
            value |= quint32(static_cast<unsigned char>(bytes_[pos_ + i])) << (8 * i);
        pos_ += 4;
        return value;
    }
    // n is checked against the remaining bytes before the cast to qsizetype, so a huge size from a
    // vint cannot wrap.
    QByteArrayView take(quint64 n) {
        need(n);
        const QByteArrayView part = bytes_.sliced(pos_, qsizetype(n));
        pos_ += qsizetype(n);
        return part;
    }
    [[nodiscard]] quint64 left() const { return quint64(bytes_.size() - pos_); }
    [[nodiscard]] qsizetype pos() const { return pos_; }

  private:
    void need(quint64 n) const {
        if (left() < n)
            throw Malformed{QT_TRANSLATE_NOOP("Archive", "A header field reaches past its header")};
    }

    QByteArrayView bytes_;
    qsizetype pos_;
};

// The extra area's records lie end to end and fill it exactly.
bool hasEncryptionRecord(QByteArrayView area) {
    // Each record is a size vint followed by that many bytes, which begin with a type vint; take
    // throws when a size runs past the area, so records must fill it exactly.
    bool encrypted = false;
    for (Cursor c(area, 0); c.left() > 0;) {
        const quint64 size = c.vint();
        Cursor record(c.take(size), 0);
        if (record.vint() == encryptionRecord)
            encrypted = true;
    }
    return encrypted;
}

// The fields of a file header after the common block fields.
Rar5EntryHeader readFileHeader(Cursor& c, quint64 extraSize) {
    Rar5EntryHeader entry;
    // Fields are read in their fixed order, even unused ones, to reach the name and the extra
    // area.
    const quint64 flags = c.vint();
    c.vint(); // unpacked size
    c.vint(); // attributes
    if (flags & hasUnixTime)
        c.uint32();
    if (flags & hasCrc32)
        entry.crc32 = c.uint32();
    // The entry counts as stored when bits 7 to 9 of this field are all zero.
    entry.stored = ((c.vint() >> 7) & 7) == 0;
    c.vint(); // host system
    const quint64 nameSize = c.vint();
    if (nameSize > maxRar5NameBytes)
        throw Malformed{QT_TRANSLATE_NOOP("Archive", "An entry name is longer than 4096 bytes")};
    const QByteArrayView name = c.take(nameSize);
    if (name.contains('\0'))
        throw Malformed{QT_TRANSLATE_NOOP("Archive", "An entry name holds a NUL byte")};
    entry.name = QString::fromUtf8(name);
    // After the name only the extra area may remain, so its size must equal exactly what is left.
    if (extraSize != c.left())
        throw Malformed{
            QT_TRANSLATE_NOOP("Archive", "A header's extra area does not match its size")};
    entry.encrypted = hasEncryptionRecord(c.take(extraSize));
    return entry;
}

class HeaderWalk {
  public:
    explicit HeaderWalk(InputFile& file) : file_(file) {}

    Rar5Headers run() {
        // A file shorter than the signature, or starting with other bytes, is refused as not RAR5.
        std::array<char, signature.size()> start{};
        if (file_.readAt(0, start.data(), start.size()) != qint64(start.size()) ||
            std::string_view(start.data(), start.size()) != signature)
            throw Malformed{QT_TRANSLATE_NOOP("Archive", "It is not a RAR5 archive")};
        // The first block follows the signature; each readBlock returns the offset of the next.
        for (qint64 pos = signature.size(); !done_;)
            pos = readBlock(pos);
        return std::move(result_);
    }

  private:
    // Reads the block at pos; returns where the next one starts.
    qint64 readBlock(qint64 pos) {
        // Reads at most the CRC and a full size vint; near the end of the file fewer bytes come
        // back.
        std::array<char, crcBytes + maxVintBytes> prefix{};
        const qint64 got = file_.readAt(pos, prefix.data(), prefix.size());
        // Four bytes or fewer leave no room for a size field, so the chain stopped before its end
        // block.
        if (got <= crcBytes)
            throw Malformed{
                QT_TRANSLATE_NOOP("Archive", "It ends before its end-of-archive block")};
        // The size vint is parsed only from the bytes actually read, starting after the CRC.
        Cursor sizeField(QByteArrayView(prefix.data(), got), crcBytes);
        const quint64 headerSize = sizeField.vint();
        if (headerSize == 0 || headerSize > maxHeaderSize)
            throw Malformed{
                QT_TRANSLATE_NOOP("Archive", "A header has a size that is not allowed")};
        // sized holds the size vint and the header it counts, since the CRC covers both; a size of
        // 300 takes two vint bytes, so 302 bytes are read from pos + 4.
        const qsizetype sizeBytes = sizeField.pos() - crcBytes;
        QByteArray sized(sizeBytes + qsizetype(headerSize), Qt::Uninitialized);
        if (file_.readAt(pos + crcBytes, sized.data(), sized.size()) != sized.size())
            throw Malformed{
                QT_TRANSLATE_NOOP("Archive", "It ends before its end-of-archive block")};
        checkCrc(prefix, sized);

        // Parsing starts after the size vint, so c spans exactly headerSize bytes.
        Cursor c(QByteArrayView(sized).sliced(sizeBytes), 0);
        const quint64 type = c.vint();
        const quint64 flags = c.vint();
        const quint64 extraSize = (flags & hasExtraArea) ? c.vint() : 0;
        const quint64 dataSize = (flags & hasDataArea) ? c.vint() : 0;
        // Checked for every block type; for file headers readFileHeader then demands an exact fit.
        if (extraSize > c.left())
            throw Malformed{
                QT_TRANSLATE_NOOP("Archive", "A header's extra area does not match its size")};
        if (type == encryptionHeader)
            result_.encrypted = true;
        // An encryption header also ends the walk; OpenArchive refuses the archive through
        // result_.encrypted.
        done_ = type == encryptionHeader || type == endHeader;
        if (type == fileHeader)
            addEntry(readFileHeader(c, extraSize));

        // The next block follows the header and its data area; the check keeps headerEnd +
        // dataSize within qint64.
        const qint64 headerEnd = pos + crcBytes + sized.size();
        if (dataSize > quint64(std::numeric_limits<qint64>::max() - headerEnd))
            throw Malformed{
                QT_TRANSLATE_NOOP("Archive", "An entry's data reaches past the end of the file")};
        return headerEnd + qint64(dataSize);
    }

    static void checkCrc(const std::array<char, crcBytes + maxVintBytes>& prefix,
                         const QByteArray& sized) {
        // zlib's CRC32 over the size field and header, compared with the little-endian value in
        // the block's first four bytes.
        const uLong crc =
            ::crc32(::crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(sized.constData()),
                    static_cast<uInt>(sized.size()));
        quint32 stored = 0;
        for (int i = 0; i < crcBytes; ++i)
            stored |= quint32(static_cast<unsigned char>(prefix[i])) << (8 * i);
        if (crc != stored)
            throw Malformed{QT_TRANSLATE_NOOP("Archive", "Header CRC error")};
    }

    void addEntry(Rar5EntryHeader entry) {
        // Checked before adding, so at most maxRar5Entries are kept and one more fails the walk.
        if (result_.entries.size() == maxRar5Entries)
            throw Malformed{QT_TRANSLATE_NOOP("Archive", "It holds more than 100000 entries")};
        result_.entries.push_back(std::move(entry));
    }

    InputFile& file_;
    Rar5Headers result_;
    bool done_ = false;
};

} // namespace

Rar5Headers readRar5Headers(InputFile& file) {
    try {
        return HeaderWalk(file).run();
    } catch (const Malformed& m) {
        // Malformed never leaves this file; callers see a cannotRead failure naming the path.
        throw cannotRead(file.path(), Text::translate("Archive", m.reason));
    }
}
