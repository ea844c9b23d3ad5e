/*
 * Builds the failures the line readers raise and checks a line once it is read. finished drops one
 * trailing carriage return and then tests the rest with isUtf8, throwing the failure from notUtf8
 * when the test fails. isUtf8 walks the text one sequence at a time: the lead byte chooses the
 * sequence length and the allowed range of each following byte.
 */
#include "consoleline.h"

namespace platform::consoleline {

namespace {

// Well-formed UTF-8 as the Unicode standard defines it (table 3-7): no overlong forms, no
// surrogates, nothing above U+10FFFF.
bool isUtf8(std::span<const char> text) {
    std::size_t i = 0;
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const auto follows = [&](std::size_t k, unsigned char low, unsigned char high) {
        // The bound check makes a sequence cut off at the end of text fail instead of reading past
        // it.
        return k < text.size() && at(k) >= low && at(k) <= high;
    };
    while (i < text.size()) {
        const unsigned char b = at(i);
        std::size_t length = 1;
        bool ok = true;
        // C0 and C1 are left out, so a two-byte overlong form such as C0 80 falls to the last
        // branch and fails.
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
            ok = follows(i + 1, 0x80, 0xBF);
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            // After E0 the second byte must be at least A0, which shuts out overlong forms; after
            // ED it must be at most 9F, which shuts out surrogates, so ED A0 80 fails.
            const unsigned char low = b == 0xE0 ? 0xA0 : 0x80, high = b == 0xED ? 0x9F : 0xBF;
            ok = follows(i + 1, low, high) && follows(i + 2, 0x80, 0xBF);
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            // F0 needs a second byte of at least 90, so there are no overlong forms, and F4 one of
            // at most 8F, so nothing lies above U+10FFFF.
            const unsigned char low = b == 0xF0 ? 0x90 : 0x80, high = b == 0xF4 ? 0x8F : 0xBF;
            ok = follows(i + 1, low, high) && follows(i + 2, 0x80, 0xBF) &&
                 follows(i + 3, 0x80, 0xBF);
        } else {
            // Lone continuation bytes 80 to BF and lead bytes F5 to FF end up here and fail.
            ok = b < 0x80;
        }
        if (!ok)
            return false;
        i += length;
    }
    return true;
}

} // namespace

Failure tooLong(std::size_t capacity) {
    return Failure(
        Text::translate("Platform", "The line read is longer than %1 bytes").arg(capacity));
}

Failure notUtf8() {
    return Failure(Text::translate("Platform", "The line read is not UTF-8 text"));
}

std::size_t finished(std::span<const char> line) {
    std::size_t length = line.size();
    // Only one carriage return is dropped: "ab\r\r" gives 3.
    if (length > 0 && line[length - 1] == '\r')
        --length;
    if (!isUtf8(line.first(length)))
        throw notUtf8();
    return length;
}

} // namespace platform::consoleline
