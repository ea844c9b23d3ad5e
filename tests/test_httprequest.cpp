// The request that the HTTP component sends: the parts of a URL, and the request's bytes as
// built and as they reach a real loopback server.

#include "net/downloadfile.h"
#include "net/httpclient.h"
#include "net/httprequest.h"
#include "support/httptesting.h"
#include "support/scriptedhttpserver.h"
#include "support/tempfolder.h"
#include "support/testhelpers.h"

#include <QTest>

// Qt test object whose slots QTest runs in declaration order; for each slot with a _data partner,
// QTest first calls the _data slot to build named rows, then runs the plain slot once per row, and
// QFETCH reads each column by name and type.
class TestHttpRequest : public QObject {
    Q_OBJECT
  private slots:
    void urlParts_data();
    void urlParts();
    void urlErrors_data();
    void urlErrors();
    void requestBytes_data();
    void requestBytes();
    void connectBytes_data();
    void connectBytes();
    void exactRequestBytes();
};

void TestHttpRequest::urlParts_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QByteArray>("hostField");
    QTest::addColumn<int>("port");
    QTest::addColumn<QByteArray>("path");
    QTest::newRow("port 80 left out of Host")
        << "http://update.example:80/2026/"
        << "update.example" << QByteArray("update.example") << 80 << QByteArray("/2026/");
    QTest::newRow("scheme in capitals, other port")
        << "HTTP://Update.Example:8080/a"
        << "Update.Example" << QByteArray("Update.Example:8080") << 8080 << QByteArray("/a");
    // With no path the request path falls back to "/", and a bare query is then placed after that
    // "/".
    QTest::newRow("no path") << "http://h"
                             << "h" << QByteArray("h") << 80 << QByteArray("/");
    QTest::newRow("query without a path") << "http://h?v=1"
                                          << "h" << QByteArray("h") << 80 << QByteArray("/?v=1");
    // Neither user information nor the fragment reaches the host, the Host field or the path; the
    // query stays.
    QTest::newRow("user information and fragment dropped")
        << "http://ad:pw@h:81/p?q=1#part"
        << "h" << QByteArray("h:81") << 81 << QByteArray("/p?q=1");
    // An IPv6 host is kept without brackets in host, but hostField puts the brackets back before
    // any port.
    QTest::newRow("IPv6 with port")
        << "http://[::1]:8080/x"
        << "::1" << QByteArray("[::1]:8080") << 8080 << QByteArray("/x");
    QTest::newRow("IPv6 without port")
        << "http://[fe80::1]/x"
        << "fe80::1" << QByteArray("[fe80::1]") << 80 << QByteArray("/x");
    // The path goes out percent-escaped as UTF-8: the blank becomes %20 and the two-byte "ı"
    // becomes %C4%B1.
    QTest::newRow("blanks and non-ASCII escaped")
        << QStringLiteral("http://h/2026/yeni dosyaı.rar") << "h" << QByteArray("h") << 80
        << QByteArray("/2026/yeni%20dosya%C4%B1.rar");
    QTest::newRow("https: 443 by default, left out of Host")
        << "HTTPS://update.example/2026/"
        << "update.example" << QByteArray("update.example") << 443 << QByteArray("/2026/");
    QTest::newRow("https: 443 given") << "https://h:443/x"
                                      << "h" << QByteArray("h") << 443 << QByteArray("/x");
    QTest::newRow("https on port 80 names it")
        << "https://h:80/x"
        << "h" << QByteArray("h:80") << 80 << QByteArray("/x");
    QTest::newRow("http on port 443 names it")
        << "http://h:443/x"
        << "h" << QByteArray("h:443") << 443 << QByteArray("/x");
    QTest::newRow("https IPv6 without port")
        << "https://[::1]/x"
        << "::1" << QByteArray("[::1]") << 443 << QByteArray("/x");
}

void TestHttpRequest::urlParts() {
    QFETCH(QString, url);
    QFETCH(QString, host);
    QFETCH(QByteArray, hostField);
    QFETCH(int, port);
    QFETCH(QByteArray, path);
    const HttpTarget t = parseHttpUrl(url);
    QCOMPARE(t.host, host);
    QCOMPARE(t.hostField, hostField);
    // Cast so that both sides of QCOMPARE have the int type of the port column.
    QCOMPARE(int(t.port), port);
    QCOMPARE(t.path, path);
}

void TestHttpRequest::urlErrors_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("message");
    // Each malformed URL gives one row named after the URL itself, expecting the same message with
    // the URL quoted.
    const auto invalid = [](const char* url) {
        QTest::newRow(url) << QString::fromLatin1(url)
                           << QStringLiteral("Invalid URL: \"%1\"").arg(QLatin1String(url));
    };
    invalid("");
    invalid("update.example/2026/");
    invalid("http:/update.example/");
    invalid("http://");
    invalid("http:///2026/");
    invalid("http://:8080/");
    invalid("http://user@/");
    // Ports must be all digits within 1 to 65535, so zero, 65536, a sign or trailing letters are
    // all refused.
    invalid("http://h:0/");
    invalid("http://h:65536/");
    invalid("http://h:-1/");
    invalid("http://h:80x/");
    invalid("http://h:port/");
    // A bracketed host must close its bracket, be non-empty, and be followed directly by ':' and a
    // valid port or by the path.
    invalid("http://[::1/");
    invalid("http://[::1]x/");
    invalid("http://[::1]8080/");
    invalid("http://[]/");
    invalid("http://[::1]:99999/");
    invalid("https://");
    invalid("https://:443/");
    // A well-formed URL with another scheme gets its own message; "httpx" shows that the scheme is
    // matched whole, not by prefix.
    for (const char* url : {"ftp://update.example/", "file:///x", "httpx://h/"})
        QTest::newRow(url) << QString::fromLatin1(url)
                           << QStringLiteral("Only http and https URLs can be fetched: \"%1\"")
                                  .arg(QLatin1String(url));
}

void TestHttpRequest::urlErrors() {
    QFETCH(QString, url);
    QFETCH(QString, message);
    // The full text of the failure is compared, so the wording of each error is part of what is
    // tested.
    QCOMPARE(failureOf([&] { parseHttpUrl(url); }), message);
}

void TestHttpRequest::requestBytes_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QByteArray>("cookies");
    QTest::addColumn<bool>("throughProxy");
    QTest::addColumn<QByteArray>("proxyAuthorization");
    QTest::addColumn<QByteArray>("bytes");
    // Fixed header lines that every GET carries, in this order, after the request line and Host.
    const QByteArray rest =
        "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n"
        "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n";
    QTest::newRow("port 80, no cookies")
        << "http://update.example/2026/tavlin.rar" << QByteArray() << false << QByteArray()
        << "GET /2026/tavlin.rar HTTP/1.1\r\nHost: update.example\r\n" + rest + "\r\n";
    QTest::newRow("https, port 443")
        << "https://update.example/2026/tavlin.rar" << QByteArray() << false << QByteArray()
        << "GET /2026/tavlin.rar HTTP/1.1\r\nHost: update.example\r\n" + rest + "\r\n";
    QTest::newRow("https, port 8443")
        << "https://127.0.0.1:8443/logo1024.png" << QByteArray() << false << QByteArray()
        << "GET /logo1024.png HTTP/1.1\r\nHost: 127.0.0.1:8443\r\n" + rest + "\r\n";
    // The Cookie line comes after the fixed headers, and the empty line that ends the header
    // follows it.
    QTest::newRow("cookies last") << "http://h:8080/logo1024.png" << QByteArray("a=1; b=2") << false
                                  << QByteArray()
                                  << "GET /logo1024.png HTTP/1.1\r\nHost: h:8080\r\n" + rest +
                                         "Cookie: a=1; b=2\r\n\r\n";
    // Through a proxy the request line carries the absolute URL instead of the path, while Host
    // and the other fields stay as they are for a direct request.
    QTest::newRow("through a proxy: the whole URL, the same fields")
        << "http://update.example/2026/dll.rar?v=2" << QByteArray() << true << QByteArray()
        << "GET http://update.example/2026/dll.rar?v=2 HTTP/1.1\r\nHost: update.example\r\n" +
               rest + "\r\n";
    // When both are present, Proxy-Authorization is written before Cookie.
    QTest::newRow("through a proxy, other port, IPv6, credentials before cookies")
        << "http://[::1]:8080/a" << QByteArray("a=1") << true << QByteArray("Basic dTpw")
        << "GET http://[::1]:8080/a HTTP/1.1\r\nHost: [::1]:8080\r\n" + rest +
               "Proxy-Authorization: Basic dTpw\r\nCookie: a=1\r\n\r\n";
}

void TestHttpRequest::requestBytes() {
    QFETCH(QString, url);
    QFETCH(QByteArray, cookies);
    QFETCH(bool, throughProxy);
    QFETCH(QByteArray, proxyAuthorization);
    QFETCH(QByteArray, bytes);
    // The options are given in member order: cookies, a second member left empty with
    // std::nullopt, the proxy flag, then the proxy credentials.
    QCOMPARE(httpRequestBytes(parseHttpUrl(url),
                              {cookies, std::nullopt, throughProxy, proxyAuthorization}),
             bytes);
}

// CONNECT always names the port, in both the target and Host, even when it is the scheme default,
// and it carries only the User-Agent line, with no Accept.
void TestHttpRequest::connectBytes_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QByteArray>("proxyAuthorization");
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray agent = "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n";
    QTest::newRow("port 443 named")
        << "https://update.example/2026/tavlin.rar" << QByteArray()
        << "CONNECT update.example:443 HTTP/1.1\r\nHost: update.example:443\r\n" + agent + "\r\n";
    // Credentials appear as a Proxy-Authorization line placed after User-Agent.
    QTest::newRow("IPv6, with credentials")
        << "https://[::1]:8443/x" << QByteArray("Basic dTpw")
        << "CONNECT [::1]:8443 HTTP/1.1\r\nHost: [::1]:8443\r\n" + agent +
               "Proxy-Authorization: Basic dTpw\r\n\r\n";
}

void TestHttpRequest::connectBytes() {
    QFETCH(QString, url);
    QFETCH(QByteArray, proxyAuthorization);
    QFETCH(QByteArray, bytes);
    QCOMPARE(connectRequestBytes(parseHttpUrl(url), proxyAuthorization), bytes);
}

// Runs real downloads through HttpClient against a loopback server that records the raw bytes of
// each request, so the built request is checked as it actually arrives.
void TestHttpRequest::exactRequestBytes() {
    TempFolder dir;
    ScriptedHttpServer server;
    // The server's expectations are keyed by the path and query as they appear on the wire, which
    // is already escaped.
    server.expect("/2026/dll.rar?v=2", lengthReply("x"));
    server.expect("/2026/yeni%20dosya%C4%B1.rar", lengthReply("y"));
    HttpClient http(quickSettings());

    // The "#part" fragment must not be sent, so the first request matches the expectation without
    // it.
    DownloadFile(http, server.url("/2026/dll.rar?v=2#part"), dir.file(QStringLiteral("a")));
    // The unescaped path is appended to the server's base URL, so the escaping has to happen
    // inside the download path.
    DownloadFile(http, server.url("") + QStringLiteral("/2026/yeni dosyaı.rar"),
                 dir.file(QStringLiteral("b")));

    // The port number is expected in Host, as in the urlParts rows whose port differs from the
    // scheme default.
    const QByteArray host = "Host: 127.0.0.1:" + QByteArray::number(server.port()) + "\r\n";
    const QByteArray rest =
        "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n"
        "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"
        "\r\n";
    const auto requests = server.requests();
    // One request per download, recorded in call order.
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests[0].bytes, "GET /2026/dll.rar?v=2 HTTP/1.1\r\n" + host + rest);
    QCOMPARE(requests[1].bytes, "GET /2026/yeni%20dosya%C4%B1.rar HTTP/1.1\r\n" + host + rest);
}

QTEST_GUILESS_MAIN(TestHttpRequest)
#include "test_httprequest.moc"
