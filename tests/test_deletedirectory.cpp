// Removal of a folder tree: links are not followed, files that cannot go stay in silence,
// and every folder that cannot be removed is reported, innermost first.
// Only on Linux: the cases are symbolic links, FIFOs and folders made unwritable by POSIX mode
// bits.

#include "files/deletedirectory.h"
#include "platform/fileinfo.h"
#include "platform/syserror.h"
#include "support/files.h"
#include "support/recordingwindow.h"
#include "support/tempfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <functional>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

// Puts something in the place of the folder to be removed.
using Arrange = std::function<void(const TempFolder&, const QString& name)>;
// Registers Arrange with Qt's meta-type system so a QTest data column can hold the function and
// QFETCH can copy it back out.
Q_DECLARE_METATYPE(Arrange)

namespace {

// The target need not exist, which the dangling-link row relies on. Any failure stops the whole
// test process through qFatal, because every later check assumes the link is in place.
void makeLink(const QString& target, const QString& link) {
    if (::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) != 0)
        qFatal("cannot link %s", qPrintable(link));
}

// Uses lstat rather than stat, so a symbolic link counts as present by itself even when it
// dangles, and it is never judged by what it points to.
bool present(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// Builds the exact text the window is expected to record for a folder that could not be removed:
// the fixed prefix, the path as given, one space, then the SysError text for the error number. For
// example, box(name, ENOTEMPTY) yields the prefix, then name, then a space, then
// SysError(ENOTEMPTY).text().
QString box(const QString& path, int error) {
    return QStringLiteral("CANT DELETE EMPTY DIRECTORY:") + path + QLatin1Char(' ') +
           platform::SysError(error).text();
}

} // namespace

class TestDeleteDirectory : public QObject {
    Q_OBJECT
  private slots:
    void removesTreeWithoutFollowingLinks_data();
    void removesTreeWithoutFollowingLinks();
    void reportsEveryFolderAboveAStuckFile_data();
    void reportsEveryFolderAboveAStuckFile();
    void nameThatIsNoFolder_data();
    void nameThatIsNoFolder();
    void neverEntersAnotherFileSystem();
};

// There are three rows: a full tree named plainly, the same tree named with a trailing separator,
// and a folder with nothing in it.
void TestDeleteDirectory::removesTreeWithoutFollowingLinks_data() {
    QTest::addColumn<bool>("trailingSeparator");
    QTest::addColumn<bool>("empty");
    QTest::newRow("tree") << false << false;
    QTest::newRow("tree, name ending in separator") << true << false;
    QTest::newRow("empty folder") << false << true;
}

// Nothing may be reported, update itself must be gone, and outside, reached from inside update
// only through links, must keep every entry and its content.
void TestDeleteDirectory::removesTreeWithoutFollowingLinks() {
    QFETCH(bool, trailingSeparator);
    QFETCH(bool, empty);

    TempFolder folder;
    folder.write(QStringLiteral("outside/keep.txt"), "keep");
    folder.write(QStringLiteral("outside/.hidden"), "keep");
    QDir().mkpath(folder.file(QStringLiteral("update")));
    if (!empty) {
        folder.write(QStringLiteral("update/tavlin.rar"), "rar");
        folder.write(QStringLiteral("update/.hidden.txt"), "h");
        folder.write(QStringLiteral("update/.gizli/a/b/c.dll"), "dll");
        folder.write(QStringLiteral("update/.gizli/.x"), "x");
        folder.write(QStringLiteral("update/report/readonly.fr3"), "ro");
        // Mode 0444 leaves the file with no write bit. Removing it must still succeed, because
        // unlinking a name depends on the rights of its folder, not of the file.
        setMode(folder.file(QStringLiteral("update/report/readonly.fr3")), 0444);
        QDir().mkpath(folder.file(QStringLiteral("update/bos")));
        // This link points to a folder. Descending through it would empty outside, and the final
        // checks would catch that.
        makeLink(folder.file(QStringLiteral("outside")),
                 folder.file(QStringLiteral("update/to-folder")));
        makeLink(folder.file(QStringLiteral("outside/keep.txt")),
                 folder.file(QStringLiteral("update/.gizli/to-file")));
        // nowhere is never created, so this link dangles.
        makeLink(folder.file(QStringLiteral("nowhere")),
                 folder.file(QStringLiteral("update/dangling")));
        // Opening a FIFO for reading blocks until a writer appears, so the FIFO has to go by its
        // name like any other entry.
        QVERIFY(::mkfifo(QFile::encodeName(folder.file(QStringLiteral("update/fifo"))).constData(),
                         0600) == 0);
    }

    RecordingWindow window;
    // With trailingSeparator set, platform::sep() is appended to the path of update.
    const QString name =
        folder.file(QStringLiteral("update")) + (trailingSeparator ? platform::sep() : QString());
    files::DeleteDirectory(window, name);

    QCOMPARE(window.messageBoxes, QStringList());
    QVERIFY(!present(folder.file(QStringLiteral("update"))));
    // The hidden file is in the expected list too, so it must survive along with keep.txt.
    QCOMPARE(folderEntries(folder.file(QStringLiteral("outside"))),
             (QStringList{QStringLiteral(".hidden"), QStringLiteral("keep.txt")}));
    QCOMPARE(folder.read(QStringLiteral("outside/keep.txt")), QByteArray("keep"));
}

void TestDeleteDirectory::reportsEveryFolderAboveAStuckFile_data() {
    QTest::addColumn<bool>("trailingSeparator");
    QTest::newRow("plain name") << false;
    QTest::newRow("name ending in separator") << true;
}

// Only update/a/b is set to 0555 (read and search, no write), so stuck.dll cannot be unlinked.
// Every other file goes, while the three folders on the path down to stuck.dll have to stay.
void TestDeleteDirectory::reportsEveryFolderAboveAStuckFile() {
    QFETCH(bool, trailingSeparator);
    // Skipped where mode bits cannot deny the removal, for example when running as root.
    if (modesCannotDeny())
        QSKIP(whyModesCannotDeny("root deletes files in a read-only folder"));

    TempFolder folder;
    // The files under a/c, d/e and .z sit beside the stuck branch. They and their folders must all
    // be removed without any report.
    for (const char* file : {"update/1.txt", "update/a/2.txt", "update/a/b/stuck.dll",
                             "update/a/c/3.txt", "update/d/e/4.txt", "update/.z/5.txt"})
        folder.write(QString::fromLatin1(file), "x");
    setMode(folder.file(QStringLiteral("update/a/b")), 0555);

    RecordingWindow window;
    const QString name =
        folder.file(QStringLiteral("update")) + (trailingSeparator ? platform::sep() : QString());
    files::DeleteDirectory(window, name);

    // The expected paths are built from name exactly as it was passed, so with a trailing
    // separator they contain a doubled separator.
    const QString a = name + platform::sep() + QStringLiteral("a");
    const QString b = a + platform::sep() + QStringLiteral("b");
    // Reports come innermost first, b then a then update. Each one fails with ENOTEMPTY because
    // the entry below it stayed.
    QCOMPARE(window.messageBoxes,
             (QStringList{box(b, ENOTEMPTY), box(a, ENOTEMPTY), box(name, ENOTEMPTY)}));
    // When name ends in "/", the reported path for b reads ".../update//a/b", followed by the
    // space before the error text. The doubled slash is kept as it stands.
    if (trailingSeparator)
        QVERIFY(window.messageBoxes.at(0).contains(QStringLiteral("/update//a/b ")));
    // Each remaining folder holds only the entry that leads to stuck.dll: 1.txt, c, d and .z are
    // gone.
    QCOMPARE(folderEntries(folder.file(QStringLiteral("update"))),
             QStringList{QStringLiteral("a")});
    QCOMPARE(folderEntries(folder.file(QStringLiteral("update/a"))),
             QStringList{QStringLiteral("b")});
    QCOMPARE(folderEntries(folder.file(QStringLiteral("update/a/b"))),
             QStringList{QStringLiteral("stuck.dll")});
}

void TestDeleteDirectory::nameThatIsNoFolder_data() {
    QTest::addColumn<Arrange>("arrange");
    QTest::addColumn<bool>("trailingSeparator");
    QTest::addColumn<bool>("stays"); // the name itself is still there afterwards
    // Shared by two rows. The link takes the name update itself and points at outside.
    const Arrange linkTo = [](const TempFolder& f, const QString& name) {
        makeLink(f.file(QStringLiteral("outside")), name);
    };
    // arrange does nothing here, so update never exists and nothing stays.
    QTest::newRow("missing") << Arrange([](const TempFolder&, const QString&) {}) << false << false;
    // A regular file named update must be left in place with its content intact.
    QTest::newRow("a file") << Arrange([](const TempFolder& f, const QString&) {
        f.write(QStringLiteral("update"), "file");
    }) << false << true;
    QTest::newRow("a link to a folder") << linkTo << false << false;
    // A trailing separator must not make the call go through the link into outside. The link
    // itself still disappears.
    QTest::newRow("a link to a folder, name ending in separator") << linkTo << true << false;
    QTest::newRow("a link to a file") << Arrange([](const TempFolder& f, const QString& name) {
        makeLink(f.file(QStringLiteral("outside/keep.txt")), name);
    }) << false << false;
}

// Nothing is shown, and whatever a link points to keeps all of its contents.
void TestDeleteDirectory::nameThatIsNoFolder() {
    QFETCH(Arrange, arrange);
    QFETCH(bool, trailingSeparator);
    QFETCH(bool, stays);

    TempFolder folder;
    folder.write(QStringLiteral("outside/keep.txt"), "keep");
    folder.write(QStringLiteral("outside/sub/keep.dll"), "keep");
    const QString name = folder.file(QStringLiteral("update"));
    // arrange receives the name without a separator. The separator is added only for the call
    // under test.
    arrange(folder, name);

    RecordingWindow window;
    files::DeleteDirectory(window, name + (trailingSeparator ? platform::sep() : QString()));

    QCOMPARE(window.messageBoxes, QStringList());
    // Because present uses lstat, the link rows check that the link itself is gone, not its
    // target.
    QCOMPARE(present(name), stays);
    QCOMPARE(folder.read(QStringLiteral("outside/keep.txt")), QByteArray("keep"));
    // keep.dll sits one level below the link target, so this shows nothing under the target was
    // removed recursively.
    QCOMPARE(folder.read(QStringLiteral("outside/sub/keep.dll")), QByteArray("keep"));
    if (stays)
        QCOMPARE(folder.read(QStringLiteral("update")), QByteArray("file"));
}

// A file system can be mounted without privileges only in a user and mount namespace of our
// own, so this test runs itself again inside one.
void TestDeleteDirectory::neverEntersAnotherFileSystem() {
    // Outer run: the variable is unset, so the test starts this same binary again under unshare,
    // naming only this slot and setting the variable so the inner run takes the branch below.
    if (qEnvironmentVariableIsEmpty("TVTEST_IN_MOUNT_NAMESPACE")) {
        QProcess self;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TVTEST_IN_MOUNT_NAMESPACE"), QStringLiteral("1"));
        self.setProcessEnvironment(env);
        // --user with --map-root-user makes the child root inside a user namespace of its own, and
        // --mount gives it a private mount table, so its mount is invisible outside.
        self.start(QStringLiteral("unshare"),
                   {"--user", "--map-root-user", "--mount", QCoreApplication::applicationFilePath(),
                    "neverEntersAnotherFileSystem"});
        // The child gets at most 60000 ms, one minute, to finish.
        QVERIFY(self.waitForFinished(60000));
        const QByteArray output = self.readAllStandardOutput() + self.readAllStandardError();
        // Output that begins with "unshare:" comes from unshare itself, for example when
        // namespaces are not allowed. That is reported as a skip, not a failure.
        if (output.startsWith("unshare:"))
            QSKIP(output.constData());
        // Otherwise the child must exit normally with code 0. Its combined output is shown if it
        // does not.
        QVERIFY2(self.exitStatus() == QProcess::NormalExit && self.exitCode() == 0,
                 output.constData());
        return;
    }
    TempFolder folder;
    const QString name = folder.file(QStringLiteral("update"));
    // update/mnt becomes the mount point of a fresh tmpfs, a second file system below the folder
    // being removed.
    const QString mounted = name + QStringLiteral("/mnt");
    folder.write(QStringLiteral("update/a.txt"), "a");
    QVERIFY(QDir().mkpath(mounted));
    QCOMPARE(QProcess::execute(QStringLiteral("mount"), {"-t", "tmpfs", "tvtest", mounted}), 0);
    // Written after the mount, so keep.txt lives on the tmpfs rather than underneath it.
    folder.write(QStringLiteral("update/mnt/keep.txt"), "keep");

    RecordingWindow window;
    files::DeleteDirectory(window, name);
    // Read before unmounting, because the tmpfs and its file vanish with umount.
    const QByteArray kept = folder.read(QStringLiteral("update/mnt/keep.txt"));
    QProcess::execute(QStringLiteral("umount"), {mounted});

    // Expected reports: mnt fails with EBUSY as a mount point, then update fails with ENOTEMPTY
    // because mnt stayed. No file on the tmpfs is touched.
    QCOMPARE(window.messageBoxes, (QStringList{box(mounted, EBUSY), box(name, ENOTEMPTY)}));
    QCOMPARE(kept, QByteArray("keep"));
    // a.txt, on the original file system, is still removed.
    QVERIFY(!folder.exists(QStringLiteral("update/a.txt")));
}

// QTEST_GUILESS_MAIN builds main() around a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestDeleteDirectory)
#include "test_deletedirectory.moc"
