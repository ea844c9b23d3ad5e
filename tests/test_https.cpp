// The HTTP component over TLS, against a real loopback TLS server with certificates made here.

#include "common/failure.h"
#include "net/downloadfile.h"
#include "net/httpclient.h"
#include "net/transferprogress.h"
#include "support/recordingwindow.h"
#include "support/scriptedhttpserver.h"
#include "support/tempfolder.h"
#include "support/testcertificates.h"
#include "support/testhelpers.h"

#include <QTest>

// Registers ScriptedReply with Qt's meta-type system, so it can serve as a QTest data column and
// be read back with QFETCH.
Q_DECLARE_METATYPE(ScriptedReply)

namespace {

using namespace std::chrono_literals;

// Selects the listener a refusedConnections row starts. Tls answers the handshake,
// StallingHandshake never completes it, and PlainHttp speaks no TLS at all. Rows store the value
// as an int because the column is declared int.
enum class Server { Tls, StallingHandshake, PlainHttp };

// Builds a body of `size` letters from A to Z that depends on position, so a dropped, doubled or
// misplaced piece changes the comparison. For example, i=0 gives 'A' and i=1 gives 11 % 26 = 11,
// which is 'L'. The i / 253 term shifts the cycle every 253 bytes, so that 26-byte stretches are
// not all alike.
QByteArray pattern(qsizetype size) {
    QByteArray out(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        out[i] = static_cast<char>('A' + (i * 11 + i / 253) % 26);
    return out;
}

// A client that trusts only the test CA, with short time-outs.
struct TlsClient {
    // Writes the test CA's PEM into the temp folder and points caFile at it, so only certificates
    // from that CA verify. The 700 ms connect and read time-outs keep the stalling row short.
    // Tests that change `settings` later call setSettings again.
    explicit TlsClient(const TestCa& ca) {
        dir.write(QStringLiteral("ca.pem"), ca.certificatePem());
        settings.connectTimeout = 700ms;
        settings.readTimeout = 700ms;
        settings.workInterval = 0ms;
        settings.caFile = dir.file(QStringLiteral("ca.pem"));
        http.setSettings(settings);
    }
    // Runs DownloadFile into a file in this temp folder and returns failureOf's text. Tests
    // compare that text with the empty string on success and with the exact failure message
    // otherwise.
    QString download(const QString& url, const QString& name) {
        return failureOf([&] { DownloadFile(http, url, dir.file(name)); });
    }
    TempFolder dir;
    HttpSettings settings;
    HttpClient http;
};

// Subject alternative names for the server certificates. They cover both host forms the download
// rows use in their URLs, the address and the name.
const QByteArray loopbackNames = "IP:127.0.0.1,DNS:localhost";

} // namespace

class TestHttps : public QObject {
    Q_OBJECT
  private slots:
    void download_data();
    void download();
    void keepAliveAcrossDownloads();
    void idleConnectionClosedIsRetried_data();
    void idleConnectionClosedIsRetried();
    void refusedConnections_data();
    void refusedConnections();
    void unreadableCaFileSendsNothing();
    void redirectToHttpsHint_data();
    void redirectToHttpsHint();

  private:
    // One CA for the whole test object. Each test issues its own server certificate from it, and
    // TlsClient trusts it through the written PEM file.
    TestCa ca_{"tvayarlar test CA"};
};

void TestHttps::download_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<ScriptedReply>("reply");
    QTest::addColumn<QByteArray>("body");
    // The 300000-byte body is split two ways. The first row sends 100000 bytes with the head,
    // pauses, then sends the rest, so the client must assemble the body over several reads. The
    // second row sends chunks of 70000 and 230000 bytes.
    const QByteArray big = pattern(300000);
    QTest::newRow("length, by address, in pieces")
        << "127.0.0.1"
        << ScriptedReply(replyHead("200 OK", {"Content-Length: 300000"}) + big.left(100000))
               .pause(30)
               .send(big.mid(100000))
        << big;
    QTest::newRow("chunked, by name")
        << "localhost"
        << ScriptedReply(replyHead("200 OK", {"Transfer-Encoding: chunked"}) +
                         chunkedBody({big.left(70000), big.mid(70000)}))
        << big;
    // This reply has neither Content-Length nor chunking, so the body ends only when the server
    // closes. The client must take that close as the end of the file and not report it as a
    // failure.
    QTest::newRow("until the server closes")
        << "127.0.0.1" << ScriptedReply(replyHead("200 OK") + "no length").close()
        << QByteArray("no length");
}

void TestHttps::download() {
    QFETCH(QString, host);
    QFETCH(ScriptedReply, reply);
    QFETCH(QByteArray, body);
    ScriptedHttpServer server(ca_.issue(loopbackNames));
    server.expect("/2026/tavlin.rar", reply);
    TlsClient client(ca_);
    RecordingWindow window;
    // The recording window receives the transfer progress. After the download, its last progress
    // text must read "% 100".
    bindTransferProgress(client.http, window);
    const QString url =
        QStringLiteral("https://%1:%2/2026/tavlin.rar").arg(host).arg(server.port());

    QCOMPARE(client.download(url, QStringLiteral("tavlin.rar")), QString());
    QCOMPARE(client.dir.read(QStringLiteral("tavlin.rar")), body);
    QCOMPARE(window.progressText, QStringLiteral("% 100"));
    // These are the exact request bytes. Host repeats the URL's host and port as written, so the
    // "localhost" row checks that the name is sent and not replaced by the resolved address.
    const QByteArray expected = "GET /2026/tavlin.rar HTTP/1.1\r\nHost: " + host.toLatin1() + ':' +
                                QByteArray::number(server.port()) +
                                "\r\n"
                                "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/"
                                "*;q=0.8\r\n"
                                "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n\r\n";
    QCOMPARE(server.requests().value(0).bytes, expected);
}

void TestHttps::keepAliveAcrossDownloads() {
    // Two downloads by one client must share one TLS session. The server sees one accepted
    // connection and one handshake, and the second request (index 1) arrives on connection 1.
    ScriptedHttpServer server(ca_.issue(loopbackNames));
    server.expect("/a", lengthReply("one"));
    server.expect("/b", lengthReply("two"));
    TlsClient client(ca_);

    QCOMPARE(client.download(server.url("/a"), QStringLiteral("a")), QString());
    QCOMPARE(client.download(server.url("/b"), QStringLiteral("b")), QString());
    QCOMPARE(client.dir.read(QStringLiteral("b")), QByteArray("two"));
    QCOMPARE(server.connectionsAccepted(), 1);
    QCOMPARE(server.handshakesCompleted(), 1);
    QCOMPARE(server.requests().value(1).connection, 1);
}

void TestHttps::idleConnectionClosedIsRetried_data() {
    QTest::addColumn<ScriptedReply>("firstReply");
    QTest::newRow("close_notify") << ScriptedReply(lengthReply("one")).close();
    QTest::newRow("reset") << ScriptedReply(lengthReply("one")).reset();
}

void TestHttps::idleConnectionClosedIsRetried() {
    // The server ends the connection after the first reply, with close_notify or with a reset. The
    // second download must reconnect instead of failing on the dead connection.
    QFETCH(ScriptedReply, firstReply);
    ScriptedHttpServer server(ca_.issue(loopbackNames));
    server.expect("/a", firstReply);
    server.expect("/b", lengthReply("two"));
    TlsClient client(ca_);

    QCOMPARE(client.download(server.url("/a"), QStringLiteral("a")), QString());
    // QTRY_COMPARE waits until the server has counted the ended connection. This way the second
    // request surely finds the kept connection already gone.
    QTRY_COMPARE(server.connectionsEnded(), 1);
    QCOMPARE(client.download(server.url("/b"), QStringLiteral("b")), QString());
    QCOMPARE(client.dir.read(QStringLiteral("b")), QByteArray("two"));
    // A second handshake, and request index 1 arriving on connection 2, show the retry went over a
    // new connection.
    QCOMPARE(server.handshakesCompleted(), 2);
    QCOMPARE(server.requests().value(1).connection, 2);
}

// Every row: the connection is refused before any request goes out, and the file keeps what it
// held.
void TestHttps::refusedConnections_data() {
    QTest::addColumn<int>("server");
    QTest::addColumn<QByteArray>("names"); // of the server's certificate
    QTest::addColumn<int>("untilDays");    // of the server's certificate
    QTest::addColumn<bool>("otherCa");     // the server's certificate comes from another CA
    QTest::addColumn<bool>("systemStore"); // the client trusts the system's store, not ca_file
    QTest::addColumn<QString>("message");  // %1: 127.0.0.1:<port>

    // The first four rows use a server that completes its side of the handshake; only the
    // certificate or the client's trust setup differs between them.
    const int tls = int(Server::Tls);
    QTest::newRow("certificate from another CA")
        << tls << loopbackNames << 30 << true << false
        << "Certificate of %1 is not trusted: unable to get local issuer certificate";
    QTest::newRow("test CA unknown to the system store")
        << tls << loopbackNames << 30 << false << true
        << "Certificate of %1 is not trusted: unable to get local issuer certificate";
    QTest::newRow("host name mismatch")
        << tls << QByteArray("DNS:updates.example,IP:127.0.0.2") << 30 << false << false
        << "Certificate of %1 does not match the host name";
    QTest::newRow("expired certificate")
        << tls << loopbackNames << -1 << false << false
        << "Certificate of %1 is not trusted: certificate has expired";
    QTest::newRow("plain http on the TLS port")
        << int(Server::PlainHttp) << loopbackNames << 30 << false << false
        << "TLS handshake with %1 failed: the server does not speak TLS on this port";
    QTest::newRow("handshake stalls")
        << int(Server::StallingHandshake) << loopbackNames << 30 << false << false
        << "Socket Error # 10060\r\nConnection timed out.";
}

void TestHttps::refusedConnections() {
    QFETCH(int, server);
    QFETCH(QByteArray, names);
    QFETCH(int, untilDays);
    QFETCH(bool, otherCa);
    QFETCH(bool, systemStore);
    QFETCH(QString, message);
    const TestCa other("another CA");
    // The certificate's validity runs from -10 to untilDays. The "expired certificate" row passes
    // -1, which makes it already expired when the test runs. otherCa picks the issuer the client
    // does not trust.
    const TlsIdentity identity = (otherCa ? other : ca_).issue(names, -10, untilDays);
    std::unique_ptr<ScriptedHttpServer> s;
    // The plain HTTP server has no identity and is given a 400 reply followed by a close. The
    // client therefore meets HTTP bytes where it expects a TLS handshake.
    if (server == int(Server::PlainHttp)) {
        s = std::make_unique<ScriptedHttpServer>();
        s->greet(ScriptedReply(lengthReply("bad request", "400 Bad Request")).close());
    } else {
        s = std::make_unique<ScriptedHttpServer>(
            identity, server == int(Server::Tls) ? ScriptedHttpServer::Handshake::Answer
                                                 : ScriptedHttpServer::Handshake::Stall);
    }
    TlsClient client(ca_);
    // Clearing caFile and applying the settings again makes the client use the system's trust
    // store, which does not hold the test CA.
    if (systemStore) {
        client.settings.caFile.clear();
        client.http.setSettings(client.settings);
    }
    // "old" is the file's content before the download. The check below requires a refused download
    // to leave it unchanged.
    client.dir.write(QStringLiteral("tavlin.rar"), "old");
    const QString url = QStringLiteral("https://127.0.0.1:%1/2026/tavlin.rar").arg(s->port());

    QCOMPARE(client.download(url, QStringLiteral("tavlin.rar")),
             message.replace(QStringLiteral("%1"), QStringLiteral("127.0.0.1:%1").arg(s->port())));
    QCOMPARE(client.dir.read(QStringLiteral("tavlin.rar")), QByteArray("old"));
    // No request and no completed handshake prove each refusal happened before any HTTP bytes were
    // sent.
    QVERIFY(s->requests().isEmpty());
    QCOMPARE(s->handshakesCompleted(), 0);
}

void TestHttps::unreadableCaFileSendsNothing() {
    ScriptedHttpServer server(ca_.issue(loopbackNames));
    TlsClient client(ca_);
    // Pointing caFile at a file never written makes loading the trust anchors fail. The download
    // must stop there, before any connection: the server accepts none.
    client.settings.caFile = client.dir.file(QStringLiteral("missing.pem"));
    client.http.setSettings(client.settings);

    const QString message = client.download(server.url("/a"), QStringLiteral("a"));
    // Only the start of the message is fixed. Any text after the quoted file name may vary.
    QVERIFY2(
        message.startsWith(QStringLiteral("Cannot open file \"%1\".").arg(client.settings.caFile)),
        qPrintable(message));
    QCOMPARE(server.connectionsAccepted(), 0);
}

void TestHttps::redirectToHttpsHint_data() {
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<QByteArray>("location");
    QTest::addColumn<QString>("message");
    // The hint is added only for a redirect status whose Location starts with https, in any letter
    // case. The 302 row (to http) and the 404 row (an https Location) show that both conditions
    // are needed.
    const QString hint =
        QStringLiteral(" (the server redirects to https: set server_url to the https address)");
    QTest::newRow("301 to https") << QByteArray("301 Moved Permanently")
                                  << QByteArray("https://127.0.0.1/2026/a")
                                  << "HTTP/1.1 301 Moved Permanently" + hint;
    QTest::newRow("308 to HTTPS in capitals")
        << QByteArray("308 Permanent Redirect") << QByteArray("HTTPS://updates.example/a")
        << "HTTP/1.1 308 Permanent Redirect" + hint;
    QTest::newRow("302 to http") << QByteArray("302 Found") << QByteArray("http://other/a")
                                 << QStringLiteral("HTTP/1.1 302 Found");
    QTest::newRow("404 naming https")
        << QByteArray("404 Not Found") << QByteArray("https://127.0.0.1/a")
        << QStringLiteral("HTTP/1.1 404 Not Found");
}

void TestHttps::redirectToHttpsHint() {
    QFETCH(QByteArray, status);
    QFETCH(QByteArray, location);
    QFETCH(QString, message);
    // This server has no identity, so it speaks plain HTTP. The redirect is not followed: the
    // failure text is the status line plus the optional hint, and no file named "a" is created.
    ScriptedHttpServer server;
    server.expect("/2026/a", lengthReply("moved", status, {"Location: " + location}));
    TlsClient client(ca_);
    QCOMPARE(client.download(server.url("/2026/a"), QStringLiteral("a")), message);
    QVERIFY(!client.dir.exists(QStringLiteral("a")));
}

QTEST_GUILESS_MAIN(TestHttps)
#include "test_https.moc"
