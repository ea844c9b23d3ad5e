// Copying a file onto a path with replacement: the destination is the old file or the whole
// new one, never anything between, and a failure says why.
// Only on Linux: the cases are POSIX permission bits and errno numbers and a file size limit.

#include "platform/filecopy.h"
#include "platform/fileinfo.h"
#include "support/tempfolder.h"
#include "support/testhelpers.h"

#include <QDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

mode_t modeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

void setMode(const QString& path, mode_t mode) {
    if (::chmod(QFile::encodeName(path).constData(), mode) != 0)
        qFatal("cannot chmod %s", qPrintable(path));
}

QStringList entries(const QString& folder) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

const QByteArray oldContent("eski");

} // namespace

class TestFileCopy : public QObject {
    Q_OBJECT
  private slots:
    void copiesContentAndPermissions_data();
    void copiesContentAndPermissions();
    void failureKeepsOldDestination_data();
    void failureKeepsOldDestination();
};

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
    for (int i = 0; i < size; ++i)
        content[i] = static_cast<char>(i * 7 + i / 251);
    folder.write(QStringLiteral("src/tavlin.exe"), content);
    setMode(folder.file(QStringLiteral("src/tavlin.exe")), mode);
    QDir().mkpath(folder.file(QStringLiteral("dst")));
    if (destinationExists) {
        folder.write(QStringLiteral("dst/tavlin.exe"), oldContent);
        setMode(folder.file(QStringLiteral("dst/tavlin.exe")), 0666);
    }

    const platform::CopyResult result =
        platform::copyFileReplacing(folder.file(QStringLiteral("src/tavlin.exe")),
                                    folder.file(QStringLiteral("dst/tavlin.exe")));

    QVERIFY2(result.ok(), qPrintable(result.reason));
    QCOMPARE(result.error, 0);
    QCOMPARE(folder.read(QStringLiteral("dst/tavlin.exe")), content);
    QCOMPARE(modeOf(folder.file(QStringLiteral("dst/tavlin.exe"))), mode_t(mode));
    QCOMPARE(entries(folder.file(QStringLiteral("dst"))),
             QStringList{QStringLiteral("tavlin.exe")});
    QCOMPARE(folder.read(QStringLiteral("src/tavlin.exe")), content);
}

void TestFileCopy::failureKeepsOldDestination_data() {
    QTest::addColumn<QString>("failure");
    QTest::addColumn<int>("error");
    QTest::newRow("source missing") << QStringLiteral("source missing") << ENOENT;
    QTest::newRow("source is a folder") << QStringLiteral("source is a folder") << EISDIR;
    QTest::newRow("source unreadable") << QStringLiteral("source unreadable") << EACCES;
    QTest::newRow("destination folder missing")
        << QStringLiteral("destination folder missing") << ENOENT;
    QTest::newRow("destination folder read-only")
        << QStringLiteral("destination folder read-only") << EACCES;
    QTest::newRow("destination is a folder") << QStringLiteral("destination is a folder") << EISDIR;
    QTest::newRow("write fails halfway") << QStringLiteral("write fails halfway") << EFBIG;
}

void TestFileCopy::failureKeepsOldDestination() {
    QFETCH(QString, failure);
    QFETCH(int, error);
    const bool needsUnprivileged =
        failure == u"source unreadable" || failure == u"destination folder read-only";
    if (needsUnprivileged && runningAsRoot())
        QSKIP("root reads and writes regardless of permissions");

    TempFolder folder;
    const QByteArray content(256 * 1024, 'n');
    QString source = folder.file(QStringLiteral("src/menu.txt"));
    QString destination = folder.file(QStringLiteral("dst/menu.txt"));
    folder.write(QStringLiteral("src/menu.txt"), content);
    folder.write(QStringLiteral("dst/menu.txt"), oldContent);

    if (failure == u"source missing")
        source = folder.file(QStringLiteral("src/saat.txt"));
    else if (failure == u"source is a folder")
        source = folder.file(QStringLiteral("src"));
    else if (failure == u"source unreadable")
        setMode(source, 0200);
    else if (failure == u"destination folder missing")
        destination = folder.file(QStringLiteral("eskitxt/menu.txt"));
    else if (failure == u"destination folder read-only")
        setMode(folder.file(QStringLiteral("dst")), 0555);
    else if (failure == u"destination is a folder")
        destination = folder.file(QStringLiteral("dst"));

    platform::CopyResult result;
    {
        std::optional<FileSizeLimit> limit;
        if (failure == u"write fails halfway")
            limit.emplace(64 * 1024);
        result = platform::copyFileReplacing(source, destination);
    }

    QVERIFY(!result.ok());
    QCOMPARE(result.error, error);
    QCOMPARE(result.reason, platform::systemErrorText(error));
    QCOMPARE(folder.read(QStringLiteral("dst/menu.txt")), oldContent);
    QCOMPARE(entries(folder.file(QStringLiteral("dst"))), QStringList{QStringLiteral("menu.txt")});
}

QTEST_GUILESS_MAIN(TestFileCopy)
#include "test_filecopy.moc"
