/*
 * On Linux both answers stay empty, and OpenSSL reads the system's certificate folder itself.
 */
#include "rootcertificates.h"

namespace platform {

std::vector<QByteArray> systemRootCertificates() {
    return {};
}

std::optional<QByteArray> systemTrustedRoot(const std::vector<QByteArray>& /*chain*/) {
    return std::nullopt;
}

} // namespace platform
