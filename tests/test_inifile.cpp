// The settings object: one value per write, with the profile functions' rules, and a failed
// write that leaves the old file as it was.

#include "settings/inifile.h"
#include "support/files.h"
#include "support/tempfolder.h"
#include "support/testhelpers.h"

#include <QFile>
#include <QTest>

#include <functional>

namespace {
// Bytes of the settings file that the obstacles needing an old file write first; after the failed
// write the file is compared with these bytes to show it was left exactly as it was.
const QByteArray oldSettings("[A]\r\nx=1\r\n");
// Puts something in the way of writing the settings file at name below the folder.
using Obstacle = std::function<void(const TempFolder&, const QString& name)>;
} // namespace
// Registers the Obstacle function type with Qt's meta-type system, which QTest::addColumn and
// QFETCH need to carry it as a test column.
Q_DECLARE_METATYPE(Obstacle)

class TestIniFile : public QObject {
    Q_OBJECT
  private slots:
    void writeString_data();
    void writeString();
    void failedWriteKeepsOldFile_data();
    void failedWriteKeepsOldFile();
    void creatingAndReleasingTouchNoFile();
};

// Each row writes one value: if exists is true, before becomes the file's content first, and after
// is the exact file content expected once WriteString returns.
void TestIniFile::writeString_data() {
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

    // A missing file is created holding just the new section and key, and a null QString value
    // leaves nothing after the equals sign.
    QTest::newRow("new file, empty value")
        << false << QByteArray() << "BAGLANTI"
        << "LOCAL_IP" << QString() << QByteArray("[BAGLANTI]\r\nLOCAL_IP=\r\n");
    QTest::newRow("new section at the end, last line without line end")
        << true << QByteArray("[A]\r\nx=1") << "B"
        << "y"
        << "2" << QByteArray("[A]\r\nx=1\r\n[B]\r\ny=2\r\n");
    // The new key goes directly after the section's last key, so the blank line that separated the
    // sections stays after it.
    QTest::newRow("new key after the section's last key, before blank lines")
        << true << QByteArray("[A]\r\nx=1\r\n\r\n[B]\r\nz=3\r\n") << "A"
        << "y"
        << "2" << QByteArray("[A]\r\nx=1\r\ny=2\r\n\r\n[B]\r\nz=3\r\n");
    QTest::newRow("new key in a section without keys")
        << true << QByteArray("[A]\r\n\r\n[B]\r\n") << "A"
        << "x"
        << "1" << QByteArray("[A]\r\nx=1\r\n\r\n[B]\r\n");
    // Section and key match regardless of letter case, and the line keeps the file's own spelling
    // of both; only the value changes.
    QTest::newRow("key replaced in place, letter case ignored")
        << true << QByteArray("[baglanti]\r\nLocal_Ip=old\r\nB=1\r\n") << "BAGLANTI"
        << "LOCAL_IP"
        << "new" << QByteArray("[baglanti]\r\nLocal_Ip=new\r\nB=1\r\n");
    QTest::newRow("same key in another section is left alone")
        << true << QByteArray("[A]\r\nk=1\r\n[B]\r\nk=2\r\n") << "B"
        << "k"
        << "3" << QByteArray("[A]\r\nk=1\r\n[B]\r\nk=3\r\n");
    // The replaced line is written out as key=value, so the blanks before the key and around the
    // equals sign are gone afterwards.
    QTest::newRow("blanks around the equals sign")
        << true << QByteArray("[A]\r\n  x = 1\r\n") << "A"
        << "x"
        << "2" << QByteArray("[A]\r\nx=2\r\n");
    QTest::newRow("existing value replaced by the empty text")
        << true << QByteArray("[A]\r\nx=1\r\n") << "A"
        << "x" << QString() << QByteArray("[A]\r\nx=\r\n");
    // A lone LF and a lone CR each end a line, so this content is three lines, and every line
    // written back ends with CR LF.
    QTest::newRow("LF and CR line ends come back as CR LF")
        << true << QByteArray("[A]\nx=1\ry=2\n") << "A"
        << "x"
        << "0" << QByteArray("[A]\r\nx=0\r\ny=2\r\n");
    // A file that does not exist yet is written in the Windows-1254 code page, so each Turkish
    // letter takes one byte.
    QTest::newRow("Turkish letters in Windows-1254")
        << false << QByteArray() << "GENEL"
        << "EKRAN2" << QString::fromUtf8("AÇIK ğış İÜ")
        << QByteArray("[GENEL]\r\nEKRAN2=A\xC7IK \xF0\xFD\xFE \xDD\xDC\r\n");
    // Lines that are not written keep their bytes unchanged, including bytes to which the code
    // page assigns no character.
    QTest::newRow("Windows-1254 bytes of other lines kept, undefined ones too")
        << true << QByteArray("[A]\r\nx=\xF0\x81\xFE\x8E\r\n") << "A"
        << "y"
        << "1" << QByteArray("[A]\r\nx=\xF0\x81\xFE\x8E\r\ny=1\r\n");
    // Each character outside the code page becomes one "?", and the emoji, two UTF-16 units, also
    // gives just one; the control character 0x1A passes through unchanged.
    QTest::newRow("letters outside the code page become question marks")
        << false << QByteArray() << "A"
        << "x" << QString::fromUtf8("a中\U0001F600\x1a€") << QByteArray("[A]\r\nx=a??\x1a\x80\r\n");
    // Characters the converter could drop without a trace must not shift the "?" of the others.
    QTest::newRow("invisible characters become one question mark each, other lines kept")
        << true << QByteArray("[A]\r\nold=\x1a\r\n[B]\r\nz=\x1a\x1a\r\n") << "A"
        << "x" << QStringLiteral("\uFEFFa\u200B\u202E\u4E2D")
        << QByteArray("[A]\r\nold=\x1a\r\nx=?a???\r\n[B]\r\nz=\x1a\x1a\r\n");
    // In a UTF-16 file, other lines keep an unpaired surrogate and an inner U+FEFF, and a lone low
    // surrogate as the value is written as that single code unit.
    QTest::newRow("UTF-16LE: unpaired surrogates and marks of other lines kept")
        << true
        << utf16WithMark(QStringLiteral("[A]\r\nx=") + QChar(0xD800) + QChar(0xFEFF) +
                         QStringLiteral("\r\n"))
        << "A"
        << "y" << QString(QChar(0xDC00))
        << utf16WithMark(QStringLiteral("[A]\r\nx=") + QChar(0xD800) + QChar(0xFEFF) +
                         QStringLiteral("\r\ny=") + QChar(0xDC00) + QStringLiteral("\r\n"));
    // Lowercase "a" finds section "[A]", and the letter outside Windows-1254 is stored as written
    // because the file stays UTF-16.
    QTest::newRow("UTF-16LE file stays UTF-16LE")
        << true << utf16WithMark(QStringLiteral("[A]\r\nx=1\r\n")) << "a"
        << "y" << QString::fromUtf8("Kırtasiye")
        << utf16WithMark(QString::fromUtf8("[A]\r\nx=1\r\ny=Kırtasiye\r\n"));
}

void TestIniFile::writeString() {
    QFETCH(bool, exists);
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);

    TempFolder tmp;
    if (exists)
        tmp.write(QStringLiteral("tvayarlar.ini"), before);
    IniFile ini(tmp.file(QStringLiteral("tvayarlar.ini")));
    // No UpdateFile call follows: the file is read straight after this one call, so WriteString
    // must already have put the value on disk.
    ini.WriteString(section, key, value);
    // The comparison is byte for byte, so it also checks line ends and encoding.
    QCOMPARE(tmp.read(QStringLiteral("tvayarlar.ini")), after);
}

// Rows with unprivileged true rely on permission modes to block the write; rows with oldFile true
// have the obstacle write oldSettings to the path first.
void TestIniFile::failedWriteKeepsOldFile_data() {
    QTest::addColumn<bool>("unprivileged");
    QTest::addColumn<QString>("name");      // below the temporary folder
    QTest::addColumn<Obstacle>("obstacle"); // what stands in the way
    QTest::addColumn<bool>("oldFile");      // whether an old settings file is there to keep

    // A directory stands where the file should be, so there is no old file to keep, and the only
    // entry expected in the folder afterwards is that directory.
    QTest::newRow("a folder of that name")
        << false << "tvayarlar.ini" << Obstacle([](const TempFolder& tmp, const QString& name) {
               QDir().mkpath(tmp.file(name));
           })
        << false;
    // The parent folder does not exist and is not created, so the check for leftover entries is
    // skipped in this row.
    QTest::newRow("folder missing") << false << "missing/tvayarlar.ini"
                                    << Obstacle([](const TempFolder&, const QString&) {}) << false;
    // Mode 0500 lets the owner read and enter the folder but not add entries to it, so the old
    // file stays readable while nothing new can be created beside it.
    QTest::newRow("read-only folder")
        << true << "ro/tvayarlar.ini" << Obstacle([](const TempFolder& tmp, const QString& name) {
               tmp.write(name, oldSettings);
               setMode(tmp.file(QStringLiteral("ro")), 0500);
           })
        << true;
    // Mode 0400 makes only the file read-only; its folder still accepts new entries.
    QTest::newRow("read-only file")
        << true << "tvayarlar.ini" << Obstacle([](const TempFolder& tmp, const QString& name) {
               tmp.write(name, oldSettings);
               setMode(tmp.file(name), 0400);
           })
        << true;
    // Mode 0200 lets the owner write the file but not read it.
    QTest::newRow("unreadable file")
        << true << "tvayarlar.ini" << Obstacle([](const TempFolder& tmp, const QString& name) {
               tmp.write(name, oldSettings);
               setMode(tmp.file(name), 0200);
           })
        << true;
}

void TestIniFile::failedWriteKeepsOldFile() {
    QFETCH(bool, unprivileged);
    QFETCH(QString, name);
    QFETCH(Obstacle, obstacle);
    QFETCH(bool, oldFile);
    if (unprivileged && modesCannotDeny())
        QSKIP(whyModesCannotDeny("root may write anywhere; run as an unprivileged user"));

    TempFolder tmp;
    const QString path = tmp.file(name);
    obstacle(tmp, name);

    IniFile ini(path);
    QString message;
    try {
        // If nothing is thrown, message stays empty and the comparison below fails.
        ini.WriteString(QStringLiteral("A"), QStringLiteral("y"), QStringLiteral("2"));
    } catch (const EIniFileException& e) {
        message = e.message();
    }
    QCOMPARE(message, QStringLiteral("Unable to write to ") + path);
    if (oldFile) {
        // Mode 0600 is restored first, since the unreadable-file row could not otherwise be read
        // back.
        setMode(path, 0600);
        QCOMPARE(tmp.read(name), oldSettings);
    }
    // No temporary file left behind beside the settings file.
    const QDir folder = QFileInfo(path).dir();
    // A missing folder has no entries to check, so this check only runs when the folder exists.
    if (folder.exists())
        QCOMPARE(folderEntries(folder.path()), QStringList{QStringLiteral("tvayarlar.ini")});
}

// Creating an IniFile, calling UpdateFile with nothing written and then destroying it must leave
// the folder empty.
void TestIniFile::creatingAndReleasingTouchNoFile() {
    TempFolder tmp;
    {
        IniFile ini(tmp.file(QStringLiteral("tvayarlar.ini")));
        ini.UpdateFile();
    }
    // The check comes after the inner block, so the IniFile's destructor has run as well.
    QVERIFY(QDir(tmp.path()).isEmpty());
}

QTEST_GUILESS_MAIN(TestIniFile)
#include "test_inifile.moc"
