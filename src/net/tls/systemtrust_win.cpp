#include "systemtrust.h"

#include "cafile.h"
#include "platform/rootcertificates.h"

#include <QByteArray>

#include <openssl/err.h>
#include <openssl/x509.h>

#include <vector>

namespace {

QByteArray derOf(X509* certificate) {
    unsigned char* bytes = nullptr;
    const int size = i2d_X509(certificate, &bytes);
    QByteArray der =
        size > 0 ? QByteArray(reinterpret_cast<const char*>(bytes), size) : QByteArray();
    OPENSSL_free(bytes);
    return der;
}

X509Ptr certificateOf(const QByteArray& der) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(der.constData());
    return X509Ptr(d2i_X509(nullptr, &bytes, der.size()));
}

// The failures that a root missing from our store gives.
bool rootMissing(int error) {
    return error == X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY ||
           error == X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT ||
           error == X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN;
}

// Windows keeps only part of its trusted roots on disk and fetches others while it builds a
// chain, so the roots listed at start may lack a perfectly good one. Then the system builds
// the chain for the server's certificate; a root that it trusts for servers joins the store,
// and OpenSSL verifies the whole chain again, host name and all.
int verifyWithSystemRoots(X509_STORE_CTX* verification, void* /*unused*/) {
    if (X509_verify_cert(verification) == 1)
        return 1;
    if (!rootMissing(X509_STORE_CTX_get_error(verification)))
        return 0;
    X509* server = X509_STORE_CTX_get0_cert(verification);
    std::vector<QByteArray> chain{derOf(server)};
    STACK_OF(X509)* sent = X509_STORE_CTX_get0_untrusted(verification); // the server's too
    for (int i = 0; i < sk_X509_num(sent); ++i)
        if (sk_X509_value(sent, i) != server)
            chain.push_back(derOf(sk_X509_value(sent, i)));
    const auto root = platform::systemTrustedRoot(chain);
    const X509Ptr anchor = root ? certificateOf(*root) : nullptr;
    if (!anchor || X509_STORE_add_cert(X509_STORE_CTX_get0_store(verification), anchor.get()) != 1)
        return 0;
    ERR_clear_error();
    X509_STORE_CTX_set0_verified_chain(verification, nullptr); // a context verifies once
    X509_STORE_CTX_set_error(verification, X509_V_OK);
    return X509_verify_cert(verification);
}

} // namespace

// Only the system's store: OpenSSL's own default folders would be paths on the shop
// computer's current drive.
bool trustSystemStore(SSL_CTX* context) {
    X509_STORE* store = SSL_CTX_get_cert_store(context);
    for (const QByteArray& der : platform::systemRootCertificates())
        if (const X509Ptr certificate = certificateOf(der))
            X509_STORE_add_cert(store, certificate.get()); // a duplicate is refused, harmlessly
    ERR_clear_error();
    SSL_CTX_set_cert_verify_callback(context, verifyWithSystemRoots, nullptr);
    return true;
}
