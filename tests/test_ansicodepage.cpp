// Our own Windows-1254 table against the system's converter (Qt's on Linux, the system's own
// code page 1254 on Windows), and the one-"?" rule for every character the code page cannot hold.

#include "settings/ansicodepage.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QTest>

#include <array>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

#ifdef _WIN32
// Decodes through the system's code page 1254 into a small buffer. Callers pass a single byte, and
// a failed conversion gives n of 0 and so an empty string.
QString systemDecode(const QByteArray& bytes) {
    std::array<wchar_t, 8> out{};
    const int n = ::MultiByteToWideChar(1254, 0, bytes.constData(), int(bytes.size()), out.data(),
                                        int(out.size()));
    return QString::fromWCharArray(out.data(), n);
}

// Encodes through code page 1254 and returns the bytes written, none if the conversion fails.
QByteArray systemEncode(const QString& text) {
    std::array<char, 16> out{};
    const int n =
        ::WideCharToMultiByte(1254, 0, reinterpret_cast<const wchar_t*>(text.utf16()),
                              int(text.size()), out.data(), int(out.size()), nullptr, nullptr);
    return QByteArray(out.data(), n);
}
#else
QString systemDecode(const QByteArray& bytes) {
    // On Linux, Qt's own codec, found by name, is the reference.
    QStringDecoder decoder("windows-1254");
    return decoder(bytes);
}

QByteArray systemEncode(const QString& text) {
    QStringEncoder encoder("windows-1254");
    return encoder(text);
}
#endif

} // namespace

class TestAnsiCodePage : public QObject {
    Q_OBJECT
  private slots:
    void everyByteAsTheSystemConverter();
    void unencodableCharacters_data();
    void unencodableCharacters();
};

void TestAnsiCodePage::everyByteAsTheSystemConverter() {
#ifndef _WIN32
    // Without Qt's windows-1254 codec the comparisons below would test nothing, so its presence is
    // checked first.
    QVERIFY(QStringDecoder("windows-1254").isValid());
#endif
    // Each of the 256 bytes must decode as the reference does and encode back to itself, through
    // our encoder and the system's alike.
    for (int b = 0; b < 256; ++b) {
        const QByteArray byte(1, char(b));
        const QString ours = decodeAnsi(byte);
        QVERIFY2(ours == systemDecode(byte), qPrintable(QStringLiteral("byte 0x%1").arg(b, 2, 16)));
        QCOMPARE(encodeAnsi(ours), byte);
        QCOMPARE(systemEncode(ours), byte);
    }
    QByteArray all(256, Qt::Uninitialized);
    for (int b = 0; b < 256; ++b)
        all[b] = char(b);
    // The whole 256-byte string must also survive a round trip as one buffer.
    QCOMPARE(encodeAnsi(decodeAnsi(all)), all);
}

void TestAnsiCodePage::unencodableCharacters_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("byte-order mark") << QStringLiteral("a\uFEFFb") << QByteArray("a?b");
    QTest::newRow("zero-width and bidirectional marks")
        << QStringLiteral("\u200B\u200C\u200D\u200E\u200F\u202A\u202B\u202C\u202D\u202Ex")
        << QByteArray("??????????x");
    // The soft hyphen maps to byte 0xAD; the other three characters each become "?".
    QTest::newRow("other default-ignorables: soft hyphen is in the code page, U+2060 not")
        << QStringLiteral("\u00AD\u2060\u034F\uFE0F") << QByteArray("\xAD???");
    // A surrogate pair counts as one character and gives a single "?".
    QTest::newRow("pair outside the BMP is one character")
        << QString::fromUtf8("\U0001F600\U000E0001x") << QByteArray("??x");
    // Each lone surrogate gives its own "?", whichever half it is.
    QTest::newRow("unpaired surrogates")
        << QString(QChar(0xDC00)) + QChar(0xD800) + QChar('z') << QByteArray("??z");
    QTest::newRow("control characters and NUL pass through")
        << QString(QChar(0)) + QChar(0x1A) + QChar(0x81) << QByteArray("\0\x1A\x81", 3);
    // The Turkish letters and the euro sign have bytes of their own; the last three characters do
    // not.
    QTest::newRow("letters of other code pages")
        << QString::fromUtf8("Ğğİış€ÐĀ中") << QByteArray("\xD0\xF0\xDD\xFD\xFE\x80???");
}

void TestAnsiCodePage::unencodableCharacters() {
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(encodeAnsi(text), bytes);
}

QTEST_GUILESS_MAIN(TestAnsiCodePage)
#include "test_ansicodepage.moc"
