// OpenSSL reads no configuration: an openssl.cnf planted where OpenSSL looks for one, written
// to break every https connection if it were read, changes nothing; and on Windows the folders
// where OpenSSL would look for a configuration, engines and providers cannot even be made.

#include "net/downloadfile.h"
#include "net/httpclient.h"
#include "net/tls/opensslinit.h"
#include "support/scriptedhttpserver.h"
#include "support/tempfolder.h"
#include "support/testcertificates.h"
#include "support/testhelpers.h"

#include <QDir>
#include <QTest>

#include <openssl/conf.h>
#include <openssl/crypto.h>

namespace {

using namespace std::chrono_literals;

// Read, this would leave the client no protocol at all, since it asks for TLS 1.2 or later.
const QByteArray plantedConfiguration = "openssl_conf = planted\n"
                                        "[planted]\n"
                                        "ssl_conf = planted_ssl\n"
                                        "[planted_ssl]\n"
                                        "system_default = planted_tls\n"
                                        "[planted_tls]\n"
                                        "MaxProtocol = TLSv1.1\n";

// A fresh client of the program's own, trusting only ca, fetching url into folder.
QString download(const TempFolder& folder, const TestCa& ca, const QString& url) {
    folder.write(QStringLiteral("ca.pem"), ca.certificatePem());
    HttpSettings settings;
    settings.connectTimeout = 5s;
    settings.readTimeout = 5s;
    settings.caFile = folder.file(QStringLiteral("ca.pem"));
    HttpClient http;
    http.setSettings(settings);
    return failureOf([&] { DownloadFile(http, url, folder.file(QStringLiteral("body"))); });
}

} // namespace

class TestOpenSslConfig : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void foldersCannotBeMade_data();
    void foldersCannotBeMade();
    void plantedConfigurationIsIgnored();

  private:
    TempFolder planted_;
};

// The planted file goes where OpenSSL looks first, before anything touches OpenSSL; then the
// program's own start.
void TestOpenSslConfig::initTestCase() {
    planted_.write(QStringLiteral("openssl.cnf"), plantedConfiguration);
    qputenv("OPENSSL_CONF", QDir::toNativeSeparators(planted_.file("openssl.cnf")).toLocal8Bit());
    initialiseOpenSsl();
}

void TestOpenSslConfig::foldersCannotBeMade_data() {
    QTest::addColumn<int>("which"); // of OpenSSL_version
    QTest::newRow("configuration") << OPENSSL_DIR;
    QTest::newRow("engines") << OPENSSL_ENGINES_DIR;
    QTest::newRow("providers") << OPENSSL_MODULES_DIR;
}

// The build machine's folder would be a path on the shop computer's current drive, which any
// user may create.
void TestOpenSslConfig::foldersCannotBeMade() {
#ifndef _WIN32
    QSKIP("on Linux the system's OpenSSL keeps its folders where only root writes");
#endif
    QFETCH(int, which);
    const QString text = QString::fromLatin1(OpenSSL_version(which)); // NAME: "folder"
    const QString folder = text.section(QLatin1Char('"'), 1, -2);
    QVERIFY2(!folder.isEmpty(), qPrintable(text));
    QVERIFY2(!QDir().mkpath(folder), qPrintable(text));
    QVERIFY(!QFileInfo::exists(folder));
    QFile file(folder + QStringLiteral("/openssl.cnf"));
    QVERIFY(!file.open(QIODevice::WriteOnly));
}

// Runs last: the control at its end reads the planted file into the whole process.
void TestOpenSslConfig::plantedConfigurationIsIgnored() {
    const TestCa ca("tvayarlar test CA");
    ScriptedHttpServer server(ca.issue("IP:127.0.0.1"));
    server.expect("/2026/tavlin.rar", lengthReply("package"));
    TempFolder client;
    QCOMPARE(download(client, ca, server.url("/2026/tavlin.rar")), QString());
    QCOMPARE(client.read(QStringLiteral("body")), QByteArray("package"));

    // The control: read after all, the same file leaves a new client of ours no protocol.
    OPENSSL_load_builtin_modules();
    QCOMPARE(CONF_modules_load_file(qPrintable(planted_.file("openssl.cnf")), nullptr, 0), 1);
    TempFolder another;
    QCOMPARE(download(another, ca, server.url("/2026/tavlin.rar")),
             QStringLiteral("TLS handshake with 127.0.0.1:%1 failed: no protocols available")
                 .arg(server.port()));
}

QTEST_GUILESS_MAIN(TestOpenSslConfig)
#include "test_opensslconfig.moc"
