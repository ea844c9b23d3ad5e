// Copying a file onto a path with replacement: the destination is the old file or the whole
// new one, never anything between, and a failure says why.
// Only on Linux: the cases are POSIX permission bits and errno numbers and a file size limit.

#include "platform/filecopy.h"
#include "platform/fileinfo.h"
#include "support/files.h"
#include "support/tempfolder.h"
#include "support/testhelpers.h"

#include <QDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <functional>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// Returns the permission bits together with setuid, setgid and sticky (mask 07777), following
// links. It returns 0 when stat fails, so a missing file compares as mode 0.
mode_t modeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Content of the destination before a copy. After any failed copy the destination must hold
// exactly these bytes.
const QByteArray oldContent("eski");

// Spoils one part of a copy that would otherwise succeed: its source, its destination, or the
// rights on either.
using Spoil = std::function<void(const TempFolder&, QString& source, QString& destination)>;

} // namespace

// Registers Spoil so failureKeepsOldDestination_data can put the functions into a QTest column.
Q_DECLARE_METATYPE(Spoil)

class TestFileCopy : public QObject {
    Q_OBJECT
  private slots:
    void copiesContentAndPermissions_data();
    void copiesContentAndPermissions();
    void failureKeepsOldDestination_data();
    void failureKeepsOldDestination();
    void failureInAGroupEndsOnlyItsOwnCopy();
};

// Rows vary the source mode, whether a destination already exists, and the size: 300000 bytes
// covers many reads, and 0 covers an empty file.
void TestFileCopy::copiesContentAndPermissions_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("destinationExists");
    QTest::addColumn<int>("size");
    QTest::newRow("program, new") << 0755 << false << 300000;
    QTest::newRow("program, replacing") << 0755 << true << 300000;
    QTest::newRow("private file, replacing") << 0600 << true << 10;
    QTest::newRow("group readable, new") << 0640 << false << 1;
    QTest::newRow("empty file, replacing") << 0644 << true << 0;
}

void TestFileCopy::copiesContentAndPermissions() {
    QFETCH(int, mode);
    QFETCH(bool, destinationExists);
    QFETCH(int, size);

    TempFolder folder;
    QByteArray content(size, '\0');
    // Byte i is i*7 + i/251 cut to a char, so the content does not repeat every 256 bytes. For
    // example, i=300 gives 2100+1=2101, and its low byte is 53.
    for (int i = 0; i < size; ++i)
        content[i] = static_cast<char>(i * 7 + i / 251);
    folder.write(QStringLiteral("src/tavlin.exe"), content);
    // The mode is set after writing, so a 0600 or 0640 source is still readable by its owner for
    // the copy.
    setMode(folder.file(QStringLiteral("src/tavlin.exe")), mode);
    QDir().mkpath(folder.file(QStringLiteral("dst")));
    if (destinationExists) {
        folder.write(QStringLiteral("dst/tavlin.exe"), oldContent);
        // The old destination is set to 0666. The copy must give it the source's mode instead of
        // keeping this one.
        setMode(folder.file(QStringLiteral("dst/tavlin.exe")), 0666);
    }

    const platform::SysError result =
        platform::copyFileReplacing(folder.file(QStringLiteral("src/tavlin.exe")),
                                    folder.file(QStringLiteral("dst/tavlin.exe")));

    // A SysError that tests false means success. Otherwise its text becomes the failure message.
    QVERIFY2(!result, qPrintable(result.text()));
    QCOMPARE(folder.read(QStringLiteral("dst/tavlin.exe")), content);
    QCOMPARE(modeOf(folder.file(QStringLiteral("dst/tavlin.exe"))), mode_t(mode));
    // dst holds only tavlin.exe, so no temporary file may stay behind.
    QCOMPARE(folderEntries(folder.file(QStringLiteral("dst"))),
             QStringList{QStringLiteral("tavlin.exe")});
    // The source must be unchanged by the copy.
    QCOMPARE(folder.read(QStringLiteral("src/tavlin.exe")), content);
}

void TestFileCopy::failureKeepsOldDestination_data() {
    QTest::addColumn<Spoil>("spoil");
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("unprivileged"); // root reads and writes regardless of permissions
    QTest::addColumn<int>("sizeLimit");     // bytes a file may grow to; 0: no limit
    // none leaves every part of the copy intact. It is used only with the size limit.
    const Spoil none = [](const TempFolder&, QString&, QString&) {};
    // src/saat.txt is never written, so the source is missing.
    QTest::newRow("source missing") << Spoil([](const TempFolder& f, QString& source, QString&) {
        source = f.file(QStringLiteral("src/saat.txt"));
    }) << ENOENT << false << 0;
    QTest::newRow("source is a folder")
        << Spoil([](const TempFolder& f, QString& source, QString&) {
               source = f.file(QStringLiteral("src"));
           })
        << EISDIR << false << 0;
    // Mode 0200 is write-only for the owner, so reading the source fails with EACCES unless the
    // process is root.
    QTest::newRow("source unreadable")
        << Spoil([](const TempFolder&, QString& source, QString&) { setMode(source, 0200); })
        << EACCES << true << 0;
    // eskitxt does not exist. The real dst/menu.txt is left alone, and it is what the checks read.
    QTest::newRow("destination folder missing")
        << Spoil([](const TempFolder& f, QString&, QString& destination) {
               destination = f.file(QStringLiteral("eskitxt/menu.txt"));
           })
        << ENOENT << false << 0;
    QTest::newRow("destination folder read-only")
        << Spoil([](const TempFolder& f, QString&, QString&) {
               // Mode 0555 removes write from dst, so nothing can be created or renamed in it.
               setMode(f.file(QStringLiteral("dst")), 0555);
           })
        << EACCES << true << 0;
    QTest::newRow("destination is a folder")
        << Spoil([](const TempFolder& f, QString&, QString& destination) {
               destination = f.file(QStringLiteral("dst"));
           })
        << EISDIR << false << 0;
    // The limit of 64*1024 = 65536 bytes is a quarter of the 262144-byte content, so writing stops
    // partway with EFBIG.
    QTest::newRow("write fails halfway") << none << EFBIG << false << 64 * 1024;
}

void TestFileCopy::failureKeepsOldDestination() {
    QFETCH(Spoil, spoil);
    QFETCH(int, error);
    QFETCH(bool, unprivileged);
    QFETCH(int, sizeLimit);
    if (unprivileged && modesCannotDeny())
        QSKIP(whyModesCannotDeny("root reads and writes regardless of permissions"));

    TempFolder folder;
    // The content is 256*1024 = 262144 bytes of 'n'.
    const QByteArray content(256 * 1024, 'n');
    QString source = folder.file(QStringLiteral("src/menu.txt"));
    QString destination = folder.file(QStringLiteral("dst/menu.txt"));
    folder.write(QStringLiteral("src/menu.txt"), content);
    folder.write(QStringLiteral("dst/menu.txt"), oldContent);
    // spoil may redirect source or destination, which is why both are plain local strings.
    spoil(folder, source, destination);

    platform::SysError result;
    {
        // The limit is set up only for rows with sizeLimit > 0, and it ends with this block before
        // any file is read.
        std::optional<FileSizeLimit> limit;
        if (sizeLimit > 0)
            limit.emplace(sizeLimit);
        result = platform::copyFileReplacing(source, destination);
    }

    // code() gives the errno value, and 0 means success.
    QCOMPARE(result.code(), error);
    // This always reads dst/menu.txt, even when a row redirected destination, so every row shows
    // the original destination kept its content.
    QCOMPARE(folder.read(QStringLiteral("dst/menu.txt")), oldContent);
    QCOMPARE(folderEntries(folder.file(QStringLiteral("dst"))),
             QStringList{QStringLiteral("menu.txt")});
}

// Copies fail in the write pass (no source) and in the rename pass (a folder in the way);
// the others of the group land whole, and nothing temporary stays behind.
void TestFileCopy::failureInAGroupEndsOnlyItsOwnCopy() {
    TempFolder folder;
    // missing.dll gets no source file, and folder.dll's destination is replaced by a folder just
    // below.
    const QStringList names{"a.dll", "missing.dll", "b.dll", "folder.dll", "c.dll"};
    std::vector<platform::FileCopy> copies;
    for (const QString& name : names) {
        if (name != QLatin1String("missing.dll"))
            folder.write("src/" + name, "new " + name.toLatin1());
        folder.write("dst/" + name, oldContent);
        // Each FileCopy pairs a source with a destination, and copyFilesReplacing fills in its
        // result.
        copies.push_back({folder.file("src/" + name), folder.file("dst/" + name)});
    }
    QVERIFY(QFile::remove(folder.file(QStringLiteral("dst/folder.dll"))));
    // Writing a file inside dst/folder.dll creates a non-empty folder where the old file was.
    folder.write(QStringLiteral("dst/folder.dll/inside.txt"), "in the way");

    platform::copyFilesReplacing(copies);

    // Results follow the order of names: 0 for a, b and c, ENOENT for missing.dll, and EISDIR for
    // folder.dll.
    const QList<int> expected{0, ENOENT, 0, EISDIR, 0};
    for (qsizetype i = 0; i < names.size(); ++i)
        QCOMPARE(copies[std::size_t(i)].result.code(), expected[i]);
    for (const char* name : {"a.dll", "b.dll", "c.dll"})
        QCOMPARE(folder.read(QStringLiteral("dst/") + name), QByteArray("new ") + name);
    QCOMPARE(folder.read(QStringLiteral("dst/missing.dll")), oldContent);
    QCOMPARE(folder.read(QStringLiteral("dst/folder.dll/inside.txt")), QByteArray("in the way"));
    // dst ends with exactly the five names. Sorting the copy makes it comparable with
    // folderEntries.
    QStringList entries = names;
    entries.sort();
    QCOMPARE(folderEntries(folder.file(QStringLiteral("dst"))), entries);
}

QTEST_GUILESS_MAIN(TestFileCopy)
#include "test_filecopy.moc"
