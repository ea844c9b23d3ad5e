#pragma once
// Trusting the system's certificate store for https, the way the system itself does.

#include <openssl/ssl.h>

// Makes context trust what the system trusts for servers: on Linux the certificate folder that
// OpenSSL reads (/etc/ssl/certs); on Windows the roots of the system's store, and, when a chain
// does not reach one of them, the root that the system's own chain building finds and trusts.
// Returns false when the system's certificates cannot be read.
bool trustSystemStore(SSL_CTX* context);
