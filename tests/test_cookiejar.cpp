// The cookie jar: which stored cookies a request carries, and cookies sent back by the HTTP
// component to a real loopback server.

#include "net/cookiejar.h"
#include "net/downloadfile.h"
#include "net/httpclient.h"
#include "support/httptesting.h"
#include "support/scriptedhttpserver.h"
#include "support/tempfolder.h"

#include <QTest>

class TestCookieJar : public QObject {
    Q_OBJECT
  private slots:
    void cookieSentBack();
    void cookieRules_data();
    void cookieRules();
};

void TestCookieJar::cookieSentBack() {
    TempFolder dir;
    ScriptedHttpServer server;
    server.expect(
        "/2026/tavlin.rar",
        lengthReply("one", "200 OK", {"Set-Cookie: sid=abc123; Path=/", "Set-Cookie: lang=tr"}));
    server.expect("/2026/dll.rar", lengthReply("two", "200 OK", {"Connection: close"}));
    server.expect("/logo1024.png", lengthReply("three"));
    HttpClient http(quickSettings());

    DownloadFile(http, server.url("/2026/tavlin.rar"), dir.file(QStringLiteral("a")));
    DownloadFile(http, server.url("/2026/dll.rar"), dir.file(QStringLiteral("b")));
    DownloadFile(http, server.url("/logo1024.png"), dir.file(QStringLiteral("c")));

    const auto requests = server.requests();
    QCOMPARE(requests.size(), 3);
    QVERIFY(!requests[0].bytes.contains("Cookie"));
    QCOMPARE(requests[1].bytes,
             "GET /2026/dll.rar HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(server.port()) +
                 "\r\nAccept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n"
                 "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"
                 "Cookie: lang=tr; sid=abc123\r\n\r\n");
    // "lang" was set for /2026 only; the cookies outlive the connection.
    QVERIFY(requests[2].bytes.contains("\r\nCookie: sid=abc123\r\n\r\n"));
    QCOMPARE(requests[2].connection, 2);
}

void TestCookieJar::cookieRules_data() {
    QTest::addColumn<QByteArrayList>("setCookies"); // from http://update.example:8080/2026/x
    QTest::addColumn<QString>("host");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("header");
    const QString origin = QStringLiteral("update.example");
    QTest::newRow("another host gets none")
        << QByteArrayList{"a=1; Path=/"} << "other.example" << QByteArray("/") << QByteArray();
    QTest::newRow("host letter case does not matter")
        << QByteArrayList{"a=1; Path=/"} << "UPDATE.example" << QByteArray("/")
        << QByteArray("a=1");
    QTest::newRow("path rule") << QByteArrayList{"a=1; Path=/2026", "b=2; Path=/20"} << origin
                               << QByteArray("/2026/y") << QByteArray("a=1");
    QTest::newRow("later value replaces")
        << QByteArrayList{"a=1", "a=2"} << origin << QByteArray("/2026/y") << QByteArray("a=2");
    QTest::newRow("Max-Age=0 removes") << QByteArrayList{"a=1", "b=2", "a=; Max-Age=0"} << origin
                                       << QByteArray("/2026/y") << QByteArray("b=2");
    QTest::newRow("past Expires removes")
        << QByteArrayList{"a=1; Path=/", "a=x; Path=/; Expires=Thu, 01 Jan 1970 00:00:00 GMT"}
        << origin << QByteArray("/") << QByteArray();
    QTest::newRow("domain cookie reaches a subdomain")
        << QByteArrayList{"a=1; Domain=.update.example; Path=/"} << "cdn.update.example"
        << QByteArray("/") << QByteArray("a=1");
    QTest::newRow("domain of another site refused")
        << QByteArrayList{"a=1; Domain=evil.example; Path=/"} << "evil.example" << QByteArray("/")
        << QByteArray();
    QTest::newRow("longer path first") << QByteArrayList{"a=1; Path=/", "b=2; Path=/2026"} << origin
                                       << QByteArray("/2026/z") << QByteArray("b=2; a=1");
}

void TestCookieJar::cookieRules() {
    QFETCH(QByteArrayList, setCookies);
    QFETCH(QString, host);
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, header);
    CookieJar jar;
    for (const QByteArray& c : setCookies)
        jar.store(QStringLiteral("update.example"), "/2026/x", c);
    QCOMPARE(jar.header(host, path), header);
}

QTEST_GUILESS_MAIN(TestCookieJar)
#include "test_cookiejar.moc"
