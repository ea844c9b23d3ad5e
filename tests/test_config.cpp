// The program's configuration file and the tvayarlar-config command that writes it.

#include "app/accessgate.h"
#include "config/appconfig.h"
#include "support/tempfolder.h"
#include "support/testcertificates.h"
#include "support/testhelpers.h"

#include <QProcess>
#include <QTest>

#include <sodium.h>
#include <sys/stat.h>

namespace {

struct Run {
    int exitCode;
    QString out;
    QString err;
};

Run runConfig(const QStringList& args, const QByteArray& input = {}) {
    QProcess p;
    p.start(QStringLiteral(TV_CONFIG_TOOL), args);
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(60000))
        qFatal("tvayarlar-config did not finish");
    // Windows ends the lines of a console program's output with CR LF.
    const auto text = [](const QByteArray& bytes) {
        return QString::fromUtf8(bytes).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    };
    return {p.exitCode(), text(p.readAllStandardOutput()), text(p.readAllStandardError())};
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
    void httpsServer_data();
    void httpsServer();
    void badValuesNameTheLine_data();
    void badValuesNameTheLine();
    void proxySetting_data();
    void proxySetting();
    void httpLimitsAndCertificates();
    void savedFileKeepsOrSetsItsMode_data();
    void savedFileKeepsOrSetsItsMode();
    void savedStringsReadBack_data();
    void savedStringsReadBack();
    void savedValuesOfEitherKind_data();
    void savedValuesOfEitherKind();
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
    QTest::newRow("ftp url") << QStringList{"set-server-url", "ftp://x/"} << QByteArray() << 1
                             << "absolute http or https URL";
    QTest::newRow("url without slash")
        << QStringList{"set-server-url", "http://x:80"} << QByteArray() << 1 << "ending in";
    QTest::newRow("relative url") << QStringList{"set-server-url", "updates/"} << QByteArray() << 1
                                  << "absolute http or https URL";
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

// set-ca-file writes only a file that holds PEM certificates, and with its full path.
void TestConfig::httpsServer_data() {
    const TestCa ca("config test CA");
    const TlsIdentity server = ca.issue("IP:127.0.0.1");
    QByteArray damaged = ca.certificatePem();
    damaged[damaged.indexOf('\n') + 10] = '*';
    QTest::addColumn<QByteArray>("pem"); // null: no file at all
    QTest::addColumn<bool>("accepted");
    // Accepted: the whole output, "@CA@" standing for the file's path; refused: part of the error.
    QTest::addColumn<QString>("text");
    QTest::newRow("one CA") << ca.certificatePem() << true << "1 trusted certificate(s) in @CA@\n";
    QTest::newRow("CA and server, with text around")
        << "shop chain\n" + ca.certificatePem() + "\n" + server.certificatePem << true
        << "2 trusted certificate(s) in @CA@\n";
    QTest::newRow("no file") << QByteArray() << false << "Cannot open file";
    QTest::newRow("empty") << QByteArray("") << false << "There is no PEM certificate";
    QTest::newRow("a key, no certificate")
        << server.keyPem << false << "There is no PEM certificate";
    QTest::newRow("damaged certificate") << damaged << false << "cannot be read";
}

void TestConfig::httpsServer() {
    QFETCH(QByteArray, pem);
    QFETCH(bool, accepted);
    QFETCH(QString, text);
    TempFolder dir;
    const QString file = dir.file(QStringLiteral("tvayarlar.toml"));
    if (!pem.isNull())
        dir.write(QStringLiteral("ca.pem"), pem);
    const QString caFile = dir.file(QStringLiteral("ca.pem"));
    QCOMPARE(runConfig({"--file", file, "set-server-url", "https://127.0.0.1:8443/"}).exitCode, 0);

    const Run run = runConfig({"--file", file, "set-ca-file", caFile});
    QCOMPARE(run.exitCode, accepted ? 0 : 1);
    if (accepted) {
        QCOMPARE(run.out, QString(text).replace(QStringLiteral("@CA@"), nativePath(caFile)));
        QCOMPARE(run.err, QString());
    } else {
        QVERIFY2(run.err.contains(text), qPrintable(run.err));
    }
    const AppConfig c = loadConfig(file);
    QCOMPARE(c.serverUrl, QStringLiteral("https://127.0.0.1:8443/"));
    QCOMPARE(c.caFile, accepted ? nativePath(caFile) : QString());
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
    QCOMPARE(c.lowSpeedBytes, qint64(1024));
    QCOMPARE(c.lowSpeedTimeS, 60);
    QCOMPARE(c.caFile, QString());
}

void TestConfig::badValuesNameTheLine_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("syntax") << QByteArray("[access]\n\ncode_hash = 'x\n") << ", line 3";
    QTest::newRow("url") << QByteArray("[update]\nserver_url = 'ftp://x/'\n") << ", line 2";
    QTest::newRow("timeout type") << QByteArray("[http]\nread_timeout_s = 'ten'\n") << ", line 2";
    QTest::newRow("negative") << QByteArray("[http]\n\n\nconnect_timeout_s = -1\n") << ", line 4";
    QTest::newRow("unknown key") << QByteArray("[update]\nserver_url = 'http://x/'\nserver = 'y'\n")
                                 << ", line 3";
    QTest::newRow("unknown section") << QByteArray("# c\n[updates]\n") << ", line 2";
    QTest::newRow("key outside a section") << QByteArray("code_hash = 'x'\n") << ", line 1";
    QTest::newRow("code hash not Argon2id")
        << QByteArray("[access]\ncode_hash = '$argon2i$v=19$m=4096,t=3,p=1$c2FsdHNhbHQ$aGFzaA'\n")
        << ", line 2";
    QTest::newRow("code hash in clear")
        << QByteArray("[access]\n\ncode_hash = '1234'\n") << ", line 3";
    QTest::newRow("empty code hash") << QByteArray("[access]\ncode_hash = \"\"\n") << ", line 2";
    QTest::newRow("low speed bytes zero")
        << QByteArray("[http]\nlow_speed_bytes = 0\n") << ", line 2";
    QTest::newRow("low speed time as text")
        << QByteArray("[http]\nlow_speed_time_s = '60'\n") << ", line 2";
    QTest::newRow("relative CA file")
        << QByteArray("[http]\nca_file = 'certs/ca.pem'\n") << ", line 2";
    QTest::newRow("proxy without a port")
        << QByteArray("[http]\n\nproxy = 'http://kasiyer:gizli@10.0.0.1'\n") << ", line 3";
    QTest::newRow("key twice") << QByteArray("[http]\nread_timeout_s = 1\nread_timeout_s = 2\n")
                               << ", line 3";
    QTest::newRow("section twice") << QByteArray("[http]\n[update]\n[http]\n") << ", line 3";
    // Forms that reach unchecked paths of general TOML parsers.
    QTest::newRow("non-ASCII blank in a table header")
        << QByteArray("[http\xC2\xA0]\n") << ", line 1";
    QTest::newRow("table header [>a]") << QByteArray("\n[>a]\n") << ", line 2";
    QTest::newRow("array holding inf")
        << QByteArray("[http]\nread_timeout_s = [inf]\n") << ", line 2";
    QTest::newRow("multi-line string")
        << QByteArray("[update]\npublic_key = '''\nx'''\n") << ", line 2";
    QTest::newRow("integer out of range")
        << QByteArray("[http]\nmax_body_bytes = 99999999999999999999\n") << ", line 2";
    QTest::newRow("not UTF-8") << QByteArray("[update]\nserver_url = '\xFF'\n") << ", line 2";
}

void TestConfig::badValuesNameTheLine() {
    QFETCH(QByteArray, text);
    QFETCH(QString, expected);
    TempFolder dir;
    dir.write(QStringLiteral("tvayarlar.toml"), text);
    const QString file = dir.file(QStringLiteral("tvayarlar.toml"));
    const QString message = failureOf([&] { loadConfig(file); });
    QVERIFY2(message.startsWith(file + expected), qPrintable(message));
    QVERIFY2(!message.contains(QLatin1String("gizli")), qPrintable(message));
}

// The proxy, its password read from standard input, and never shown: not by the command, not in
// its failures.
void TestConfig::proxySetting_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("line");  // in the file: proxy = "..."; empty: no proxy key
    QTest::addColumn<QString>("shown"); // the proxy line of show, or the failure
    QTest::newRow("password from standard input")
        << QStringList{"set-proxy", "http://kasiyer@10.0.0.1:3128"} << QByteArray("gizli@1:x\n")
        << 0 << "http://kasiyer:gizli%401%3Ax@10.0.0.1:3128"
        << "proxy: http://kasiyer:****@10.0.0.1:3128";
    QTest::newRow("password in the URL")
        << QStringList{"set-proxy", "http://kasiyer:gizli@proxy.magaza:8080/"} << QByteArray() << 0
        << "http://kasiyer:gizli@proxy.magaza:8080/"
        << "proxy: http://kasiyer:****@proxy.magaza:8080";
    QTest::newRow("no credentials") << QStringList{"set-proxy", "http://10.0.0.1:3128"}
                                    << QByteArray() << 0 << "http://10.0.0.1:3128"
                                    << "proxy: http://10.0.0.1:3128";
    QTest::newRow("none") << QStringList{"set-proxy", "none"} << QByteArray() << 0 << "none"
                          << "proxy: none (straight to the server)";
    QTest::newRow("the system's") << QStringList{"set-proxy", "system"} << QByteArray() << 0 << ""
                                  << "proxy: not set (the system's settings)";
    QTest::newRow("another scheme")
        << QStringList{"set-proxy", "socks5://kasiyer:gizli@10.0.0.1:1080"} << QByteArray() << 1
        << QString()
        << "http.proxy must be \"none\", http://host:port or http://user:password@host:port";
    QTest::newRow("no password on standard input")
        << QStringList{"set-proxy", "http://kasiyer@10.0.0.1:3128"} << QByteArray() << 1
        << QString() << "No proxy password on standard input";
}

void TestConfig::proxySetting() {
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(int, exitCode);
    QFETCH(QString, line);
    QFETCH(QString, shown);
    TempFolder dir;
    const QString file = dir.file(QStringLiteral("tvayarlar.toml"));
    const Run set = runConfig(QStringList{"--file", file} + args, input);
    QCOMPARE(set.exitCode, exitCode);
    QVERIFY2(!(set.out + set.err).contains(QLatin1String("gizli")), qPrintable(set.out + set.err));
    if (exitCode != 0) {
        QCOMPARE(set.err, QStringLiteral("tvayarlar-config: ") + shown + QLatin1Char('\n'));
        QVERIFY(!dir.exists(QStringLiteral("tvayarlar.toml")));
        return;
    }
    QVERIFY(
        dir.read(QStringLiteral("tvayarlar.toml")).contains("proxy = \"" + line.toUtf8() + "\"\n"));
    QCOMPARE(set.out, shown + QLatin1Char('\n'));
    const Run show = runConfig({"--file", file, "show"});
    QVERIFY2(show.out.contains(shown + QLatin1Char('\n')), qPrintable(show.out));
    QVERIFY(!show.out.contains(QLatin1String("gizli")));
    QCOMPARE(loadConfig(file).proxy, line);
}

void TestConfig::httpLimitsAndCertificates() {
    TempFolder dir;
    const QString file = dir.file(QStringLiteral("tvayarlar.toml"));
    dir.write(QStringLiteral("tvayarlar.toml"),
              "[http]\nlow_speed_bytes = 1_000\nlow_speed_time_s = 5 # seconds\n"
              "ca_file = \"/etc/ssl/our ca.pem\"\n");
    const AppConfig c = loadConfig(file);
    QCOMPARE(c.lowSpeedBytes, qint64(1000));
    QCOMPARE(c.lowSpeedTimeS, 5);
    QCOMPARE(c.caFile, QStringLiteral("/etc/ssl/our ca.pem"));
    const Run shown = runConfig({"--file", file, "show"});
    QCOMPARE(shown.exitCode, 0);
    QVERIFY2(shown.out.contains("low_speed_bytes: 1000\n") &&
                 shown.out.contains("low_speed_time_s: 5\n") &&
                 shown.out.contains("ca_file: /etc/ssl/our ca.pem\n"),
             qPrintable(shown.out));
    dir.write(QStringLiteral("tvayarlar.toml"), "");
    QVERIFY(runConfig({"--file", file, "show"})
                .out.contains("ca_file: not set (the system's certificates)\n"));
}

void TestConfig::savedFileKeepsOrSetsItsMode_data() {
    QTest::addColumn<int>("before"); // -1: no file yet
    QTest::addColumn<int>("after");
    QTest::newRow("new file") << -1 << 0600;
    QTest::newRow("existing file keeps its mode") << 0640 << 0640;
    QTest::newRow("even a mode others may write") << 0666 << 0666;
}

void TestConfig::savedFileKeepsOrSetsItsMode() {
#ifdef _WIN32
    QSKIP("Windows keeps no mode bits");
#endif
    QFETCH(int, before);
    QFETCH(int, after);
    TempFolder dir;
    const QString file = dir.file(QStringLiteral("tvayarlar.toml"));
    if (before >= 0) {
        dir.write(QStringLiteral("tvayarlar.toml"), "[http]\nread_timeout_s = 5\n");
        QVERIFY(::chmod(QFile::encodeName(file).constData(), mode_t(before)) == 0);
    }
    const mode_t oldMask = ::umask(0);
    QCOMPARE(runConfig({"--file", file, "set-access-code"}, "Kod\n").exitCode, 0);
    ::umask(oldMask);
    struct stat st {};
    QVERIFY(::stat(QFile::encodeName(file).constData(), &st) == 0);
    QCOMPARE(int(st.st_mode & 07777), after);
}

// Written by our own quoting, each string reads back as itself.
void TestConfig::savedStringsReadBack_data() {
    QTest::addColumn<QString>("path");
    QTest::newRow("triple quotes") << QStringLiteral("/a/'''b'''/\"\"\"c\"\"\"");
    QTest::newRow("backslashes and a leading line end") << QStringLiteral("/\nx\\y\\");
    QTest::newRow("control characters and tab") << QStringLiteral("/\t\x01\x7f\r\n");
    QTest::newRow("non-ASCII") << QString::fromUtf8("/çğış/€/\U0001F600");
    QTest::newRow("hash sign") << QStringLiteral("/x # not a comment");
}

void TestConfig::savedStringsReadBack() {
    QFETCH(QString, path);
    TempFolder dir;
    const QString file = dir.file(QStringLiteral("tvayarlar.toml"));
    dir.write(QStringLiteral("tvayarlar.toml"),
              "[update]\nserver_url = 'http://h:1/'\n[http]\nread_timeout_s = 7\n");
    saveConfigValue(file, "http", "ca_file", path.toStdString());
    const AppConfig c = loadConfig(file);
    QCOMPARE(c.caFile, path);
    QCOMPARE(c.serverUrl, QStringLiteral("http://h:1/"));
    QCOMPARE(c.readTimeoutS, 7);
}

// Integer keys are set as integers, string keys as strings; either kind is checked as the
// loader checks it, and a refused value leaves the file as it was.
void TestConfig::savedValuesOfEitherKind_data() {
    QTest::addColumn<QString>("key"); // table.key
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("line");    // the line the file holds afterwards
    QTest::addColumn<QString>("failure"); // empty: the value is taken
    QTest::newRow("read time-out")
        << "http.read_timeout_s" << QVariant(qint64(12)) << "read_timeout_s = 12" << QString();
    QTest::newRow("body limit above 32 bits")
        << "http.max_body_bytes" << QVariant(qint64(5000000000)) << "max_body_bytes = 5000000000"
        << QString();
    QTest::newRow("string key") << "update.server_url" << QVariant("http://10.0.0.9/")
                                << "server_url = \"http://10.0.0.9/\"" << QString();
    QTest::newRow("zero for a time-out")
        << "http.connect_timeout_s" << QVariant(qint64(0)) << QString()
        << "http.connect_timeout_s has a value that is not allowed";
    QTest::newRow("too large for its key")
        << "http.read_timeout_s" << QVariant(qint64(3000000000)) << QString()
        << "http.read_timeout_s has a value that is not allowed";
    QTest::newRow("text for an integer key")
        << "http.read_timeout_s" << QVariant("12") << QString()
        << "http.read_timeout_s has a value that is not allowed";
    QTest::newRow("integer for a string key") << "http.ca_file" << QVariant(qint64(1)) << QString()
                                              << "http.ca_file has a value that is not allowed";
}

void TestConfig::savedValuesOfEitherKind() {
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QFETCH(QString, line);
    QFETCH(QString, failure);
    TempFolder dir;
    const QString file = dir.file(QStringLiteral("tvayarlar.toml"));
    const QByteArray before =
        "[update]\nserver_url = \"http://h:1/\"\n[http]\nlow_speed_time_s = 9\n";
    dir.write(QStringLiteral("tvayarlar.toml"), before);
    const ConfigValue v = value.typeId() == QMetaType::LongLong
                              ? ConfigValue(value.toLongLong())
                              : ConfigValue(value.toString().toStdString());

    const QString message = failureOf([&] {
        saveConfigValue(file, key.section('.', 0, 0).toStdString(),
                        key.section('.', 1).toStdString(), v);
    });

    QCOMPARE(message, failure);
    const QString text = QString::fromUtf8(dir.read(QStringLiteral("tvayarlar.toml")));
    if (failure.isEmpty()) {
        QVERIFY2(text.split('\n').contains(line), qPrintable(text));
        QVERIFY2(text.contains("low_speed_time_s = 9\n"), qPrintable(text));
        QCOMPARE(loadConfig(file).lowSpeedTimeS, 9);
    } else {
        QCOMPARE(text.toUtf8(), before);
    }
}

QTEST_GUILESS_MAIN(TestConfig)
#include "test_config.moc"
