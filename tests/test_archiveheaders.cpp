// Archives whose block headers are cut, padded, overlong or at odds with libarchive's reading:
// each fails as a whole and leaves the target as it was. The blocks are put together here byte
// by byte, so that every field can take the form under test.

#include "archive/archivereader.h"
#include "common/failure.h"
#include "platform/syserror.h"
#include "support/tempfolder.h"
#include "support/testhelpers.h"

#include <QDir>
#include <QFile>
#include <QTest>

#ifdef _WIN32
#include <windows.h>
#endif

#include <zlib.h>

namespace {

// A variable-length integer in at least minBytes bytes (the format allows redundant ones).
QByteArray vint(quint64 value, int minBytes = 1) {
    QByteArray out;
    for (int i = 0; value != 0 || i < minBytes; ++i) {
        char byte = char(value & 0x7f);
        value >>= 7;
        if (value != 0 || i + 1 < minBytes)
            byte = char(byte | 0x80);
        out.append(byte);
    }
    return out;
}

QByteArray uint32le(quint32 v) {
    QByteArray out;
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xff));
    return out;
}

quint32 crcOf(const QByteArray& bytes) {
    return quint32(::crc32(::crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(bytes.data()),
                           uInt(bytes.size())));
}

QByteArray block(const QByteArray& header, int sizeBytes = 1) {
    const QByteArray sized = vint(quint64(header.size()), sizeBytes) + header;
    return uint32le(crcOf(sized)) + sized;
}

const QByteArray signature("Rar!\x1A\x07\x01\x00", 8);
const QByteArray mainBlock = block(vint(1) + vint(0) + vint(0));
const QByteArray endBlock = block(vint(5) + vint(0) + vint(0));

struct StoredFile {
    QByteArray name;
    QByteArray data;
    QByteArray extra{};                // the extra area, records as they are
    std::optional<quint64> nameSize{}; // the stored name length, when not the real one
    std::optional<quint64> dataSize{}; // the stored data size, when not the real one
    int sizeBytes = 1;                 // bytes of the header-size field
};

QByteArray fileBlock(const StoredFile& f) {
    QByteArray h = vint(2) + vint(f.extra.isEmpty() ? 0x2 : 0x3);
    if (!f.extra.isEmpty())
        h += vint(quint64(f.extra.size()));
    h += vint(f.dataSize.value_or(quint64(f.data.size())));
    h += vint(0x4) + vint(quint64(f.data.size())) + vint(0100644) + uint32le(crcOf(f.data));
    h += vint(0) + vint(1) + vint(f.nameSize.value_or(quint64(f.name.size()))) + f.name + f.extra;
    return block(h, f.sizeBytes) + f.data;
}

QByteArray archiveOf(const QList<StoredFile>& files, bool withEnd = true) {
    QByteArray out = signature + mainBlock;
    for (const StoredFile& f : files)
        out += fileBlock(f);
    return withEnd ? out + endBlock : out;
}

// An encryption record as the format describes it; the data stays plain.
QByteArray encryptionRecord() {
    const QByteArray typed = vint(1) + vint(0) + vint(0) + '\x0f' + QByteArray(32, 'z');
    return vint(quint64(typed.size())) + typed;
}

} // namespace

class TestArchiveHeaders : public QObject {
    Q_OBJECT
  private slots:
    void fixtureExtracts();
    void unreadableFormsFailWhole_data();
    void unreadableFormsFailWhole();
    void namesTheFileSystemCannotHoldChangeNothing_data();
    void namesTheFileSystemCannotHoldChangeNothing();
    void folderThatCannotBeSearchedChangesNothing();
};

// The hand-made blocks are a real archive: without damage it extracts.
void TestArchiveHeaders::fixtureExtracts() {
    TempFolder dir;
    dir.write("pkg.rar", archiveOf({{"a.txt", "A"}, {"sub/b.txt", "B", {}, {}, {}, 4}}));
    auto reader = CreateArchiveReader();
    reader->OpenArchive(dir.file("pkg.rar"));
    reader->ExtractAllTo(dir.file("target"));
    QCOMPARE(dir.read("target/a.txt"), QByteArray("A"));
    QCOMPARE(dir.read("target/sub/b.txt"), QByteArray("B"));
}

void TestArchiveHeaders::unreadableFormsFailWhole_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message"); // @ARCHIVE@ stands for the archive's path

    const QString cannotRead = QStringLiteral("Cannot read \"@ARCHIVE@\". %1");
    const QString incomplete = cannotRead.arg("It ends before its end-of-archive block");
    const StoredFile a{"a.txt", "new a"};
    const StoredFile b{"b.txt", "new b"};
    QByteArray whole = archiveOf({a, b});

    QTest::newRow("cut at the end-of-archive block")
        << whole.left(whole.size() - endBlock.size()) << incomplete;
    QTest::newRow("cut at the second file's header") << archiveOf({a}, false) << incomplete;
    QTest::newRow("cut inside the second file's header")
        << whole.left(archiveOf({a}, false).size() + 6) << incomplete;
    QTest::newRow("cut in the second file's data")
        << whole.left(whole.size() - endBlock.size() - 2) << incomplete;

    StoredFile encrypted{"b.txt", "new b", encryptionRecord()};
    encrypted.sizeBytes = 4;
    QTest::newRow("encrypted entry behind a four-byte header size")
        << archiveOf({a, encrypted})
        << "The entry \"b.txt\" of \"@ARCHIVE@\" is encrypted; encrypted packages are not "
           "supported";
    StoredFile storedBehindFourBytes = b;
    storedBehindFourBytes.sizeBytes = 4;
    QTest::newRow("stored entry with a wrong CRC behind a four-byte header size")
        << archiveOf({a, storedBehindFourBytes}).replace("new b", "evil!")
        << "Cannot extract \"b.txt\" from \"@ARCHIVE@\". Checksum error: CRC32";
    StoredFile padded = b;
    padded.sizeBytes = 11;
    QTest::newRow("header size in eleven bytes")
        << archiveOf({a, padded}) << cannotRead.arg("A header field cannot be read");
    QTest::newRow("extra record reaching past its area")
        << archiveOf({a, {"b.txt", "new b", encryptionRecord() + vint(9) + vint(1)}})
        << cannotRead.arg("A header field reaches past its header");
    QTest::newRow("NUL byte in a name") << archiveOf({a, {QByteArray("b.txt\0.exe", 10), "new b"}})
                                        << cannotRead.arg("An entry name holds a NUL byte");
    QTest::newRow("name of 2^56 bytes")
        << archiveOf({a, {"b.txt", "new b", {}, quint64(1) << 56}})
        << cannotRead.arg("An entry name is longer than 4096 bytes");
    QTest::newRow("name of 4097 bytes")
        << archiveOf({a, {QByteArray(4097, 'n'), "new b"}})
        << cannotRead.arg("An entry name is longer than 4096 bytes");
    StoredFile wraps = b;
    wraps.dataSize = ~quint64(0) - 40; // the next header's place would wrap round to the start
    QTest::newRow("data size that wraps the next header's place")
        << archiveOf({a, wraps})
        << cannotRead.arg("An entry's data reaches past the end of the file");
}

void TestArchiveHeaders::unreadableFormsFailWhole() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    TempFolder dir;
    dir.write("target/a.txt", "old a");
    dir.write("pkg.rar", bytes);
    message.replace("@ARCHIVE@", dir.file("pkg.rar"));
    auto reader = CreateArchiveReader();
    const QString failure = failureOf([&] {
        reader->OpenArchive(dir.file("pkg.rar"));
        reader->ExtractAllTo(dir.file("target"));
    });
    QCOMPARE(failure, message);
    QCOMPARE(
        QDir(dir.file("target")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList{"a.txt"});
    QCOMPARE(dir.read("target/a.txt"), QByteArray("old a"));
}

// Checked before the first file is renamed into place, below a folder that exists and below
// one that the extraction would create.
void TestArchiveHeaders::namesTheFileSystemCannotHoldChangeNothing_data() {
    QTest::addColumn<QByteArray>("longPath");
    const QByteArray tooLong(300, 'n');
    QTest::newRow("in the target") << tooLong;
    QTest::newRow("below an existing folder") << "old/" + tooLong;
    QTest::newRow("below a new folder") << "new/" + tooLong;
    QTest::newRow("a folder name") << tooLong + "/x.txt";
}

void TestArchiveHeaders::namesTheFileSystemCannotHoldChangeNothing() {
    QFETCH(QByteArray, longPath);
    TempFolder dir;
    dir.write("target/a.txt", "old a");
    dir.write("target/old/keep.txt", "keep");
    dir.write("pkg.rar", archiveOf({{"a.txt", "new a"}, {longPath, "x"}}));
    auto reader = CreateArchiveReader();
    reader->OpenArchive(dir.file("pkg.rar"));
    const QString failure = failureOf([&] { reader->ExtractAllTo(dir.file("target")); });
    const QString start = QStringLiteral("Cannot extract \"%1\" from \"%2\". ")
                              .arg(QString::fromLatin1(longPath), dir.file("pkg.rar"));
#ifdef _WIN32
    QCOMPARE(failure, start + platform::SysError(ERROR_FILENAME_EXCED_RANGE).text());
#else
    QCOMPARE(failure, start + "File name too long");
#endif
    QCOMPARE(dir.read("target/a.txt"), QByteArray("old a"));
    QCOMPARE(
        QDir(dir.file("target")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList({"a.txt", "old"}));
}

// A lookup that fails for another reason than a missing name is no "missing": the extraction
// stops before a.txt is replaced, rather than at the rename into the folder.
void TestArchiveHeaders::folderThatCannotBeSearchedChangesNothing() {
    if (modesCannotDeny())
        QSKIP(whyModesCannotDeny("root searches every folder; run as an unprivileged user"));
    TempFolder dir;
    dir.write("target/a.txt", "old a");
    dir.write("target/locked/keep.txt", "keep");
    dir.write("pkg.rar", archiveOf({{"a.txt", "new a"}, {"locked/b.txt", "new b"}}));
    QVERIFY(QFile::setPermissions(dir.file("target/locked"), QFile::ReadOwner | QFile::WriteOwner));
    auto reader = CreateArchiveReader();
    reader->OpenArchive(dir.file("pkg.rar"));
    const QString failure = failureOf([&] { reader->ExtractAllTo(dir.file("target")); });
    QFile::setPermissions(dir.file("target/locked"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(failure,
             QStringLiteral("Cannot extract \"locked/b.txt\" from \"%1\". Permission denied")
                 .arg(dir.file("pkg.rar")));
    QCOMPARE(dir.read("target/a.txt"), QByteArray("old a"));
    QCOMPARE(QDir(dir.file("target/locked")).entryList(QDir::Files), QStringList{"keep.txt"});
}

QTEST_GUILESS_MAIN(TestArchiveHeaders)
#include "test_archiveheaders.moc"
