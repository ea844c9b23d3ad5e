#include "tlscontext.h"

#include "cafile.h"
#include "common/failure.h"
#include "opensslinit.h"
#include "systemtrust.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/x509v3.h>

#include <memory>

namespace {

void trustOnly(SSL_CTX* context, const QString& caFile) {
    X509_STORE* store = SSL_CTX_get_cert_store(context);
    for (const X509Ptr& c : readCaFile(caFile))
        X509_STORE_add_cert(store, c.get());
    // Every certificate in the file is an anchor of its own, so that an intermediate or the
    // server's own certificate can be pinned as well as a root.
    X509_VERIFY_PARAM_set_flags(SSL_CTX_get0_param(context), X509_V_FLAG_PARTIAL_CHAIN);
}

} // namespace

SslCtxPtr newClientContext(const QString& caFile) {
    initialiseOpenSsl();
    SslCtxPtr context(SSL_CTX_new(TLS_client_method()));
    if (!context || SSL_CTX_set_min_proto_version(context.get(), TLS1_2_VERSION) != 1)
        throw Failure(Text::translate("Tls", "TLS cannot be set up: %1")
                          .arg(QString::fromLatin1(ERR_reason_error_string(ERR_get_error()))));
    SSL_CTX_set_verify(context.get(), SSL_VERIFY_PEER, nullptr);
    // Debian's openssl.cnf asks for this level, and no configuration file is read any more: no
    // key, signature or cipher of less than 112 bits of security.
    SSL_CTX_set_security_level(context.get(), 2);
    if (!caFile.isEmpty())
        trustOnly(context.get(), caFile);
    else if (!trustSystemStore(context.get()))
        throw Failure(Text::translate("Tls", "The system's trusted certificates cannot be read"));
    return context;
}

void expectHost(SSL* ssl, const QString& host) {
    const QByteArray name = host.toUtf8();
    X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
    if (X509_VERIFY_PARAM_set1_ip_asc(param, name.constData()) == 1)
        return;
    X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    if (SSL_set1_host(ssl, name.constData()) != 1 ||
        SSL_set_tlsext_host_name(ssl, name.constData()) != 1)
        throw Failure(
            Text::translate("Tls", "TLS cannot be set up for the host name %1").arg(host));
}

QString hostAndPortText(const QString& host, quint16 port) {
    const QString shown = host.contains(QLatin1Char(':')) ? '[' + host + ']' : host;
    return shown + QLatin1Char(':') + QString::number(port);
}

QString sessionText(SSL* ssl) {
    QString subject = QStringLiteral("none");
    const std::unique_ptr<BIO, decltype(&BIO_free)> out(BIO_new(BIO_s_mem()), &BIO_free);
    // Names in UTF-8 as they are, not escaped byte by byte.
    constexpr unsigned long flags = XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB;
    if (X509* certificate = SSL_get0_peer_certificate(ssl);
        certificate != nullptr && out &&
        X509_NAME_print_ex(out.get(), X509_get_subject_name(certificate), 0, flags) >= 0) {
        char* data = nullptr;
        const long size = BIO_get_mem_data(out.get(), &data);
        subject = QString::fromUtf8(data, static_cast<qsizetype>(size));
    }
    return QStringLiteral("%1, server certificate %2")
        .arg(QString::fromLatin1(SSL_get_version(ssl)), subject);
}
