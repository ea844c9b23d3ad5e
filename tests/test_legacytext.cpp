// Reading a legacy text file: byte-order marks, line ends, line numbers past the end, the
// value cap, and the two failures.

#include "common/failure.h"
#include "settings/legacytext.h"
#include "settings/textlines.h"
#include "support/tempfolder.h"
#include "support/testhelpers.h"

#include <QFile>
#include <QTest>

class TestLegacyText : public QObject {
    Q_OBJECT
  private slots:
    void lines_data();
    void lines();
    void lineNumbers_data();
    void lineNumbers();
    void capacityInCodeUnits_data();
    void capacityInCodeUnits();
    void failures();
};

void TestLegacyText::lines_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("expected");
    const QString cay = QString::fromUtf8("çay şişe");

    QTest::newRow("UTF-8 mark dropped") << QByteArray("\xEF\xBB\xBF\xC3\xA7"
                                                      "ay \xC5\x9Fi\xC5\x9F"
                                                      "e\r\nx")
                                        << QStringList{cay, "x"};
    QTest::newRow("UTF-16LE") << utf16WithMark(cay + "\r\nx", false) << QStringList{cay, "x"};
    QTest::newRow("UTF-16BE") << utf16WithMark(cay + "\r\nx", true) << QStringList{cay, "x"};
    QTest::newRow("no mark: Windows-1254") << QByteArray("\xE7"
                                                         "ay \xFEi\xFE"
                                                         "e\r\nx")
                                           << QStringList{cay, "x"};
    QTest::newRow("UTF-8 without mark is read as Windows-1254")
        << QByteArray("\xC3\xA7"
                      "ay")
        << QStringList{QString::fromUtf8("Ã§ay")};
    QTest::newRow("only the first mark is dropped")
        << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFx") << QStringList{QString(QChar(0xFEFF)) + "x"};
    QTest::newRow("empty file") << QByteArray() << QStringList{};
    QTest::newRow("CR LF, CR and LF each end a line")
        << QByteArray("a\r\nb\rc\nd") << QStringList{"a", "b", "c", "d"};
    QTest::newRow("LF CR is two line ends") << QByteArray("a\n\rb") << QStringList{"a", "", "b"};
    QTest::newRow("line end after the last line is optional")
        << QByteArray("a\r\n") << QStringList{"a"};
    QTest::newRow("blank lines and spaces are kept")
        << QByteArray(" a \r\n\r\n\r\n") << QStringList{" a ", "", ""};
}

void TestLegacyText::lines() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, expected);
    TempFolder tmp;
    tmp.write(QStringLiteral("inpos.txt"), bytes);
    QCOMPARE(splitLines(loadLegacyText(tmp.file(QStringLiteral("inpos.txt")))), expected);
}

void TestLegacyText::lineNumbers_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("expected");
    const QStringList three{"a", "b", "c"};
    QTest::newRow("first") << three << 1 << "a";
    QTest::newRow("last") << three << 3 << "c";
    QTest::newRow("past the end") << three << 4 << "";
    QTest::newRow("no lines") << QStringList{} << 1 << "";
    QTest::newRow("4096 kept whole") << QStringList{QString(4096, 'x')} << 1 << QString(4096, 'x');
    QTest::newRow("4097 cut to 4096") << QStringList{QString(4097, 'x')} << 1 << QString(4096, 'x');
    QTest::newRow("long line cut to 4096") << QStringList{QString(4000, 'a') + QString(1000, 'b')}
                                           << 1 << QString(4000, 'a') + QString(96, 'b');
}

void TestLegacyText::lineNumbers() {
    QFETCH(QStringList, lines);
    QFETCH(int, number);
    QFETCH(QString, expected);
    QCOMPARE(legacyLine(lines, number), expected);
}

// Capacity in UTF-16 code units of decoded text, whatever the bytes on disk.
void TestLegacyText::capacityInCodeUnits_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("fits");
    QTest::newRow("ANSI at capacity") << QByteArray(10, 'x') << true;
    QTest::newRow("ANSI over capacity") << QByteArray(11, 'x') << false;
    QTest::newRow("UTF-16 at capacity, twice the bytes")
        << utf16WithMark(QString(10, 'x'), false) << true;
    QTest::newRow("UTF-16 over capacity") << utf16WithMark(QString(11, 'x'), false) << false;
    QTest::newRow("UTF-8 mark not counted")
        << QByteArray("\xEF\xBB\xBF") + QByteArray(10, 'x') << true;
    const QByteArray euro("\xE2\x82\xAC");
    QTest::newRow("UTF-8 three-byte characters at capacity")
        << QByteArray("\xEF\xBB\xBF") + euro.repeated(10) << true;
    QTest::newRow("UTF-8 three-byte characters over capacity")
        << QByteArray("\xEF\xBB\xBF") + euro.repeated(11) << false;
    QTest::newRow("UTF-8 four-byte characters count two units each")
        << QByteArray("\xEF\xBB\xBF") + QByteArray("\xF0\x9F\x98\x80").repeated(5) << true;
    QTest::newRow("UTF-16BE at capacity with an odd trailing byte")
        << utf16WithMark(QString(10, 'x'), true) + QByteArray(1, 'y') << true;
}

void TestLegacyText::capacityInCodeUnits() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, fits);
    TempFolder tmp;
    tmp.write(QStringLiteral("menu.txt"), bytes);
    const QString message =
        failureOf([&] { loadLegacyText(tmp.file(QStringLiteral("menu.txt")), 10); });
    QCOMPARE(message, fits ? QString() : QStringLiteral("Text exceeds memo capacity"));
}

void TestLegacyText::failures() {
    TempFolder tmp;
    // A sparse file beyond the real capacity is refused without being read.
    QFile big(tmp.file(QStringLiteral("big.txt")));
    QVERIFY(big.open(QIODevice::WriteOnly) && big.resize(3 * memoCapacity + 4));
    big.close();
    QCOMPARE(failureOf([&] { loadLegacyText(big.fileName()); }),
             QStringLiteral("Text exceeds memo capacity"));

    if (modesCannotDeny())
        QSKIP(whyModesCannotDeny("root reads every file; run as an unprivileged user"));
    const QString path = tmp.file(QStringLiteral("inpos.txt"));
    tmp.write(QStringLiteral("inpos.txt"), "T1\r\n");
    QFile::setPermissions(path, QFile::WriteOwner);
    QCOMPARE(failureOf([&] { loadLegacyText(path); }),
             QStringLiteral("Cannot open file \"%1\". Permission denied").arg(path));
}

QTEST_GUILESS_MAIN(TestLegacyText)
#include "test_legacytext.moc"
