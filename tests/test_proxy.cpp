// Downloads through an HTTP proxy: a real one on loopback (tinyproxy; the relay proxy under
// wine) for http and for https through CONNECT, with and without Basic authentication; a
// scripted one for the exact requests and the proxy's answers; a proxy that is down; the
// environment's proxy variables.

#include "net/downloadfile.h"
#include "net/httpclient.h"
#include "net/transferprogress.h"
#include "support/httptesting.h"
#include "support/loopbackproxy.h"
#include "support/recordingwindow.h"
#include "support/scriptedhttpserver.h"
#include "support/tempfolder.h"
#include "support/testcertificates.h"
#include "support/testhelpers.h"

#include <QTest>

#include <array>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

namespace {

using namespace std::chrono_literals;

const QByteArray loopbackNames = "IP:127.0.0.1,DNS:localhost";
const QString user = QStringLiteral("kasiyer");
const QString password = QStringLiteral("gizli:şifre");
// tinyproxy takes letters, digits and a few marks in a password, never ":" or "ş".
const QString plainPassword = QStringLiteral("gizli.sifre-7");
// "kasiyer:gizli:şifre" in UTF-8, in Base64.
const QByteArray basicField = "Proxy-Authorization: Basic a2FzaXllcjpnaXpsaTrFn2lmcmU=\r\n";
const QByteArray acceptField =
    "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n";
const QByteArray agent = "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n";

// Time-outs for a transfer that passes through another process on a busy machine.
HttpSettings proxySettings(const ProxyServer& proxy) {
    HttpSettings s = quickSettings();
    s.connectTimeout = 2s;
    s.readTimeout = 2s;
    s.proxy.source = ProxySetting::Source::Fixed;
    s.proxy.fixed = proxy;
    return s;
}

ProxyServer proxyAt(const ScriptedHttpServer& server, const QString& name = {},
                    const QString& secret = {}) {
    return {QStringLiteral("127.0.0.1"), server.port(), name, secret};
}

quint16 closedPort() {
    boost::asio::io_context io;
    boost::asio::ip::tcp::acceptor acceptor(
        io, boost::asio::ip::tcp::endpoint(boost::asio::ip::address_v4::loopback(), 0));
    return acceptor.local_endpoint().port();
}

// The proxy variables of the environment, as a row sets them, for the life of the object.
class ProxyEnvironment {
  public:
    explicit ProxyEnvironment(const QStringList& assignments) {
        for (const char* name : names)
            saved_.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        for (const char* name : names)
            qunsetenv(name);
        for (const QString& a : assignments)
            qputenv(a.section(QLatin1Char('='), 0, 0).toLatin1(),
                    a.section(QLatin1Char('='), 1).toUtf8());
    }
    ~ProxyEnvironment() {
        for (const Saved& s : saved_)
            s.set ? qputenv(s.name, s.value) : qunsetenv(s.name);
    }
    ProxyEnvironment(const ProxyEnvironment&) = delete;
    ProxyEnvironment& operator=(const ProxyEnvironment&) = delete;

  private:
    static constexpr std::array names{"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY",
                                      "all_proxy",  "ALL_PROXY",  "no_proxy",    "NO_PROXY"};
    struct Saved {
        const char* name;
        QByteArray value;
        bool set;
    };
    QList<Saved> saved_;
};

} // namespace

class TestProxy : public QObject {
    Q_OBJECT
  private slots:
    void realProxy_data();
    void realProxy();
    void resumedThroughProxy_data();
    void resumedThroughProxy();
    void scriptedProxy_data();
    void scriptedProxy();
    void proxyDown_data();
    void proxyDown();
    void keptPerProxyAndTarget();
    void environment_data();
    void environment();

  private:
    TestCa ca_{"tvayarlar test CA"};
};

void TestProxy::realProxy_data() {
    QTest::addColumn<bool>("secure");
    QTest::addColumn<QByteArray>("asks");      // the proxy's credentials, "user:password"
    QTest::addColumn<bool>("given");           // the client has them
    QTest::addColumn<QByteArray>("certified"); // the names in the server's certificate
    QTest::addColumn<QString>("message");      // %1 the proxy, %2 the server
    const QByteArray credentials = (user + QLatin1Char(':') + plainPassword).toUtf8();
    const QString status = QStringLiteral("HTTP/1.0 407 Proxy Authentication Required");
    QTest::newRow("http") << false << QByteArray() << false << loopbackNames << QString();
    QTest::newRow("https through CONNECT")
        << true << QByteArray() << false << loopbackNames << QString();
    QTest::newRow("http, Basic") << false << credentials << true << loopbackNames << QString();
    QTest::newRow("https, Basic") << true << credentials << true << loopbackNames << QString();
    QTest::newRow("https, no credentials")
        << true << credentials << false << loopbackNames
        << "Through the proxy %1: " + status +
               ": the proxy wants a user name and password; set them with tvayarlar-config "
               "set-proxy";
    QTest::newRow("https: the server's certificate is checked, not the proxy's")
        << true << QByteArray() << false << QByteArray("DNS:updates.example")
        << QStringLiteral("Through the proxy %1: Certificate of %2 does not match the host name");
}

void TestProxy::realProxy() {
    QFETCH(bool, secure);
    QFETCH(QByteArray, asks);
    QFETCH(bool, given);
    QFETCH(QByteArray, certified);
    QFETCH(QString, message);
    LoopbackProxy proxy(asks);
    auto server = secure ? std::make_unique<ScriptedHttpServer>(ca_.issue(certified))
                         : std::make_unique<ScriptedHttpServer>();
    const QByteArray body = pattern(300000);
    if (message.isEmpty())
        server->expect("/2026/tavlin.rar", lengthReply(body));
    TempFolder dir;
    dir.write(QStringLiteral("ca.pem"), ca_.certificatePem());
    HttpSettings settings =
        proxySettings(given ? proxy.server(user, plainPassword) : proxy.server());
    settings.caFile = dir.file(QStringLiteral("ca.pem"));
    HttpClient http(settings);
    RecordingWindow window;
    bindTransferProgress(http, window);

    const QString failure =
        runDownload(http, server->url("/2026/tavlin.rar"), dir.file(QStringLiteral("tavlin.rar")));

    if (!message.isEmpty())
        message.replace(QStringLiteral("%1"), QStringLiteral("127.0.0.1:%1").arg(proxy.port()))
            .replace(QStringLiteral("%2"), QStringLiteral("127.0.0.1:%1").arg(server->port()));
    QCOMPARE(failure, message);
    QVERIFY(!failure.contains(plainPassword));
    QCOMPARE(dir.exists(QStringLiteral("tavlin.rar")), message.isEmpty());
    if (!message.isEmpty())
        return;
    QCOMPARE(dir.read(QStringLiteral("tavlin.rar")), body);
    QCOMPARE(window.progressText, QStringLiteral("% 100"));
    const auto requests = server->requests();
    QCOMPARE(requests.size(), 1);
    // Inside the tunnel the server sees the very request it sees without a proxy.
    if (secure)
        QCOMPARE(requests[0].bytes, "GET /2026/tavlin.rar HTTP/1.1\r\nHost: 127.0.0.1:" +
                                        QByteArray::number(server->port()) + "\r\n" + acceptField +
                                        agent + "\r\n");
}

// A body that breaks through the proxy is taken up through it.
void TestProxy::resumedThroughProxy_data() {
    QTest::addColumn<bool>("secure");
    QTest::newRow("http") << false;
    QTest::newRow("https") << true;
}

void TestProxy::resumedThroughProxy() {
    QFETCH(bool, secure);
    LoopbackProxy proxy;
    auto server = secure ? std::make_unique<ScriptedHttpServer>(ca_.issue(loopbackNames))
                         : std::make_unique<ScriptedHttpServer>();
    const QByteArray body = pattern(400000);
    const QByteArray etag = "ETag: \"v1\"";
    server->expect(
        "/2026/mobil.rar",
        ScriptedReply(replyHead("200 OK", {"Content-Length: 400000", etag}) + body.left(150000))
            .close());
    server->expect(
        "/2026/mobil.rar",
        replyHead("206 Partial Content",
                  {"Content-Length: 250000", "Content-Range: bytes 150000-399999/400000", etag}) +
            body.mid(150000));
    TempFolder dir;
    dir.write(QStringLiteral("ca.pem"), ca_.certificatePem());
    HttpSettings settings = proxySettings(proxy.server());
    settings.caFile = dir.file(QStringLiteral("ca.pem"));
    settings.resumePause = 10ms;
    HttpClient http(settings);

    QCOMPARE(
        runDownload(http, server->url("/2026/mobil.rar"), dir.file(QStringLiteral("mobil.rar"))),
        QString());
    QCOMPARE(dir.read(QStringLiteral("mobil.rar")), body);
    const auto requests = server->requests();
    QCOMPARE(requests.size(), 2);
    QVERIFY(requests[1].bytes.contains("\r\nRange: bytes=150000-\r\nIf-Range: \"v1\"\r\n"));
}

// The scripted server stands in for the proxy: it sees every byte the client sends it and
// answers as the row says.
void TestProxy::scriptedProxy_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("credentials");
    QTest::addColumn<QList<ScriptedReply>>("replies");
    QTest::addColumn<QList<QByteArray>>("requests");
    QTest::addColumn<qint64>("maxBytes");
    QTest::addColumn<QString>("message"); // %1 the proxy
    const QString http = QStringLiteral("http://updates.invalid:8080/2026/tavlin.rar");
    const QString https = QStringLiteral("https://updates.invalid/2026/tavlin.rar");
    const auto get = [](const QByteArray& auth) -> QByteArray {
        return "GET http://updates.invalid:8080/2026/tavlin.rar HTTP/1.1\r\n"
               "Host: updates.invalid:8080\r\n" +
               acceptField + agent + auth + "\r\n";
    };
    const auto connect = [](const QByteArray& auth) -> QByteArray {
        return "CONNECT updates.invalid:443 HTTP/1.1\r\nHost: updates.invalid:443\r\n" + agent +
               auth + "\r\n";
    };
    const auto challenge = [](const QList<QByteArray>& fields) {
        return ScriptedReply(
            lengthReply("<html>who are you?</html>", "407 Proxy Authentication Required", fields));
    };
    const ScriptedReply basic = challenge({"Proxy-Authenticate: Basic realm=\"magaza\""});
    const ScriptedReply forbidden = lengthReply("", "403 Forbidden");
    const qint64 any = HttpClient::anySize;
    const QString status = QStringLiteral("Through the proxy %1: HTTP/1.1 407 Proxy "
                                          "Authentication Required: ");

    QTest::newRow("http: the whole URL, otherwise the same request")
        << http << false << QList<ScriptedReply>{lengthReply("body")} << QList<QByteArray>{get("")}
        << any << QString();
    QTest::newRow("http: Basic when the proxy asks")
        << http << true << QList<ScriptedReply>{basic, lengthReply("body")}
        << QList<QByteArray>{get(""), get(basicField)} << any << QString();
    QTest::newRow("http: 407 without credentials")
        << http << false << QList<ScriptedReply>{basic} << QList<QByteArray>{get("")} << any
        << status + "the proxy wants a user name and password; set them with tvayarlar-config "
                    "set-proxy";
    QTest::newRow("http: credentials refused")
        << http << true << QList<ScriptedReply>{basic, basic}
        << QList<QByteArray>{get(""), get(basicField)} << any
        << status + "the proxy did not accept the user name and password";
    QTest::newRow("http: NTLM and Negotiate")
        << http << true
        << QList<ScriptedReply>{challenge(
               {"Proxy-Authenticate: NTLM", "Proxy-Authenticate: Negotiate"})}
        << QList<QByteArray>{get("")} << any
        << status + "the proxy asks for NTLM, Negotiate authentication, and only Basic is "
                    "supported";
    QTest::newRow("http: the proxy's own failure")
        << http << false << QList<ScriptedReply>{lengthReply("no route", "502 Bad Gateway")}
        << QList<QByteArray>{get("")} << any
        << QStringLiteral("Through the proxy %1: HTTP/1.1 502 Bad Gateway");
    QTest::newRow("http: the body cap holds")
        << http << false << QList<ScriptedReply>{lengthReply(pattern(2000))}
        << QList<QByteArray>{get("")} << qint64(1000)
        << QStringLiteral("Through the proxy %1: Reply body of 2000 bytes exceeds the limit of "
                          "1000 bytes");
    QTest::newRow("https: CONNECT refused")
        << https << false << QList<ScriptedReply>{forbidden} << QList<QByteArray>{connect("")}
        << any << QStringLiteral("Through the proxy %1: HTTP/1.1 403 Forbidden");
    QTest::newRow("https: Basic when the proxy asks")
        << https << true << QList<ScriptedReply>{basic, forbidden}
        << QList<QByteArray>{connect(""), connect(basicField)} << any
        << QStringLiteral("Through the proxy %1: HTTP/1.1 403 Forbidden");
    QTest::newRow("https: Digest")
        << https << true
        << QList<ScriptedReply>{challenge({"Proxy-Authenticate: Digest realm=\"m\", nonce=\"1\""})}
        << QList<QByteArray>{connect("")} << any
        << status + "the proxy asks for Digest authentication, and only Basic is supported";
    QTest::newRow("https: no answer within the connect time-out")
        << https << false << QList<ScriptedReply>{ScriptedReply().stall()}
        << QList<QByteArray>{connect("")} << any
        << QStringLiteral("Through the proxy %1: Socket Error # 10060\r\nConnection timed out.");
}

void TestProxy::scriptedProxy() {
    QFETCH(QString, url);
    QFETCH(bool, credentials);
    QFETCH(QList<ScriptedReply>, replies);
    QFETCH(QList<QByteArray>, requests);
    QFETCH(qint64, maxBytes);
    QFETCH(QString, message);
    ScriptedHttpServer proxy;
    const QByteArray target =
        url.startsWith(QLatin1String("https")) ? QByteArray("updates.invalid:443") : url.toLatin1();
    for (const ScriptedReply& reply : replies)
        proxy.expect(target, reply);
    HttpSettings settings =
        proxySettings(credentials ? proxyAt(proxy, user, password) : proxyAt(proxy));
    settings.connectTimeout = 500ms;
    HttpClient http(settings);
    TempFolder dir;

    const QString failure = failureOf(
        [&] { DownloadFile(http, url, dir.file(QStringLiteral("tavlin.rar")), maxBytes); });

    if (!message.isEmpty())
        message = message.arg(QStringLiteral("127.0.0.1:%1").arg(proxy.port()));
    QCOMPARE(failure, message);
    QVERIFY(!failure.contains(password));
    QList<QByteArray> sent;
    for (const auto& r : proxy.requests())
        sent << r.bytes;
    QCOMPARE(sent, requests);
    QCOMPARE(dir.exists(QStringLiteral("tavlin.rar")), message.isEmpty());
}

void TestProxy::proxyDown_data() {
    QTest::addColumn<QString>("url");
    QTest::newRow("http") << QStringLiteral("http://updates.invalid/2026/tavlin.rar");
    QTest::newRow("https") << QStringLiteral("https://updates.invalid/2026/tavlin.rar");
}

void TestProxy::proxyDown() {
    QFETCH(QString, url);
    const quint16 port = closedPort();
    HttpClient http(proxySettings({QStringLiteral("127.0.0.1"), port, user, password}));
    TempFolder dir;
    QCOMPARE(runDownload(http, url, dir.file(QStringLiteral("tavlin.rar"))),
             QStringLiteral("Through the proxy 127.0.0.1:%1: Socket Error # 10061\r\n"
                            "Connection refused.")
                 .arg(port));
}

// A connection goes on serving the next request to the same server through the same proxy,
// and only that.
void TestProxy::keptPerProxyAndTarget() {
    ScriptedHttpServer proxy;
    for (const char* url : {"http://one.invalid/a", "http://one.invalid/b", "http://two.invalid/c",
                            "http://one.invalid/d"})
        proxy.expect(url, lengthReply(url));
    HttpClient http(proxySettings(proxyAt(proxy)));
    TempFolder dir;
    for (const char* url : {"http://one.invalid/a", "http://one.invalid/b", "http://two.invalid/c",
                            "http://one.invalid/d"})
        QCOMPARE(runDownload(http, QString::fromLatin1(url), dir.file(QStringLiteral("x"))),
                 QString());
    QList<int> connections;
    for (const auto& r : proxy.requests())
        connections << r.connection;
    QCOMPARE(connections, (QList<int>{1, 1, 2, 3}));
}

void TestProxy::environment_data() {
    QTest::addColumn<bool>("secure");
    QTest::addColumn<QStringList>("variables"); // %1 the proxy's port
    QTest::addColumn<bool>("throughProxy");
    QTest::newRow("http_proxy") << false << QStringList{"http_proxy=http://127.0.0.1:%1"} << true;
    QTest::newRow("no_proxy names the server")
        << false << QStringList{"http_proxy=127.0.0.1:%1", "no_proxy=localhost, 127.0.0.0/8"}
        << false;
    QTest::newRow("HTTP_PROXY is not read")
        << false << QStringList{"HTTP_PROXY=127.0.0.1:%1"} << false;
    QTest::newRow("HTTPS_PROXY: CONNECT")
        << true << QStringList{"HTTPS_PROXY=127.0.0.1:%1"} << true;
    QTest::newRow("NO_PROXY names every server")
        << true << QStringList{"https_proxy=127.0.0.1:%1", "NO_PROXY=*"} << false;
}

void TestProxy::environment() {
#ifdef _WIN32
    QSKIP("Windows takes the proxy from the user's settings (test_userproxy), not from the "
          "environment");
#else
    QFETCH(bool, secure);
    QFETCH(QStringList, variables);
    QFETCH(bool, throughProxy);
    ScriptedHttpServer proxy;
    auto server = secure ? std::make_unique<ScriptedHttpServer>(ca_.issue(loopbackNames))
                         : std::make_unique<ScriptedHttpServer>();
    const QString url = server->url("/2026/tavlin.rar");
    if (!throughProxy)
        server->expect("/2026/tavlin.rar", lengthReply("body"));
    else if (secure)
        proxy.expect("127.0.0.1:" + QByteArray::number(server->port()),
                     lengthReply("", "403 Forbidden"));
    else
        proxy.expect(url.toLatin1(), lengthReply("body"));
    for (QString& v : variables)
        v.replace(QStringLiteral("%1"), QString::number(proxy.port()));
    const ProxyEnvironment environment(variables);
    TempFolder dir;
    dir.write(QStringLiteral("ca.pem"), ca_.certificatePem());
    HttpSettings settings = quickSettings();
    settings.proxy.source = ProxySetting::Source::System;
    settings.caFile = dir.file(QStringLiteral("ca.pem"));
    HttpClient http(settings);

    QCOMPARE(runDownload(http, url, dir.file(QStringLiteral("tavlin.rar"))),
             throughProxy && secure
                 ? QStringLiteral("Through the proxy 127.0.0.1:%1: HTTP/1.1 403 Forbidden")
                       .arg(proxy.port())
                 : QString());
#endif
}

QTEST_GUILESS_MAIN(TestProxy)
#include "test_proxy.moc"
