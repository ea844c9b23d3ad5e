// Where a request's proxy comes from, by the rules of each source: the configuration's value,
// the environment as curl reads it, the proxy and bypass lists of the Windows settings, and a
// proxy's 407 answer.

#include "common/failure.h"
#include "net/httprequest.h"
#include "net/noproxy.h"
#include "net/proxyauth.h"
#include "net/proxyenvironment.h"
#include "net/proxyserver.h"
#include "net/resumerules.h"
#include "net/windowsproxylist.h"
#include "support/testhelpers.h"

#include <QMap>
#include <QTest>

Q_DECLARE_METATYPE(ProxyServer)
Q_DECLARE_METATYPE(std::optional<ProxyServer>)

namespace {

using OptionalProxy = std::optional<ProxyServer>;

OptionalProxy proxy(const char* host, quint16 port, const char* user = "",
                    const char* password = "") {
    return ProxyServer{QString::fromUtf8(host), port, QString::fromUtf8(user),
                       QString::fromUtf8(password)};
}

QString describe(const OptionalProxy& p) {
    return p ? proxyUrl(*p) : QStringLiteral("direct");
}

} // namespace

class TestProxyRules : public QObject {
    Q_OBJECT
  private slots:
    void configuredValue_data();
    void configuredValue();
    void shownValue_data();
    void shownValue();
    void noProxy_data();
    void noProxy();
    void environment_data();
    void environment();
    void windowsLists_data();
    void windowsLists();
    void authSchemes_data();
    void authSchemes();
    void resumePauses();
};

void TestProxyRules::configuredValue_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("source"); // ProxySetting::Source, -1: refused
    QTest::addColumn<OptionalProxy>("fixed");
    const int refused = -1;
    const int fixed = int(ProxySetting::Source::Fixed);
    QTest::newRow("empty: the system's")
        << "" << int(ProxySetting::Source::System) << OptionalProxy();
    QTest::newRow("none") << "none" << int(ProxySetting::Source::Direct) << OptionalProxy();
    QTest::newRow("host and port") << "http://10.0.0.1:3128" << fixed << proxy("10.0.0.1", 3128);
    QTest::newRow("with credentials, slash at the end")
        << "http://ayse:gizli@proxy.magaza:8080/" << fixed
        << proxy("proxy.magaza", 8080, "ayse", "gizli");
    QTest::newRow("encoded password with @ and :, IPv6")
        << "HTTP://u%20v:p%40s%3Aw@[fd00::1]:3128" << fixed
        << proxy("fd00::1", 3128, "u v", "p@s:w");
    QTest::newRow("user without password") << "http://u@h:1" << fixed << proxy("h", 1, "u");
    for (const char* bad : {"10.0.0.1:3128", "http://h", "https://h:443", "socks5://h:1080",
                            "http://h:0", "http://h:65536", "http://h:80x", "http://:p@h:1",
                            "http://h:1/path", " http://h:1", "http://a b:1", "NONE"})
        QTest::newRow(bad) << QString::fromLatin1(bad) << refused << OptionalProxy();
}

void TestProxyRules::configuredValue() {
    QFETCH(QString, value);
    QFETCH(int, source);
    QFETCH(OptionalProxy, fixed);
    if (source < 0) {
        const QString message = failureOf([&] { proxySettingOf(value); });
        QCOMPARE(message, QStringLiteral("http.proxy must be \"none\", http://host:port or "
                                         "http://user:password@host:port"));
        return;
    }
    const ProxySetting setting = proxySettingOf(value);
    QCOMPARE(int(setting.source), source);
    if (fixed) {
        QCOMPARE(setting.fixed, *fixed);
        // What the configuration command stores reads back as the same proxy.
        QCOMPARE(proxySettingOf(proxyUrl(*fixed)).fixed, *fixed);
    }
}

void TestProxyRules::shownValue_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("shown");
    QTest::newRow("not set") << ""
                             << "not set (the system's settings)";
    QTest::newRow("none") << "none"
                          << "none (straight to the server)";
    QTest::newRow("no credentials") << "http://10.0.0.1:3128/"
                                    << "http://10.0.0.1:3128";
    QTest::newRow("password hidden") << "http://ayse:gizli%40123@[::1]:8080"
                                     << "http://ayse:****@[::1]:8080";
    QTest::newRow("user alone") << "http://ayse@h:8080"
                                << "http://ayse@h:8080";
}

void TestProxyRules::shownValue() {
    QFETCH(QString, value);
    QFETCH(QString, shown);
    QCOMPARE(shownProxyValue(value), shown);
}

// curl's rules: no name is resolved, a domain names its sub-domains, addresses match by network.
void TestProxyRules::noProxy_data() {
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("names");
    QTest::newRow("empty list") << ""
                                << "h" << false;
    QTest::newRow("asterisk alone") << "*"
                                    << "anything.example" << true;
    QTest::newRow("asterisk among others is no wildcard") << "a,*"
                                                          << "b" << false;
    QTest::newRow("exact name, any case") << "Updates.Example"
                                          << "updates.example" << true;
    QTest::newRow("sub-domain") << "example.com"
                                << "www.example.com" << true;
    QTest::newRow("leading dot, the domain itself") << ".example.com"
                                                    << "example.com" << true;
    QTest::newRow("not a sub-domain") << "example.com"
                                      << "nonexample.com" << false;
    QTest::newRow("trailing dots") << "example.com."
                                   << "www.example.com." << true;
    QTest::newRow("second entry, blanks and commas") << " a.example ,, b.example "
                                                     << "b.example" << true;
    QTest::newRow("blank-separated") << "a.example b.example"
                                     << "b.example" << true;
    QTest::newRow("names are not resolved") << "localhost"
                                            << "127.0.0.1" << false;
    QTest::newRow("port in an entry matches no host") << "h:8080"
                                                      << "h" << false;
    QTest::newRow("equal address") << "10.0.0.1"
                                   << "10.0.0.1" << true;
    QTest::newRow("address in network") << "127.0.0.0/8"
                                        << "127.1.2.3" << true;
    QTest::newRow("address outside network") << "192.168.1.0/24"
                                             << "192.168.2.1" << false;
    QTest::newRow("address against a name") << "example.com"
                                            << "10.0.0.1" << false;
    QTest::newRow("IPv6, brackets in the entry") << "[::1]"
                                                 << "::1" << true;
    QTest::newRow("IPv6 network") << "fd00::/8"
                                  << "fd12::5" << true;
    QTest::newRow("IPv6 outside network") << "fd00::/8"
                                          << "fe80::1" << false;
    QTest::newRow("IPv4 entry, IPv6 host") << "0.0.0.0/0"
                                           << "::1" << false;
}

void TestProxyRules::noProxy() {
    QFETCH(QString, list);
    QFETCH(QString, host);
    QFETCH(bool, names);
    QCOMPARE(noProxyNames(list, host), names);
}

void TestProxyRules::environment_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QStringList>("variables"); // name=value
    QTest::addColumn<OptionalProxy>("expected");
    QTest::addColumn<QString>("message");
    const QString http = QStringLiteral("http://updates.example/2026/tavlin.rar");
    const QString https = QStringLiteral("https://updates.example/2026/tavlin.rar");
    const auto row = [](const char* name, const QString& url, const QStringList& variables,
                        const OptionalProxy& expected, const QString& message = QString()) {
        QTest::newRow(name) << url << variables << expected << message;
    };
    row("nothing set", http, {}, std::nullopt);
    row("http_proxy", http, {"http_proxy=http://p:3128"}, proxy("p", 3128));
    row("without scheme or port: curl's 1080", http, {"http_proxy=p"}, proxy("p", 1080));
    row("credentials", http, {"http_proxy=http://u:s%3Ar@p:1/"}, proxy("p", 1, "u", "s:r"));
    row("HTTP_PROXY never", http, {"HTTP_PROXY=http://p:1"}, std::nullopt);
    row("https_proxy for https", https, {"https_proxy=p:2", "http_proxy=q:1"}, proxy("p", 2));
    row("HTTPS_PROXY for https", https, {"HTTPS_PROXY=p:2"}, proxy("p", 2));
    row("lower case first", https, {"https_proxy=p:2", "HTTPS_PROXY=q:3"}, proxy("p", 2));
    row("http_proxy not for https", https, {"http_proxy=p:1"}, std::nullopt);
    row("all_proxy", https, {"all_proxy=p:4"}, proxy("p", 4));
    row("ALL_PROXY", http, {"ALL_PROXY=p:4"}, proxy("p", 4));
    row("the scheme's own first", http, {"all_proxy=q:4", "http_proxy=p:1"}, proxy("p", 1));
    row("empty counts as not set", https, {"https_proxy=", "HTTPS_PROXY=p:2"}, proxy("p", 2));
    row("no_proxy names the host", http, {"http_proxy=p:1", "no_proxy=example"}, std::nullopt);
    row("NO_PROXY", http, {"http_proxy=p:1", "NO_PROXY=*"}, std::nullopt);
    row("no_proxy first", http, {"http_proxy=p:1", "no_proxy=other", "NO_PROXY=*"}, proxy("p", 1));
    row("socks refused", http, {"http_proxy=socks5://u:geheim@p:1080"}, std::nullopt,
        "The environment variable http_proxy does not name an http proxy (http://host:port)");
    row("https proxy refused", https, {"ALL_PROXY=https://p:443"}, std::nullopt,
        "The environment variable ALL_PROXY does not name an http proxy (http://host:port)");
    row("refused only when used", https, {"http_proxy=socks5://p:1"}, std::nullopt);
}

void TestProxyRules::environment() {
    QFETCH(QString, url);
    QFETCH(QStringList, variables);
    QFETCH(OptionalProxy, expected);
    QFETCH(QString, message);
    QMap<QString, QString> set;
    for (const QString& v : variables)
        set.insert(v.section(QLatin1Char('='), 0, 0), v.section(QLatin1Char('='), 1));
    const EnvironmentLookup lookup = [&](const char* name) {
        return set.value(QString::fromLatin1(name));
    };
    OptionalProxy found;
    QCOMPARE(failureOf([&] { found = proxyFromEnvironment(parseHttpUrl(url), lookup); }), message);
    QCOMPARE(describe(found), describe(expected));
}

void TestProxyRules::windowsLists_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("proxyList");
    QTest::addColumn<QString>("bypassList");
    QTest::addColumn<OptionalProxy>("expected");
    const QString http = QStringLiteral("http://updates.example:8080/2026/");
    const QString https = QStringLiteral("https://updates.example/2026/");
    const auto row = [](const char* name, const QString& url, const char* proxies,
                        const char* bypass, const OptionalProxy& expected) {
        QTest::newRow(name) << url << QString::fromLatin1(proxies) << QString::fromLatin1(bypass)
                            << expected;
    };
    row("none", http, "", "", std::nullopt);
    row("one for all", https, "10.0.0.1:3128", "", proxy("10.0.0.1", 3128));
    row("port 80 when none", http, "proxy", "", proxy("proxy", 80));
    row("with scheme", http, "http://proxy:81", "", proxy("proxy", 81));
    row("per scheme: http", http, "http=a:1;https=b:2;ftp=c:3", "", proxy("a", 1));
    row("per scheme: https", https, "http=a:1; https=b:2", "", proxy("b", 2));
    row("no entry for the scheme", https, "http=a:1;socks=s:1080", "", std::nullopt);
    row("first of several", http, "a:1 b:2", "", proxy("a", 1));
    row("bypassed by name", http, "p:1", "updates.example", std::nullopt);
    row("bypassed by wildcard", http, "p:1", "*.EXAMPLE;10.*", std::nullopt);
    row("leading dot", http, "p:1", ".example", std::nullopt);
    row("wildcard in the middle", http, "p:1", "upd*ple", std::nullopt);
    row("other host", http, "p:1", "*.other.example", proxy("p", 1));
    row("port must match", http, "p:1", "updates.example:8080", std::nullopt);
    row("other port", http, "p:1", "updates.example:80", proxy("p", 1));
    row("scheme must match", https, "p:1", "http://updates.example", proxy("p", 1));
    row("<local> is for names without a dot", http, "p:1", "<local>", proxy("p", 1));
    row("<local> for a plain name", "http://sunucu/x", "p:1", "<local>", std::nullopt);
    row("loopback goes straight", "http://127.0.0.1:8080/x", "p:1", "", std::nullopt);
    row("localhost goes straight", "http://LocalHost/x", "p:1", "", std::nullopt);
    row("IPv6 loopback goes straight", "http://[::1]/x", "p:1", "", std::nullopt);
    row("<-loopback> sends loopback through", "http://127.0.0.1:8080/x", "p:1", "<-loopback>",
        proxy("p", 1));
    row("address bypassed", "http://10.1.2.3/x", "p:1", "10.1.*", std::nullopt);
    row("IPv6 bypassed in brackets", "http://[fd00::5]:81/x", "p:1", "[fd00::5]:81", std::nullopt);
}

void TestProxyRules::windowsLists() {
    QFETCH(QString, url);
    QFETCH(QString, proxyList);
    QFETCH(QString, bypassList);
    QFETCH(OptionalProxy, expected);
    QCOMPARE(describe(proxyFromWindowsList(proxyList, bypassList, parseHttpUrl(url))),
             describe(expected));
}

void TestProxyRules::authSchemes_data() {
    QTest::addColumn<QList<QByteArray>>("fields");
    QTest::addColumn<QStringList>("schemes");
    QTest::newRow("Basic") << QList<QByteArray>{"Basic realm=\"proxy\""} << QStringList{"Basic"};
    QTest::newRow("two fields") << QList<QByteArray>{"Negotiate", "NTLM"}
                                << QStringList{"Negotiate", "NTLM"};
    QTest::newRow("parameters and a quoted comma")
        << QList<QByteArray>{"Digest realm=\"a, b\", nonce=\"x\", Basic realm=\"c\""}
        << QStringList{"Digest", "Basic"};
    QTest::newRow("token68") << QList<QByteArray>{"Negotiate abc==, NTLM"}
                             << QStringList{"Negotiate", "NTLM"};
}

void TestProxyRules::authSchemes() {
    QFETCH(QList<QByteArray>, fields);
    QFETCH(QStringList, schemes);
    QCOMPARE(proxyAuthSchemes({fields.begin(), fields.end()}), schemes);
}

// The pause doubles up to 30 s; three tries in a row without new bytes end the taking up.
void TestProxyRules::resumePauses() {
    using std::chrono::milliseconds;
    ResumeBudget budget(milliseconds(1000));
    QList<qint64> pauses;
    for (int i = 0; i < 7; ++i) {
        QVERIFY(budget.another(true));
        pauses << budget.pause().count();
    }
    QCOMPARE(pauses, (QList<qint64>{1000, 2000, 4000, 8000, 16000, 30000, 30000}));
    QVERIFY(budget.another(false));
    QVERIFY(budget.another(false));
    QVERIFY(budget.another(true));
    QVERIFY(budget.another(false));
    QVERIFY(budget.another(false));
    QVERIFY(!budget.another(false));
}

QTEST_GUILESS_MAIN(TestProxyRules)
#include "test_proxyrules.moc"
