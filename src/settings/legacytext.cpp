#include "legacytext.h"

#include "ansicodepage.h"
#include "common/filefailure.h"

#include <QFile>
#include <QStringDecoder>

#include <array>

namespace {

struct Mark {
    QByteArrayView bytes;
    QStringConverter::Encoding encoding;
};

const std::array marks{
    Mark{QByteArrayView("\xEF\xBB\xBF", 3), QStringConverter::Utf8},
    Mark{QByteArrayView("\xFF\xFE", 2), QStringConverter::Utf16LE},
    Mark{QByteArrayView("\xFE\xFF", 2), QStringConverter::Utf16BE},
};

QString decode(QByteArrayView bytes) {
    for (const Mark& mark : marks) {
        if (bytes.startsWith(mark.bytes)) {
            QStringDecoder decoder(mark.encoding, QStringConverter::Flag::ConvertInitialBom);
            return decoder(bytes.sliced(mark.bytes.size()));
        }
    }
    return decodeAnsi(bytes);
}

[[noreturn]] void exceedsCapacity() {
    throw Failure(Text::translate("Settings", "Text exceeds memo capacity"));
}

} // namespace

QString loadLegacyText(const QString& path, qsizetype capacity) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw cannotOpenFile(path, file.errorString());
    // Only a bound on what is read: no encoding needs more than three bytes for a code unit
    // (UTF-8 in the BMP) besides its mark. Whether the text fits is decided by its decoded
    // length.
    const qint64 mostBytes = 3 * qint64(capacity) + 3;
    if (file.size() > mostBytes)
        exceedsCapacity();
    // Read in pieces rather than trusting the size: a file may grow, or report none.
    QByteArray bytes;
    QByteArray piece(qsizetype(64) * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 n = file.read(piece.data(), piece.size());
        if (n < 0)
            throw cannotOpenFile(path, file.errorString());
        if (n == 0)
            break;
        bytes.append(piece.constData(), n);
        if (bytes.size() > mostBytes)
            exceedsCapacity();
    }
    QString text = decode(bytes);
    if (text.size() > capacity)
        exceedsCapacity();
    return text;
}

QString legacyLine(const QStringList& lines, int number) {
    if (number < 1 || number > lines.size())
        return {};
    return lines[number - 1].left(maxValueLength);
}
