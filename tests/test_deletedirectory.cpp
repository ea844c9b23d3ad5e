// Removal of a folder tree: links are not followed, files that cannot go stay in silence,
// and every folder that cannot be removed is reported, innermost first.

#include "platform/fileinfo.h"
#include "support/files.h"
#include "support/recordingwindow.h"
#include "support/tempfolder.h"
#include "update/deletedirectory.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void makeLink(const QString& target, const QString& link) {
    if (::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) != 0)
        qFatal("cannot link %s", qPrintable(link));
}

bool present(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

QString box(const QString& path, int error) {
    return QStringLiteral("CANT DELETE EMPTY DIRECTORY:") + path + QLatin1Char(' ') +
           platform::systemErrorText(error);
}

} // namespace

class TestDeleteDirectory : public QObject {
    Q_OBJECT
  private slots:
    void removesTreeWithoutFollowingLinks_data();
    void removesTreeWithoutFollowingLinks();
    void reportsEveryFolderAboveAStuckFile_data();
    void reportsEveryFolderAboveAStuckFile();
    void leavesAloneWhatCannotBeListed_data();
    void leavesAloneWhatCannotBeListed();
};

void TestDeleteDirectory::removesTreeWithoutFollowingLinks_data() {
    QTest::addColumn<bool>("trailingSeparator");
    QTest::addColumn<bool>("empty");
    QTest::newRow("tree") << false << false;
    QTest::newRow("tree, name ending in separator") << true << false;
    QTest::newRow("empty folder") << false << true;
}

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
        setMode(folder.file(QStringLiteral("update/report/readonly.fr3")), 0444);
        QDir().mkpath(folder.file(QStringLiteral("update/bos")));
        makeLink(folder.file(QStringLiteral("outside")),
                 folder.file(QStringLiteral("update/to-folder")));
        makeLink(folder.file(QStringLiteral("outside/keep.txt")),
                 folder.file(QStringLiteral("update/.gizli/to-file")));
        makeLink(folder.file(QStringLiteral("nowhere")),
                 folder.file(QStringLiteral("update/dangling")));
        QVERIFY(::mkfifo(QFile::encodeName(folder.file(QStringLiteral("update/fifo"))).constData(),
                         0600) == 0);
    }

    RecordingWindow window;
    const QString name =
        folder.file(QStringLiteral("update")) + (trailingSeparator ? platform::sep() : QString());
    update::DeleteDirectory(window, name);

    QCOMPARE(window.messageBoxes, QStringList());
    QVERIFY(!present(folder.file(QStringLiteral("update"))));
    QCOMPARE(folderEntries(folder.file(QStringLiteral("outside"))),
             (QStringList{QStringLiteral(".hidden"), QStringLiteral("keep.txt")}));
    QCOMPARE(folder.read(QStringLiteral("outside/keep.txt")), QByteArray("keep"));
}

void TestDeleteDirectory::reportsEveryFolderAboveAStuckFile_data() {
    QTest::addColumn<bool>("trailingSeparator");
    QTest::newRow("plain name") << false;
    QTest::newRow("name ending in separator") << true;
}

void TestDeleteDirectory::reportsEveryFolderAboveAStuckFile() {
    QFETCH(bool, trailingSeparator);
    if (runningAsRoot())
        QSKIP("root deletes files in a read-only folder");

    TempFolder folder;
    for (const char* file : {"update/1.txt", "update/a/2.txt", "update/a/b/stuck.dll",
                             "update/a/c/3.txt", "update/d/e/4.txt", "update/.z/5.txt"})
        folder.write(QString::fromLatin1(file), "x");
    setMode(folder.file(QStringLiteral("update/a/b")), 0555);

    RecordingWindow window;
    const QString name =
        folder.file(QStringLiteral("update")) + (trailingSeparator ? platform::sep() : QString());
    update::DeleteDirectory(window, name);

    const QString a = name + platform::sep() + QStringLiteral("a");
    const QString b = a + platform::sep() + QStringLiteral("b");
    QCOMPARE(window.messageBoxes,
             (QStringList{box(b, ENOTEMPTY), box(a, ENOTEMPTY), box(name, ENOTEMPTY)}));
    if (trailingSeparator)
        QVERIFY(window.messageBoxes.at(0).contains(QStringLiteral("/update//a/b ")));
    QCOMPARE(folderEntries(folder.file(QStringLiteral("update"))),
             QStringList{QStringLiteral("a")});
    QCOMPARE(folderEntries(folder.file(QStringLiteral("update/a"))),
             QStringList{QStringLiteral("b")});
    QCOMPARE(folderEntries(folder.file(QStringLiteral("update/a/b"))),
             QStringList{QStringLiteral("stuck.dll")});
}

void TestDeleteDirectory::leavesAloneWhatCannotBeListed_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing") << QStringLiteral("missing");
    QTest::newRow("a file") << QStringLiteral("file");
    QTest::newRow("a link to a folder") << QStringLiteral("link");
}

void TestDeleteDirectory::leavesAloneWhatCannotBeListed() {
    QFETCH(QString, kind);

    TempFolder folder;
    folder.write(QStringLiteral("outside/keep.txt"), "keep");
    const QString name = folder.file(QStringLiteral("update"));
    if (kind == u"file")
        folder.write(QStringLiteral("update"), "file");
    else if (kind == u"link")
        makeLink(folder.file(QStringLiteral("outside")), name);

    RecordingWindow window;
    update::DeleteDirectory(window, name);

    QCOMPARE(window.messageBoxes, QStringList());
    QCOMPARE(present(name), kind != u"missing");
    QCOMPARE(folder.read(QStringLiteral("outside/keep.txt")), QByteArray("keep"));
    if (kind == u"file")
        QCOMPARE(folder.read(QStringLiteral("update")), QByteArray("file"));
}

QTEST_GUILESS_MAIN(TestDeleteDirectory)
#include "test_deletedirectory.moc"
