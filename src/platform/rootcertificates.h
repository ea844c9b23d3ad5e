#pragma once
// The root certificates that the system trusts, for a TLS library that cannot read the
// system's store itself, and the system's own chain building for a server's certificate.

#include <QByteArray>

#include <optional>
#include <vector>

namespace platform {

// Each certificate in DER form that the system trusts as a root for server authentication,
// less any that stands in its store of distrusted certificates. Empty on Linux, where
// OpenSSL reads the system's certificate folder itself.
std::vector<QByteArray> systemRootCertificates();

// Asks the system to build a chain for the server's certificate chain[0], with the rest of
// chain (DER, as the server sent it) to help, the way its own TLS does: on Windows this may
// fetch a root that is not yet on the computer. Returns the root at the top of that chain when
// the system trusts the chain for server authentication and none of its certificates is
// distrusted; nothing otherwise, and always nothing on Linux.
std::optional<QByteArray> systemTrustedRoot(const std::vector<QByteArray>& chain);

} // namespace platform
