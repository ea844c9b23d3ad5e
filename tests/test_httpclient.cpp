// The HTTP component against a real loopback server: replies of every form, limits, slow and
// broken transfers, resumed bodies, and the connection kept from one request to the next.

#include "net/downloadfile.h"
#include "net/httpclient.h"
#include "net/transferprogress.h"
#include "support/files.h"
#include "support/httptesting.h"
#include "support/recordingwindow.h"
#include "support/scriptedhttpserver.h"
#include "support/tempfolder.h"
#include "support/testhelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QThread>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <array>
#include <cerrno>
#ifndef _WIN32
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

using namespace std::chrono_literals;

#ifndef _WIN32
// A loopback port with a listener whose queue is full, so that a connection attempt is
// neither taken nor refused.
class FullListener {
  public:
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
        port_ = ntohs(addr.sin_port);
        for (int i = 0; i < 3; ++i) {
            const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            // Non-blocking: the first is queued, the others wait for an answer that never comes.
            if (::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 &&
                errno != EINPROGRESS)
                qFatal("cannot connect to the listener");
            fillers_.push_back(s);
        }
    }
    ~FullListener() {
        for (int s : fillers_)
            ::close(s);
        ::close(listener_);
    }
    FullListener(const FullListener&) = delete;
    FullListener& operator=(const FullListener&) = delete;
    quint16 port() const { return port_; }

  private:
    int listener_ = -1;
    quint16 port_ = 0;
    std::vector<int> fillers_;
};

// The process may grow by at most headroom bytes of address space while the object lives.
class AddressSpaceCap {
  public:
    explicit AddressSpaceCap(rlim_t headroom) {
        QFile statm(QStringLiteral("/proc/self/statm"));
        if (!statm.open(QIODevice::ReadOnly) || ::getrlimit(RLIMIT_AS, &saved_) != 0)
            qFatal("cannot read the address space size");
        const auto pages = statm.readAll().split(' ').value(0).toULongLong();
        rlimit cap = saved_;
        cap.rlim_cur = pages * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + headroom;
        if (::setrlimit(RLIMIT_AS, &cap) != 0)
            qFatal("cannot cap the address space");
    }
    ~AddressSpaceCap() { ::setrlimit(RLIMIT_AS, &saved_); }
    AddressSpaceCap(const AddressSpaceCap&) = delete;
    AddressSpaceCap& operator=(const AddressSpaceCap&) = delete;

  private:
    rlimit saved_{};
};
#endif

// A port on which nothing listens: bound once by the system's choice, then let go.
quint16 closedPort() {
    boost::asio::io_context io;
    boost::asio::ip::tcp::acceptor acceptor(
        io, boost::asio::ip::tcp::endpoint(boost::asio::ip::address_v4::loopback(), 0));
    return acceptor.local_endpoint().port();
}

} // namespace

class TestHttpClient : public QObject {
    Q_OBJECT
  private slots:
    void download_data();
    void download();
    void callCap_data();
    void callCap();
    void lowSpeed_data();
    void lowSpeed();
    void resume_data();
    void resume();
    void bodyLargerThanAddressSpaceCap();
    void connectionReuse_data();
    void connectionReuse();
    void noRetryOnceReplyBegan();
    void otherPortClosesConnection();
    void connectionRefused();
    void connectTimeout();
    void secondDownloadRefusedWhileRunning();
};

void TestHttpClient::download_data() {
    QTest::addColumn<ScriptedReply>("reply");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<int>("workInterval");     // ms
    QTest::addColumn<QByteArray>("oldFile");   // null: no file before
    QTest::addColumn<QString>("message");      // empty: the download succeeds
    QTest::addColumn<QByteArray>("fileAfter"); // null: no file after
    QTest::addColumn<QStringList>("texts");    // Label27, in order
    QTest::addColumn<int>("barMaximum");

    const qint64 noLimit = 2147483647;
    const QByteArray old = "old contents";
    const QByteArray big = pattern(150000);
    const QByteArray head150k = replyHead("200 OK", {"Content-Length: 150000"});
    const QByteArray chunkedHead = replyHead("200 OK", {"Transfer-Encoding: chunked"});
    const std::array parts{pattern(40000), pattern(40001), pattern(40002)};
    const QByteArray chunked = chunkedBody({parts[0], parts[1], parts[2]});
    const QByteArray whole = parts[0] + parts[1] + parts[2];

    QTest::newRow("length, in several blocks")
        << ScriptedReply(head150k)
               .send(big.left(50000))
               .pause(30)
               .send(big.mid(50000, 50000))
               .pause(30)
               .send(big.mid(100000))
        << noLimit << 0 << QByteArray() << QString() << big
        << QStringList{"% 0", "% 65536", "% 131072", "% 150000", "% 100"} << 150000;
    QTest::newRow("chunked")
        << ScriptedReply(chunkedHead).send(chunked.left(30000)).pause(30).send(chunked.mid(30000))
        << noLimit << 0 << old << QString() << whole << QStringList{"% 0", "% 0", "% 0", "% 100"}
        << 0;
    QTest::newRow("until the server closes")
        << ScriptedReply(replyHead("200 OK") + whole).close() << noLimit << 0 << QByteArray()
        << QString() << whole << QStringList{"% 0", "% 0", "% 0", "% 100"} << 0;
    QTest::newRow("length 0: no events, empty file")
        << ScriptedReply(lengthReply("")) << noLimit << 0 << old << QString() << QByteArray("")
        << QStringList{} << 100;
    QTest::newRow("longer old file replaced")
        << ScriptedReply(lengthReply("new")) << noLimit << 0 << QByteArray(5000, 'x') << QString()
        << QByteArray("new") << QStringList{"% 0", "% 3", "% 100"} << 3;
    QTest::newRow("404 with a page")
        << ScriptedReply(lengthReply("<html>missing</html>", "404 Not Found")) << noLimit << 0
        << old << QStringLiteral("HTTP/1.1 404 Not Found") << old
        << QStringList{"% 0", "% 20", "% 100"} << 20;
    QTest::newRow("301 not followed")
        << ScriptedReply(lengthReply("moved", "301 Moved Permanently", {"Location: /elsewhere"}))
        << noLimit << 0 << QByteArray() << QStringLiteral("HTTP/1.1 301 Moved Permanently")
        << QByteArray() << QStringList{"% 0", "% 5", "% 100"} << 5;
    QTest::newRow("status line as sent")
        << ScriptedReply(replyHead("503  Busy, try  later ", {"Content-Length: 0"})) << noLimit << 0
        << QByteArray() << QStringLiteral("HTTP/1.1 503  Busy, try  later ") << QByteArray()
        << QStringList{} << 100;
    QTest::newRow("closed before the reply") << ScriptedReply().close() << noLimit << 0 << old
                                             << closedGracefully << old << QStringList{} << 100;
    QTest::newRow("closed after half the body")
        << ScriptedReply(replyHead("200 OK", {"Content-Length: 1000"}) + pattern(500)).close()
        << noLimit << 0 << old << closedGracefully << old << QStringList{"% 0", "% 100"} << 1000;
    QTest::newRow("chunked body cut short")
        << ScriptedReply(chunkedHead + chunked.left(70000)).close() << noLimit << 0 << QByteArray()
        << closedGracefully << QByteArray() << QStringList{"% 0", "% 0", "% 100"} << 0;
    QTest::newRow("reset during the body")
        << ScriptedReply(replyHead("200 OK", {"Content-Length: 1000"}) + pattern(500))
               .pause(50)
               .reset()
        << noLimit << 0 << old
        << QStringLiteral("Socket Error # 10054\r\nConnection reset by peer.") << old
        << QStringList{"% 0", "% 100"} << 1000;
    QTest::newRow("stalls in the body")
        << ScriptedReply(replyHead("200 OK", {"Content-Length: 1000"}) + pattern(100)).stall()
        << noLimit << 0 << old << QStringLiteral("Socket Error # 10060\r\nConnection timed out.")
        << old << QStringList{"% 0", "% 100"} << 1000;
    QTest::newRow("garbage status line")
        << ScriptedReply("garbage\r\n\r\n") << noLimit << 0 << old
        << QStringLiteral("Invalid reply from the server: bad version") << old << QStringList{}
        << 100;
    QTest::newRow("over-long header")
        << ScriptedReply(replyHead("200 OK", {"X-Filler: " + QByteArray(70000, 'a')})) << noLimit
        << 0 << old << QStringLiteral("Invalid reply from the server: header limit exceeded") << old
        << QStringList{} << 100;
    // The page is not waited for past its first 64 KiB.
    QTest::newRow("endless error page")
        << ScriptedReply(replyHead("500 Internal Server Error", {"Content-Length: 1073741824"}) +
                         pattern(1024 * 1024))
               .stall()
        << noLimit << 0 << old << QStringLiteral("HTTP/1.1 500 Internal Server Error") << old
        << QStringList{"% 0", "% 65536", "% 100"} << 1073741824;
    QTest::newRow("endless chunked error page")
        << ScriptedReply(replyHead("503 Busy", {"Transfer-Encoding: chunked"}) +
                         chunkedBody({pattern(300000), pattern(300000)}).chopped(5))
               .stall()
        << noLimit << 0 << QByteArray() << QStringLiteral("HTTP/1.1 503 Busy") << QByteArray()
        << QStringList{"% 0", "% 0", "% 100"} << 0;
    QTest::newRow("error page of 64 KiB read whole")
        << ScriptedReply(lengthReply(pattern(65536), "404 Not Found")) << noLimit << 0 << old
        << QStringLiteral("HTTP/1.1 404 Not Found") << old << QStringList{"% 0", "% 65536", "% 100"}
        << 65536;
    QTest::newRow("stalls before the reply")
        << ScriptedReply().stall() << noLimit << 0 << QByteArray()
        << QStringLiteral("Socket Error # 10060\r\nConnection timed out.") << QByteArray()
        << QStringList{} << 100;
    QTest::newRow("announced body over the limit")
        << ScriptedReply(lengthReply(pattern(2000))) << qint64(1000) << 0 << old
        << QStringLiteral("Reply body of 2000 bytes exceeds the limit of 1000 bytes") << old
        << QStringList{} << 100;
    QTest::newRow("chunked body over the limit")
        << ScriptedReply(chunkedHead + chunked) << qint64(100000) << 0 << old
        << QStringLiteral("Reply body exceeds the limit of 100000 bytes") << old
        << QStringList{"% 0", "% 0", "% 100"} << 0;
    QTest::newRow("body at the limit")
        << ScriptedReply(lengthReply(pattern(1000))) << qint64(1000) << 0 << QByteArray()
        << QString() << pattern(1000) << QStringList{"% 0", "% 1000", "% 100"} << 1000;
    QTest::newRow("fast blocks share a work event")
        << ScriptedReply(lengthReply(big)) << noLimit << 3600000 << QByteArray() << QString() << big
        << QStringList{"% 0", "% 150000", "% 100"} << 150000;
}

void TestHttpClient::download() {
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
    if (!oldFile.isNull())
        dir.write(QStringLiteral("tavlin.rar"), oldFile);
    ScriptedHttpServer server;
    server.expect("/2026/tavlin.rar", reply);
    HttpSettings settings = quickSettings();
    settings.maxBodyBytes = limit;
    settings.workInterval = std::chrono::milliseconds(workInterval);
    HttpClient http(settings);
    RecordingWindow window;
    bindTransferProgress(http, window);

    QCOMPARE(runDownload(http, server.url("/2026/tavlin.rar"), dosya), message);

    QCOMPARE(QFile::exists(dosya), !fileAfter.isNull());
    QCOMPARE(readWholeFile(dosya), fileAfter);
    QStringList shown;
    for (const QString& e : window.filtered(QStringLiteral("progress-text ")))
        shown << e.mid(QStringLiteral("progress-text ").size());
    QCOMPARE(shown, texts);
    QCOMPARE(window.progress.maximum(), barMaximum);
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             oldFile.isNull() && fileAfter.isNull() ? QStringList() : QStringList{"tavlin.rar"});
}

void TestHttpClient::callCap_data() {
    QTest::addColumn<ScriptedReply>("reply");
    QTest::addColumn<qint64>("settingsLimit");
    QTest::addColumn<QString>("message");
    const qint64 noLimit = 2147483647;
    QTest::newRow("announced over the call's cap")
        << ScriptedReply(lengthReply(pattern(65537))) << noLimit
        << QStringLiteral("Reply body of 65537 bytes exceeds the limit of 65536 bytes");
    QTest::newRow("chunked over the call's cap")
        << ScriptedReply(replyHead("200 OK", {"Transfer-Encoding: chunked"}) +
                         chunkedBody({pattern(40000), pattern(40000)}))
        << noLimit << QStringLiteral("Reply body exceeds the limit of 65536 bytes");
    QTest::newRow("at the call's cap")
        << ScriptedReply(lengthReply(pattern(65536))) << noLimit << QString();
    QTest::newRow("settings lower than the call's cap")
        << ScriptedReply(lengthReply(pattern(2000))) << qint64(1000)
        << QStringLiteral("Reply body of 2000 bytes exceeds the limit of 1000 bytes");
}

void TestHttpClient::callCap() {
    QFETCH(ScriptedReply, reply);
    QFETCH(qint64, settingsLimit);
    QFETCH(QString, message);
    TempFolder dir;
    const QString dosya = dir.file(QStringLiteral("tavlin.rar.minisig"));
    ScriptedHttpServer server;
    server.expect("/2026/tavlin.rar.minisig", reply);
    HttpSettings settings = quickSettings();
    settings.maxBodyBytes = settingsLimit;
    HttpClient http(settings);

    QCOMPARE(failureOf(
                 [&] { DownloadFile(http, server.url("/2026/tavlin.rar.minisig"), dosya, 65536); }),
             message);
    QCOMPARE(QFile::exists(dosya), message.isEmpty());
}

void TestHttpClient::lowSpeed_data() {
    QTest::addColumn<ScriptedReply>("reply");
    QTest::addColumn<int>("firstEventMs"); // time the first work event takes
    QTest::addColumn<bool>("tooSlow");
    ScriptedReply body(replyHead("200 OK", {"Content-Length: 100000"}));
    for (int i = 0; i < 40; ++i)
        body.send(pattern(10)).pause(100);
    QTest::newRow("trickling body") << body.stall() << 0 << true;
    ScriptedReply header;
    for (char c : replyHead("200 OK", {"Content-Length: 10"}))
        header.send(QByteArray(1, c)).pause(100);
    QTest::newRow("trickling header") << header.stall() << 0 << true;
    // Two windows pass inside the first work event (a message box the operator leaves open).
    ScriptedReply steady(replyHead("200 OK", {"Content-Length: 524288"}));
    for (int i = 0; i < 8; ++i)
        steady.send(pattern(65536)).pause(100);
    QTest::newRow("time in a work event is not the transfer's") << steady << 2500 << false;
}

void TestHttpClient::lowSpeed() {
    QFETCH(ScriptedReply, reply);
    QFETCH(int, firstEventMs);
    QFETCH(bool, tooSlow);
    TempFolder dir;
    ScriptedHttpServer server;
    server.expect("/2026/tavlin.rar", reply);
    HttpSettings settings = quickSettings();
    settings.lowSpeedBytes = 4096;
    settings.lowSpeedTime = std::chrono::seconds(1);
    HttpClient http(settings);
    RecordingWindow window;
    bindTransferProgress(http, window);
    window.onProcessMessages = [&](int call) {
        if (call == 1)
            QThread::msleep(static_cast<unsigned long>(firstEventMs));
    };
    const QString url = server.url("/2026/tavlin.rar");

    QCOMPARE(runDownload(http, url, dir.file(QStringLiteral("tavlin.rar"))),
             tooSlow ? QStringLiteral("The transfer of \"%1\" is too slow: fewer than 4096 "
                                      "bytes arrived in 1 s")
                           .arg(url)
                     : QString());
    QCOMPARE(dir.exists(QStringLiteral("tavlin.rar")), !tooSlow);
}

void TestHttpClient::resume_data() {
    QTest::addColumn<QByteArray>("validator"); // field of the first reply, empty for none
    QTest::addColumn<bool>("closeInsteadOfReset");
    QTest::addColumn<ScriptedReply>("second"); // no steps: no second request expected
    QTest::addColumn<QByteArray>("ifRange");
    QTest::addColumn<bool>("completes");
    QTest::addColumn<int>("begins"); // begin events
    const QByteArray body = pattern(4 * 1024 * 1024);
    const QByteArray rest = body.mid(2 * 1024 * 1024);
    const QByteArray partial =
        replyHead("206 Partial Content",
                  {"Content-Length: 2097152", "Content-Range: bytes 2097152-4194303/4194304"}) +
        rest;
    const QByteArray etag = "ETag: \"v1\"";
    const QByteArray lastModified = "Last-Modified: Thu, 01 Jan 2026 00:00:00 GMT";
    QTest::newRow("206 appended") << etag << false << ScriptedReply(partial) << QByteArray("\"v1\"")
                                  << true << 1;
    QTest::newRow("206 after a close")
        << etag << true << ScriptedReply(partial) << QByteArray("\"v1\"") << true << 1;
    QTest::newRow("Last-Modified without ETag")
        << lastModified << false << ScriptedReply(partial)
        << QByteArray("Thu, 01 Jan 2026 00:00:00 GMT") << true << 1;
    QTest::newRow("200 starts again")
        << etag << false << ScriptedReply(lengthReply(body)) << QByteArray("\"v1\"") << true << 2;
    QTest::newRow("416 fails as the break did")
        << etag << false
        << ScriptedReply(replyHead("416 Range Not Satisfiable", {"Content-Length: 0"}))
        << QByteArray("\"v1\"") << false << 1;
    QTest::newRow("206 from elsewhere fails as the break did")
        << etag << false
        << ScriptedReply(
               replyHead("206 Partial Content",
                         {"Content-Length: 4194304", "Content-Range: bytes 0-4194303/4194304"}) +
               body)
        << QByteArray("\"v1\"") << false << 1;
    QTest::newRow("no validator, no resume")
        << QByteArray() << false << ScriptedReply() << QByteArray() << false << 1;
}

void TestHttpClient::resume() {
    QFETCH(QByteArray, validator);
    QFETCH(bool, closeInsteadOfReset);
    QFETCH(ScriptedReply, second);
    QFETCH(QByteArray, ifRange);
    QFETCH(bool, completes);
    QFETCH(int, begins);
    const QByteArray body = pattern(4 * 1024 * 1024);
    QList<QByteArray> fields{"Content-Length: 4194304"};
    if (!validator.isEmpty())
        fields << validator;
    ScriptedReply first(replyHead("200 OK", fields) + body.left(2 * 1024 * 1024));
    closeInsteadOfReset ? first.close() : first.reset();
    TempFolder dir;
    const QByteArray old = "old contents";
    dir.write(QStringLiteral("tavlin.rar"), old);
    ScriptedHttpServer server;
    server.expect("/2026/tavlin.rar", first);
    if (!second.steps().empty())
        server.expect("/2026/tavlin.rar", second);
    HttpClient http(quickSettings());
    RecordingWindow window;
    bindTransferProgress(http, window);

    const QString message =
        runDownload(http, server.url("/2026/tavlin.rar"), dir.file(QStringLiteral("tavlin.rar")));

    QCOMPARE(message, completes ? QString()
                      : closeInsteadOfReset
                          ? closedGracefully
                          : QStringLiteral("Socket Error # 10054\r\nConnection reset by peer."));
    QCOMPARE(dir.read(QStringLiteral("tavlin.rar")), completes ? body : old);
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"tavlin.rar"});
    const auto requests = server.requests();
    QCOMPARE(requests.size(), second.steps().empty() ? 1 : 2);
    if (requests.size() == 2)
        QVERIFY(requests[1].bytes.endsWith("User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"
                                           "Range: bytes=2097152-\r\nIf-Range: " +
                                           ifRange + "\r\n\r\n"));
    QCOMPARE(window.filtered(QStringLiteral("progress-max")).size(), begins);
    const QStringList texts = window.filtered(QStringLiteral("progress-text"));
    QCOMPARE(texts.count(QStringLiteral("progress-text % 100")), 1);
    if (completes)
        QCOMPARE(texts.mid(texts.size() - 2),
                 (QStringList{"progress-text % 4194304", "progress-text % 100"}));
}

void TestHttpClient::bodyLargerThanAddressSpaceCap() {
#ifdef _WIN32
    QSKIP("Windows has no address-space limit to set for one process");
#else
    const QByteArray block = pattern(64 * 1024);
    const qint64 blocks = 8192; // 512 MiB, twice what the process may take
    TempFolder dir;
    const QString dosya = dir.file(QStringLiteral("tavlin.rar"));
    ScriptedHttpServer server;
    server.expect("/2026/tavlin.rar",
                  ScriptedReply(replyHead("200 OK", {"Content-Length: " +
                                                     QByteArray::number(blocks * block.size())}))
                      .repeat(block, blocks));
    HttpSettings settings = quickSettings();
    settings.readTimeout = 20s; // the machine may be busy
    settings.workInterval = 20ms;
    HttpClient http(settings);
    RecordingWindow window;
    bindTransferProgress(http, window);
    QString message;
    {
        AddressSpaceCap cap(256 * 1024 * 1024);
        message = runDownload(http, server.url("/2026/tavlin.rar"), dosya);
    }
    QCOMPARE(message, QString());
    QCOMPARE(QFileInfo(dosya).size(), blocks * block.size());
    QFile file(dosya);
    QVERIFY(file.open(QIODevice::ReadOnly));
    for (qint64 i = 0; i < blocks; ++i)
        if (file.read(block.size()) != block)
            QFAIL(qPrintable(QStringLiteral("block %1 differs").arg(i)));
#endif
}

void TestHttpClient::connectionReuse_data() {
    QTest::addColumn<ScriptedReply>("firstReply");
    QTest::addColumn<int>("endedBeforeSecond");
    QTest::addColumn<int>("secondConnection");
    QTest::newRow("kept alive") << ScriptedReply(lengthReply("one")) << 0 << 1;
    QTest::newRow("Connection: close")
        << ScriptedReply(lengthReply("one", "200 OK", {"Connection: close"})) << 1 << 2;
    QTest::newRow("HTTP/1.0 reply")
        << ScriptedReply("HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\r\none") << 1 << 2;
    // The server drops the idle connection; the request that finds it closed goes again.
    QTest::newRow("closed while idle, sent again")
        << ScriptedReply(lengthReply("one")).close() << 1 << 2;
}

void TestHttpClient::connectionReuse() {
    QFETCH(ScriptedReply, firstReply);
    QFETCH(int, endedBeforeSecond);
    QFETCH(int, secondConnection);
    TempFolder dir;
    ScriptedHttpServer server;
    server.expect("/a", firstReply);
    server.expect("/b", lengthReply("two"));
    HttpClient http(quickSettings());

    DownloadFile(http, server.url("/a"), dir.file(QStringLiteral("a")));
    QTRY_COMPARE(server.connectionsEnded(), endedBeforeSecond);
    QCOMPARE(runDownload(http, server.url("/b"), dir.file(QStringLiteral("b"))), QString());

    QCOMPARE(dir.read(QStringLiteral("b")), QByteArray("two"));
    const auto requests = server.requests();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests[0].connection, 1);
    QCOMPARE(requests[1].connection, secondConnection);
    QCOMPARE(server.connectionsAccepted(), secondConnection);
}

void TestHttpClient::noRetryOnceReplyBegan() {
    TempFolder dir;
    ScriptedHttpServer server;
    server.expect("/a", lengthReply("one"));
    server.expect("/b",
                  ScriptedReply(replyHead("200 OK", {"Content-Length: 10"}) + "12345").close());
    HttpClient http(quickSettings());

    DownloadFile(http, server.url("/a"), dir.file(QStringLiteral("a")));
    QCOMPARE(runDownload(http, server.url("/b"), dir.file(QStringLiteral("b"))), closedGracefully);
    QCOMPARE(server.requests().size(), 2);
    QVERIFY(!dir.exists(QStringLiteral("b")));
}

void TestHttpClient::otherPortClosesConnection() {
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

    QCOMPARE(first.requests()[1].connection, 2);
    QCOMPARE(dir.read(QStringLiteral("c")), QByteArray("c"));
}

void TestHttpClient::connectionRefused() {
    TempFolder dir;
    HttpClient http(quickSettings());
    RecordingWindow window;
    bindTransferProgress(http, window);
    const QString url = QStringLiteral("http://127.0.0.1:%1/2026/tavlin.rar").arg(closedPort());
    QCOMPARE(runDownload(http, url, dir.file(QStringLiteral("tavlin.rar"))),
             QStringLiteral("Socket Error # 10061\r\nConnection refused."));
    QVERIFY(window.events.isEmpty());
    QVERIFY(!dir.exists(QStringLiteral("tavlin.rar")));
}

void TestHttpClient::connectTimeout() {
#ifdef _WIN32
    QSKIP("Linux only: Windows refuses a connection to a listener whose queue is full");
#else
    TempFolder dir;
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

void TestHttpClient::secondDownloadRefusedWhileRunning() {
    TempFolder dir;
    ScriptedHttpServer server;
    const QByteArray body = pattern(200000);
    server.expect("/2026/tavlin.rar", lengthReply(body));
    HttpClient http(quickSettings());
    RecordingWindow window;
    bindTransferProgress(http, window);
    QString nested;
    window.onProcessMessages = [&](int call) {
        if (call == 1)
            nested = runDownload(http, server.url("/2026/mobil.rar"),
                                 dir.file(QStringLiteral("mobil.rar")));
    };

    QCOMPARE(
        runDownload(http, server.url("/2026/tavlin.rar"), dir.file(QStringLiteral("tavlin.rar"))),
        QString());

    QCOMPARE(nested, QStringLiteral("Another download is still running"));
    QCOMPARE(dir.read(QStringLiteral("tavlin.rar")), body);
    QVERIFY(!dir.exists(QStringLiteral("mobil.rar")));
    QCOMPARE(window.progressText, QStringLiteral("% 100"));
    QVERIFY(!http.isBusy());
}

QTEST_GUILESS_MAIN(TestHttpClient)
#include "test_httpclient.moc"
