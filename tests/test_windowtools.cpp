// The tools through the real window: the buttons, the error display and the labels they fill.

#include "support/appfixture.h"
#include "support/tempfolder.h"
#include "support/testhelpers.h"

#include <QTest>

class TestWindowTools : public QObject {
    Q_OBJECT
  private slots:
    // The template writes tvayarlar.ini with empty values and enables only the import. The import
    // then reads baglanti.txt and saat.txt, fills the labels and the ini, and enables the run.
    void templateThenImport();
    void templateFailureShownWithFinalStop();
};

namespace {
// Enters the code that startupWithCode("1234") set for the fixture; Return with that code must
// bring up Panel1.
void openGate(TForm1& w) {
    w.show();
    w.Edit1->setText(QStringLiteral("1234"));
    QTest::keyClick(w.Edit1, Qt::Key_Return);
    QVERIFY(w.Panel1->isVisible());
}
} // namespace

void TestWindowTools::templateThenImport() {
    TempFolder dir;
    CurrentFolder here(dir.path());
    dir.write(QStringLiteral("baglanti.txt"), "localhost:d:\\vlmoda\\db\\2013.vlm\r\nadmin\r\n");
    dir.write(QStringLiteral("saat.txt"), "09:30\r\n18:45\r\n");
    WindowFixture f(startupWithCode("1234"), dir.file(QStringLiteral("tvayarlar")));
    TForm1& w = *f.form;
    openGate(w);

    QTest::mouseClick(w.Button2, Qt::LeftButton);
    const QByteArray written = dir.read(QStringLiteral("tvayarlar.ini"));
    // Each of the 47 keys is written with an empty value and a CRLF line end.
    QCOMPARE(written.count("=\r\n"), 47);
    QVERIFY(written.startsWith("[BAGLANTI]\r\nLOCAL_IP=\r\n"));
    QVERIFY(w.Button3->isEnabled());
    QVERIFY(!w.Button5->isEnabled());

    QTest::mouseClick(w.Button3, Qt::LeftButton);
    QVERIFY(f.boxes.empty());
    QCOMPARE(w.Label1->text(), QStringLiteral("localhost"));
    QCOMPARE(w.Label2->text(), QStringLiteral("d:\\vlmoda\\db\\2013.vlm"));
    // Label3 shows the current folder in native form, ending in a separator.
    QCOMPARE(w.Label3->text(), nativePath(dir.path() + QStringLiteral("/")));
    // The memo holds the times from saat.txt with LF line ends where the file has CRLF.
    QCOMPARE(w.Memo1->toPlainText(), QStringLiteral("09:30\n18:45\n"));
    QVERIFY(w.Button3->isEnabled());
    QVERIFY(w.Button5->isEnabled());
    QCOMPARE(f.values.ServerHost, QStringLiteral("localhost"));
    const QByteArray filled = dir.read(QStringLiteral("tvayarlar.ini"));
    QVERIFY(filled.contains("PC_TIPI=SUNUCU\r\n"));
    // The user name "admin" from baglanti.txt is stored upper-cased.
    QVERIFY(filled.contains("KULLANICI=ADMIN\r\n"));
    QVERIFY(filled.contains("[YEDEKLEME_SAATLERI]\r\nSAAT1=09:30\r\nSAAT2=18:45\r\n"));

    // A second template click finds the file and keeps what the import wrote.
    QTest::mouseClick(w.Button2, Qt::LeftButton);
    // The file must come back byte for byte as the import left it, so the template does not
    // overwrite an existing ini.
    QCOMPARE(dir.read(QStringLiteral("tvayarlar.ini")), filled);
}

void TestWindowTools::templateFailureShownWithFinalStop() {
    if (modesCannotDeny())
        QSKIP(whyModesCannotDeny("root may write into a read-only folder"));
    TempFolder dir;
    // The owner may list the folder but not write in it, so the template's write of tvayarlar.ini
    // fails.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    CurrentFolder here(dir.path());
    WindowFixture f(startupWithCode("1234"), dir.file(QStringLiteral("tvayarlar")));
    TForm1& w = *f.form;
    openGate(w);
    QTest::mouseClick(w.Button2, Qt::LeftButton);
    QCOMPARE(f.boxTexts(),
             QStringList{QStringLiteral("Unable to write to ") +
                         dir.file(QStringLiteral("tvayarlar.ini")) + QStringLiteral(".")});
    QCOMPARE(f.boxes[0].icon, QMessageBox::Critical);
    // The box title is the base name of the configuration path that the fixture was given.
    QCOMPARE(f.boxes[0].title, QStringLiteral("tvayarlar"));
    // The import button is enabled even though the write failed.
    QVERIFY(w.Button3->isEnabled());
}

QTEST_MAIN(TestWindowTools)
#include "test_windowtools.moc"
