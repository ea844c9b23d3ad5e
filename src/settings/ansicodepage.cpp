#include "ansicodepage.h"

#include <array>

namespace {

// The upper half of Windows-1254. The five bytes the code page leaves undefined stand for the
// C1 control characters of the same number, as the Windows conversion functions have them.
constexpr std::array<char16_t, 128> upperHalf{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x008E, 0x008F, //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x009E, 0x0178, //
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7, //
    0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF, //
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7, //
    0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF, //
    0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7, //
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF, //
    0x011E, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7, //
    0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x0130, 0x015E, 0x00DF, //
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7, //
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF, //
    0x011F, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7, //
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x0131, 0x015F, 0x00FF, //
};

constexpr char16_t highestMapped = 0x2122;

// Byte of each character up to the highest one the code page holds; 0 where it holds none
// (U+0000 itself is handled before the lookup).
using ByteOf = std::array<unsigned char, highestMapped + 1>;

constexpr ByteOf makeByteOf() {
    ByteOf table{};
    for (unsigned b = 1; b < 0x80; ++b)
        table[b] = static_cast<unsigned char>(b);
    for (unsigned i = 0; i < upperHalf.size(); ++i)
        table[upperHalf[i]] = static_cast<unsigned char>(0x80 + i);
    return table;
}

constexpr ByteOf byteOf = makeByteOf();

char encodeUnit(char16_t unit) {
    if (unit == 0)
        return 0;
    const unsigned char b = unit <= highestMapped ? byteOf[unit] : 0;
    return b != 0 ? static_cast<char>(b) : '?';
}

} // namespace

QString decodeAnsi(QByteArrayView bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *out++ = QChar(b < 0x80 ? char16_t(b) : upperHalf[b - 0x80]);
    }
    return text;
}

QByteArray encodeAnsi(QStringView text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair is one character outside the code page: one "?".
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        bytes.append(encodeUnit(text[i].unicode()));
    }
    return bytes;
}
