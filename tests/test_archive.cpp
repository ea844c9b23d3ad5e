// The archive reader: real archives written by the RAR archiver, archives of our own writer,
// and every way an entry could reach outside its folder or spoil a file that was there.

#include "archive/archivereader.h"
#include "common/failure.h"
#include "platform/heldfolder.h"
#include "platform/syserror.h"
#include "rar5/rar5writer.h"
#include "support/files.h"
#include "support/tempfolder.h"
#include "support/testhelpers.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>

#include <functional>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// Joins the fixtures folder fixed at build time with the "rar5" subfolder, so "solid.rar" becomes
// "<fixtures>/rar5/solid.rar".
QString fixture(const QString& name) {
    return QStringLiteral(TV_FIXTURES_DIR "/rar5/") + name;
}

// Passes the size explicitly, so zero bytes inside the string are copied too instead of ending the
// array.
QByteArray bytes(const std::string& s) {
    return QByteArray(s.data(), qsizetype(s.size()));
}
std::string text(const QString& s) {
    return s.toStdString();
}

// Builds the archive in memory with our own writer; the options default to a well-formed archive.
QByteArray archive(const std::vector<rar5::Entry>& entries, const rar5::Options& options = {}) {
    return bytes(rar5::archiveBytes(entries, options));
}

// A plain file entry; the whole QByteArray is copied, so an empty array gives a zero-length file.
rar5::Entry file(const QString& name, const QByteArray& data) {
    return {.name = text(name), .data = data.toStdString()};
}
// The link's target travels in the entry's data field; `hard` only chooses between the hard and
// the symbolic kind.
rar5::Entry linkEntry(const QString& name, const QString& target, bool hard = false) {
    return {.name = text(name),
            .kind = hard ? rar5::EntryKind::HardLink : rar5::EntryKind::SymbolicLink,
            .data = text(target)};
}

// Everything below a folder, links not followed: a file by its content's SHA-256 (or the
// content itself when asked), a folder as "folder", a link as "link to" its target.
QMap<QString, QString> snapshot(const QString& root, bool contents = false) {
    // Keys are the names that treeBelow gives, relative to root; a later duplicate key would
    // overwrite an earlier one.
    QMap<QString, QString> found;
    for (const QString& name : treeBelow(root)) {
        const QString path = root + QLatin1Char('/') + name;
        const QFileInfo info(path);
        // The link test comes before the folder test, so a link to a folder is recorded as a link
        // and its folder is never entered or reported.
        if (info.isSymLink())
            found[name] = "link to " + info.symLinkTarget();
        else if (info.isDir())
            found[name] = "folder";
        else if (contents)
            found[name] = QString::fromUtf8(readWholeFile(path));
        else
            found[name] = QString::fromLatin1(
                QCryptographicHash::hash(readWholeFile(path), QCryptographicHash::Sha256).toHex());
    }
    return found;
}

// What contents.tsv says a good fixture holds, with the folders that its files imply.
QMap<QString, QString> listedContents(const QString& archiveName) {
    // The result is compared with snapshot() in its default mode, so each file's value here is the
    // hash from the table, not its content.
    QMap<QString, QString> expected;
    const QList<QByteArray> lines = readWholeFile(fixture("contents.tsv")).split('\n');
    for (const QByteArray& line : lines) {
        // Fields: archive name, path, kind, an unused fourth column, then the expected value.
        const QStringList f = QString::fromUtf8(line).split(QLatin1Char('\t'));
        // Skips lines of other archives, non-file kinds and any line without exactly five fields,
        // such as the empty piece after the final newline.
        if (f.size() != 5 || f[0] != archiveName || f[2] != QLatin1String("file"))
            continue;
        expected[f[1]] = f[4];
        // Adds every parent of the path as a folder; for "a/b/c.txt" the slashes at 1 and 3 add
        // "a" and "a/b". A leading slash gives index 0 and ends the loop at once.
        for (qsizetype slash = f[1].indexOf('/'); slash > 0; slash = f[1].indexOf('/', slash + 1))
            expected[f[1].left(slash)] = QStringLiteral("folder");
    }
    return expected;
}

} // namespace

// Makes an archive's bytes; `outside` is a folder beside the extraction target.
using Build = std::function<QByteArray(const QString& outside)>;
// Registers Build with Qt's type system, which QTest needs before it can use Build as a data
// column.
Q_DECLARE_METATYPE(Build)

class TestArchive : public QObject {
    Q_OBJECT
  private slots:
    // Each `_data` slot fills a table, and QTest runs the slot of the same name without the suffix
    // once per row.
    void realArchivesExtract_data();
    void realArchivesExtract();
    void ownArchivesRoundTrip();
    void ownArchivesReadByBsdtar();
    void otherInputsFailToOpen_data();
    void otherInputsFailToOpen();
    void badArchivesChangeNothing_data();
    void badArchivesChangeNothing();
    void writeFailuresKeepOldFiles_data();
    void writeFailuresKeepOldFiles();
    void heldFolderMakesOnlyWindowsNames_data();
    void heldFolderMakesOnlyWindowsNames();
    void readerServesOneArchiveAfterAnother();
};

void TestArchive::realArchivesExtract_data() {
    QTest::addColumn<QString>("name");
    // Files that must come out without the owner's write permission.
    QTest::addColumn<QStringList>("readOnly");
    // These fixtures mark no file read-only.
    for (const char* name :
         {"stored.rar", "compressed.rar", "multiple_files.rar", "multiple_files_solid.rar",
          "solid.rar", "stored_manyfiles.rar", "blake2.rar", "extra_field_version.rar"})
        QTest::newRow(name) << QString::fromLatin1(name) << QStringList();
    QTest::newRow("win32.rar") << "win32.rar" << QStringList{"test2.bin"};
    QTest::newRow("fileattr.rar") << "fileattr.rar" << QStringList{"readonly.txt", "ro_hidden.txt"};
}

// Folder entries ("testdir", "dir_readonly", ...) hold no file and so must not appear.
void TestArchive::realArchivesExtract() {
    QFETCH(QString, name);
    QFETCH(QStringList, readOnly);
    // Each file's SHA-256 as contents.tsv lists it, plus the folders its paths imply.
    const QMap<QString, QString> expected = listedContents(name);
    // Guards against a fixture missing from contents.tsv, which would leave nothing to compare.
    QVERIFY(!expected.isEmpty());

    TempFolder dir;
    auto reader = CreateArchiveReader();
    reader->OpenArchive(fixture(name));
    // The trailing slash must be accepted; the target folder does not exist yet.
    reader->ExtractAllTo(dir.path() + "/target/");
    reader->CloseArchive();
    QCOMPARE(snapshot(dir.file("target")), expected);
#ifndef _WIN32 // Windows keeps no mode bits, and no read-only mark is set (see the platform)
    for (const QString& f : readOnly)
        QVERIFY(!(QFile::permissions(dir.file("target/" + f)) & QFile::WriteOwner));
#endif
}

void TestArchive::ownArchivesRoundTrip() {
    // A fixed seed gives the same data on every run; the size is a little over 3 MiB and not a
    // round number.
    QByteArray big(3 * 1024 * 1024 + 17, Qt::Uninitialized);
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(big.data()), big.size() / 4);
    // Covers non-ASCII names, an empty file, a backslash separator, an explicit folder entry, a
    // name given twice and an executable mode.
    std::vector<rar5::Entry> entries{
        {.name = "report", .kind = rar5::EntryKind::Folder},
        file("report/adisyon/adisyon.fr3", "<report/>"),
        file("report/z raporu/gün sonu çıktısı.fr3", "<ğüşıöç/>"),
        {.name = "empty", .kind = rar5::EntryKind::Folder},
        file("zero.txt", ""),
        file("big.bin", big),
        file("win\\style.txt", "backslash"),
        file("dup.txt", "first"),
        file("dup.txt", "second"),
        {.name = "tavlin.exe", .data = "#!/bin/sh\necho tavlin\n", .mode = 0755},
    };
    TempFolder dir;
    dir.write("pkg.rar", archive(entries));
    // The doubled slash and trailing slash in the target path must not matter.
    const QString target = dir.path() + "/target//nested/";
    // The old tavlin.exe must be replaced, and keep.txt, which the archive does not name, must
    // survive.
    dir.write("target/nested/tavlin.exe", "old program");
    dir.write("target/nested/keep.txt", "not in the package");

    auto reader = CreateArchiveReader();
    reader->OpenArchive(dir.file("pkg.rar"));
    reader->ExtractAllTo(target);
    reader->CloseArchive();

    // The backslash name becomes the folder "win", the second "dup.txt" replaces the first, and
    // the empty folder entry yields a folder.
    const QMap<QString, QString> expected{
        {"report", "folder"},
        {"report/adisyon", "folder"},
        {"report/adisyon/adisyon.fr3", "<report/>"},
        {"report/z raporu", "folder"},
        {"report/z raporu/gün sonu çıktısı.fr3", "<ğüşıöç/>"},
        {"zero.txt", ""},
        {"big.bin", QString::fromUtf8(big)},
        {"win", "folder"},
        {"win/style.txt", "backslash"},
        {"dup.txt", "second"},
        {"tavlin.exe", "#!/bin/sh\necho tavlin\n"},
        {"keep.txt", "not in the package"},
    };
    QCOMPARE(snapshot(dir.file("target/nested"), true), expected);
    QCOMPARE(readWholeFile(dir.file("target/nested/big.bin")), big);
    // Mode 0755 in the entry must reach the file system; zero.txt, with no mode given, must not
    // become executable.
    QVERIFY(QFile::permissions(dir.file("target/nested/tavlin.exe")) & QFile::ExeOwner);
    QVERIFY(!(QFile::permissions(dir.file("target/nested/zero.txt")) & QFile::ExeOwner));
}

// The writer is checked against libarchive's own command, not only against our reader.
void TestArchive::ownArchivesReadByBsdtar() {
#ifdef _WIN32
    QSKIP("bsdtar is a Linux program here");
#endif
    TempFolder dir;
    dir.write("pkg.rar", archive({file("a/b/c.txt", "nested"),
                                  file("top.txt", "top"),
                                  {.name = "run.exe", .data = "#!/bin/sh\n", .mode = 0750}}));
    // The output folder is made first, since -C changes into a folder that already exists.
    QDir().mkpath(dir.file("out"));
    QProcess bsdtar;
    bsdtar.start("bsdtar", {"-xf", dir.file("pkg.rar"), "-C", dir.file("out")});
    // Fails if bsdtar cannot be started or runs longer than 30 seconds.
    QVERIFY(bsdtar.waitForFinished(30000));
    QCOMPARE(bsdtar.exitCode(), 0);
    const QMap<QString, QString> expected{
        {"a", "folder"},    {"a/b", "folder"},          {"a/b/c.txt", "nested"},
        {"top.txt", "top"}, {"run.exe", "#!/bin/sh\n"},
    };
    QCOMPARE(snapshot(dir.file("out"), true), expected);
    // The writer's 0750 mode must survive extraction by bsdtar too.
    QVERIFY(QFile::permissions(dir.file("out/run.exe")) & QFile::ExeOwner);
}

void TestArchive::otherInputsFailToOpen_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<bool>("readable");
    // Each row states whether the file is present and whether it is readable.
    QTest::addColumn<QString>("message"); // @FILE@ stands for the file's path

    // Expected for every input that exists and is readable but is not a RAR 5 archive.
    const QString unrecognized = QStringLiteral("Unrecognized archive format");
#ifndef _WIN32 // the zip archive is made by bsdtar, a Linux program here
    // The zip is made in its own scope, so its temporary folder is gone before any row runs.
    QByteArray zip;
    {
        TempFolder dir;
        dir.write("h.txt", "hello");
        QProcess bsdtar;
        bsdtar.setWorkingDirectory(dir.path());
        // "-" sends the zip to standard output, which is read into memory below.
        bsdtar.start("bsdtar", {"--format", "zip", "-cf", "-", "h.txt"});
        bsdtar.waitForFinished(30000);
        zip = bsdtar.readAllStandardOutput();
    }
    // A zip begins with "PK"; this stops the data function if bsdtar produced nothing.
    QVERIFY(zip.startsWith("PK"));
    QTest::newRow("zip archive") << zip << true << true << unrecognized;
#endif
    // A seven-byte marker followed by 200 zero bytes.
    const QByteArray rar4 = QByteArray("Rar!\x1a\x07\x00", 7) + QByteArray(200, '\0');
    QByteArray garbage(4096, Qt::Uninitialized);
    // 4096 is a multiple of 4, so every byte is filled; seed 3 gives the same bytes each run.
    QRandomGenerator(3).fillRange(reinterpret_cast<quint32*>(garbage.data()), garbage.size() / 4);

    QTest::newRow("empty file") << QByteArray() << true << true << unrecognized;
    QTest::newRow("random bytes") << garbage << true << true << unrecognized;
    QTest::newRow("RAR 4 archive") << rar4 << true << true << unrecognized;
    // The reason is the platform's own not-found text, so this row matches on each system.
    QTest::newRow("missing file") << QByteArray() << false << true
                                  << "Cannot open file \"@FILE@\". " +
                                         platform::SysError::notFound().text();
    // A valid archive, so only the missing read permission can make the open fail.
    QTest::newRow("unreadable file") << archive({file("a.txt", "a")}) << true << false
                                     << "Cannot open file \"@FILE@\". Permission denied";
}

void TestArchive::otherInputsFailToOpen() {
    QFETCH(QByteArray, content);
    QFETCH(bool, exists);
    QFETCH(bool, readable);
    QFETCH(QString, message);
    // When mode bits cannot deny reading, as for root, the unreadable row cannot fail and is
    // skipped.
    if (!readable && modesCannotDeny())
        QSKIP(whyModesCannotDeny("root reads every file"));
    TempFolder dir;
    // The doubled slash must appear unchanged in the message, since the expected text is built
    // from this same string.
    const QString path = dir.path() + "//pkg.rar";
    if (exists)
        dir.write("pkg.rar", content);
    if (!readable)
        QFile::setPermissions(path, QFile::WriteOwner);

    auto reader = CreateArchiveReader();
    // `replace` changes `message` in place before the comparison.
    QCOMPARE(failureOf([&] { reader->OpenArchive(path); }), message.replace("@FILE@", path));
    // A failed open must leave no archive open, and must not create the target either.
    QCOMPARE(failureOf([&] { reader->ExtractAllTo(dir.file("target")); }),
             QStringLiteral("No archive is open"));
    QVERIFY(!dir.exists("target"));
}

void TestArchive::badArchivesChangeNothing_data() {
    QTest::addColumn<Build>("build");
    QTest::addColumn<bool>("failsToOpen");
    // @ARCHIVE@, @OUTSIDE@ and @TARGET@ stand for the paths of this run.
    QTest::addColumn<QString>("message");
    // Files put into the target before the extraction, each holding "old <name>".
    QTest::addColumn<QStringList>("oldFiles");
    // A link put into the target: "name" to the outside folder, or "name=file" to a file there.
    QTest::addColumn<QString>("linkInTarget");

    // Every archive built with `own` starts with this good entry, so the test shows that even a
    // file before the failure never reaches the target.
    const auto good = file("good.txt", "new good");
    // The outside folder's path is known only in the test run, so @OUTSIDE@ in the bad entry's
    // name and data is replaced when the archive is built.
    const auto own = [good](const rar5::Entry& bad) {
        return Build([good, bad](const QString& outside) {
            rar5::Entry e = bad;
            e.name = text(QString::fromStdString(e.name).replace("@OUTSIDE@", outside));
            e.data = text(QString::fromStdString(e.data).replace("@OUTSIDE@", outside));
            return archive({good, e});
        });
    };
    // Reads a stored fixture unchanged; the outside folder is not used.
    const auto real = [](const QString& name) {
        return Build([name](const QString&) { return readWholeFile(fixture(name)); });
    };
    // %1 is the entry name and %2 the reason; @ARCHIVE@ is replaced in the test itself.
    const QString refused = QStringLiteral("Cannot extract \"%1\" from \"@ARCHIVE@\". %2");
    const QString outsidePath = QStringLiteral("Its path leads outside the target folder");
    const QString noLinks = QStringLiteral("Links are not extracted");
    const QStringList oldGood{"good.txt"};

    QTest::newRow("../ climbs out") << own(file("../evil.txt", "x")) << false
                                    << refused.arg("../evil.txt", outsidePath) << oldGood << "";
    QTest::newRow("climbs out after a folder")
        << own(file("sub/../../evil.txt", "x")) << false
        << refused.arg("sub/../../evil.txt", outsidePath) << oldGood << "";
    // The backslash counts as a separator here too, as in the round trip, so this climbs out as
    // well.
    QTest::newRow("..\\ climbs out") << own(file("..\\evil.txt", "x")) << false
                                     << refused.arg("..\\evil.txt", outsidePath) << oldGood << "";
    QTest::newRow("absolute path")
        << own(file("@OUTSIDE@/abs.txt", "x")) << false
        << refused.arg("@OUTSIDE@/abs.txt", outsidePath) << oldGood << "";
    // Drive forms are refused on Linux as well, where they would be plain names.
    QTest::newRow("drive letter") << own(file("C:/evil.txt", "x")) << false
                                  << refused.arg("C:/evil.txt", outsidePath) << oldGood << "";
    QTest::newRow("drive-relative path") << own(file("C:evil.txt", "x")) << false
                                         << refused.arg("C:evil.txt", outsidePath) << oldGood << "";
    QTest::newRow("symbolic link out") << own(linkEntry("out", "@OUTSIDE@")) << false
                                       << refused.arg("out", noLinks) << oldGood << "";
    // The link itself is refused first, so the message names "dir" and the file after it is never
    // reached.
    QTest::newRow("symbolic link, then a file through it") << Build([good](const QString& outside) {
        return archive({good, linkEntry("dir", outside), file("dir/x.txt", "x")});
    }) << false << refused.arg("dir", noLinks) << oldGood << "";
    QTest::newRow("hard link to an outside file")
        << own(linkEntry("hard", "@OUTSIDE@/secret.txt", true)) << false
        << refused.arg("hard", noLinks) << oldGood << "";
    // "sub" in the target is a link to the outside folder, and the archive tries to write beneath
    // it.
    QTest::newRow("existing link to a folder in the target")
        << own(file("sub/new.txt", "x")) << false
        << refused.arg("sub/new.txt", "\"sub\" is a link in the target folder; nothing is "
                                      "written through links")
        << oldGood << "sub";
    // target/secret.txt links to outside/secret.txt, which must keep "secret".
    QTest::newRow("existing link to a file in the target")
        << own(file("secret.txt", "overwritten")) << false
        << refused.arg("secret.txt", "\"secret.txt\" is a link in the target folder; nothing is "
                                     "written through links")
        << oldGood << "secret.txt=secret.txt";
    // The message names the second entry, which needs "a" to be a folder.
    QTest::newRow("file where the archive needs a folder") << Build([good](const QString&) {
        return archive({good, file("a", "file"), file("a/b", "below")});
    }) << false << refused.arg("a/b", "Another entry of the archive is named \"a\"")
                                                           << oldGood << "";

    // Names that Windows takes otherwise than they are written, refused on every system.
    const auto notForWindows = [&](const QString& name, const QString& step) {
        return refused.arg(name, "\"" + step + "\" is not a valid file name on Windows");
    };
    QTest::newRow("a stream of a file")
        << own(file("good.txt:hidden", "x")) << false
        << notForWindows("good.txt:hidden", "good.txt:hidden") << oldGood << "";
    QTest::newRow("a trailing dot")
        << own(file("report/fis.fr3.", "x")) << false
        << notForWindows("report/fis.fr3.", "fis.fr3.") << oldGood << "";
    QTest::newRow("a folder with a trailing blank")
        << own(file("report /fis.fr3", "x")) << false << notForWindows("report /fis.fr3", "report ")
        << oldGood << "";
    QTest::newRow("a device name") << own(file("aux.fr3", "x")) << false
                                   << notForWindows("aux.fr3", "aux.fr3") << oldGood << "";
    QTest::newRow("a wildcard") << own(file("f?s.fr3", "x")) << false
                                << notForWindows("f?s.fr3", "f?s.fr3") << oldGood << "";
    // Compared with good.txt, the first entry of every own archive.
    QTest::newRow("files that differ only in letter case")
        << own(file("GOOD.txt", "x")) << false
        << refused.arg("GOOD.txt", "Another entry of the archive, \"good.txt\", differs from it "
                                   "only in letter case")
        << oldGood << "";
    QTest::newRow("folders that differ only in letter case")
        << Build([good](const QString&) {
               // Both spellings of the folder name differ only in letter case.
               return archive({good, file("Satış/a.fr3", "a"), file("SATIŞ/b.fr3", "b")});
           })
        << false
        << refused.arg("SATIŞ/b.fr3", "Another entry of the archive, \"Satış\", differs "
                                      "from it only in letter case")
        << oldGood << "";
    QTest::newRow("dotless i as I")
        << Build([good](const QString&) {
               return archive({good, file("fıs.fr3", "a"), file("fIs.fr3", "b")});
           })
        << false
        << refused.arg("fIs.fr3", "Another entry of the archive, \"fıs.fr3\", differs "
                                  "from it only in letter case")
        << oldGood << "";
    QTest::newRow("file where a folder differs only in letter case")
        << Build([good](const QString&) {
               // Here the conflict is reported as a name already in use, not as a letter-case
               // difference.
               return archive({good, file("z", "file"), file("Z/b", "below")});
           })
        << false << refused.arg("Z/b", "Another entry of the archive is named \"z\"") << oldGood
        << "";
#ifdef _WIN32
    // The target's file system finds "Fis" for "fis" before anything is placed.
    QTest::newRow("existing file where a folder differs only in letter case")
        << own(file("fis/a.fr3", "x")) << false
        << refused.arg("fis/a.fr3", "\"fis\" is not a folder") << QStringList{"good.txt", "Fis"}
        << "";
#endif

    // The data checksum fails only during extraction, so opening succeeds and the old b.txt must
    // be kept.
    rar5::Entry wrongData = file("b.txt", "new b");
    wrongData.wrongDataCrc = true;
    QTest::newRow("wrong data CRC of a stored entry")
        << own(wrongData) << false << refused.arg("b.txt", "Checksum error: CRC32")
        << QStringList{"good.txt", "b.txt"} << "";
    rar5::Entry wrongHeader = file("b.txt", "new b");
    wrongHeader.wrongHeaderCrc = true;
    // Header checksums are checked when the archive is opened, so the open fails.
    QTest::newRow("wrong header CRC")
        << own(wrongHeader) << true << "Cannot read \"@ARCHIVE@\". Header CRC error"
        << QStringList{"good.txt", "b.txt"} << "";
    QTest::newRow("cut in the data of an entry") << Build([good](const QString&) {
        const std::vector<rar5::Entry> entries{good, file("b.txt", QByteArray(4000, 'b'))};
        // The whole archive's length is measured first, then its last 2000 bytes are cut off; the
        // last entry holds 4000 bytes of data.
        const std::size_t whole = rar5::archiveBytes(entries).size();
        return archive(entries, {.truncateTo = whole - 2000});
    }) << true << "Cannot read \"@ARCHIVE@\". It ends before its end-of-archive block"
                                                 << QStringList{"good.txt", "b.txt"} << "";
    // An encrypted entry is reported when the archive is opened, before anything is extracted.
    rar5::Entry encrypted = file("b.txt", "new b");
    encrypted.encrypted = true;
    QTest::newRow("encrypted entry")
        << own(encrypted) << true
        << "The entry \"b.txt\" of \"@ARCHIVE@\" is encrypted; encrypted packages are not "
           "supported"
        << oldGood << "";
    QTest::newRow("encrypted headers")
        << Build([good](const QString&) { return archive({good}, {.encryptedHeaders = true}); })
        << true << "The archive \"@ARCHIVE@\" is encrypted; encrypted packages are not supported"
        << oldGood << "";

    // Each real fixture's old files carry names that the archive would overwrite if it got that
    // far.
    QTest::newRow("real: compressed data CRC")
        << real("bad_compressed_datacrc.rar") << false
        << refused.arg("test.bin", "Checksum error: CRC32") << QStringList{"test.bin"} << "";
    QTest::newRow("real: BLAKE2 hash")
        << real("bad_blake2_hash.rar") << false
        << refused.arg("cebula.txt", "Checksum error: BLAKE2") << QStringList{"cebula.txt"} << "";
    QTest::newRow("real: solid member CRC")
        << real("bad_solid_member_crc.rar") << false
        << refused.arg("test3.bin", "Checksum error: CRC32")
        << QStringList{"test.bin", "test1.bin", "test3.bin"} << "";
    QTest::newRow("real: truncated")
        << real("bad_truncated.rar") << true
        << "Cannot read \"@ARCHIVE@\". It ends before its end-of-archive block"
        << QStringList{"test1.bin", "test3.bin"} << "";
    QTest::newRow("real: header CRC")
        << real("bad_stored_headercrc.rar") << true << "Cannot read \"@ARCHIVE@\". Header CRC error"
        << QStringList{"helloworld.txt"} << "";
    // No old files; only the message and an unchanged outside folder are checked.
    QTest::newRow("real: damaged compressed stream")
        << real("truncated_huff.rar") << true
        << "Cannot read \"@ARCHIVE@\". A header has a size that is not allowed" << QStringList()
        << "";
    QTest::newRow("real: encrypted entries")
        << real("encrypted.rar") << true
        << "The entry \"b.txt\" of \"@ARCHIVE@\" is encrypted; encrypted packages are not "
           "supported"
        << QStringList{"a.txt"} << "";
    QTest::newRow("real: symbolic links")
        << real("symlink.rar") << false << refused.arg("symlink.txt", noLinks)
        << QStringList{"file.txt"} << "";
    QTest::newRow("real: hard link")
        << real("hardlink.rar") << false << refused.arg("hardlink.txt", noLinks)
        << QStringList{"file.txt"} << "";
    // The good entry carries an emoji name; the link entry's name is in enclosed letters.
    QTest::newRow("real: unicode names and links")
        << real("unicode.rar") << false << refused.arg(QStringLiteral("Ⓗⓐⓡⓓ Ⓛⓘⓝⓚ.txt"), noLinks)
        << QStringList{QStringLiteral("👋🌎.txt")} << "";
}

// A failed extraction leaves the target exactly as it was (no file of the archive reaches it,
// not even the good ones before the failure), and nothing outside the target changes.
void TestArchive::badArchivesChangeNothing() {
    QFETCH(Build, build);
    QFETCH(bool, failsToOpen);
    QFETCH(QString, message);
    QFETCH(QStringList, oldFiles);
    QFETCH(QString, linkInTarget);

    TempFolder dir;
    // The outside folder sits beside the target, in the same temporary folder as the archive.
    const QString outside = dir.file("outside");
    const QString target = dir.file("target");
    const QString archivePath = dir.file("pkg.rar");
    // Gives the outside folder content that links in the archive or the target could reach.
    dir.write("outside/secret.txt", "secret");
    // The target exists even when a row lists no old files.
    QDir().mkpath(target);
    for (const QString& f : oldFiles)
        dir.write("target/" + f, "old " + f.toUtf8());
    if (!linkInTarget.isEmpty()) {
        if (!symLinksAvailable())
            QSKIP(noSymLinks);
        // "name=file" links to outside/file; a bare "name" links to the outside folder itself.
        const QStringList parts = linkInTarget.split('=');
        const QString to = parts.size() > 1 ? outside + "/" + parts[1] : outside;
        QVERIFY(makeSymLink(to, target + "/" + parts[0]));
    }
    // Built after the links are made, so the snapshots below include them.
    dir.write("pkg.rar", build(outside));
    const QMap<QString, QString> targetBefore = snapshot(target, true);
    const QMap<QString, QString> outsideBefore = snapshot(outside, true);
    message.replace("@ARCHIVE@", archivePath)
        .replace("@OUTSIDE@", outside)
        .replace("@TARGET@", target);

    auto reader = CreateArchiveReader();
    // failureOf gives an empty string when the call succeeds.
    const QString openFailure = failureOf([&] { reader->OpenArchive(archivePath); });
    if (failsToOpen) {
        QCOMPARE(openFailure, message);
    } else {
        QCOMPARE(openFailure, QString());
        QCOMPARE(failureOf([&] { reader->ExtractAllTo(target); }), message);
    }
    // Closing is done on both paths, whether the open or the extraction failed.
    reader->CloseArchive();

    QCOMPARE(snapshot(target, true), targetBefore);
    QCOMPARE(snapshot(outside, true), outsideBefore);
    // Exactly these three entries, hidden ones included, so no temporary file or folder is left
    // beside the target.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList({"outside", "pkg.rar", "target"}));
}

void TestArchive::writeFailuresKeepOldFiles_data() {
    QTest::addColumn<bool>("readOnlyTarget");
    QTest::addColumn<QString>("message");
    QTest::newRow("file system refuses the rest of a file")
        << false << "Cannot extract \"big.bin\" from \"@ARCHIVE@\". File too large";
    QTest::newRow("target folder not writable")
        << true << "Cannot extract \"@ARCHIVE@\" into \"@TARGET@\". Permission denied";
}

void TestArchive::writeFailuresKeepOldFiles() {
    QFETCH(bool, readOnlyTarget);
    QFETCH(QString, message);
    // Each row needs its own platform feature, and skips without it.
    if (readOnlyTarget && modesCannotDeny())
        QSKIP(whyModesCannotDeny("root writes into every folder"));
    if (!readOnlyTarget && !FileSizeLimit::supported)
        QSKIP("Linux only: Windows has no limit on the size of the files a process writes");

    TempFolder dir;
    const QString target = dir.file("target");
    dir.write("pkg.rar",
              archive({file("good.txt", "new good"), file("big.bin", QByteArray(200000, 'n'))}));
    dir.write("target/good.txt", "old good");
    dir.write("target/big.bin", "old big");
    if (readOnlyTarget)
        QFile::setPermissions(target, QFile::ReadOwner | QFile::ExeOwner);
    message.replace("@ARCHIVE@", dir.file("pkg.rar")).replace("@TARGET@", target);

    auto reader = CreateArchiveReader();
    reader->OpenArchive(dir.file("pkg.rar"));
    QString failure;
    {
        // The limit exists only inside this block, so it applies to the extraction alone.
        std::optional<FileSizeLimit> limit;
        if (!readOnlyTarget)
            limit.emplace(64 * 1024);
        failure = failureOf([&] { reader->ExtractAllTo(target); });
    }
    QCOMPARE(failure, message);
    const QMap<QString, QString> unchanged{{"good.txt", "old good"}, {"big.bin", "old big"}};
    // good.txt keeps its old content even though its new one was within the limit.
    QCOMPARE(snapshot(target, true), unchanged);
}

void TestArchive::heldFolderMakesOnlyWindowsNames_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("a stream of a file") << "good.txt:hidden";
    QTest::newRow("a trailing dot") << "fis.fr3.";
    QTest::newRow("a trailing blank") << "fis.fr3 ";
    QTest::newRow("a device name") << "NUL";
}

// The names reach the system's native calls as they stand, which would make them; on Windows
// the held folder refuses them itself, whatever checked them before.
void TestArchive::heldFolderMakesOnlyWindowsNames() {
#ifndef _WIN32
    QSKIP("Windows only: these are plain names on Linux");
#else
    QFETCH(QString, name);
    TempFolder dir;
    dir.write("good.txt", "good");
    platform::HeldFolder folder;
    // `open` returns the error, which is false when there is none.
    QVERIFY(!platform::HeldFolder::open(dir.path(), folder));
    platform::WriteFile out;
    // Each of the three calls that can make a name must fail with the system's invalid-name code.
    QCOMPARE(folder.createFile(name, 0644, out).code(), int(ERROR_INVALID_NAME));
    platform::HeldFolder sub;
    QCOMPARE(folder.openSubFolder(name, true, sub).code(), int(ERROR_INVALID_NAME));
    // Renames good.txt within the same folder to the refused name.
    QCOMPARE(folder.moveTo("good.txt", folder, name).code(), int(ERROR_INVALID_NAME));
    // good.txt must still be there under its old name and with its content.
    QCOMPARE(snapshot(dir.path(), true), (QMap<QString, QString>{{"good.txt", "good"}}));
#endif
}

void TestArchive::readerServesOneArchiveAfterAnother() {
    TempFolder dir;
    dir.write("one.rar", archive({file("one.txt", "1")}));
    dir.write("two.rar", archive({file("two.txt", "2")}));
    dir.write("not.rar", "not an archive");

    auto reader = CreateArchiveReader();
    // Closing with nothing open does nothing, and extracting then fails.
    reader->CloseArchive(); // nothing open: nothing happens
    QCOMPARE(failureOf([&] { reader->ExtractAllTo(dir.file("a")); }),
             QStringLiteral("No archive is open"));

    reader->OpenArchive(dir.file("one.rar"));
    reader->ExtractAllTo(dir.file("a"));
    // A second extraction of the same archive reads it again from its start, giving a full copy.
    reader->ExtractAllTo(dir.file("b")); // the same archive again, from its start
    reader->CloseArchive();
    // A second close after a close is allowed.
    reader->CloseArchive();
    reader->OpenArchive(dir.file("two.rar"));
    // Opening while another archive is open closes the first.
    reader->OpenArchive(dir.file("one.rar")); // closes two.rar
    reader->ExtractAllTo(dir.file("c"));
    // A failed open also leaves nothing open: one.rar, open until now, is closed.
    QCOMPARE(failureOf([&] { reader->OpenArchive(dir.file("not.rar")); }),
             QStringLiteral("Unrecognized archive format"));
    QCOMPARE(failureOf([&] { reader->ExtractAllTo(dir.file("d")); }),
             QStringLiteral("No archive is open"));

    const QMap<QString, QString> one{{"one.txt", "1"}};
    QCOMPARE(snapshot(dir.file("a"), true), one);
    QCOMPARE(snapshot(dir.file("b"), true), one);
    QCOMPARE(snapshot(dir.file("c"), true), one);
    // The failed extraction did not create its target.
    QVERIFY(!dir.exists("d"));
}

// Runs the test without a GUI application object.
QTEST_GUILESS_MAIN(TestArchive)
#include "test_archive.moc"
