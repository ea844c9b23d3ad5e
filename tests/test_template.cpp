// "INI Kontrol / Yarat": the 47 empty keys when the settings file is missing, nothing when it
// is there, and the import enabled in every case.

#include "settings/templatetool.h"
#include "support/files.h"
#include "support/recordingwindow.h"
#include "support/tempfolder.h"
#include "support/testhelpers.h"

#include <QFile>
#include <QTest>

namespace {
// The created file is compared against these bytes exactly: six sections holding 8, 4, 16, 6, 11
// and 2 keys, 47 in all, with every value empty and every line ended by CRLF.
const QByteArray templateText = "[BAGLANTI]\r\n"
                                "LOCAL_IP=\r\n"
                                "SUNUCU_IP=\r\n"
                                "PC_TIPI=\r\n"
                                "UYGULAMA_ADRES=\r\n"
                                "DB_ADRES=\r\n"
                                "RAPOR_ADRES=\r\n"
                                "UPDATE_ADRES=\r\n"
                                "KULLANICI=\r\n"
                                "[INPOS]\r\n"
                                "SERI_NO=\r\n"
                                "PC_IP=\r\n"
                                "PORTU=\r\n"
                                "DURUM=\r\n"
                                "[GENEL]\r\n"
                                "5LI=\r\n"
                                "3LU=\r\n"
                                "RAF1=\r\n"
                                "RAF2=\r\n"
                                "RAF3=\r\n"
                                "POS_YAZICI=\r\n"
                                "RAPOR_YAZICI=\r\n"
                                "FIS_DETAY_ONAY=\r\n"
                                "BARKOD_FIYAT=\r\n"
                                "BARKOD_TARIH=\r\n"
                                "BARKOD_FIRMA_ADI=\r\n"
                                "FIS_BASLIGI=\r\n"
                                "RAF_BARKODU_BASLIGI=\r\n"
                                "OSF=\r\n"
                                "EKRAN2=\r\n"
                                "INSTAGRAM_ADRES=\r\n"
                                "[YAZDIRMA]\r\n"
                                "OTO_BASLA_ONAY=\r\n"
                                "5LI_ONAY=\r\n"
                                "3LU_ONAY=\r\n"
                                "RAF1_ONAY=\r\n"
                                "RAF2_ONAY=\r\n"
                                "RAF3_ONAY=\r\n"
                                "[MENU]\r\n"
                                "SAYFA1=\r\n"
                                "SAYFA2=\r\n"
                                "SAYFA3=\r\n"
                                "SAYFA4=\r\n"
                                "SAYFA5=\r\n"
                                "SAYFA6=\r\n"
                                "SAYFA7=\r\n"
                                "SAYFA8=\r\n"
                                "SAYFA9=\r\n"
                                "SAYFA10=\r\n"
                                "SAYFA11=\r\n"
                                "[YEDEKLEME_SAATLERI]\r\n"
                                "SAAT1=\r\n"
                                "SAAT2=\r\n";
} // namespace

class TestTemplate : public QObject {
    Q_OBJECT
  private slots:
    void missingFileGetsEveryKey_data();
    void missingFileGetsEveryKey();
    void presentFileKeepsItsBytes_data();
    void presentFileKeepsItsBytes();
    void readOnlyFolderStillEnablesImport();
};

// Paths below the temporary folder: the current folder and the program file.
void TestTemplate::missingFileGetsEveryKey_data() {
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("written");
    // The settings file takes the program's name, so "tvayarlar" gets ".ini" added.
    QTest::newRow("started from its own folder") << "shop"
                                                 << "shop/tvayarlar"
                                                 << "shop/tvayarlar.ini";
    // Only the last suffix is replaced, so "tvayarlar.v2.exe" gives "tvayarlar.v2.ini". The file
    // goes beside the program in bin, not into the current folder shop.
    QTest::newRow("another name, another folder") << "shop"
                                                  << "bin/tvayarlar.v2.exe"
                                                  << "bin/tvayarlar.v2.ini";
}

void TestTemplate::missingFileGetsEveryKey() {
    QFETCH(QString, current);
    QFETCH(QString, program);
    QFETCH(QString, written);
    TempFolder tmp;
    QDir(tmp.path()).mkpath(current);
    // The current folder and the program's folder are both made, but the program file itself is
    // never created.
    QDir(tmp.path()).mkpath(QFileInfo(tmp.file(program)).path());
    CurrentFolder cf(tmp.file(current));
    RecordingWindow w;
    // FIni starts empty; the tool must leave it set to the file it wrote.
    std::unique_ptr<IniFile> FIni;

    runTemplateTool(w, FIni, tmp.file(program));

    QCOMPARE(tmp.read(written), templateText);
    QVERIFY(FIni);
    QCOMPARE(FIni->FileName(), tmp.file(written));
    // The window records exactly one event, so enabling Button3 is all the tool does to it.
    QCOMPARE(w.events, QStringList{QStringLiteral("Button3 enabled")});
}

void TestTemplate::presentFileKeepsItsBytes_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("present");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("asLink");
    // An empty file counts as present and stays empty.
    QTest::newRow("empty file") << "shop/tvayarlar"
                                << "shop/tvayarlar.ini" << QByteArray() << false;
    // LF line ends and foreign sections are kept, not rewritten to the template.
    QTest::newRow("imported values, LF line ends")
        << "shop/tvayarlar"
        << "shop/tvayarlar.ini" << QByteArray("[BAGLANTI]\nSUNUCU_IP=localhost\n[OTHER]\nx=1\n")
        << false;
    // A symbolic link at the settings path counts as present, and the bytes are read through it.
    QTest::newRow("a link to a file counts")
        << "shop/tvayarlar"
        << "shop/tvayarlar.ini" << QByteArray("[A]\r\n") << true;
    // The settings file beside a program started from elsewhere is never blanked.
    QTest::newRow("filled file beside the program only")
        << "bin/tvayarlar"
        << "bin/tvayarlar.ini" << QByteArray("[BAGLANTI]\r\nDB_ADRES=x\r\n") << false;
    // The program is in bin and only shop holds a settings file. Still nothing is written into
    // bin, yet FIni names bin/tvayarlar.ini.
    QTest::newRow("file in the current folder only")
        << "bin/tvayarlar"
        << "shop/tvayarlar.ini" << QByteArray("[A]\r\n") << false;
}

void TestTemplate::presentFileKeepsItsBytes() {
    QFETCH(QString, program);
    QFETCH(QString, present);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, asLink);
    TempFolder tmp;
    QDir(tmp.path()).mkpath(QStringLiteral("shop"));
    QDir(tmp.path()).mkpath(QStringLiteral("bin"));
    // The case is skipped before anything is written when links cannot be made here.
    if (asLink && !symLinksAvailable())
        QSKIP(noSymLinks);
    if (asLink) {
        tmp.write(QStringLiteral("target.ini"), bytes);
        QVERIFY(makeSymLink(tmp.file(QStringLiteral("target.ini")), tmp.file(present)));
    } else {
        tmp.write(present, bytes);
    }
    // Comparing the tree listing before and after shows that the tool creates and deletes nothing.
    const QStringList before = treeBelow(tmp.path());
    CurrentFolder cf(tmp.file(QStringLiteral("shop")));
    RecordingWindow w;
    // FIni starts set to another file, so the check below shows that the tool replaces it with the
    // program's settings file.
    auto FIni = std::make_unique<IniFile>(tmp.file(QStringLiteral("held.ini")));

    runTemplateTool(w, FIni, tmp.file(program));

    QCOMPARE(tmp.read(present), bytes);
    QCOMPARE(treeBelow(tmp.path()), before);
    QVERIFY(FIni);
    // The program paths in these rows have no suffix, so the expected name is the program path
    // plus ".ini", even when the file exists only in shop.
    QCOMPARE(FIni->FileName(), tmp.file(program) + QStringLiteral(".ini"));
    QCOMPARE(w.events, QStringList{QStringLiteral("Button3 enabled")});
}

void TestTemplate::readOnlyFolderStillEnablesImport() {
    // The case is skipped where file modes cannot stop writing, such as for root.
    if (modesCannotDeny())
        QSKIP(whyModesCannotDeny("root may write anywhere; run as an unprivileged user"));
    TempFolder tmp;
    // The owner may list and enter the folder but cannot create files in it.
    QFile::setPermissions(tmp.path(), QFile::ReadOwner | QFile::ExeOwner);
    CurrentFolder cf(tmp.path());
    RecordingWindow w;
    std::unique_ptr<IniFile> FIni;

    const QString message =
        failureOf([&] { runTemplateTool(w, FIni, tmp.file(QStringLiteral("tvayarlar"))); });

    // The failure message holds the path of the settings file beside the program.
    QCOMPARE(message,
             QStringLiteral("Unable to write to ") + tmp.file(QStringLiteral("tvayarlar.ini")));
    // No part of the file is left behind after the failure.
    QVERIFY(!tmp.exists(QStringLiteral("tvayarlar.ini")));
    // Button3 is enabled even though writing failed, and FIni is still set.
    QVERIFY(w.isButtonEnabled(ToolButton::Button3));
    QVERIFY(FIni);
}

QTEST_GUILESS_MAIN(TestTemplate)
#include "test_template.moc"
