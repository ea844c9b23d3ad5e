#pragma once
// What the operator reads when a TLS handshake fails: a certificate that is not trusted or
// does not match, a server that does not speak TLS, or the socket's own failure.

#include "common/text.h"

#include <boost/system/error_code.hpp>
#include <openssl/ssl.h>

// The message for a failed handshake at `where` (host and port).
Text handshakeFailureText(SSL* ssl, const boost::system::error_code& ec, const QString& where);
