#pragma once
// OpenSSL's side of an https connection: whom it trusts, what it checks of the server, and
// what the operator reads when a check fails.

#include <QString>

#include <openssl/ssl.h>

#include <memory>

struct SslCtxFree {
    void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
};
using SslCtxPtr = std::unique_ptr<SSL_CTX, SslCtxFree>;

// A client context for TLS 1.2 or later that verifies the server's chain: against the
// system's certificate store, or, when caFile is set, against the certificates in it alone.
SslCtxPtr newClientContext(const QString& caFile);

// Sends host as the server name (unless it is an address) and has the handshake check the
// certificate against it: a name against the names, an address against the addresses.
void expectHost(SSL* ssl, const QString& host);

// "host:port", with brackets around an IPv6 address.
QString hostAndPortText(const QString& host, quint16 port);

// A handshaken connection as the run's log names it: the TLS version and the subject of the
// server's certificate.
QString sessionText(SSL* ssl);
