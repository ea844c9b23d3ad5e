#include "ansicodepage.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace {
constexpr const char* codePageName = "windows-1254";
constexpr char unmappedByte = 0x1a; // what the converter puts for a character it cannot hold
} // namespace

QString decodeAnsi(QByteArrayView bytes) {
    QStringDecoder decoder(codePageName, QStringConverter::Flag::ConvertInitialBom);
    return decoder(bytes);
}

QByteArray encodeAnsi(QStringView text) {
    QStringEncoder encoder(codePageName);
    QByteArray bytes = encoder(text);
    if (!encoder.hasError())
        return bytes;
    // One byte per code point: put "?" where the converter marked a character it could not map.
    qsizetype at = 0;
    for (qsizetype i = 0; i < text.size() && at < bytes.size(); ++i, ++at) {
        if (bytes[at] == unmappedByte && text[i].unicode() != 0x1a)
            bytes[at] = '?';
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
    }
    return bytes;
}
