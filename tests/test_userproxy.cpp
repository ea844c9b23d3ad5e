// Only on Windows: the current user's proxy settings live in the registry, where Windows's own
// settings dialog keeps them.
//
// The system's proxy on Windows: the settings are written as Windows writes them (the
// DefaultConnectionSettings value of the user's Internet Settings), and a download that follows
// the system's settings goes through the relay proxy they name, or past it as their bypass list
// says.

#include "net/downloadfile.h"
#include "net/httpclient.h"
#include "support/httptesting.h"
#include "support/relayproxy.h"
#include "support/scriptedhttpserver.h"
#include "support/tempfolder.h"
#include "support/testcertificates.h"
#include "support/testhelpers.h"

#include <QTest>

#include <windows.h>

namespace {

using namespace std::chrono_literals;

const wchar_t* const connectionsKey =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Connections";
const wchar_t* const settingsValue = L"DefaultConnectionSettings";

void appendDword(QByteArray& bytes, quint32 value) {
    for (int i = 0; i < 4; ++i)
        bytes += char((value >> (8 * i)) & 0xFF);
}

void appendText(QByteArray& bytes, const QByteArray& text) {
    appendDword(bytes, quint32(text.size()));
    bytes += text;
}

// The value as Windows writes it: a version, a counter, the flags (1 direct, 2 a fixed proxy),
// then the proxy list, the bypass list and the script's URL, each after its length.
QByteArray connectionSettings(const QByteArray& proxy, const QByteArray& bypass) {
    QByteArray bytes;
    appendDword(bytes, 0x46);
    appendDword(bytes, 0);
    appendDword(bytes, proxy.isEmpty() ? 1 : 3);
    appendText(bytes, proxy);
    appendText(bytes, bypass);
    appendText(bytes, QByteArray());
    return bytes + QByteArray(32, '\0');
}

// The user's connection settings as a row gives them, and back as they were when it ends.
class UserProxySettings {
  public:
    explicit UserProxySettings(const QByteArray& value) {
        if (::RegCreateKeyExW(HKEY_CURRENT_USER, connectionsKey, 0, nullptr, 0,
                              KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key_, nullptr) != 0)
            qFatal("cannot open the user's Internet Settings");
        DWORD size = 0;
        if (::RegQueryValueExW(key_, settingsValue, nullptr, nullptr, nullptr, &size) == 0) {
            saved_.resize(qsizetype(size));
            ::RegQueryValueExW(key_, settingsValue, nullptr, nullptr,
                               reinterpret_cast<BYTE*>(saved_.data()), &size);
            hadValue_ = true;
        }
        set(value);
    }
    ~UserProxySettings() {
        if (hadValue_)
            set(saved_);
        else
            ::RegDeleteValueW(key_, settingsValue);
        ::RegCloseKey(key_);
    }
    UserProxySettings(const UserProxySettings&) = delete;
    UserProxySettings& operator=(const UserProxySettings&) = delete;

  private:
    void set(const QByteArray& value) {
        if (::RegSetValueExW(key_, settingsValue, 0, REG_BINARY,
                             reinterpret_cast<const BYTE*>(value.constData()),
                             DWORD(value.size())) != 0)
            qFatal("cannot write the user's Internet Settings");
    }
    HKEY key_ = nullptr;
    QByteArray saved_;
    bool hadValue_ = false;
};

} // namespace

class TestUserProxy : public QObject {
    Q_OBJECT
  private slots:
    void systemSettings_data();
    void systemSettings();

  private:
    TestCa ca_{"tvayarlar test CA"};
};

void TestUserProxy::systemSettings_data() {
    QTest::addColumn<bool>("secure");
    QTest::addColumn<QByteArray>("proxy"); // %1: the relay's port
    QTest::addColumn<QByteArray>("bypass");
    QTest::addColumn<QByteArray>("seen"); // the start of the relay's request; empty: none
    QTest::newRow("http through the proxy")
        << false << QByteArray("127.0.0.1:%1") << QByteArray("<-loopback>")
        << QByteArray("GET http://127.0.0.1:");
    QTest::newRow("https through the proxy for https")
        << true << QByteArray("http=127.0.0.1:1;https=127.0.0.1:%1")
        << QByteArray("*.example;<-loopback>") << QByteArray("CONNECT 127.0.0.1:");
    QTest::newRow("loopback goes straight as on Windows")
        << false << QByteArray("127.0.0.1:%1") << QByteArray() << QByteArray();
    QTest::newRow("the bypass list names the server")
        << true << QByteArray("127.0.0.1:%1") << QByteArray("<-loopback>;127.0.0.*")
        << QByteArray();
}

void TestUserProxy::systemSettings() {
    QFETCH(bool, secure);
    QFETCH(QByteArray, proxy);
    QFETCH(QByteArray, bypass);
    QFETCH(QByteArray, seen);
    RelayProxy relay;
    auto server = secure ? std::make_unique<ScriptedHttpServer>(ca_.issue("IP:127.0.0.1"))
                         : std::make_unique<ScriptedHttpServer>();
    const QByteArray body = pattern(100000);
    server->expect("/2026/tavlin.rar", lengthReply(body));
    const UserProxySettings settings(
        connectionSettings(proxy.replace("%1", QByteArray::number(relay.port())), bypass));
    TempFolder dir;
    dir.write(QStringLiteral("ca.pem"), ca_.certificatePem());
    HttpSettings http = quickSettings();
    http.connectTimeout = 5s;
    http.readTimeout = 5s;
    http.caFile = dir.file(QStringLiteral("ca.pem"));
    http.proxy.source = ProxySetting::Source::System;
    HttpClient client(http);

    QCOMPARE(runDownload(client, server->url("/2026/tavlin.rar"),
                         dir.file(QStringLiteral("tavlin.rar"))),
             QString());
    QCOMPARE(dir.read(QStringLiteral("tavlin.rar")), body);
    const auto requests = relay.requests();
    QCOMPARE(requests.size(), seen.isEmpty() ? 0 : 1);
    if (!seen.isEmpty())
        QVERIFY2(requests[0].startsWith(seen + QByteArray::number(server->port())),
                 requests[0].constData());
}

QTEST_GUILESS_MAIN(TestUserProxy)
#include "test_userproxy.moc"
