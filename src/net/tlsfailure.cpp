/*
 * Turns a failed handshake into an operator message. It checks in order: a connection the server
 * closed, a socket or lookup failure outside TLS, the certificate verification result, and last
 * OpenSSL's own reason.
 */
#include "tlsfailure.h"

#include "socketerror.h"

#include <boost/asio/error.hpp>
#include <boost/asio/ssl/error.hpp>
#include <openssl/err.h>
#include <openssl/x509v3.h>

namespace {

Text tlsReason(const boost::system::error_code& ec) {
    // OpenSSL gives this reason when the bytes that come back are not a TLS record, for example a
    // plain HTTP reply.
    if (ERR_GET_REASON(static_cast<unsigned long>(ec.value())) == SSL_R_WRONG_VERSION_NUMBER)
        return Text::translate("Net", "the server does not speak TLS on this port");
    const char* reason = ERR_reason_error_string(static_cast<unsigned long>(ec.value()));
    return Text(reason ? QString::fromLatin1(reason) : QString::fromStdString(ec.message()));
}

} // namespace

Text handshakeFailureText(SSL* ssl, const boost::system::error_code& ec, const QString& where) {
    if (ec == boost::asio::ssl::error::stream_truncated || ec == boost::asio::error::eof)
        return Text::translate("Net", "TLS handshake with %1 failed: the server closed the "
                                      "connection")
            .arg(where);
    // Only errors in Asio's SSL category carry an OpenSSL error code; any other category goes to
    // the socket messages.
    if (ec.category() != boost::asio::error::get_ssl_category())
        return socketFailureText(ec);
    // Verification is read only after the category check. It stays X509_V_OK when the handshake
    // failed for a reason other than the certificate, and that case falls through to tlsReason.
    const long verified = SSL_get_verify_result(ssl);
    if (verified == X509_V_ERR_HOSTNAME_MISMATCH || verified == X509_V_ERR_IP_ADDRESS_MISMATCH)
        return Text::translate("Net", "Certificate of %1 does not match the host name").arg(where);
    if (verified != X509_V_OK)
        return Text::translate("Net", "Certificate of %1 is not trusted: %2")
            .arg(where, QString::fromLatin1(X509_verify_cert_error_string(verified)));
    return Text::translate("Net", "TLS handshake with %1 failed: %2").arg(where, tlsReason(ec));
}
