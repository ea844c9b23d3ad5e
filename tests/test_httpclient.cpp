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
    // Binds to loopback port 0 so the system chooses the port. Listens with a backlog of 0. Then
    // reads the chosen port back, and opens three non-blocking connections that take up the queue.
    // Any failing system call ends the whole test run through qFatal.
    FullListener() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        // addr starts with port 0; getsockname writes the bound port into the same addr, which the
        // filler sockets then use as their connect target.
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
            ::listen(listener_, 0) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            qFatal("cannot set up a listener");
        port_ = ntohs(addr.sin_port);
        // The fillers stay open in fillers_ for the object's lifetime; the queue stays occupied
        // only while they exist.
        for (int i = 0; i < 3; ++i) {
            const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            // Non-blocking: the first is queued, the others wait for an answer that never comes.
            if (::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 &&
                errno != EINPROGRESS)
                qFatal("cannot connect to the listener");
            fillers_.push_back(s);
        }
    }
    // Closes every filler connection and then the listener, so the port is free again once the
    // object goes.
    ~FullListener() {
        for (int s : fillers_)
            ::close(s);
        ::close(listener_);
    }
    // Copying is deleted because the destructor closes the descriptors; a copy would close them a
    // second time.
    FullListener(const FullListener&) = delete;
    FullListener& operator=(const FullListener&) = delete;
    quint16 port() const { return port_; }

  private:
    // Descriptor of the listening socket; -1 only until the constructor runs.
    int listener_ = -1;
    // The bound port in host byte order, as the tests put it into a URL.
    quint16 port_ = 0;
    // Descriptors of the connection attempts that occupy the listener's queue.
    std::vector<int> fillers_;
};

// The process may grow by at most headroom bytes of address space while the object lives.
class AddressSpaceCap {
  public:
    // Reads the current virtual size in pages from the first field of /proc/self/statm and saves
    // the present RLIMIT_AS. It then sets only the soft limit to that size plus headroom; the hard
    // limit stays as saved. Example: 50000 pages of 4096 bytes plus 256 MiB gives 204800000 +
    // 268435456 = 473235456 bytes.
    explicit AddressSpaceCap(rlim_t headroom) {
        QFile statm(QStringLiteral("/proc/self/statm"));
        if (!statm.open(QIODevice::ReadOnly) || ::getrlimit(RLIMIT_AS, &saved_) != 0)
            qFatal("cannot read the address space size");
        // The first space-separated field is the total program size in pages; a missing field
        // converts to 0.
        const auto pages = statm.readAll().split(' ').value(0).toULongLong();
        rlimit cap = saved_;
        cap.rlim_cur = pages * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + headroom;
        if (::setrlimit(RLIMIT_AS, &cap) != 0)
            qFatal("cannot cap the address space");
    }
    // Puts back both saved limits when the scope ends, so code after the capped block runs without
    // the cap.
    ~AddressSpaceCap() { ::setrlimit(RLIMIT_AS, &saved_); }
    AddressSpaceCap(const AddressSpaceCap&) = delete;
    AddressSpaceCap& operator=(const AddressSpaceCap&) = delete;

  private:
    // Both soft and hard limits as they were before the cap, filled by getrlimit in the
    // constructor.
    rlimit saved_{};
};
#endif

// A port on which nothing listens: bound once by the system's choice, then let go.
quint16 closedPort() {
    // Binds an acceptor to loopback port 0. The system picks a free port, which is read back. The
    // acceptor is destroyed on return, so nothing listens on that port afterwards.
    boost::asio::io_context io;
    boost::asio::ip::tcp::acceptor acceptor(
        io, boost::asio::ip::tcp::endpoint(boost::asio::ip::address_v4::loopback(), 0));
    return acceptor.local_endpoint().port();
}

} // namespace

// Qt Test runs each slot; a slot named X_data supplies the rows, and QTest runs X once for each
// row.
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
    void resumedAgainAndAgain();
    void resumeGivesUpWithoutProgress();
    void resumeKeepsThePace();
    void bodyLargerThanAddressSpaceCap();
    void connectionReuse_data();
    void connectionReuse();
    void noRetryOnceReplyBegan();
    void otherPortClosesConnection();
    void connectionRefused();
    void connectTimeout();
    void secondDownloadRefusedWhileRunning();
};

// Each row pairs a scripted server reply with the expected outcome. The outcome covers the
// returned message, the file left on disk, the progress texts shown and the bar's maximum.
void TestHttpClient::download_data() {
    QTest::addColumn<ScriptedReply>("reply");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<int>("workInterval");     // ms
    QTest::addColumn<QByteArray>("oldFile");   // null: no file before
    QTest::addColumn<QString>("message");      // empty: the download succeeds
    QTest::addColumn<QByteArray>("fileAfter"); // null: no file after
    QTest::addColumn<QStringList>("texts");    // Label27, in order
    QTest::addColumn<int>("barMaximum");

    // Far above every body in these rows, so only the rows that set their own limit meet one.
    const qint64 noLimit = 2147483647;
    const QByteArray old = "old contents";
    const QByteArray big = pattern(150000);
    const QByteArray head150k = replyHead("200 OK", {"Content-Length: 150000"});
    const QByteArray chunkedHead = replyHead("200 OK", {"Transfer-Encoding: chunked"});
    // Three parts of 40000, 40001 and 40002 bytes, so whole is 120003 bytes; chunked is that body
    // in transfer-encoded form.
    const std::array parts{pattern(40000), pattern(40001), pattern(40002)};
    const QByteArray chunked = chunkedBody({parts[0], parts[1], parts[2]});
    const QByteArray whole = parts[0] + parts[1] + parts[2];

    // The server sends 50000-byte pieces, yet the expected counts step by 65536 (65536, 131072)
    // before the final 150000. "% 100" closes the run, and the bar maximum is the announced
    // length.
    QTest::newRow("length, in several blocks")
        << ScriptedReply(head150k)
               .send(big.left(50000))
               .pause(30)
               .send(big.mid(50000, 50000))
               .pause(30)
               .send(big.mid(100000))
        << noLimit << 0 << QByteArray() << QString() << big
        << QStringList{"% 0", "% 65536", "% 131072", "% 150000", "% 100"} << 150000;
    // Without a length the bar maximum stays 0 and every count shows "% 0"; the old file is
    // replaced by the decoded body.
    QTest::newRow("chunked")
        << ScriptedReply(chunkedHead).send(chunked.left(30000)).pause(30).send(chunked.mid(30000))
        << noLimit << 0 << old << QString() << whole << QStringList{"% 0", "% 0", "% 0", "% 100"}
        << 0;
    // No length and no chunking: the body ends when the server closes, and that close counts as
    // success here.
    QTest::newRow("until the server closes")
        << ScriptedReply(replyHead("200 OK") + whole).close() << noLimit << 0 << QByteArray()
        << QString() << whole << QStringList{"% 0", "% 0", "% 0", "% 100"} << 0;
    // An empty announced body gives no progress text at all and leaves the bar at 100, yet still
    // replaces the old file with an empty one.
    QTest::newRow("length 0: no events, empty file")
        << ScriptedReply(lengthReply("")) << noLimit << 0 << old << QString() << QByteArray("")
        << QStringList{} << 100;
    // The 5000-byte old file must end up exactly "new", so the result is a fresh 3-byte file and
    // not the old one overwritten from its start.
    QTest::newRow("longer old file replaced")
        << ScriptedReply(lengthReply("new")) << noLimit << 0 << QByteArray(5000, 'x') << QString()
        << QByteArray("new") << QStringList{"% 0", "% 3", "% 100"} << 3;
    // An error status fails with its status line as the message. The 20-byte page is still counted
    // in progress, and the old file stays as it was.
    QTest::newRow("404 with a page")
        << ScriptedReply(lengthReply("<html>missing</html>", "404 Not Found")) << noLimit << 0
        << old << QStringLiteral("HTTP/1.1 404 Not Found") << old
        << QStringList{"% 0", "% 20", "% 100"} << 20;
    // A redirect is reported as a failure and its Location is not followed; no file is created.
    QTest::newRow("301 not followed")
        << ScriptedReply(lengthReply("moved", "301 Moved Permanently", {"Location: /elsewhere"}))
        << noLimit << 0 << QByteArray() << QStringLiteral("HTTP/1.1 301 Moved Permanently")
        << QByteArray() << QStringList{"% 0", "% 5", "% 100"} << 5;
    // The status line comes back verbatim, with doubled and trailing spaces kept.
    QTest::newRow("status line as sent")
        << ScriptedReply(replyHead("503  Busy, try  later ", {"Content-Length: 0"})) << noLimit << 0
        << QByteArray() << QStringLiteral("HTTP/1.1 503  Busy, try  later ") << QByteArray()
        << QStringList{} << 100;
    // A connection closed before any reply byte gives the shared closedGracefully message and no
    // progress events.
    QTest::newRow("closed before the reply") << ScriptedReply().close() << noLimit << 0 << old
                                             << closedGracefully << old << QStringList{} << 100;
    // Only 500 of the announced 1000 bytes arrive before the close; the bar was set to 1000, yet
    // the old file is kept.
    QTest::newRow("closed after half the body")
        << ScriptedReply(replyHead("200 OK", {"Content-Length: 1000"}) + pattern(500)).close()
        << noLimit << 0 << old << closedGracefully << old << QStringList{"% 0", "% 100"} << 1000;
    // The close falls inside the chunked data (70000 of the encoded bytes), so no file is created.
    QTest::newRow("chunked body cut short")
        << ScriptedReply(chunkedHead + chunked.left(70000)).close() << noLimit << 0 << QByteArray()
        << closedGracefully << QByteArray() << QStringList{"% 0", "% 0", "% 100"} << 0;
    // The pause lets the 500 bytes reach the client before the reset, so the failure happens
    // mid-body.
    QTest::newRow("reset during the body")
        << ScriptedReply(replyHead("200 OK", {"Content-Length: 1000"}) + pattern(500))
               .pause(50)
               .reset()
        << noLimit << 0 << old
        << QStringLiteral("Socket Error # 10054\r\nConnection reset by peer.") << old
        << QStringList{"% 0", "% 100"} << 1000;
    // With the server silent after 100 bytes, the read time-out from quickSettings ends the
    // transfer.
    QTest::newRow("stalls in the body")
        << ScriptedReply(replyHead("200 OK", {"Content-Length: 1000"}) + pattern(100)).stall()
        << noLimit << 0 << old << QStringLiteral("Socket Error # 10060\r\nConnection timed out.")
        << old << QStringList{"% 0", "% 100"} << 1000;
    // A first line without an HTTP version is rejected before any progress is shown.
    QTest::newRow("garbage status line")
        << ScriptedReply("garbage\r\n\r\n") << noLimit << 0 << old
        << QStringLiteral("Invalid reply from the server: bad version") << old << QStringList{}
        << 100;
    // A 70000-byte header field exceeds the header limit, and the download fails before any body
    // byte.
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
    // Two 300000-byte chunks with the last five encoded bytes cut off, followed by a stall, so the
    // body never completes. The expected message is still the status line, with progress stopping
    // after two "% 0" texts.
    QTest::newRow("endless chunked error page")
        << ScriptedReply(replyHead("503 Busy", {"Transfer-Encoding: chunked"}) +
                         chunkedBody({pattern(300000), pattern(300000)}).chopped(5))
               .stall()
        << noLimit << 0 << QByteArray() << QStringLiteral("HTTP/1.1 503 Busy") << QByteArray()
        << QStringList{"% 0", "% 0", "% 100"} << 0;
    // A 65536-byte page is read to its end: the expected counts reach 65536 before the status line
    // is reported.
    QTest::newRow("error page of 64 KiB read whole")
        << ScriptedReply(lengthReply(pattern(65536), "404 Not Found")) << noLimit << 0 << old
        << QStringLiteral("HTTP/1.1 404 Not Found") << old << QStringList{"% 0", "% 65536", "% 100"}
        << 65536;
    // Nothing is sent after the connection is accepted, so the read time-out fails the request
    // with no events and no file.
    QTest::newRow("stalls before the reply")
        << ScriptedReply().stall() << noLimit << 0 << QByteArray()
        << QStringLiteral("Socket Error # 10060\r\nConnection timed out.") << QByteArray()
        << QStringList{} << 100;
    // The announced 2000 bytes exceed the limit of 1000, so the download fails from the header
    // alone, before any progress text.
    QTest::newRow("announced body over the limit")
        << ScriptedReply(lengthReply(pattern(2000))) << qint64(1000) << 0 << old
        << QStringLiteral("Reply body of 2000 bytes exceeds the limit of 1000 bytes") << old
        << QStringList{} << 100;
    // Without an announced length the check happens while reading: the decoded 120003 bytes pass
    // 100000, and the download fails after some progress.
    QTest::newRow("chunked body over the limit")
        << ScriptedReply(chunkedHead + chunked) << qint64(100000) << 0 << old
        << QStringLiteral("Reply body exceeds the limit of 100000 bytes") << old
        << QStringList{"% 0", "% 0", "% 100"} << 0;
    // A body of exactly the limit succeeds, so the limit is inclusive.
    QTest::newRow("body at the limit")
        << ScriptedReply(lengthReply(pattern(1000))) << qint64(1000) << 0 << QByteArray()
        << QString() << pattern(1000) << QStringList{"% 0", "% 1000", "% 100"} << 1000;
    // With a one-hour work interval every block lands inside a single work event, so only "% 0",
    // the full count and "% 100" appear. Compare the first row's three intermediate counts.
    QTest::newRow("fast blocks share a work event")
        << ScriptedReply(lengthReply(big)) << noLimit << 3600000 << QByteArray() << QString() << big
        << QStringList{"% 0", "% 150000", "% 100"} << 150000;
}

// Sets up an optional old file, a server that expects one request, settings from the row and a
// window bound to progress. It then compares the download's outcome, the file and the progress
// against the row.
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
    // A null oldFile means no file beforehand. A non-null empty array would still write an empty
    // file.
    if (!oldFile.isNull())
        dir.write(QStringLiteral("tavlin.rar"), oldFile);
    ScriptedHttpServer server;
    server.expect("/2026/tavlin.rar", reply);
    HttpSettings settings = quickSettings();
    settings.maxBodyBytes = limit;
    settings.workInterval = std::chrono::milliseconds(workInterval);
    HttpClient http(settings);
    RecordingWindow window;
    // The window records every progress event as text, which the checks below filter by prefix.
    bindTransferProgress(http, window);

    QCOMPARE(runDownload(http, server.url("/2026/tavlin.rar"), dosya), message);

    QCOMPARE(QFile::exists(dosya), !fileAfter.isNull());
    QCOMPARE(readWholeFile(dosya), fileAfter);
    QStringList shown;
    // Keeps only the part after the prefix, such as "% 65536".
    for (const QString& e : window.filtered(QStringLiteral("progress-text ")))
        shown << e.mid(QStringLiteral("progress-text ").size());
    QCOMPARE(shown, texts);
    QCOMPARE(window.progress.maximum(), barMaximum);
    // The folder must hold only the target file, hidden entries included, so no leftover partial
    // or temporary file passes.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             oldFile.isNull() && fileAfter.isNull() ? QStringList() : QStringList{"tavlin.rar"});
}

// The call passes its own cap of 65536 to DownloadFile. The rows show that the lower of the call's
// cap and the settings limit applies.
void TestHttpClient::callCap_data() {
    QTest::addColumn<ScriptedReply>("reply");
    QTest::addColumn<qint64>("settingsLimit");
    QTest::addColumn<QString>("message");
    const qint64 noLimit = 2147483647;
    QTest::newRow("announced over the call's cap")
        << ScriptedReply(lengthReply(pattern(65537))) << noLimit
        << QStringLiteral("Reply body of 65537 bytes exceeds the limit of 65536 bytes");
    // Two 40000-byte chunks add up to 80000 bytes, over the call's 65536, found while reading.
    QTest::newRow("chunked over the call's cap")
        << ScriptedReply(replyHead("200 OK", {"Transfer-Encoding: chunked"}) +
                         chunkedBody({pattern(40000), pattern(40000)}))
        << noLimit << QStringLiteral("Reply body exceeds the limit of 65536 bytes");
    // Exactly 65536 bytes succeeds, so the call's cap is inclusive like the settings limit.
    QTest::newRow("at the call's cap")
        << ScriptedReply(lengthReply(pattern(65536))) << noLimit << QString();
    // The settings limit of 1000 is lower than the call's 65536, so it is the one named in the
    // message.
    QTest::newRow("settings lower than the call's cap")
        << ScriptedReply(lengthReply(pattern(2000))) << qint64(1000)
        << QStringLiteral("Reply body of 2000 bytes exceeds the limit of 1000 bytes");
}

// Runs DownloadFile with a call cap of 65536 and captures its failure message through failureOf.
// The file must exist exactly when no failure was reported.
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

// Rows for the low-speed limit of 4096 bytes per second set in lowSpeed(). firstEventMs delays the
// first work event to show that time spent there is not counted.
void TestHttpClient::lowSpeed_data() {
    QTest::addColumn<ScriptedReply>("reply");
    QTest::addColumn<int>("firstEventMs"); // time the first work event takes
    QTest::addColumn<bool>("tooSlow");
    ScriptedReply body(replyHead("200 OK", {"Content-Length: 100000"}));
    for (int i = 0; i < 40; ++i)
        body.send(pattern(10)).pause(100);
    QTest::newRow("trickling body") << body.stall() << 0 << true;
    ScriptedReply header;
    // The header is sent one byte every 100 ms, so the limit applies before the body starts.
    for (char c : replyHead("200 OK", {"Content-Length: 10"}))
        header.send(QByteArray(1, c)).pause(100);
    QTest::newRow("trickling header") << header.stall() << 0 << true;
    // Two windows pass inside the first work event (a message box the operator leaves open).
    ScriptedReply steady(replyHead("200 OK", {"Content-Length: 524288"}));
    // Eight 65536-byte blocks make exactly the announced 524288 bytes, sent at about 640 KiB a
    // second.
    for (int i = 0; i < 8; ++i)
        steady.send(pattern(65536)).pause(100);
    // The first work event sleeps 2500 ms, longer than two 1-second windows, yet the steady row
    // must still succeed.
    QTest::newRow("time in a work event is not the transfer's") << steady << 2500 << false;
}

// Runs a download with the low-speed limit set to 4096 bytes in 1 s. It expects either success or
// the too-slow message naming the URL, with the file present only on success.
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
    // The window calls this hook on each message-processing round with a 1-based count; only the
    // first round sleeps.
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

// One row for each way a broken body is or is not taken up again. Each fetches as the logo is
// fetched: installed, and checked by nothing else, so a short or spliced file must never land.
void TestHttpClient::resume_data() {
    // Each row scripts the first reply and, if needed, the reply to the resumed request. It also
    // gives the expected If-Range value and Range start, the final message and how many times
    // progress begins.
    QTest::addColumn<ScriptedReply>("first");
    QTest::addColumn<ScriptedReply>("second"); // no steps: no second request expected
    QTest::addColumn<QByteArray>("ifRange");
    QTest::addColumn<qint64>("resumeAt"); // the second request's first byte
    QTest::addColumn<QString>("message"); // empty: the body arrives whole
    QTest::addColumn<int>("begins");      // begin events
    const QByteArray body = pattern(300000);
    const QByteArray etag = "ETag: \"v1\"";
    const QByteArray date = "Thu, 01 Jan 2026 00:00:00 GMT";
    const QByteArray lastModified = "Last-Modified: " + date;
    // A 200 reply with the given header fields and only the first at bytes of the 300000-byte
    // body, 120000 by default.
    const auto cut = [&](const QList<QByteArray>& fields, qsizetype at = 120000) {
        return ScriptedReply(replyHead("200 OK", fields) + body.left(at));
    };
    // A 206 reply whose Content-Length is the part's size and whose Content-Range is the given
    // range. Both are put ahead of the extra fields, which default to the strong ETag.
    const auto partial = [&](const QByteArray& range, const QByteArray& part,
                             QList<QByteArray> fields = {"ETag: \"v1\""}) {
        fields.prepend("Content-Range: bytes " + range);
        fields.prepend("Content-Length: " + QByteArray::number(part.size()));
        return ScriptedReply(replyHead("206 Partial Content", fields) + part);
    };
    const QByteArray length = "Content-Length: 300000";
    // The part from byte 120000 to the end, 180000 bytes, matching what cut leaves out.
    const ScriptedReply rest = partial("120000-299999/300000", body.mid(120000));
    const QString reset = QStringLiteral("Socket Error # 10054\r\nConnection reset by peer.");

    // begins 1 means the resumed part continues the same progress bar instead of starting a new
    // one.
    QTest::newRow("206 goes on after a reset")
        << cut({length, etag}).reset() << rest << QByteArray("\"v1\"") << qint64(120000)
        << QString() << 1;
    QTest::newRow("206 goes on after a close")
        << cut({length, etag}).close() << rest << QByteArray("\"v1\"") << qint64(120000)
        << QString() << 1;
    QTest::newRow("206 goes on after a read time-out")
        << cut({length, etag}).stall() << rest << QByteArray("\"v1\"") << qint64(120000)
        << QString() << 1;
    // Resumes from byte 10, so even a nearly empty first try is taken up again.
    QTest::newRow("taken up after its first bytes already")
        << cut({length, etag}, 10).reset() << partial("10-299999/300000", body.mid(10))
        << QByteArray("\"v1\"") << qint64(10) << QString() << 1;
    // With only Last-Modified, that date is sent in If-Range.
    QTest::newRow("Last-Modified without ETag")
        << cut({length, lastModified}).reset()
        << partial("120000-299999/300000", body.mid(120000), {lastModified}) << date
        << qint64(120000) << QString() << 1;
    // A weak ETag is passed over for If-Range, and the date is used instead.
    QTest::newRow("weak ETag: the date in If-Range")
        << cut({length, "ETag: W/\"v1\"", lastModified}).reset()
        << partial("120000-299999/300000", body.mid(120000), {"ETag: W/\"v1\"", lastModified})
        << date << qint64(120000) << QString() << 1;
    // With a weak ETag and no date there is no validator to send, so no second request is made.
    // The download fails with the reset.
    QTest::newRow("weak ETag alone: no resume")
        << cut({length, "ETag: W/\"v1\""}).reset() << ScriptedReply() << QByteArray() << qint64(0)
        << reset << 1;
    // Without any validator the break is final, and the reset message is returned.
    QTest::newRow("no validator: no resume")
        << cut({length}).reset() << ScriptedReply() << QByteArray() << qint64(0) << reset << 1;
    // A chunked reply has no total length, so a break in it is not resumed.
    QTest::newRow("no length: no resume")
        << ScriptedReply(replyHead("200 OK", {"Transfer-Encoding: chunked", etag}) +
                         chunkedBody({body}).left(120000))
               .reset()
        << ScriptedReply() << QByteArray() << qint64(0) << reset << 1;
    // A 200 to the range request restarts the body from byte 0; progress begins a second time.
    QTest::newRow("200 starts again")
        << cut({length, etag}).reset() << ScriptedReply(lengthReply(body, "200 OK", {etag}))
        << QByteArray("\"v1\"") << qint64(120000) << QString() << 2;
    // A 416 answer does not become the message: the download fails with the break that led to the
    // retry.
    QTest::newRow("416 fails as the break did")
        << cut({length, etag}).reset()
        << ScriptedReply(replyHead("416 Range Not Satisfiable", {"Content-Length: 0"}))
        << QByteArray("\"v1\"") << qint64(120000) << reset << 1;
    // A 206 starting at byte 0 instead of 120000 would splice the file, so it fails with the
    // original reset.
    QTest::newRow("206 from another first byte fails as the break did")
        << cut({length, etag}).reset() << partial("0-299999/300000", body) << QByteArray("\"v1\"")
        << qint64(120000) << reset << 1;
    // Content-Length 1000 does not match the 180000 bytes the range covers.
    QTest::newRow("206 whose length differs from its range fails as the break did")
        << cut({length, etag}).reset()
        << ScriptedReply(replyHead("206 Partial Content",
                                   {"Content-Length: 1000",
                                    "Content-Range: bytes 120000-299999/300000", etag}) +
                         body.mid(120000, 1000))
        << QByteArray("\"v1\"") << qint64(120000) << reset << 1;
    // The total of 400000 in Content-Range differs from the first reply's 300000.
    QTest::newRow("206 of another total fails as the break did")
        << cut({length, etag}).reset() << partial("120000-299999/400000", body.mid(120000))
        << QByteArray("\"v1\"") << qint64(120000) << reset << 1;
    // A range ending at 199999 would leave the file short of its 300000 bytes.
    QTest::newRow("206 ending before the end fails as the break did")
        << cut({length, etag}).reset() << partial("120000-199999/300000", body.mid(120000, 80000))
        << QByteArray("\"v1\"") << qint64(120000) << reset << 1;
    // A different ETag means a different file.
    QTest::newRow("206 with another ETag fails as the break did")
        << cut({length, etag}).reset()
        << partial("120000-299999/300000", body.mid(120000), {"ETag: \"v2\""})
        << QByteArray("\"v1\"") << qint64(120000) << reset << 1;
    // A different Last-Modified means a different file.
    QTest::newRow("206 with another Last-Modified fails as the break did")
        << cut({length, lastModified}).reset()
        << partial("120000-299999/300000", body.mid(120000),
                   {"Last-Modified: Fri, 02 Jan 2026 00:00:00 GMT"})
        << date << qint64(120000) << reset << 1;
    // The first request asked for the whole, so a 206 is an error reported by its status line,
    // with no retry.
    QTest::newRow("206 to a request for the whole fails with its status line")
        << partial("0-299999/300000", body) << ScriptedReply() << QByteArray() << qint64(0)
        << QStringLiteral("HTTP/1.1 206 Partial Content") << 1;
}

// Downloads into a folder that holds an old logo. The old file must survive every failure and be
// replaced only by the whole body. The checks also cover the second request's Range and If-Range
// lines and how progress began and ended.
void TestHttpClient::resume() {
    QFETCH(ScriptedReply, first);
    QFETCH(ScriptedReply, second);
    QFETCH(QByteArray, ifRange);
    QFETCH(qint64, resumeAt);
    QFETCH(QString, message);
    QFETCH(int, begins);
    const QByteArray body = pattern(300000);
    TempFolder dir;
    const QByteArray old = "old logo";
    dir.write(QStringLiteral("logo1024.png"), old);
    ScriptedHttpServer server;
    server.expect("/logo1024.png", first);
    // An empty ScriptedReply in the second column marks rows where no second request may arrive.
    if (!second.steps().empty())
        server.expect("/logo1024.png", second);
    HttpSettings settings = quickSettings();
    settings.resumePause = 10ms;
    HttpClient http(settings);
    RecordingWindow window;
    bindTransferProgress(http, window);

    QCOMPARE(failureOf([&] {
                 DownloadFile(http, server.url("/logo1024.png"),
                              dir.file(QStringLiteral("logo1024.png")), HttpClient::anySize,
                              Durability::Installed);
             }),
             message);
    QCOMPARE(dir.read(QStringLiteral("logo1024.png")), message.isEmpty() ? body : old);
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"logo1024.png"});
    const auto requests = server.requests();
    QCOMPARE(requests.size(), second.steps().empty() ? 1 : 2);
    // The resumed request must end with User-Agent, then Range from resumeAt, then If-Range with
    // the validator, then the blank line.
    if (requests.size() == 2)
        QVERIFY(requests[1].bytes.endsWith("User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"
                                           "Range: bytes=" +
                                           QByteArray::number(resumeAt) +
                                           "-\r\nIf-Range: " + ifRange + "\r\n\r\n"));
    QCOMPARE(window.filtered(QStringLiteral("progress-max")).size(), begins);
    const QStringList texts = window.filtered(QStringLiteral("progress-text"));
    // However many tries were made, "% 100" appears exactly once.
    QCOMPARE(texts.count(QStringLiteral("progress-text % 100")), 1);
    // On success the last count is the full 300000 before "% 100".
    if (message.isEmpty())
        QCOMPARE(texts.mid(texts.size() - 2),
                 (QStringList{"progress-text % 300000", "progress-text % 100"}));
}

// The same package cut five times, at different points and in different ways: each try goes on
// where the last broke, and the bar with it.
void TestHttpClient::resumedAgainAndAgain() {
    // Six requests for a 1000000-byte body, broken after 70000 bytes and then at each further cut.
    // Each later request must resume from the previous cut, on a new connection, while one
    // progress bar climbs without going back.
    const QByteArray body = pattern(1000000);
    const QList<qsizetype> cuts{70000, 200003, 410000, 655360, 900001, 1000000};
    const QByteArray etag = "ETag: \"paket-7\"";
    ScriptedHttpServer server;
    // chopped drops the last 930000 body bytes, so the 200 reply delivers only bytes 0 to 69999
    // before the reset.
    server.expect(
        "/2026/tavlin.rar",
        ScriptedReply(lengthReply(body, "200 OK", {etag}).chopped(body.size() - cuts[0])).reset());
    // Five 206 replies, one for each cut. For i = 0 the range is 70000-999999 and Content-Length
    // 930000, yet only 130003 bytes (up to 200003) are sent.
    for (qsizetype i = 0; i + 1 < cuts.size(); ++i) {
        const QByteArray range = QByteArray::number(cuts[i]) + "-999999/1000000";
        ScriptedReply reply(replyHead("206 Partial Content",
                                      {"Content-Length: " + QByteArray::number(1000000 - cuts[i]),
                                       "Content-Range: bytes " + range, etag}) +
                            body.mid(cuts[i], cuts[i + 1] - cuts[i]));
        // Breaks rotate by i % 3: close, stall, reset. The last reply (i = 4) is left whole and
        // carries the body to 1000000.
        const int kind = int(i % 3);
        if (i + 2 < cuts.size())
            kind == 0 ? reply.close() : kind == 1 ? reply.stall() : reply.reset();
        server.expect("/2026/tavlin.rar", reply);
    }
    TempFolder dir;
    HttpSettings settings = quickSettings();
    settings.resumePause = 10ms;
    HttpClient http(settings);
    RecordingWindow window;
    bindTransferProgress(http, window);

    QCOMPARE(
        runDownload(http, server.url("/2026/tavlin.rar"), dir.file(QStringLiteral("tavlin.rar"))),
        QString());

    QCOMPARE(dir.read(QStringLiteral("tavlin.rar")), body);
    const auto requests = server.requests();
    QCOMPARE(requests.size(), 6);
    QVERIFY(!requests[0].bytes.contains("Range:"));
    for (qsizetype i = 1; i < requests.size(); ++i) {
        QVERIFY(requests[i].bytes.endsWith("Range: bytes=" + QByteArray::number(cuts[i - 1]) +
                                           "-\r\nIf-Range: \"paket-7\"\r\n\r\n"));
        // Every break ends its connection, so request i arrives on connection i + 1.
        QCOMPARE(requests[i].connection, int(i + 1));
    }
    // One progress-max event: the five resumed tries continue the first bar.
    QCOMPARE(window.filtered(QStringLiteral("progress-max")).size(), 1);
    qint64 shown = -1;
    for (const QString& text : window.filtered(QStringLiteral("progress-text % ")).mid(0)) {
        const qint64 count = text.mid(QStringLiteral("progress-text % ").size()).toLongLong();
        // "% 100" marks the end rather than a count, so once counts pass 100 it is kept out of the
        // never-decreasing check.
        if (text != QStringLiteral("progress-text % 100") || shown < 100) {
            QVERIFY2(count >= shown, qPrintable(text));
            shown = count;
        }
    }
    QCOMPARE(window.progressText, QStringLiteral("% 100"));
    // The last count seen is the full 1000000 bytes.
    QCOMPARE(shown, qint64(1000000));
}

// Tries that bring nothing: after the third the download fails with the last one's failure.
void TestHttpClient::resumeGivesUpWithoutProgress() {
    // After 50000 of 200000 bytes the first reply resets. Three tries follow that bring no body
    // bytes: a reset, a 206 header closed at once, and a stall. The download then fails with the
    // stall's time-out, and no file is left.
    const QByteArray body = pattern(200000);
    const QByteArray etag = "ETag: \"v1\"";
    ScriptedHttpServer server;
    server.expect(
        "/2026/dll.rar",
        ScriptedReply(replyHead("200 OK", {"Content-Length: 200000", etag}) + body.left(50000))
            .reset());
    server.expect("/2026/dll.rar", ScriptedReply().reset());
    server.expect("/2026/dll.rar",
                  ScriptedReply(replyHead("206 Partial Content",
                                          {"Content-Length: 150000",
                                           "Content-Range: bytes 50000-199999/200000", etag}))
                      .close());
    server.expect("/2026/dll.rar", ScriptedReply().stall());
    TempFolder dir;
    HttpSettings settings = quickSettings();
    settings.resumePause = 10ms;
    HttpClient http(settings);

    QCOMPARE(runDownload(http, server.url("/2026/dll.rar"), dir.file(QStringLiteral("dll.rar"))),
             QStringLiteral("Socket Error # 10060\r\nConnection timed out."));
    QVERIFY(!dir.exists(QStringLiteral("dll.rar")));
    QCOMPARE(server.requests().size(), 4);
}

// A line that breaks after a trickle each time is as slow as one that trickles: the pauses
// count for the pace, and the low-speed limit ends the tries.
void TestHttpClient::resumeKeepsThePace() {
    // The first reply brings 3000 bytes and the resumed one 100, each followed by a reset. The 400
    // ms resume pauses count toward the 1 s window, and 3100 bytes is under 4096. The download
    // therefore fails as too slow after two requests instead of resuming again.
    const QByteArray body = pattern(200000);
    const QByteArray etag = "ETag: \"v1\"";
    ScriptedHttpServer server;
    server.expect(
        "/2026/dll.rar",
        ScriptedReply(replyHead("200 OK", {"Content-Length: 200000", etag}) + body.left(3000))
            .reset());
    server.expect("/2026/dll.rar",
                  ScriptedReply(replyHead("206 Partial Content",
                                          {"Content-Length: 197000",
                                           "Content-Range: bytes 3000-199999/200000", etag}) +
                                body.mid(3000, 100))
                      .reset());
    TempFolder dir;
    HttpSettings settings = quickSettings();
    settings.lowSpeedBytes = 4096;
    settings.lowSpeedTime = 1s;
    settings.resumePause = 400ms;
    HttpClient http(settings);
    const QString url = server.url("/2026/dll.rar");

    QCOMPARE(runDownload(http, url, dir.file(QStringLiteral("dll.rar"))),
             QStringLiteral("The transfer of \"%1\" is too slow: fewer than 4096 bytes arrived in "
                            "1 s")
                 .arg(url));
    QCOMPARE(server.requests().size(), 2);
}

// Downloads 512 MiB while the process may grow by only 256 MiB of address space, so the body
// cannot be held whole in memory. The file is then checked block by block, outside the cap.
void TestHttpClient::bodyLargerThanAddressSpaceCap() {
#ifdef _WIN32
    QSKIP("Windows has no address-space limit to set for one process");
#else
    const QByteArray block = pattern(64 * 1024);
    // 8192 blocks of 65536 bytes make 536870912 bytes.
    const qint64 blocks = 8192; // 512 MiB, twice what the process may take
    TempFolder dir;
    const QString dosya = dir.file(QStringLiteral("tavlin.rar"));
    ScriptedHttpServer server;
    server.expect("/2026/tavlin.rar",
                  ScriptedReply(replyHead("200 OK", {"Content-Length: " +
                                                     QByteArray::number(blocks * block.size())}))
                      .repeat(block, blocks));
    HttpSettings settings = quickSettings();
    // The 20 ms work interval keeps progress events frequent during the long transfer.
    settings.readTimeout = 20s; // the machine may be busy
    settings.workInterval = 20ms;
    HttpClient http(settings);
    RecordingWindow window;
    bindTransferProgress(http, window);
    QString message;
    {
        // The cap lasts only for this block, so the checks below run with the saved limit
        // restored.
        AddressSpaceCap cap(256 * 1024 * 1024);
        message = runDownload(http, server.url("/2026/tavlin.rar"), dosya);
    }
    QCOMPARE(message, QString());
    QCOMPARE(QFileInfo(dosya).size(), blocks * block.size());
    QFile file(dosya);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Comparing 64 KiB at a time keeps the test itself from reading 512 MiB into memory.
    for (qint64 i = 0; i < blocks; ++i)
        if (file.read(block.size()) != block)
            QFAIL(qPrintable(QStringLiteral("block %1 differs").arg(i)));
#endif
}

// Each row scripts the first reply and gives how many connections the server saw end before the
// second request. It also gives which connection the second request must use.
void TestHttpClient::connectionReuse_data() {
    QTest::addColumn<ScriptedReply>("firstReply");
    QTest::addColumn<int>("endedBeforeSecond");
    QTest::addColumn<int>("secondConnection");
    QTest::newRow("kept alive") << ScriptedReply(lengthReply("one")) << 0 << 1;
    // Connection: close ends the first connection, so the second request opens connection 2.
    QTest::newRow("Connection: close")
        << ScriptedReply(lengthReply("one", "200 OK", {"Connection: close"})) << 1 << 2;
    // An HTTP/1.0 reply without keep-alive is treated the same as Connection: close.
    QTest::newRow("HTTP/1.0 reply")
        << ScriptedReply("HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\r\none") << 1 << 2;
    // The server drops the idle connection; the request that finds it closed goes again.
    QTest::newRow("closed while idle, sent again")
        << ScriptedReply(lengthReply("one")).close() << 1 << 2;
}

// Fetches /a and then /b with one client, checking whether /b reused the first connection or
// opened a second.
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
    // QTRY_COMPARE polls until the server has seen the expected number of connections end. The
    // second request therefore meets a connection that is already closed, not one about to close.
    QTRY_COMPARE(server.connectionsEnded(), endedBeforeSecond);
    QCOMPARE(runDownload(http, server.url("/b"), dir.file(QStringLiteral("b"))), QString());

    QCOMPARE(dir.read(QStringLiteral("b")), QByteArray("two"));
    const auto requests = server.requests();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests[0].connection, 1);
    QCOMPARE(requests[1].connection, secondConnection);
    // The accepted count equals the second connection's number, so a reused connection means no
    // second accept.
    QCOMPARE(server.connectionsAccepted(), secondConnection);
}

// /b closes after 5 of 10 announced bytes on a reused connection. Because part of the reply had
// arrived, the request is not sent again: the server sees 2 requests and no file is made.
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

// Fetches from one server, then another, then the first again. Switching servers ends the first
// connection, so /c arrives on a new connection 2.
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

// Connects to a port nobody listens on. The refusal message returns before any progress event is
// recorded, and no file is created.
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

// Connects to a listener whose queue is full, so the 300 ms connect time-out is what ends the
// attempt.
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

// A second download is started from inside the first one's first work event. It must be refused
// while the outer download completes, and the client must no longer be busy afterwards.
void TestHttpClient::secondDownloadRefusedWhileRunning() {
    TempFolder dir;
    ScriptedHttpServer server;
    const QByteArray body = pattern(200000);
    server.expect("/2026/tavlin.rar", lengthReply(body));
    HttpClient http(quickSettings());
    RecordingWindow window;
    bindTransferProgress(http, window);
    QString nested;
    // Runs only on the first message-processing round, while the outer transfer is still in
    // progress.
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
    // Busy is cleared once the outer download returns, even after the refused nested attempt.
    QVERIFY(!http.isBusy());
}

// Runs the tests without a GUI application; the moc include is needed because the Q_OBJECT class
// is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestHttpClient)
#include "test_httpclient.moc"
