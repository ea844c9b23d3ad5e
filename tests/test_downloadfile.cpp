// DownloadFile and the file it fetches into: a file that cannot be made, or written, keeps
// what was there.

#include "net/downloadfile.h"
#include "net/httpclient.h"
#include "net/transferprogress.h"
#include "platform/syserror.h"
#include "support/files.h"
#include "support/httptesting.h"
#include "support/recordingwindow.h"
#include "support/scriptedhttpserver.h"
#include "support/tempfolder.h"
#include "support/testhelpers.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <cerrno>
#include <functional>
#ifdef _WIN32
#include <windows.h>
#endif

// Puts what a row needs in place before the download into dosya.
using FileSetup = std::function<void(const TempFolder& dir, const QString& dosya)>;
// Registers FileSetup with Qt's meta-type system so a QTest column can carry the function.
Q_DECLARE_METATYPE(FileSetup)

namespace {

// The reasons the system gives for a file that cannot be made: its folder is missing, or a
// folder stands in its place (Qt's own text on Windows, which reads it before the system does).
#ifdef _WIN32
const QString missingFolder = platform::SysError(ERROR_PATH_NOT_FOUND).text();
const QString folderInTheWay = QStringLiteral("Access denied.");
#else
// Off Windows, both expected reasons are SysError texts, for ENOENT and EISDIR.
const QString missingFolder = platform::SysError(ENOENT).text();
const QString folderInTheWay = platform::SysError(EISDIR).text();
#endif

} // namespace

class TestDownloadFile : public QObject {
    Q_OBJECT
  private slots:
    void fileFailures_data();
    void fileFailures();
    void writeFailureKeepsOldFile();
};

// needsUnprivileged marks rows that rely on permission bits root ignores. keepsOld marks rows
// where a file with old contents existed beforehand and must survive unchanged.
void TestDownloadFile::fileFailures_data() {
    QTest::addColumn<FileSetup>("setup");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("needsUnprivileged");
    QTest::addColumn<bool>("keepsOld");
    const QByteArray old = "old contents";
    // eksik is never created, so the file cannot be made in it.
    QTest::newRow("missing folder") << FileSetup([](const TempFolder&, const QString&) {})
                                    << "eksik/tavlin.rar" << missingFolder << false << false;
    // A folder sits at the exact path of the file, so the file cannot be created there.
    QTest::newRow("a folder in the way")
        << FileSetup([](const TempFolder&, const QString& dosya) { QVERIFY(QDir().mkpath(dosya)); })
        << "tavlin.rar" << folderInTheWay << false << false;
    QTest::newRow("read-only file")
        << FileSetup([old](const TempFolder& dir, const QString& dosya) {
               dir.write(QStringLiteral("tavlin.rar"), old);
               // Only the owner's read right remains, so the existing file cannot be opened for
               // writing.
               QVERIFY(QFile::setPermissions(dosya, QFile::ReadOwner));
           })
        << "tavlin.rar"
        << "Permission denied" << true << true;
    QTest::newRow("read-only folder") << FileSetup([old](const TempFolder& dir, const QString&) {
        dir.write(QStringLiteral("ro/tavlin.rar"), old);
        // ro keeps read and search but loses write, so no new entry can be made in it while the
        // old file stays readable.
        QVERIFY(QFile::setPermissions(dir.file(QStringLiteral("ro")),
                                      QFile::ReadOwner | QFile::ExeOwner));
    }) << "ro/tavlin.rar"
                                      << "Permission denied" << true << true;
}

void TestDownloadFile::fileFailures() {
    QFETCH(FileSetup, setup);
    QFETCH(QString, target);
    QFETCH(QString, reason);
    QFETCH(bool, needsUnprivileged);
    QFETCH(bool, keepsOld);
    if (needsUnprivileged && modesCannotDeny())
        QSKIP(whyModesCannotDeny("root may write anywhere; run as an unprivileged user"));
    TempFolder dir;
    const QString dosya = dir.file(target);
    setup(dir, dosya);
    ScriptedHttpServer server;
    // The reply is 3000 bytes with a Content-Length header.
    server.expect("/2026/tavlin.rar", lengthReply(pattern(3000)));
    HttpClient http(quickSettings());
    RecordingWindow window;
    // Routes the client's progress events into the window, so their texts can be checked below.
    bindTransferProgress(http, window);

    // The message quotes the full path and then gives the reason. For the first row that is
    // "Cannot create file", the quoted eksik/tavlin.rar path, and the missing-folder text.
    QCOMPARE(runDownload(http, server.url("/2026/tavlin.rar"), dosya),
             QStringLiteral("Cannot create file \"%1\". %2").arg(dosya, reason));
    // The whole body came in before the file was tried.
    QCOMPARE(window.filtered(QStringLiteral("progress-text")).join(QLatin1Char('|')),
             QStringLiteral("progress-text % 0|progress-text % 3000|progress-text % 100"));
    if (keepsOld)
        QCOMPARE(readWholeFile(dosya), QByteArray("old contents"));
}

void TestDownloadFile::writeFailureKeepsOldFile() {
    // FileSizeLimit::supported is false where a process cannot limit the size of the files it
    // writes.
    if (!FileSizeLimit::supported)
        QSKIP("Linux only: Windows has no limit on the size of the files a process writes");
    TempFolder dir;
    const QByteArray old = "old contents";
    dir.write(QStringLiteral("tavlin.rar"), old);
    ScriptedHttpServer server;
    // The body is 200000 bytes, far past the 4096-byte limit set below, so writing fails partway
    // through.
    server.expect("/2026/tavlin.rar", lengthReply(pattern(200000)));
    HttpClient http(quickSettings());
    QString message;
    {
        // The limit lives only in this block, and its scope ends before the checks read any file.
        FileSizeLimit limit(4096);
        message = runDownload(http, server.url("/2026/tavlin.rar"),
                              dir.file(QStringLiteral("tavlin.rar")));
    }
    QCOMPARE(message, QStringLiteral("Stream write error"));
    QCOMPARE(dir.read(QStringLiteral("tavlin.rar")), old);
    // The listing includes hidden names, so no partial or temporary file may remain beside
    // tavlin.rar.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"tavlin.rar"});
}

QTEST_GUILESS_MAIN(TestDownloadFile)
#include "test_downloadfile.moc"
