/*
 * Makes an EC P-256 certificate authority and server certificates with OpenSSL, handing them out
 * as PEM. Keys and certificates are held in unique_ptrs that call the OpenSSL free functions. Any
 * failing step ends the test process through require. TestCa's constructor builds a self-signed CA
 * with a subject key identifier. issue() makes a fresh key and certificate, names the CA as
 * issuer, adds extensions that refer to the CA, and signs them with the CA key.
 */
#include "testcertificates.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <QtGlobal>

namespace {

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertFree {
    void operator()(X509* c) const { X509_free(c); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;
using CertPtr = std::unique_ptr<X509, CertFree>;

// Converts the day offsets given to newCertificate into the seconds that X509_gmtime_adj takes.
constexpr long secondsPerDay = 24L * 60 * 60;

void require(bool ok, const char* what) {
    if (!ok)
        qFatal("test certificates: %s failed", what);
}

KeyPtr newKey() {
    KeyPtr key(EVP_EC_gen("P-256"));
    require(key != nullptr, "key generation");
    return key;
}

void addExtension(X509* c, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // Setting issuer and subject in the context lets "hash" compute the subject key identifier and
    // "keyid" copy the issuer's identifier. For the CA, the certificate is its own issuer.
    X509V3_set_ctx(&ctx, issuer, c, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_nconf_nid(nullptr, &ctx, nid, value);
    require(ext != nullptr && X509_add_ext(c, ext, -1) == 1, value);
    X509_EXTENSION_free(ext);
}

// A certificate for key named commonName, valid between the two day offsets, not yet signed.
CertPtr newCertificate(EVP_PKEY* key, const QByteArray& commonName, int fromDays, int untilDays) {
    // The counter starts at 1 and rises with every certificate made in this process, so the CA and
    // each certificate it issues get distinct serials.
    static long serial = 1;
    CertPtr c(X509_new());
    // The value 2 means X.509 version 3, which the extensions added later require.
    require(X509_set_version(c.get(), 2) == 1, "version");
    ASN1_INTEGER_set(X509_get_serialNumber(c.get()), serial++);
    // Offsets count from now: the defaults -1 and 30 give a certificate valid from one day ago
    // until 30 days ahead.
    X509_gmtime_adj(X509_getm_notBefore(c.get()), fromDays * secondsPerDay);
    X509_gmtime_adj(X509_getm_notAfter(c.get()), untilDays * secondsPerDay);
    require(X509_set_pubkey(c.get(), key) == 1, "public key");
    X509_NAME_add_entry_by_txt(X509_get_subject_name(c.get()), "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName.constData()), -1,
                               -1, 0);
    return c;
}

QByteArray pemOf(int (*write)(BIO*, void*), void* object) {
    BIO* bio = BIO_new(BIO_s_mem());
    require(write(bio, object) == 1, "PEM output");
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    // The PEM bytes are copied out of the memory BIO before it is freed below.
    QByteArray out(data, size);
    BIO_free(bio);
    return out;
}

QByteArray certificatePem(X509* c) {
    return pemOf([](BIO* b, void* o) { return PEM_write_bio_X509(b, static_cast<X509*>(o)); }, c);
}

QByteArray keyPem(EVP_PKEY* key) {
    return pemOf(
        [](BIO* b, void* o) {
            return PEM_write_bio_PrivateKey(b, static_cast<EVP_PKEY*>(o), nullptr, nullptr, 0,
                                            nullptr, nullptr);
        },
        key);
}

} // namespace

struct TestCa::Impl {
    KeyPtr key = newKey();
    CertPtr certificate;
};

TestCa::TestCa(const QByteArray& commonName) : impl_(std::make_unique<Impl>()) {
    impl_->certificate = newCertificate(impl_->key.get(), commonName, -1, 365);
    X509* c = impl_->certificate.get();
    // Setting the issuer equal to the subject makes the CA self-issued; it is then signed with its
    // own key.
    require(X509_set_issuer_name(c, X509_get_subject_name(c)) == 1, "issuer");
    addExtension(c, c, NID_basic_constraints, "critical,CA:TRUE");
    addExtension(c, c, NID_key_usage, "critical,keyCertSign,cRLSign");
    addExtension(c, c, NID_subject_key_identifier, "hash");
    require(X509_sign(c, impl_->key.get(), EVP_sha256()) > 0, "CA signature");
}

TestCa::~TestCa() = default;

QByteArray TestCa::certificatePem() const {
    return ::certificatePem(impl_->certificate.get());
}

TlsIdentity TestCa::issue(const QByteArray& altNames, int fromDays, int untilDays) const {
    const KeyPtr key = newKey();
    const CertPtr c = newCertificate(key.get(), "tvayarlar test server", fromDays, untilDays);
    X509* ca = impl_->certificate.get();
    require(X509_set_issuer_name(c.get(), X509_get_subject_name(ca)) == 1, "issuer");
    addExtension(c.get(), ca, NID_basic_constraints, "critical,CA:FALSE");
    addExtension(c.get(), ca, NID_ext_key_usage, "serverAuth");
    addExtension(c.get(), ca, NID_authority_key_identifier, "keyid");
    addExtension(c.get(), ca, NID_subject_alt_name, altNames.constData());
    // The certificate is signed with the CA's key rather than its own, so it chains to
    // certificatePem().
    require(X509_sign(c.get(), impl_->key.get(), EVP_sha256()) > 0, "server signature");
    return {::certificatePem(c.get()), keyPem(key.get())};
}
