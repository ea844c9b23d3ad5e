// An installation run through the real window: the progress it shows, and clicks that the
// operator makes while it runs, closing the window included.

#include "config/language.h"
#include "log/runlog.h"
#include "platform/fileinfo.h"
#include "support/appfixture.h"
#include "support/minisignkey.h"
#include "support/scriptedhttpserver.h"
#include "support/staticserver.h"
#include "support/tempfolder.h"
#include "support/testhelpers.h"
#include "support/wholerun.h"
#include "update/packages.h"

#include <QTest>
#include <QTimer>

namespace {

rar5::Entry file(const QString& name, const QByteArray& data) {
    return fileEntry(name, data, 0755);
}

StartupConfig startupFor(const QString& serverUrl, const QString& publicKey) {
    StartupConfig startup = startupWithCode("1234");
    startup.config.serverUrl = serverUrl;
    startup.config.publicKey = publicKey;
    return startup;
}

QString withConnectionFile(TempFolder& shop) {
    shop.write(QStringLiteral("baglanti.txt"), "10.0.0.2:d:\\db.vlm\r\nkasa\r\n");
    return shop.path();
}

// A shop with its connection file, as the current folder, and the window shown there, taking
// its updates from serverUrl.
struct ShopWindow {
    ShopWindow(const QString& serverUrl, const QString& publicKey)
        : here(withConnectionFile(shop)),
          f(startupFor(serverUrl, publicKey), shop.file(QStringLiteral("tvayarlar"))), w(*f.form) {
        w.show();
    }
    TempFolder shop;
    CurrentFolder here;
    WindowFixture f;
    TForm1& w;
};

} // namespace

class TestWindowRun : public QObject {
    Q_OBJECT
  private slots:
    void cleanup() {
        runlog::stop();
        installLanguage(platform::Language::English);
    }
    void runWithClicksDuringIt();
    void closeWaitsForTheTool_data();
    void closeWaitsForTheTool();
    void runWithoutPublicKeyTouchesNothing();
    void refusedPackageBox_data();
    void refusedPackageBox();
};

void TestWindowRun::runWithClicksDuringIt() {
    MinisignKey key;
    TempFolder www;
    www.write(QStringLiteral("logo1024.png"), QByteArray(300000, 'L'));
    writePackage(www, key, QStringLiteral("tavlin.rar"),
                 {file("tavlin.exe", "#!/bin/sh\necho started > started.txt\n")});
    writePackage(www, key, QStringLiteral("report.rar"), {file("a/r.fr3", "template")});
    std::vector<rar5::Entry> dlls;
    for (const char* lib : packages::libraries)
        dlls.push_back(file(QLatin1String(lib), QByteArray("new ") + lib));
    writePackage(www, key, QStringLiteral("dll.rar"), dlls);
    StaticServer server(www.path());

    ShopWindow window(server.rootUrl(), key.publicKey());
    TForm1& w = window.w;
    const TempFolder& shop = window.shop;
    const WindowFixture& f = window.f;
    w.Button5->setEnabled(true);

    // Clicks served inside the run: a second run and the housekeeping tool, even with their
    // buttons enabled again by something else, must not take effect.
    bool clickedDuringRun = false;
    bool shownAfterClose = false;
    QTimer::singleShot(0, &w, [&] {
        QVERIFY(!w.Button5->isEnabled());
        QVERIFY(!w.Button4->isEnabled());
        w.Button5->setEnabled(true);
        w.Button5->click();
        w.Button4->setEnabled(true);
        w.Button4->click();
        w.Button4->setEnabled(false);
        clickedDuringRun = true;
        w.close(); // the window stays until the run has finished, then closes
        shownAfterClose = w.isVisible();
    });
    QTest::mouseClick(w.Button5, Qt::LeftButton);

    QVERIFY(clickedDuringRun);
    QVERIFY(shownAfterClose);
    QVERIFY(!w.isVisible());
    QVERIFY2(f.boxes.empty(), qPrintable(f.boxTexts().join('\n')));
    QCOMPARE(server.requests(),
             QStringList({"/logo1024.png", "/2026/tavlin.rar", "/2026/tavlin.rar.minisig",
                          "/2026/report.rar", "/2026/report.rar.minisig", "/2026/dll.rar",
                          "/2026/dll.rar.minisig"}));
    QCOMPARE(w.Label4->text(), QStringLiteral("İndirmeler Tamamlandı"));
    QCOMPARE(w.Label27->text(), QStringLiteral("% 100"));
    QCOMPARE(w.ProgressBar->maximum(), int(www.read("2026/dll.rar.minisig").size()));
    QCOMPARE(w.ProgressBar->value(), w.ProgressBar->maximum());
    QVERIFY(w.Button4->isEnabled());
    QVERIFY(w.Button5->isEnabled());
    QVERIFY(shop.exists(QStringLiteral("baglanti.txt"))); // housekeeping did not run
    QVERIFY(shop.exists(QStringLiteral("update/tavlin.rar")));
    QCOMPARE(shop.read(QStringLiteral("midas.dll")), QByteArray("new midas.dll"));
    QCOMPARE(shop.read(QStringLiteral("logo1024.png")).size(), 300000);
    QTRY_VERIFY(shop.exists(QStringLiteral("started.txt")));

    // Afterwards the housekeeping tool works as usual.
    w.show();
    QTest::mouseClick(w.Button4, Qt::LeftButton);
    QVERIFY(!shop.exists(QStringLiteral("update")));
    QVERIFY(shop.exists(QStringLiteral("eskitxt/baglanti.txt")));
}

void TestWindowRun::closeWaitsForTheTool_data() {
    QTest::addColumn<bool>("install"); // the installation run, else the import
    QTest::addColumn<QString>("failure");
    QTest::newRow("import") << false << "";
    QTest::newRow("installation run that fails") << true << "HTTP/1.1 404 Not Found";
}

// A close served inside a tool leaves the window on the screen until the tool has ended, with
// its failure shown; then the window closes.
void TestWindowRun::closeWaitsForTheTool() {
    QFETCH(bool, install);
    QFETCH(QString, failure);
    MinisignKey key;
    TempFolder www; // serves nothing: the run fails on the logo
    StaticServer server(www.path());
    ShopWindow window(server.rootUrl(), key.publicKey());
    TForm1& w = window.w;
    const WindowFixture& f = window.f;
    QPushButton* tool = install ? w.Button5 : w.Button3;
    tool->setEnabled(true);

    bool shownAfterClose = false;
    QTimer::singleShot(0, &w, [&] {
        w.close();
        shownAfterClose = w.isVisible();
    });
    QTest::mouseClick(tool, Qt::LeftButton);

    QVERIFY(shownAfterClose);
    QVERIFY(!w.isVisible());
    if (failure.isEmpty()) {
        QVERIFY2(f.boxes.empty(), qPrintable(f.boxTexts().join('\n')));
        QCOMPARE(w.Label1->text(), QStringLiteral("10.0.0.2")); // the import went to its end
        QVERIFY(w.Button5->isEnabled());
    } else {
        QCOMPARE(f.boxes.size(), size_t(1));
        QVERIFY2(f.boxes[0].text.contains(failure), qPrintable(f.boxes[0].text));
        QVERIFY(f.boxes[0].windowShown);
    }
}

// The message names the configuration file that the window was started with.
void TestWindowRun::runWithoutPublicKeyTouchesNothing() {
    ScriptedHttpServer server; // expects no request at all
    TempFolder shop;
    shop.write(QStringLiteral("update/stray.txt"), "stays");
    CurrentFolder here(shop.path());
    StartupConfig startup = startupWithCode("1234");
    startup.config.serverUrl = server.url("/");
    WindowFixture f(startup, shop.file(QStringLiteral("tvayarlar")));
    f.form->Button5->setEnabled(true);

    QTest::mouseClick(f.form->Button5, Qt::LeftButton);

    QCOMPARE(f.boxTexts(),
             QStringList{"No public key for the update packages is set in "
                         "\"/nowhere/tvayarlar.toml\". Set one with the command tvayarlar-config "
                         "set-public-key."});
    QCOMPARE(f.boxes.at(0).icon, QMessageBox::Critical);
    QCOMPARE(shop.read(QStringLiteral("update/stray.txt")), QByteArray("stays"));
    QVERIFY(f.form->Button5->isEnabled());
    QVERIFY(!f.form->Button4->isEnabled());
}

void TestWindowRun::refusedPackageBox_data() {
    QTest::addColumn<bool>("turkish");
    QTest::addColumn<QString>("text");
    QTest::newRow("Turkish") << true
                             << QStringLiteral("\"%1\" paketi doğrulanamadı: imzası içeriğiyle "
                                               "uyuşmuyor.");
    QTest::newRow("English") << false
                             << QStringLiteral("Package \"%1\" failed verification: its signature "
                                               "does not match its content.");
}

// A package altered after it was signed is refused, and nothing of it installed: the box in the
// language chosen, the English exactly as it always was, the log in English either way; the
// status texts are the same in both.
void TestWindowRun::refusedPackageBox() {
    QFETCH(bool, turkish);
    QFETCH(QString, text);
    MinisignKey key;
    TempFolder www;
    www.write(QStringLiteral("logo1024.png"), "new logo");
    writePackage(www, key, QStringLiteral("tavlin.rar"), {file("tavlin.exe", "new tavlin")});
    QByteArray package = www.read("2026/tavlin.rar");
    package[package.size() - 20] = char(package[package.size() - 20] ^ 0x01);
    www.write(QStringLiteral("2026/tavlin.rar"), package);
    StaticServer server(www.path());
    installLanguage(turkish ? platform::Language::Turkish : platform::Language::English);
    ShopWindow window(server.rootUrl(), key.publicKey());
    runlog::start(window.shop.file(runlog::fileName()));
    window.w.Button5->setEnabled(true);

    QTest::mouseClick(window.w.Button5, Qt::LeftButton);
    runlog::stop();

    // The package's path as the run builds it, a separator before the name though the folder
    // ends in one.
    const QString S = platform::sep();
    const QString path = nativePath(window.shop.path()) + S + "update" + S + S + "tavlin.rar";
    QCOMPARE(window.f.boxTexts(), QStringList{text.arg(path)});
    QCOMPARE(window.f.boxes[0].icon, QMessageBox::Critical);
    QCOMPARE(window.w.Label4->text(), QStringLiteral("Tavlin İndiriliyor.."));
    QCOMPARE(server.requests(),
             QStringList({"/logo1024.png", "/2026/tavlin.rar", "/2026/tavlin.rar.minisig"}));
    QVERIFY(!window.shop.exists(QStringLiteral("tavlin.exe")));
    const QString english = QStringLiteral("Package \"%1\" failed verification: its signature "
                                           "does not match its content")
                                .arg(path);
    const QString log = QString::fromUtf8(window.shop.read(runlog::fileName()));
    QVERIFY2(log.contains(QStringLiteral(": refused: ") + english + '\n'), qPrintable(log));
    QVERIFY2(log.contains(QStringLiteral("failure: ") + english + ".\n"), qPrintable(log));
}

QTEST_MAIN(TestWindowRun)
#include "test_windowrun.moc"
