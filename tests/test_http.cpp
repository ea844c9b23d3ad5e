// The HTTP component, DownloadFile and the progress handlers, against a real loopback server.

#include "common/failure.h"
#include "platform/fileinfo.h"
#include "support/recordingwindow.h"
#include "support/scriptedhttpserver.h"
#include "support/tempfolder.h"
#include "support/testhelpers.h"
#include "update/cookiejar.h"
#include "update/downloadfile.h"
#include "update/httpclient.h"
#include "update/socketerror.h"
#include "update/transferprogress.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <array>
#include <cerrno>
#include <cstring>
#ifndef _WIN32
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

// Registers ScriptedReply so the data functions can put replies into QTest columns.
Q_DECLARE_METATYPE(ScriptedReply)

namespace {

using namespace std::chrono_literals;

// The message expected whenever the server closes before a reply is complete.
const QString closedGracefully = QStringLiteral("Connection Closed Gracefully.");

// Letters only: byte i is 'a' + (i*7 + i/251) mod 26. For example, i=1 gives 'h', and i=4 gives 28
// mod 26 = 2, which is 'c'.
QByteArray pattern(qsizetype size) {
    QByteArray out(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        out[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
    return out;
}

// Timeouts of 500 ms keep the stall and timeout rows short.
HttpSettings quickSettings() {
    HttpSettings s;
    s.connectTimeout = 500ms;
    s.readTimeout = 500ms;
    s.workInterval = 0ms; // a work event for every 64 KiB block
    return s;
}

// Returns the Failure message that DownloadFile throws, or an empty string on success. Other
// exception types are not caught.
QString runDownload(HttpClient& http, const QString& url, const QString& dosya) {
    try {
        DownloadFile(http, url, dosya);
    } catch (const Failure& f) {
        return f.message();
    }
    return {};
}

// Returns an empty array when the file cannot be opened. A null and an empty QByteArray compare
// equal, so "no file" and "empty file" are told apart by the exists check in download().
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

#ifndef _WIN32
// A loopback port with a listener whose queue is full, so that a connection attempt is
// neither taken nor refused.
class FullListener {
  public:
    // Binding to port 0 lets the system pick a free loopback port, and getsockname writes it back
    // into addr for the connects below.
    FullListener() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
            ::listen(listener_, 0) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            qFatal("cannot set up a listener");
        // ntohs turns the port from network order into a host number.
        port_ = ntohs(addr.sin_port);
        // Three non-blocking connections fill the zero-length backlog, so a later connect from the
        // client gets neither an accept nor a refusal.
        for (int i = 0; i < 3; ++i) {
            const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            // Non-blocking: the first is queued, the others wait for an answer that never comes.
            if (::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 &&
                errno != EINPROGRESS)
                qFatal("cannot connect to the listener");
            // The sockets are kept open until destruction, because closing them would free the
            // queue.
            fillers_.push_back(s);
        }
    }
    ~FullListener() {
        for (int s : fillers_)
            ::close(s);
        ::close(listener_);
    }
    // Copying is deleted, since a copy would close the same descriptors a second time.
    FullListener(const FullListener&) = delete;
    FullListener& operator=(const FullListener&) = delete;
    quint16 port() const { return port_; }

  private:
    int listener_ = -1;
    quint16 port_ = 0;
    std::vector<int> fillers_;
};

#endif

// A port on which nothing listens: bound once by the system's choice, then let go.
quint16 closedPort() {
    boost::asio::io_context io;
    // Port 0 asks for a free loopback port. The acceptor closes when the function returns, leaving
    // that port with no listener.
    boost::asio::ip::tcp::acceptor acceptor(
        io, boost::asio::ip::tcp::endpoint(boost::asio::ip::address_v4::loopback(), 0));
    return acceptor.local_endpoint().port();
}

} // namespace

class TestHttp : public QObject {
    Q_OBJECT
  private slots:
    void download_data();
    void download();
    void eventsInOrder();
    void progressHandlers_data();
    void progressHandlers();
    void exactRequestBytes();
    void connectionReuse_data();
    void connectionReuse();
    void noRetryOnceReplyBegan();
    void otherPortClosesConnection();
    void cookieSentBack();
    void cookieRules_data();
    void cookieRules();
    void connectionRefused();
    void connectTimeout();
    void fileFailures_data();
    void fileFailures();
    void writeFailureKeepsOldFile();
    void secondDownloadRefusedWhileRunning();
    void socketErrorTexts_data();
    void socketErrorTexts();
};

// Each row scripts the server's reply and states what the client must report, leave on disk, and
// show as progress texts and bar maximum.
void TestHttp::download_data() {
    QTest::addColumn<ScriptedReply>("reply");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<int>("workInterval");     // ms
    QTest::addColumn<QByteArray>("oldFile");   // null: no file before
    QTest::addColumn<QString>("message");      // empty: the download succeeds
    QTest::addColumn<QByteArray>("fileAfter"); // null: no file after
    QTest::addColumn<QStringList>("texts");    // Label27, in order
    QTest::addColumn<int>("barMaximum");

    // 2147483647, the largest 32-bit signed value, serves as "no limit".
    const qint64 noLimit = 2147483647;
    const QByteArray old = "old contents";
    const QByteArray big = pattern(150000);
    const QByteArray head150k = replyHead("200 OK", {"Content-Length: 150000"});
    const QByteArray chunkedHead = replyHead("200 OK", {"Transfer-Encoding: chunked"});
    // The three parts differ in length by one byte, so the chunks are distinct.
    const std::array parts{pattern(40000), pattern(40001), pattern(40002)};
    const QByteArray chunked = chunkedBody({parts[0], parts[1], parts[2]});
    const QByteArray whole = parts[0] + parts[1] + parts[2];

    // 150000 bytes arrive in three 50000-byte sends with pauses. With workInterval 0, one work
    // event follows each 64 KiB block, so the texts show 65536, 131072 and 150000 before "% 100".
    QTest::newRow("length, in several blocks")
        << ScriptedReply(head150k)
               .send(big.left(50000))
               .pause(30)
               .send(big.mid(50000, 50000))
               .pause(30)
               .send(big.mid(100000))
        << noLimit << 0 << QByteArray() << QString() << big
        << QStringList{"% 0", "% 65536", "% 131072", "% 150000", "% 100"} << 150000;
    // Chunked transfer announces no length, so the bar maximum is 0 and the text stays at "% 0".
    // The old file is replaced by the joined parts.
    QTest::newRow("chunked")
        << ScriptedReply(chunkedHead).send(chunked.left(30000)).pause(30).send(chunked.mid(30000))
        << noLimit << 0 << old << QString() << whole << QStringList{"% 0", "% 0", "% 0", "% 100"}
        << 0;
    // A reply with neither length nor chunking ends when the server closes, and that counts as
    // success here.
    QTest::newRow("until the server closes")
        << ScriptedReply(replyHead("200 OK") + whole).close() << noLimit << 0 << QByteArray()
        << QString() << whole << QStringList{"% 0", "% 0", "% 0", "% 100"} << 0;
    // A Content-Length of 0 produces no progress events, and the bar maximum stays at the window's
    // 100. The old file becomes an empty file.
    QTest::newRow("length 0: no events, empty file")
        << ScriptedReply(lengthReply("")) << noLimit << 0 << old << QString() << QByteArray("")
        << QStringList{} << 100;
    // A 5000-byte old file is replaced by 3 bytes, so the result must be truncated, not
    // overwritten in place.
    QTest::newRow("longer old file replaced")
        << ScriptedReply(lengthReply("new")) << noLimit << 0 << QByteArray(5000, 'x') << QString()
        << QByteArray("new") << QStringList{"% 0", "% 3", "% 100"} << 3;
    // A 404 reports its status line as the message, and the 20-byte body is still read. The old
    // file stays.
    QTest::newRow("404 with a page")
        << ScriptedReply(lengthReply("<html>missing</html>", "404 Not Found")) << noLimit << 0
        << old << QStringLiteral("HTTP/1.1 404 Not Found") << old
        << QStringList{"% 0", "% 20", "% 100"} << 20;
    // The Location header is not followed, and no file is made.
    QTest::newRow("301 not followed")
        << ScriptedReply(lengthReply("moved", "301 Moved Permanently", {"Location: /elsewhere"}))
        << noLimit << 0 << QByteArray() << QStringLiteral("HTTP/1.1 301 Moved Permanently")
        << QByteArray() << QStringList{"% 0", "% 5", "% 100"} << 5;
    // The status line is reported byte for byte, doubled and trailing spaces included.
    QTest::newRow("status line as sent")
        << ScriptedReply(replyHead("503  Busy, try  later ", {"Content-Length: 0"})) << noLimit << 0
        << QByteArray() << QStringLiteral("HTTP/1.1 503  Busy, try  later ") << QByteArray()
        << QStringList{} << 100;
    // The server closes before sending anything, so there are no progress events.
    QTest::newRow("closed before the reply") << ScriptedReply().close() << noLimit << 0 << old
                                             << closedGracefully << old << QStringList{} << 100;
    // Only 500 of the announced 1000 bytes arrive. The texts show just "% 0" and "% 100", and the
    // old file survives.
    QTest::newRow("closed after half the body")
        << ScriptedReply(replyHead("200 OK", {"Content-Length: 1000"}) + pattern(500)).close()
        << noLimit << 0 << old << closedGracefully << old << QStringList{"% 0", "% 100"} << 1000;
    // The stream is cut after 70000 bytes. No file existed before, and none may exist after.
    QTest::newRow("chunked body cut short")
        << ScriptedReply(chunkedHead + chunked.left(70000)).close() << noLimit << 0 << QByteArray()
        << closedGracefully << QByteArray() << QStringList{"% 0", "% 0", "% 100"} << 0;
    // A reset after 500 bytes is reported with the 10054 text on every platform.
    QTest::newRow("reset during the body")
        << ScriptedReply(replyHead("200 OK", {"Content-Length: 1000"}) + pattern(500))
               .pause(50)
               .reset()
        << noLimit << 0 << old
        << QStringLiteral("Socket Error # 10054\r\nConnection reset by peer.") << old
        << QStringList{"% 0", "% 100"} << 1000;
    // After 100 of 1000 bytes the server goes silent, and the 500 ms readTimeout ends the transfer
    // with the 10060 text.
    QTest::newRow("stalls in the body")
        << ScriptedReply(replyHead("200 OK", {"Content-Length: 1000"}) + pattern(100)).stall()
        << noLimit << 0 << old << QStringLiteral("Socket Error # 10060\r\nConnection timed out.")
        << old << QStringList{"% 0", "% 100"} << 1000;
    QTest::newRow("stalls before the reply")
        << ScriptedReply().stall() << noLimit << 0 << QByteArray()
        << QStringLiteral("Socket Error # 10060\r\nConnection timed out.") << QByteArray()
        << QStringList{} << 100;
    // The announced 2000 bytes exceed the limit of 1000, so the reply is refused from its header
    // with no progress events.
    QTest::newRow("announced body over the limit")
        << ScriptedReply(lengthReply(pattern(2000))) << qint64(1000) << 0 << old
        << QStringLiteral("Reply body of 2000 bytes exceeds the limit of 1000 bytes") << old
        << QStringList{} << 100;
    // Chunked transfer announces no length, so the limit is met while reading: the parts total
    // 120003 bytes, more than 100000.
    QTest::newRow("chunked body over the limit")
        << ScriptedReply(chunkedHead + chunked) << qint64(100000) << 0 << old
        << QStringLiteral("Reply body exceeds the limit of 100000 bytes") << old
        << QStringList{"% 0", "% 0", "% 100"} << 0;
    // Exactly 1000 bytes against a limit of 1000 passes, so the limit is inclusive.
    QTest::newRow("body at the limit")
        << ScriptedReply(lengthReply(pattern(1000))) << qint64(1000) << 0 << QByteArray()
        << QString() << pattern(1000) << QStringList{"% 0", "% 1000", "% 100"} << 1000;
    // With a 3600000 ms (one hour) interval, all blocks share a single work event, "% 150000".
    QTest::newRow("fast blocks share a work event")
        << ScriptedReply(lengthReply(big)) << noLimit << 3600000 << QByteArray() << QString() << big
        << QStringList{"% 0", "% 150000", "% 100"} << 150000;
}

void TestHttp::download() {
    QFETCH(ScriptedReply, reply);
    QFETCH(qint64, limit);
    QFETCH(int, workInterval);
    QFETCH(QByteArray, oldFile);
    QFETCH(QString, message);
    QFETCH(QByteArray, fileAfter);
    QFETCH(QStringList, texts);
    QFETCH(int, barMaximum);

    TempFolder dir;
    const QString dosya = dir.file(QStringLiteral("tavlin.rar"));
    // A null oldFile means there is no file beforehand.
    if (!oldFile.isNull())
        dir.write(QStringLiteral("tavlin.rar"), oldFile);
    ScriptedHttpServer server;
    server.expect("/2026/tavlin.rar", reply);
    HttpSettings settings = quickSettings();
    // These two settings override the quick defaults for each row.
    settings.maxBodyBytes = limit;
    settings.workInterval = std::chrono::milliseconds(workInterval);
    HttpClient http(settings);
    RecordingWindow window;
    bindTransferProgress(http, window);

    QCOMPARE(runDownload(http, server.url("/2026/tavlin.rar"), dosya), message);

    // fileBytes returns empty for a missing file, so existence is checked on its own.
    QCOMPARE(QFile::exists(dosya), !fileAfter.isNull());
    QCOMPARE(fileBytes(dosya), fileAfter);
    QStringList shown;
    // Strips the "progress-text " prefix, leaving texts such as "% 65536".
    for (const QString& e : window.filtered(QStringLiteral("progress-text ")))
        shown << e.mid(QStringLiteral("progress-text ").size());
    QCOMPARE(shown, texts);
    QCOMPARE(window.progressMax, barMaximum);
    // No stray temporary file may remain, and tavlin.rar is present exactly when a row had one
    // before or expects one after.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             oldFile.isNull() && fileAfter.isNull() ? QStringList() : QStringList{"tavlin.rar"});
}

void TestHttp::eventsInOrder() {
    TempFolder dir;
    ScriptedHttpServer server;
    server.expect("/logo1024.png", lengthReply(pattern(1000)));
    HttpClient http(quickSettings());
    RecordingWindow window;
    bindTransferProgress(http, window);

    DownloadFile(http, server.url("/logo1024.png"), dir.file(QStringLiteral("logo1024.png")));

    // The exact event sequence for a 1000-byte download: maximum, position and text at 0, then
    // position, repaint and text at 1000, then message processing, then "% 100".
    QCOMPARE(window.events, (QStringList{"progress-max 1000", "progress-pos 0", "progress-text % 0",
                                         "progress-pos 1000", "repaint", "progress-text % 1000",
                                         "messages", "progress-text % 100"}));
}

// Rows feed TransferProgress directly. A maximum of 0 holds the bar at 0, and a count above the
// maximum is capped. For maxima above 32 bits only the low 32 bits reach the bar: 2^32+10 gives 10
// and 2^32+7 gives 7.
void TestHttp::progressHandlers_data() {
    QTest::addColumn<qint64>("workCountMax");
    QTest::addColumn<qint64>("workCount");
    QTest::addColumn<int>("barMaximum");
    QTest::addColumn<QString>("text");
    QTest::newRow("within the range") << qint64(1000) << qint64(400) << 1000 << "% 400";
    QTest::newRow("no length: held at 0") << qint64(0) << qint64(5000) << 0 << "% 0";
    QTest::newRow("above the range: held at the maximum")
        << qint64(1000) << qint64(1500) << 1000 << "% 1000";
    QTest::newRow("low 32 bits reach the bar")
        << (qint64(1) << 32) + 10 << (qint64(1) << 32) + 7 << 10 << "% 7";
}

void TestHttp::progressHandlers() {
    QFETCH(qint64, workCountMax);
    QFETCH(qint64, workCount);
    QFETCH(int, barMaximum);
    QFETCH(QString, text);
    RecordingWindow window;
    // Starting at position 55 shows that workBegin resets the position to 0.
    window.progressPos = 55;
    TransferProgress progress(window);

    progress.workBegin(workCountMax);
    QCOMPARE(window.progressMax, barMaximum);
    QCOMPARE(window.progressPos, 0);
    QCOMPARE(window.progressText, QStringLiteral("% 0"));
    progress.work(workCount);
    QCOMPARE(window.progressText, text);
    QCOMPARE(window.processMessagesCalls, 1);
    progress.workEnd();
    QCOMPARE(window.progressText, QStringLiteral("% 100"));
    // workEnd leaves the bar at the last shown position, for example 400 for "% 400", while the
    // text becomes "% 100".
    QCOMPARE(window.progressPos, text.mid(2).toInt());
}

void TestHttp::exactRequestBytes() {
    TempFolder dir;
    ScriptedHttpServer server;
    server.expect("/2026/dll.rar?v=2", lengthReply("x"));
    server.expect("/2026/yeni%20dosya%C4%B1.rar", lengthReply("y"));
    HttpClient http(quickSettings());

    // The fragment "#part" is dropped from the request line.
    DownloadFile(http, server.url("/2026/dll.rar?v=2#part"), dir.file(QStringLiteral("a")));
    // The space and the non-ASCII letter go out percent-encoded as UTF-8, matching the second
    // expect.
    DownloadFile(http, server.url("") + QStringLiteral("/2026/yeni dosyaı.rar"),
                 dir.file(QStringLiteral("b")));

    const QByteArray host = "Host: 127.0.0.1:" + QByteArray::number(server.port()) + "\r\n";
    // Header lines come in a fixed order and end with an empty line. Neither Connection nor Cookie
    // appears.
    const QByteArray rest =
        "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n"
        "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"
        "\r\n";
    const auto requests = server.requests();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests[0].bytes, "GET /2026/dll.rar?v=2 HTTP/1.1\r\n" + host + rest);
    QCOMPARE(requests[1].bytes, "GET /2026/yeni%20dosya%C4%B1.rar HTTP/1.1\r\n" + host + rest);
}

void TestHttp::connectionReuse_data() {
    QTest::addColumn<ScriptedReply>("firstReply");
    // How many connections the server has seen end before the second request.
    QTest::addColumn<int>("endedBeforeSecond");
    // Number of the connection that carries the second request.
    QTest::addColumn<int>("secondConnection");
    QTest::newRow("kept alive") << ScriptedReply(lengthReply("one")) << 0 << 1;
    QTest::newRow("Connection: close")
        << ScriptedReply(lengthReply("one", "200 OK", {"Connection: close"})) << 1 << 2;
    // An HTTP/1.0 reply counts as closing, so the second request needs a new connection.
    QTest::newRow("HTTP/1.0 reply")
        << ScriptedReply("HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\r\none") << 1 << 2;
    // The server drops the idle connection; the request that finds it closed goes again.
    QTest::newRow("closed while idle, sent again")
        << ScriptedReply(lengthReply("one")).close() << 1 << 2;
}

void TestHttp::connectionReuse() {
    QFETCH(ScriptedReply, firstReply);
    QFETCH(int, endedBeforeSecond);
    QFETCH(int, secondConnection);
    TempFolder dir;
    ScriptedHttpServer server;
    server.expect("/a", firstReply);
    server.expect("/b", lengthReply("two"));
    HttpClient http(quickSettings());

    DownloadFile(http, server.url("/a"), dir.file(QStringLiteral("a")));
    // QTRY_COMPARE waits until the expected closes are seen, so the second request meets the
    // connection in a known state.
    QTRY_COMPARE(server.connectionsEnded(), endedBeforeSecond);
    QCOMPARE(runDownload(http, server.url("/b"), dir.file(QStringLiteral("b"))), QString());

    QCOMPARE(dir.read(QStringLiteral("b")), QByteArray("two"));
    const auto requests = server.requests();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests[0].connection, 1);
    QCOMPARE(requests[1].connection, secondConnection);
    QCOMPARE(server.connectionsAccepted(), secondConnection);
}

// The reply to /b closes after 5 of 10 bytes on a reused connection. Unlike an idle close, this
// must not be sent again.
void TestHttp::noRetryOnceReplyBegan() {
    TempFolder dir;
    ScriptedHttpServer server;
    server.expect("/a", lengthReply("one"));
    server.expect("/b",
                  ScriptedReply(replyHead("200 OK", {"Content-Length: 10"}) + "12345").close());
    HttpClient http(quickSettings());

    DownloadFile(http, server.url("/a"), dir.file(QStringLiteral("a")));
    QCOMPARE(runDownload(http, server.url("/b"), dir.file(QStringLiteral("b"))), closedGracefully);
    // Exactly two requests, which shows there was no retry.
    QCOMPARE(server.requests().size(), 2);
    QVERIFY(!dir.exists(QStringLiteral("b")));
}

// A download to another port in between must end the first connection, so /c opens a new one.
void TestHttp::otherPortClosesConnection() {
    TempFolder dir;
    ScriptedHttpServer first;
    ScriptedHttpServer second;
    first.expect("/a", lengthReply("a"));
    second.expect("/b", lengthReply("b"));
    first.expect("/c", lengthReply("c"));
    HttpClient http(quickSettings());

    DownloadFile(http, first.url("/a"), dir.file(QStringLiteral("a")));
    DownloadFile(http, second.url("/b"), dir.file(QStringLiteral("b")));
    QTRY_COMPARE(first.connectionsEnded(), 1);
    DownloadFile(http, first.url("/c"), dir.file(QStringLiteral("c")));

    // The first server's second request is /c, and it arrives on connection 2.
    QCOMPARE(first.requests()[1].connection, 2);
    QCOMPARE(dir.read(QStringLiteral("c")), QByteArray("c"));
}

void TestHttp::cookieSentBack() {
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
    // The Cookie header comes last. lang, which has the default path /2026, comes before sid with
    // Path=/, because longer paths go first.
    QCOMPARE(requests[1].bytes,
             "GET /2026/dll.rar HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(server.port()) +
                 "\r\nAccept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n"
                 "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"
                 "Cookie: lang=tr; sid=abc123\r\n\r\n");
    // "lang" was set for /2026 only; the cookies outlive the connection.
    QVERIFY(requests[2].bytes.contains("\r\nCookie: sid=abc123\r\n\r\n"));
    // After Connection: close, the third request comes on a new connection.
    QCOMPARE(requests[2].connection, 2);
}

void TestHttp::cookieRules_data() {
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
    // /2026/y matches Path=/2026. It does not match /20, because path matching works on whole
    // segments.
    QTest::newRow("path rule") << QByteArrayList{"a=1; Path=/2026", "b=2; Path=/20"} << origin
                               << QByteArray("/2026/y") << QByteArray("a=1");
    // Cookies without a Path take /2026 from /2026/x, and /2026/y is within it.
    QTest::newRow("later value replaces")
        << QByteArrayList{"a=1", "a=2"} << origin << QByteArray("/2026/y") << QByteArray("a=2");
    // The Max-Age=0 entry deletes a, and b stays.
    QTest::newRow("Max-Age=0 removes") << QByteArrayList{"a=1", "b=2", "a=; Max-Age=0"} << origin
                                       << QByteArray("/2026/y") << QByteArray("b=2");
    QTest::newRow("past Expires removes")
        << QByteArrayList{"a=1; Path=/", "a=x; Path=/; Expires=Thu, 01 Jan 1970 00:00:00 GMT"}
        << origin << QByteArray("/") << QByteArray();
    // The leading dot of the Domain is ignored, so a subdomain of update.example receives the
    // cookie.
    QTest::newRow("domain cookie reaches a subdomain")
        << QByteArrayList{"a=1; Domain=.update.example; Path=/"} << "cdn.update.example"
        << QByteArray("/") << QByteArray("a=1");
    // The Domain does not cover the host the cookie came from, so nothing is stored.
    QTest::newRow("domain of another site refused")
        << QByteArrayList{"a=1; Domain=evil.example; Path=/"} << "evil.example" << QByteArray("/")
        << QByteArray();
    // b has the longer path, so it comes before a.
    QTest::newRow("longer path first") << QByteArrayList{"a=1; Path=/", "b=2; Path=/2026"} << origin
                                       << QByteArray("/2026/z") << QByteArray("b=2; a=1");
}

void TestHttp::cookieRules() {
    QFETCH(QByteArrayList, setCookies);
    QFETCH(QString, host);
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, header);
    CookieJar jar;
    // Every cookie is stored as though it came from update.example for /2026/x.
    for (const QByteArray& c : setCookies)
        jar.store(QStringLiteral("update.example"), "/2026/x", c);
    QCOMPARE(jar.header(host, path), header);
}

void TestHttp::connectionRefused() {
    TempFolder dir;
    HttpClient http(quickSettings());
    RecordingWindow window;
    bindTransferProgress(http, window);
    // closedPort has released its port, so the connect is refused before any progress event.
    const QString url = QStringLiteral("http://127.0.0.1:%1/2026/tavlin.rar").arg(closedPort());
    QCOMPARE(runDownload(http, url, dir.file(QStringLiteral("tavlin.rar"))),
             QStringLiteral("Socket Error # 10061\r\nConnection refused."));
    QVERIFY(window.events.isEmpty());
    QVERIFY(!dir.exists(QStringLiteral("tavlin.rar")));
}

void TestHttp::connectTimeout() {
#ifdef _WIN32
    QSKIP("Linux only: Windows refuses a connection to a listener whose queue is full");
#else
    TempFolder dir;
    // The queue is full, so neither accept nor refusal comes, and the 300 ms connect timeout ends
    // the attempt.
    FullListener listener;
    HttpSettings settings = quickSettings();
    settings.connectTimeout = 300ms;
    HttpClient http(settings);
    const QString url = QStringLiteral("http://127.0.0.1:%1/x").arg(listener.port());
    QCOMPARE(runDownload(http, url, dir.file(QStringLiteral("x"))),
             QStringLiteral("Socket Error # 10060\r\nConnection timed out."));
    QVERIFY(!dir.exists(QStringLiteral("x")));
#endif
}

void TestHttp::fileFailures_data() {
    // A keyword chosen in fileFailures: empty, "folder", "read-only file" or "read-only folder".
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("needsUnprivileged");
    // Here the reasons are written out as fixed texts.
    QTest::newRow("missing folder") << ""
                                    << "eksik/tavlin.rar"
                                    << "No such file or directory" << false;
    QTest::newRow("a folder in the way") << "folder"
                                         << "tavlin.rar"
                                         << "Is a directory" << false;
    QTest::newRow("read-only file") << "read-only file"
                                    << "tavlin.rar"
                                    << "Permission denied" << true;
    QTest::newRow("read-only folder") << "read-only folder"
                                      << "ro/tavlin.rar"
                                      << "Permission denied" << true;
}

void TestHttp::fileFailures() {
    QFETCH(QString, setup);
    QFETCH(QString, target);
    QFETCH(QString, reason);
    QFETCH(bool, needsUnprivileged);
    // Rows that rely on permission bits are skipped for root, which ignores them.
    if (needsUnprivileged && runningAsRoot())
        QSKIP("root may write anywhere; run as an unprivileged user");
    TempFolder dir;
    const QString dosya = dir.file(target);
    const QByteArray old = "old contents";
    if (setup == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(dosya));
    } else if (setup == QLatin1String("read-only file")) {
        dir.write(target, old);
        QVERIFY(QFile::setPermissions(dosya, QFile::ReadOwner));
    } else if (setup == QLatin1String("read-only folder")) {
        dir.write(target, old);
        QVERIFY(QFile::setPermissions(dir.file(QStringLiteral("ro")),
                                      QFile::ReadOwner | QFile::ExeOwner));
    }
    ScriptedHttpServer server;
    server.expect("/2026/tavlin.rar", lengthReply(pattern(3000)));
    HttpClient http(quickSettings());
    RecordingWindow window;
    bindTransferProgress(http, window);

    QCOMPARE(runDownload(http, server.url("/2026/tavlin.rar"), dosya),
             QStringLiteral("Cannot create file \"%1\". %2").arg(dosya, reason));
    // The whole body came in before the file was tried.
    QCOMPARE(window.filtered(QStringLiteral("progress-text")).join(QLatin1Char('|')),
             QStringLiteral("progress-text % 0|progress-text % 3000|progress-text % 100"));
    // Rows whose setup starts with "read-only" had an old file that must survive.
    if (setup.startsWith(QLatin1String("read-only")))
        QCOMPARE(fileBytes(dosya), old);
}

void TestHttp::writeFailureKeepsOldFile() {
    if (!FileSizeLimit::supported)
        QSKIP("Linux only: Windows has no limit on the size of the files a process writes");
    TempFolder dir;
    const QByteArray old = "old contents";
    dir.write(QStringLiteral("tavlin.rar"), old);
    ScriptedHttpServer server;
    server.expect("/2026/tavlin.rar", lengthReply(pattern(200000)));
    HttpClient http(quickSettings());
    QString message;
    {
        FileSizeLimit limit(4096);
        message = runDownload(http, server.url("/2026/tavlin.rar"),
                              dir.file(QStringLiteral("tavlin.rar")));
    }
    QCOMPARE(message, QStringLiteral("Stream write error"));
    QCOMPARE(dir.read(QStringLiteral("tavlin.rar")), old);
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"tavlin.rar"});
}

void TestHttp::secondDownloadRefusedWhileRunning() {
    TempFolder dir;
    ScriptedHttpServer server;
    const QByteArray body = pattern(200000);
    server.expect("/2026/tavlin.rar", lengthReply(body));
    HttpClient http(quickSettings());
    RecordingWindow window;
    bindTransferProgress(http, window);
    QString nested;
    // The first message-processing call during the transfer starts a second download on the same
    // client.
    window.onProcessMessages = [&](int call) {
        if (call == 1)
            nested = runDownload(http, server.url("/2026/mobil.rar"),
                                 dir.file(QStringLiteral("mobil.rar")));
    };

    QCOMPARE(
        runDownload(http, server.url("/2026/tavlin.rar"), dir.file(QStringLiteral("tavlin.rar"))),
        QString());

    // The nested call is refused with this Failure instead of running.
    QCOMPARE(nested, QStringLiteral("Another download is still running"));
    QCOMPARE(dir.read(QStringLiteral("tavlin.rar")), body);
    QVERIFY(!dir.exists(QStringLiteral("mobil.rar")));
    QCOMPARE(window.progressText, QStringLiteral("% 100"));
    // After the outer download ends, the client reports itself as no longer busy.
    QVERIFY(!http.isBusy());
}

void TestHttp::socketErrorTexts_data() {
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("message");
#ifdef _WIN32
    // Windows hands out its own numbers: Winsock's, or for overlapped sockets the general codes.
    QTest::newRow("refused") << 10061 << "Socket Error # 10061\r\nConnection refused.";
    // An overlapped-socket code maps to the same Winsock number and text.
    QTest::newRow("refused, overlapped") << 1225 << "Socket Error # 10061\r\nConnection refused.";
    QTest::newRow("timed out") << 10060 << "Socket Error # 10060\r\nConnection timed out.";
    QTest::newRow("no route") << 1232 << "Socket Error # 10065\r\nNo route to host.";
    QTest::newRow("reset, overlapped") << 64 << "Socket Error # 10054\r\nConnection reset by peer.";
    QTest::newRow("no Winsock counterpart")
        << 1 << QStringLiteral("Socket Error # 1\r\n%1.").arg(platform::systemErrorText(1));
#else
    // errno values map to Winsock-style numbers and texts.
    QTest::newRow("refused") << ECONNREFUSED << "Socket Error # 10061\r\nConnection refused.";
    QTest::newRow("timed out") << ETIMEDOUT << "Socket Error # 10060\r\nConnection timed out.";
    QTest::newRow("no route") << EHOSTUNREACH << "Socket Error # 10065\r\nNo route to host.";
    QTest::newRow("reset") << ECONNRESET << "Socket Error # 10054\r\nConnection reset by peer.";
    // An errno with no mapping keeps its own number, and its text is the strerror text followed by
    // a period.
    QTest::newRow("no Windows counterpart") << EIO
                                            << QStringLiteral("Socket Error # %1\r\n%2.")
                                                   .arg(EIO)
                                                   .arg(QString::fromLocal8Bit(strerror(EIO)));
#endif
}

void TestHttp::socketErrorTexts() {
    QFETCH(int, error);
    QFETCH(QString, message);
    QCOMPARE(socketErrorMessageForErrno(error), message);
    // The HostNotFound text is checked in every row.
    QCOMPARE(socketErrorMessage(winsock::HostNotFound),
             QStringLiteral("Socket Error # 11001\r\nHost not found."));
}

QTEST_GUILESS_MAIN(TestHttp)
#include "test_http.moc"
