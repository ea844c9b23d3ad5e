// Archiving the legacy text files and removing the update folder.

#include "common/runvalues.h"
#include "housekeeping/archivelegacyfiles.h"
#include "platform/fileinfo.h"
#include "support/files.h"
#include "support/recordingwindow.h"
#include "support/tempfolder.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <sys/stat.h>

namespace {

// The seven legacy names. The "all seven" row places every one of them.
const QStringList legacyFiles{QStringLiteral("saat.txt"),    QStringLiteral("menu.txt"),
                              QStringLiteral("kagit.txt"),   QStringLiteral("instagram.txt"),
                              QStringLiteral("yazici.txt"),  QStringLiteral("inpos.txt"),
                              QStringLiteral("baglanti.txt")};

// Unique to each name and ending in CRLF, so a mix-up between files shows in a compare. For
// example, "menu.txt" gives "icerik of menu.txt\r\n".
QByteArray contentOf(const QString& file) {
    return "icerik of " + file.toUtf8() + "\r\n";
}

// An installation folder as the window leaves it: the archive folder, a used update folder,
// the settings file, and the given legacy text files.
struct Installation {
    TempFolder folder;
    // The two paths handed to archiveLegacyFiles; both end with "/".
    RunValues values;

    // archiveFolder=false leaves out eskitxt so that copying into it fails.
    explicit Installation(const QStringList& present, bool archiveFolder = true) {
        values.UpdateDir = folder.path() + QStringLiteral("/update/");
        values.OldTextDir = folder.path() + QStringLiteral("/eskitxt/");
        if (archiveFolder)
            QDir().mkpath(folder.file(QStringLiteral("eskitxt")));
        // update gets a file and a subfolder so that its removal is visible.
        folder.write(QStringLiteral("update/tavlin.rar"), "rar");
        folder.write(QStringLiteral("update/report/a.fr3"), "fr3");
        // The settings file must come through archiving untouched.
        folder.write(QStringLiteral("tvayarlar.ini"), "[BAGLANTI]\r\n");
        for (const QString& file : present)
            folder.write(file, contentOf(file));
    }
};

} // namespace

class TestHousekeeping : public QObject {
    Q_OBJECT
  private slots:
    void movesPresentFiles_data();
    void movesPresentFiles();
    void replacesOlderArchivedFile();
    void failedCopyKeepsFiles_data();
    void failedCopyKeepsFiles();
    void secondRunChangesNothing();
};

void TestHousekeeping::movesPresentFiles_data() {
    QTest::addColumn<QStringList>("present");
    QTest::newRow("all seven") << legacyFiles;
    QTest::newRow("only baglanti.txt") << QStringList{QStringLiteral("baglanti.txt")};
}

void TestHousekeeping::movesPresentFiles() {
    QFETCH(QStringList, present);
    Installation inst(present);
    CurrentFolder cwd(inst.folder.path());
    RecordingWindow window;

    housekeeping::archiveLegacyFiles(window, inst.values);

    // When every copy succeeds, no event of any kind is recorded.
    QCOMPARE(window.events, QStringList());
    QStringList archived = present;
    archived.sort();
    // eskitxt holds exactly the present files, each with its own content.
    QCOMPARE(folderEntries(inst.folder.file(QStringLiteral("eskitxt"))), archived);
    for (const QString& file : present)
        QCOMPARE(inst.folder.read(QStringLiteral("eskitxt/") + file), contentOf(file));
    // The top level keeps only eskitxt and tvayarlar.ini: the legacy files have moved out and
    // update is gone.
    QCOMPARE(folderEntries(inst.folder.path()),
             (QStringList{QStringLiteral("eskitxt"), QStringLiteral("tvayarlar.ini")}));
    QCOMPARE(inst.folder.read(QStringLiteral("tvayarlar.ini")), QByteArray("[BAGLANTI]\r\n"));
}

void TestHousekeeping::replacesOlderArchivedFile() {
    Installation inst({QStringLiteral("menu.txt")});
    // The archived copy is longer than the new one, so a copy that did not truncate would leave a
    // tail of old text.
    inst.folder.write(QStringLiteral("eskitxt/menu.txt"), "an older menu, longer than the new one");
    CurrentFolder cwd(inst.folder.path());
    RecordingWindow window;

    housekeeping::archiveLegacyFiles(window, inst.values);

    QCOMPARE(inst.folder.read(QStringLiteral("eskitxt/menu.txt")),
             contentOf(QStringLiteral("menu.txt")));
    // The original is gone once it has been archived.
    QVERIFY(!inst.folder.exists(QStringLiteral("menu.txt")));
    QCOMPARE(window.messageBoxes, QStringList());
}

void TestHousekeeping::failedCopyKeepsFiles_data() {
    QTest::addColumn<bool>("archiveMissing");
    QTest::newRow("archive folder missing") << true;
    QTest::newRow("archive folder read-only") << false;
}

void TestHousekeeping::failedCopyKeepsFiles() {
    QFETCH(bool, archiveMissing);
    // Only the read-only row depends on permission bits.
    if (!archiveMissing && modesCannotDeny())
        QSKIP(whyModesCannotDeny("root writes into a read-only folder"));

    Installation inst(legacyFiles, !archiveMissing);
    // eskitxt keeps read and search rights but loses write.
    if (!archiveMissing)
        QVERIFY(QFile::setPermissions(inst.folder.file(QStringLiteral("eskitxt")),
                                      QFile::ReadOwner | QFile::ExeOwner));
    CurrentFolder cwd(inst.folder.path());
    RecordingWindow window;

    housekeeping::archiveLegacyFiles(window, inst.values);

    // The failures are silent: the window records nothing.
    QCOMPARE(window.events, QStringList());
    // No legacy file was archived, so each one stays in place with its content.
    for (const QString& file : legacyFiles)
        QCOMPARE(inst.folder.read(file), contentOf(file));
    // update is removed even though archiving failed.
    QVERIFY(!inst.folder.exists(QStringLiteral("update")));
    if (!archiveMissing)
        QCOMPARE(folderEntries(inst.folder.file(QStringLiteral("eskitxt"))), QStringList());
}

// The second run finds no legacy files and no update folder, and must leave both listings as the
// first run left them.
void TestHousekeeping::secondRunChangesNothing() {
    Installation inst(legacyFiles);
    CurrentFolder cwd(inst.folder.path());
    RecordingWindow window;
    housekeeping::archiveLegacyFiles(window, inst.values);
    const QStringList top = folderEntries(inst.folder.path());
    const QStringList archived = folderEntries(inst.folder.file(QStringLiteral("eskitxt")));

    housekeeping::archiveLegacyFiles(window, inst.values);

    // window.events collects over both runs and is still empty.
    QCOMPARE(window.events, QStringList());
    QCOMPARE(folderEntries(inst.folder.path()), top);
    QCOMPARE(folderEntries(inst.folder.file(QStringLiteral("eskitxt"))), archived);
    for (const QString& file : legacyFiles)
        QCOMPARE(inst.folder.read(QStringLiteral("eskitxt/") + file), contentOf(file));
}

QTEST_GUILESS_MAIN(TestHousekeeping)
#include "test_housekeeping.moc"
