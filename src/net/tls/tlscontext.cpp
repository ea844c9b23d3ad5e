#include "tlscontext.h"

#include "cafile.h"
#include "common/failure.h"
#include "opensslinit.h"
#include "systemtrust.h"

#include <openssl/err.h>
#include <openssl/x509v3.h>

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
