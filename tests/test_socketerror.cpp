// The texts of socket failures, in the numbers and words of Windows sockets.

#include "config/language.h"
#include "net/socketerror.h"
#include "platform/syserror.h"

#include <QTest>

#include <cerrno>
#include <cstring>

class TestSocketError : public QObject {
    Q_OBJECT
  private slots:
    // Runs after each case, so the Turkish language set in turkishTexts does not carry over into
    // later cases.
    void cleanup() { installLanguage(platform::Language::English); }
    void socketErrorTexts_data();
    void socketErrorTexts();
    void turkishTexts_data();
    void turkishTexts();
};

// Each row gives a platform error code and the message it must produce, always headed by the
// Windows socket number.
void TestSocketError::socketErrorTexts_data() {
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("message");
#ifdef _WIN32
    // Windows hands out its own numbers: Winsock's, or for overlapped sockets the general codes.
    QTest::newRow("refused") << 10061 << "Socket Error # 10061\r\nConnection refused.";
    // The overlapped code 1225 is reported under the Winsock number 10061 with the same text; 1232
    // and 64 map the same way to 10065 and 10054.
    QTest::newRow("refused, overlapped") << 1225 << "Socket Error # 10061\r\nConnection refused.";
    QTest::newRow("timed out") << 10060 << "Socket Error # 10060\r\nConnection timed out.";
    QTest::newRow("no route") << 1232 << "Socket Error # 10065\r\nNo route to host.";
    QTest::newRow("reset, overlapped") << 64 << "Socket Error # 10054\r\nConnection reset by peer.";
    // A code with no Winsock number keeps its own number, followed by the system's text for it and
    // a full stop.
    QTest::newRow("no Winsock counterpart")
        << 1 << QStringLiteral("Socket Error # 1\r\n%1.").arg(platform::SysError(1).text());
#else
    // POSIX errno values are reported under the Windows numbers, such as ECONNREFUSED as 10061.
    QTest::newRow("refused") << ECONNREFUSED << "Socket Error # 10061\r\nConnection refused.";
    QTest::newRow("timed out") << ETIMEDOUT << "Socket Error # 10060\r\nConnection timed out.";
    QTest::newRow("no route") << EHOSTUNREACH << "Socket Error # 10065\r\nNo route to host.";
    QTest::newRow("reset") << ECONNRESET << "Socket Error # 10054\r\nConnection reset by peer.";
    // EIO has no Windows number, so its own value and strerror's text appear instead.
    QTest::newRow("no Windows counterpart") << EIO
                                            << QStringLiteral("Socket Error # %1\r\n%2.")
                                                   .arg(EIO)
                                                   .arg(QString::fromLocal8Bit(strerror(EIO)));
#endif
}

void TestSocketError::socketErrorTexts() {
    QFETCH(int, error);
    QFETCH(QString, message);
    // Here the shown text must equal the English one.
    QCOMPARE(socketErrorMessageForErrno(error).shown(), message);
    QCOMPARE(socketErrorMessageForErrno(error).english(), message);
    // Looked up by its Winsock name rather than a platform code, host not found gives 11001 in
    // every row.
    QCOMPARE(socketErrorMessage(winsock::HostNotFound).shown(),
             QStringLiteral("Socket Error # 11001\r\nHost not found."));
}

void TestSocketError::turkishTexts_data() {
    QTest::addColumn<int>("winsock");
    QTest::addColumn<QString>("turkish");
    QTest::addColumn<QString>("english");
    QTest::newRow("refused") << 10061 << "Yuva Hatası # 10061\r\nBağlantı reddedildi."
                             << "Socket Error # 10061\r\nConnection refused.";
    QTest::newRow("timed out") << 10060 << "Yuva Hatası # 10060\r\nBağlantı zaman aşımına uğradı."
                               << "Socket Error # 10060\r\nConnection timed out.";
    QTest::newRow("no route") << 10065 << "Yuva Hatası # 10065\r\nAna bilgisayara yol yok."
                              << "Socket Error # 10065\r\nNo route to host.";
    QTest::newRow("reset") << 10054 << "Yuva Hatası # 10054\r\nBağlantı karşı tarafça sıfırlandı."
                           << "Socket Error # 10054\r\nConnection reset by peer.";
    QTest::newRow("host not found") << 11001 << "Yuva Hatası # 11001\r\nAna bilgisayar bulunamadı."
                                    << "Socket Error # 11001\r\nHost not found.";
    // A number with no known text still gets its header line and CRLF, with nothing after them.
    QTest::newRow("a number without a text") << 10099 << "Yuva Hatası # 10099\r\n"
                                             << "Socket Error # 10099\r\n";
}

// Under Turkish the operator reads the same number in Turkish words; the log keeps the English.
void TestSocketError::turkishTexts() {
    QFETCH(int, winsock);
    QFETCH(QString, turkish);
    QFETCH(QString, english);
    // Only shown() follows the installed language; english() stays English for the log.
    installLanguage(platform::Language::Turkish);
    const Text text = socketErrorMessage(winsock);
    QCOMPARE(text.shown(), turkish);
    QCOMPARE(text.english(), english);
    // The text for a graceful close has no number line in either language.
    QCOMPARE(closedGracefullyText().shown(), QStringLiteral("Bağlantı düzgün biçimde kapatıldı."));
    QCOMPARE(closedGracefullyText().english(), QStringLiteral("Connection Closed Gracefully."));
}

QTEST_GUILESS_MAIN(TestSocketError)
#include "test_socketerror.moc"
