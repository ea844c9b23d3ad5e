// Only on Windows: the system's certificate stores and its own chain building
// https without ca_file on Windows: the roots of the system's store count, a root that the
// system's chain building trusts counts although it was not in the store when the connection's
// trust was set up (Windows fetches roots on demand), and a root that the system distrusts
// never counts. The test CA goes into the system's stores while a case runs.
//
// Wine's chain engine reads the root store once, when a process first builds a chain, so the
// rows run in an order that builds the first chain with the test CA in the store: the root
// that the system finds later comes first, and the rows that distrust it use the same CA.

#include "net/downloadfile.h"
#include "net/httpclient.h"
#include "support/scriptedhttpserver.h"
#include "support/tempfolder.h"
#include "support/testcertificates.h"
#include "support/testhelpers.h"

#include <QTest>

#include <windows.h>

#include <wincrypt.h>

namespace {

using namespace std::chrono_literals;

QByteArray derOfPem(const QByteArray& pem) {
    const qsizetype begin = pem.indexOf('\n') + 1;
    return QByteArray::fromBase64(pem.mid(begin, pem.indexOf("-----END") - begin));
}

// A certificate in one of the system's stores (kept in the registry) while it lives. Each
// change is written when the store is closed, as other opens of it see only what is written.
class InSystemStore {
  public:
    InSystemStore(DWORD location, const wchar_t* store, const QByteArray& der)
        : location_(location), store_(store), der_(der) {
        const HCERTSTORE s = open();
        const bool added = s != nullptr &&
                           ::CertAddEncodedCertificateToStore(
                               s, X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der.constData()),
                               DWORD(der.size()), CERT_STORE_ADD_REPLACE_EXISTING, nullptr) != 0;
        ::CertCloseStore(s, 0);
        if (!added)
            qFatal("cannot add a certificate to a system store: %lu", ::GetLastError());
    }
    ~InSystemStore() {
        const HCERTSTORE s = open();
        const PCCERT_CONTEXT ours = ::CertCreateCertificateContext(
            X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der_.constData()), DWORD(der_.size()));
        const PCCERT_CONTEXT stored = ::CertFindCertificateInStore(
            s, X509_ASN_ENCODING, 0, CERT_FIND_EXISTING, ours, nullptr);
        if (stored != nullptr)
            ::CertDeleteCertificateFromStore(stored);
        ::CertFreeCertificateContext(ours);
        ::CertCloseStore(s, 0);
    }
    InSystemStore(const InSystemStore&) = delete;
    InSystemStore& operator=(const InSystemStore&) = delete;

  private:
    HCERTSTORE open() const {
        return ::CertOpenStore(CERT_STORE_PROV_SYSTEM_REGISTRY_W, 0, 0, location_, store_);
    }
    DWORD location_;
    const wchar_t* store_;
    QByteArray der_;
};

} // namespace

class TestSystemRoots : public QObject {
    Q_OBJECT
  private slots:
    void trust_data();
    void trust();

  private:
    TestCa ca_{"tvayarlar system store test CA"};
};

void TestSystemRoots::trust_data() {
    QTest::addColumn<bool>("inStoreAtStart"); // the root is in ROOT before the first connection
    QTest::addColumn<bool>("inStoreLater");   // ... or comes into ROOT after it
    QTest::addColumn<bool>("distrusted");     // the root is in Disallowed as well
    QTest::addColumn<bool>("known");          // false: a CA that no store holds
    QTest::addColumn<bool>("trusted");
    QTest::newRow("root the system finds later") << false << true << false << true << true;
    QTest::newRow("distrusted root found later") << false << true << true << true << false;
    QTest::newRow("distrusted root in the store") << true << false << true << true << false;
    QTest::newRow("root in the system's store") << true << false << false << true << true;
    QTest::newRow("root the system does not know") << false << false << false << false << false;
}

void TestSystemRoots::trust() {
    QFETCH(bool, inStoreAtStart);
    QFETCH(bool, inStoreLater);
    QFETCH(bool, distrusted);
    QFETCH(bool, known);
    QFETCH(bool, trusted);
    const TestCa stranger("tvayarlar unknown test CA");
    const TestCa& ca = known ? ca_ : stranger;
    const QByteArray root = derOfPem(ca.certificatePem());
    ScriptedHttpServer server(ca.issue("IP:127.0.0.1"));
    if (trusted)
        server.expect("/2026/tavlin.rar", lengthReply("package"));
    // A plain server on an https URL: the client sets up its trust, and no chain is verified.
    ScriptedHttpServer plain;
    plain.greet(ScriptedReply(lengthReply("bad request", "400 Bad Request")).close());
    TempFolder folder;
    HttpSettings settings; // no ca_file: the system's store
    settings.connectTimeout = 10s;
    settings.readTimeout = 10s;
    HttpClient http;
    http.setSettings(settings);
    const auto download = [&](quint16 port) {
        return failureOf([&] {
            DownloadFile(http, QStringLiteral("https://127.0.0.1:%1/2026/tavlin.rar").arg(port),
                         folder.file("tavlin.rar"));
        });
    };

    std::optional<InSystemStore> disallowed;
    if (distrusted)
        disallowed.emplace(CERT_SYSTEM_STORE_CURRENT_USER, L"Disallowed", root);
    std::optional<InSystemStore> roots;
    if (inStoreAtStart)
        roots.emplace(CERT_SYSTEM_STORE_LOCAL_MACHINE, L"Root", root);
    QVERIFY(download(plain.port()).contains("does not speak TLS"));
    if (inStoreLater)
        roots.emplace(CERT_SYSTEM_STORE_LOCAL_MACHINE, L"Root", root);

    QCOMPARE(download(server.port()),
             trusted ? QString()
                     : QStringLiteral("Certificate of 127.0.0.1:%1 is not trusted: unable to get "
                                      "local issuer certificate")
                           .arg(server.port()));
    if (trusted)
        QCOMPARE(folder.read("tavlin.rar"), QByteArray("package"));
}

QTEST_GUILESS_MAIN(TestSystemRoots)
#include "test_systemroots.moc"
