#include "rootcertificates.h"

#include "handle_win.h"

#include <wincrypt.h>

#include <cstring>
#include <memory>
#include <vector>

namespace platform {

namespace {

struct StoreClose {
    void operator()(HCERTSTORE store) const { ::CertCloseStore(store, 0); }
};
using Store = std::unique_ptr<void, StoreClose>;

struct CertificateFree {
    void operator()(PCCERT_CONTEXT c) const { ::CertFreeCertificateContext(c); }
};
using Certificate = std::unique_ptr<const CERT_CONTEXT, CertificateFree>;

struct ChainFree {
    void operator()(PCCERT_CHAIN_CONTEXT c) const { ::CertFreeCertificateChain(c); }
};
using Chain = std::unique_ptr<const CERT_CHAIN_CONTEXT, ChainFree>;

Store systemStore(const wchar_t* name) {
    return Store(::CertOpenSystemStoreW(0, name));
}

// The Disallowed store holds what the user, the administrator or Windows Update has
// distrusted; it wins over every other store.
bool distrusted(HCERTSTORE disallowed, PCCERT_CONTEXT c) {
    return disallowed != nullptr &&
           Certificate(::CertFindCertificateInStore(disallowed, X509_ASN_ENCODING, 0,
                                                    CERT_FIND_EXISTING, c, nullptr)) != nullptr;
}

// A root may carry the purposes that the store trusts it for. None listed with the code
// CRYPT_E_NOT_FOUND means no such limit; none listed otherwise means no purpose at all.
bool trustedForServers(PCCERT_CONTEXT c) {
    DWORD size = 0;
    if (::CertGetEnhancedKeyUsage(c, CERT_FIND_PROP_ONLY_ENHKEY_USAGE_FLAG, nullptr, &size) == 0)
        return true;
    std::vector<BYTE> buffer(size);
    auto* usage = reinterpret_cast<CERT_ENHKEY_USAGE*>(buffer.data());
    ::SetLastError(0);
    if (::CertGetEnhancedKeyUsage(c, CERT_FIND_PROP_ONLY_ENHKEY_USAGE_FLAG, usage, &size) == 0)
        return true;
    if (usage->cUsageIdentifier == 0)
        return ::GetLastError() == DWORD(CRYPT_E_NOT_FOUND);
    for (DWORD i = 0; i < usage->cUsageIdentifier; ++i)
        if (std::strcmp(usage->rgpszUsageIdentifier[i], szOID_PKIX_KP_SERVER_AUTH) == 0)
            return true;
    return false;
}

QByteArray derOf(PCCERT_CONTEXT c) {
    return {reinterpret_cast<const char*>(c->pbCertEncoded),
            static_cast<qsizetype>(c->cbCertEncoded)};
}

// The system's chain for the server's certificate, for server authentication.
Chain buildChain(const std::vector<QByteArray>& chain) {
    const Store sent(
        ::CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, CERT_STORE_CREATE_NEW_FLAG, nullptr));
    for (std::size_t i = 1; sent && i < chain.size(); ++i)
        ::CertAddEncodedCertificateToStore(sent.get(), X509_ASN_ENCODING,
                                           reinterpret_cast<const BYTE*>(chain[i].constData()),
                                           DWORD(chain[i].size()), CERT_STORE_ADD_ALWAYS, nullptr);
    const Certificate server(::CertCreateCertificateContext(
        X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(chain[0].constData()),
        DWORD(chain[0].size())));
    if (!server)
        return nullptr;
    char serverAuthentication[] = szOID_PKIX_KP_SERVER_AUTH;
    LPSTR usages[] = {serverAuthentication};
    CERT_CHAIN_PARA parameters{};
    parameters.cbSize = sizeof parameters;
    parameters.RequestedUsage.dwType = USAGE_MATCH_TYPE_AND;
    parameters.RequestedUsage.Usage.cUsageIdentifier = 1;
    parameters.RequestedUsage.Usage.rgpszUsageIdentifier = usages;
    PCCERT_CHAIN_CONTEXT built = nullptr;
    if (::CertGetCertificateChain(nullptr, server.get(), nullptr, sent.get(), &parameters, 0,
                                  nullptr, &built) == 0)
        return nullptr;
    return Chain(built);
}

// What the system's own TLS asks of a chain: the SSL policy for a server.
bool passesServerPolicy(PCCERT_CHAIN_CONTEXT chain) {
    SSL_EXTRA_CERT_CHAIN_POLICY_PARA server{};
    server.cbSize = sizeof server;
    server.dwAuthType = AUTHTYPE_SERVER;
    CERT_CHAIN_POLICY_PARA policy{};
    policy.cbSize = sizeof policy;
    policy.pvExtraPolicyPara = &server;
    CERT_CHAIN_POLICY_STATUS status{};
    status.cbSize = sizeof status;
    return ::CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chain, &policy, &status) !=
               0 &&
           status.dwError == 0;
}

} // namespace

// The "ROOT" store of the machine and the user, as the system's own TLS reads it.
std::vector<QByteArray> systemRootCertificates() {
    std::vector<QByteArray> certificates;
    const Store roots = systemStore(L"ROOT");
    if (!roots)
        return certificates;
    const Store disallowed = systemStore(L"Disallowed");
    for (PCCERT_CONTEXT c = ::CertEnumCertificatesInStore(roots.get(), nullptr); c != nullptr;
         c = ::CertEnumCertificatesInStore(roots.get(), c))
        if (trustedForServers(c) && !distrusted(disallowed.get(), c))
            certificates.push_back(derOf(c));
    return certificates;
}

std::optional<QByteArray> systemTrustedRoot(const std::vector<QByteArray>& chain) {
    if (chain.empty())
        return std::nullopt;
    const Chain built = buildChain(chain);
    // A chain that ends below a root, or with any fault, is no answer, whatever a policy says.
    if (!built || built->cChain == 0 || built->rgpChain[0]->cElement == 0 ||
        built->TrustStatus.dwErrorStatus != CERT_TRUST_NO_ERROR || !passesServerPolicy(built.get()))
        return std::nullopt;
    const CERT_SIMPLE_CHAIN& simple = *built->rgpChain[0];
    if ((simple.rgpElement[simple.cElement - 1]->TrustStatus.dwInfoStatus &
         CERT_TRUST_IS_SELF_SIGNED) == 0)
        return std::nullopt;
    const Store disallowed = systemStore(L"Disallowed");
    for (DWORD i = 0; i < simple.cElement; ++i)
        if (distrusted(disallowed.get(), simple.rgpElement[i]->pCertContext))
            return std::nullopt;
    return derOf(simple.rgpElement[simple.cElement - 1]->pCertContext);
}

} // namespace platform
