// Whole-file writes: the names of their temporary files, which the clean-up after a killed run
// goes by, and a save through a link.

#include "platform/replacementfile.h"
#include "platform/wholefile.h"
#include "support/files.h"
#include "support/tempfolder.h"

#include <QFileInfo>
#include <QTest>

#include <vector>

class TestWholeFile : public QObject {
    Q_OBJECT
  private slots:
    void temporaryNamesAreOurs();
    void savesThroughALink();
};

// Every temporary file has a name that the clean-up takes for one of ours, and none is left; so
// has every name given to a file that an update sets aside.
void TestWholeFile::temporaryNamesAreOurs() {
    for (int i = 0; i < 1000; ++i) {
        const QString name = platform::ReplacementFile::temporaryName();
        QVERIFY2(platform::ReplacementFile::isTemporaryName(name), qPrintable(name));
    }
    TempFolder dir;
    {
        std::vector<platform::ReplacementFile> files(50);
        for (std::size_t i = 0; i < files.size(); ++i)
            QVERIFY(!platform::ReplacementFile::create(dir.file(QStringLiteral("file%1").arg(i)),
                                                       files[i]));
        const QStringList names = folderEntries(dir.path());
        QCOMPARE(names.size(), 50);
        for (const QString& name : names)
            QVERIFY2(platform::ReplacementFile::isTemporaryName(name), qPrintable(name));
    }
    QCOMPARE(folderEntries(dir.path()), QStringList());
}

// The file that the link names gets the new contents; the link stays a link.
void TestWholeFile::savesThroughALink() {
    if (!symLinksAvailable())
        QSKIP(noSymLinks);
    TempFolder dir;
    dir.write(QStringLiteral("real/tvayarlar.ini"), "old");
    QVERIFY(makeSymLink(dir.file(QStringLiteral("real/tvayarlar.ini")),
                        dir.file(QStringLiteral("tvayarlar.ini"))));

    QVERIFY(!platform::writeWholeFile(dir.file(QStringLiteral("tvayarlar.ini")), "new"));

    QVERIFY(QFileInfo(dir.file(QStringLiteral("tvayarlar.ini"))).isSymbolicLink());
    QCOMPARE(dir.read(QStringLiteral("real/tvayarlar.ini")), QByteArray("new"));
    QCOMPARE(folderEntries(dir.file(QStringLiteral("real"))), QStringList{"tvayarlar.ini"});
    QCOMPARE(folderEntries(dir.path()), (QStringList{"real", "tvayarlar.ini"}));
}

QTEST_GUILESS_MAIN(TestWholeFile)
#include "test_wholefile.moc"
