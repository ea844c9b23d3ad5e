// The texts of socket failures, in the numbers and words of Windows sockets.

#include "net/socketerror.h"
#include "platform/syserror.h"

#include <QTest>

#include <cerrno>
#include <cstring>

class TestSocketError : public QObject {
    Q_OBJECT
  private slots:
    void socketErrorTexts_data();
    void socketErrorTexts();
};

void TestSocketError::socketErrorTexts_data() {
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("message");
#ifdef _WIN32
    // Windows hands out its own numbers: Winsock's, or for overlapped sockets the general codes.
    QTest::newRow("refused") << 10061 << "Socket Error # 10061\r\nConnection refused.";
    QTest::newRow("refused, overlapped") << 1225 << "Socket Error # 10061\r\nConnection refused.";
    QTest::newRow("timed out") << 10060 << "Socket Error # 10060\r\nConnection timed out.";
    QTest::newRow("no route") << 1232 << "Socket Error # 10065\r\nNo route to host.";
    QTest::newRow("reset, overlapped") << 64 << "Socket Error # 10054\r\nConnection reset by peer.";
    QTest::newRow("no Winsock counterpart")
        << 1 << QStringLiteral("Socket Error # 1\r\n%1.").arg(platform::SysError(1).text());
#else
    QTest::newRow("refused") << ECONNREFUSED << "Socket Error # 10061\r\nConnection refused.";
    QTest::newRow("timed out") << ETIMEDOUT << "Socket Error # 10060\r\nConnection timed out.";
    QTest::newRow("no route") << EHOSTUNREACH << "Socket Error # 10065\r\nNo route to host.";
    QTest::newRow("reset") << ECONNRESET << "Socket Error # 10054\r\nConnection reset by peer.";
    QTest::newRow("no Windows counterpart") << EIO
                                            << QStringLiteral("Socket Error # %1\r\n%2.")
                                                   .arg(EIO)
                                                   .arg(QString::fromLocal8Bit(strerror(EIO)));
#endif
}

void TestSocketError::socketErrorTexts() {
    QFETCH(int, error);
    QFETCH(QString, message);
    QCOMPARE(socketErrorMessageForErrno(error), message);
    QCOMPARE(socketErrorMessage(winsock::HostNotFound),
             QStringLiteral("Socket Error # 11001\r\nHost not found."));
}

QTEST_GUILESS_MAIN(TestSocketError)
#include "test_socketerror.moc"
