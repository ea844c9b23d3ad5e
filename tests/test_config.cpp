// The program's configuration file and the tvayarlar-config command that writes it.

#include "app/accessgate.h"
#include "app/appconfig.h"
#include "support/tempfolder.h"
#include "support/testhelpers.h"

#include <QProcess>
#include <QTest>

#include <sodium.h>

namespace {

struct Run {
    int exitCode;
    QString out;
    QString err;
};

Run runConfig(const QStringList& args, const QByteArray& input = {}) {
    QProcess p;
    p.start(QStringLiteral(TV_BINARY_DIR "/tools/config/tvayarlar-config"), args);
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(60000))
        qFatal("tvayarlar-config did not finish");
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

const char* const publicKey = "RWS2DjUL9Mcn/qgKknqpipugv54/CK8JEz2rVGGAb2BrZsx6eMhPSfjE";

} // namespace

class TestConfig : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() { QVERIFY(sodium_init() >= 0); }
    void roundTrip();
    void badInput_data();
    void badInput();
    void missingFileGivesDefaults();
    void badValuesNameTheLine_data();
    void badValuesNameTheLine();
};

void TestConfig::roundTrip() {
    TempFolder dir;
    const QString file = dir.file(QStringLiteral("tvayarlar.toml"));
    dir.write(QStringLiteral("tvayarlar.toml"), "[http]\nread_timeout_s = 5\n");
    QCOMPARE(runConfig({"--file", file, "set-access-code"}, "Gizli Kod 1\n").exitCode, 0);
    QCOMPARE(runConfig({"--file", file, "set-server-url", "http://10.1.2.3:8081/"}).exitCode, 0);
    QCOMPARE(runConfig({"--file", file, "set-public-key", publicKey}).exitCode, 0);

    const QByteArray text = dir.read(QStringLiteral("tvayarlar.toml"));
    QVERIFY(!text.contains("Gizli"));
    const AppConfig c = loadConfig(file);
    QCOMPARE(c.serverUrl, QStringLiteral("http://10.1.2.3:8081/"));
    QCOMPARE(c.publicKey, QString::fromLatin1(publicKey));
    QCOMPARE(c.readTimeoutS, 5); // a key the command did not change stays
    QVERIFY(c.codeHash.rfind("$argon2id$", 0) == 0);
    QVERIFY(accessCodeMatches(QStringLiteral("Gizli Kod 1"), c.codeHash));
    QVERIFY(!accessCodeMatches(QStringLiteral("Gizli Kod 1 "), c.codeHash));

    const Run shown = runConfig({"--file", file, "show"});
    QCOMPARE(shown.exitCode, 0);
    QVERIFY(shown.out.contains(QStringLiteral("access code: set")));
    QVERIFY(shown.out.contains(QStringLiteral("http://10.1.2.3:8081/")));
    QVERIFY(!shown.out.contains(QStringLiteral("argon2")));
}

void TestConfig::badInput_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("https url") << QStringList{"set-server-url", "https://x/"} << QByteArray() << 1
                               << "absolute http URL";
    QTest::newRow("url without slash")
        << QStringList{"set-server-url", "http://x:80"} << QByteArray() << 1 << "ending in";
    QTest::newRow("relative url") << QStringList{"set-server-url", "updates/"} << QByteArray() << 1
                                  << "absolute http URL";
    QTest::newRow("bad key") << QStringList{"set-public-key", "RWQnotakey"} << QByteArray() << 1
                             << "minisign public key";
    QTest::newRow("empty code") << QStringList{"set-access-code"} << QByteArray("\n") << 1
                                << "must not be empty";
    QTest::newRow("no code") << QStringList{"set-access-code"} << QByteArray() << 1
                             << "No access code";
    QTest::newRow("unknown command") << QStringList{"frobnicate"} << QByteArray() << 2 << "usage";
    QTest::newRow("missing argument")
        << QStringList{"set-server-url"} << QByteArray() << 2 << "usage";
}

void TestConfig::badInput() {
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    TempFolder dir;
    const QByteArray before = "[update]\nserver_url = \"http://127.0.0.1:8080/\"\n";
    dir.write(QStringLiteral("tvayarlar.toml"), before);
    const Run r =
        runConfig(QStringList{"--file", dir.file(QStringLiteral("tvayarlar.toml"))} + args, input);
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QCOMPARE(dir.read(QStringLiteral("tvayarlar.toml")), before);
}

void TestConfig::missingFileGivesDefaults() {
    TempFolder dir;
    const AppConfig c = loadConfig(dir.file(QStringLiteral("tvayarlar.toml")));
    QVERIFY(c.codeHash.empty());
    QCOMPARE(c.serverUrl, QStringLiteral("http://127.0.0.1:8080/"));
    QCOMPARE(c.connectTimeoutS, 10);
    QCOMPARE(c.readTimeoutS, 30);
    QCOMPARE(c.maxBodyBytes, qint64(2147483647));
}

void TestConfig::badValuesNameTheLine_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("syntax") << QByteArray("[access]\n\ncode_hash = 'x\n") << ", line 3";
    QTest::newRow("url") << QByteArray("[update]\nserver_url = 'ftp://x/'\n") << ", line 2";
    QTest::newRow("timeout type") << QByteArray("[http]\nread_timeout_s = 'ten'\n") << ", line 2";
    QTest::newRow("negative") << QByteArray("[http]\n\n\nconnect_timeout_s = -1\n") << ", line 4";
}

void TestConfig::badValuesNameTheLine() {
    QFETCH(QByteArray, text);
    QFETCH(QString, expected);
    TempFolder dir;
    dir.write(QStringLiteral("tvayarlar.toml"), text);
    const QString file = dir.file(QStringLiteral("tvayarlar.toml"));
    const QString message = failureOf([&] { loadConfig(file); });
    QVERIFY2(message.startsWith(file + expected), qPrintable(message));
}

QTEST_GUILESS_MAIN(TestConfig)
#include "test_config.moc"
