#include "rootcertificates.h"

#include "handle_win.h"

#include <wincrypt.h>

namespace platform {

// The "ROOT" store of the machine and the user, as the system's own TLS reads it.
std::vector<QByteArray> systemRootCertificates() {
    std::vector<QByteArray> certificates;
    const HCERTSTORE store = ::CertOpenSystemStoreW(0, L"ROOT");
    if (store == nullptr)
        return certificates;
    for (PCCERT_CONTEXT c = ::CertEnumCertificatesInStore(store, nullptr); c != nullptr;
         c = ::CertEnumCertificatesInStore(store, c))
        certificates.emplace_back(reinterpret_cast<const char*>(c->pbCertEncoded),
                                  static_cast<qsizetype>(c->cbCertEncoded));
    ::CertCloseStore(store, 0);
    return certificates;
}

} // namespace platform
