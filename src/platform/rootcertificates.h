#pragma once
// The root certificates that the system trusts, for a TLS library that cannot read the
// system's store itself.

#include <QByteArray>

#include <vector>

namespace platform {

// Each certificate in DER form. Empty on Linux, where OpenSSL reads the system's
// certificate folder itself.
std::vector<QByteArray> systemRootCertificates();

} // namespace platform
