// Legacy text files: any bytes load or fail with one of the two messages, and the text is
// refused as too large exactly when its decoded length is over the capacity.

#include "common/failure.h"
#include "fuzzsupport.h"
#include "settings/ansicodepage.h"
#include "settings/legacytext.h"
#include "settings/textlines.h"

#include <QStringDecoder>

namespace {

constexpr qsizetype capacity = 64;

// The decoded length, found independently of the reader: the mark chooses the decoder.
qsizetype decodedLength(const QByteArray& b) {
    struct Mark {
        const char* bytes;
        qsizetype size;
        QStringConverter::Encoding encoding;
    };
    for (const Mark& m : {Mark{"\xEF\xBB\xBF", 3, QStringConverter::Utf8},
                          Mark{"\xFF\xFE", 2, QStringConverter::Utf16LE},
                          Mark{"\xFE\xFF", 2, QStringConverter::Utf16BE}}) {
        if (b.startsWith(QByteArrayView(m.bytes, m.size))) {
            QStringDecoder d(m.encoding, QStringConverter::Flag::ConvertInitialBom);
            return QString(d(QByteArrayView(b).sliced(m.size))).size();
        }
    }
    return b.size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input = fuzz::bytes(data, size);
    const QString path = fuzz::scratch() + QStringLiteral("/menu.txt");
    fuzz::writeFile(path, input);

    // The code page alone: every byte stands for one character and comes back as itself.
    const QString ansi = decodeAnsi(input);
    FUZZ_CHECK(ansi.size() == input.size());
    FUZZ_CHECK(encodeAnsi(ansi) == input);

    const bool fits = decodedLength(input) <= capacity;
    try {
        const QString text = loadLegacyText(path, capacity);
        FUZZ_CHECK(fits);
        FUZZ_CHECK(text.size() <= capacity);
        const QStringList lines = splitLines(text);
        for (int n = 0; n <= lines.size() + 1; ++n)
            FUZZ_CHECK(legacyLine(lines, n).size() <= maxValueLength);
    } catch (const Failure& f) {
        FUZZ_CHECK(!fits);
        FUZZ_CHECK(f.message() == QStringLiteral("Text exceeds memo capacity"));
    }
    return 0;
}
