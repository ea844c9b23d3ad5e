/*
 * Reads a PEM file into owned OpenSSL certificates. Qt reads the whole file into memory, and a
 * memory BIO over it yields one certificate at a time. The OpenSSL error queue left by the last
 * read then tells a normal end from a damaged file.
 */
#include "cafile.h"

#include "common/failure.h"
#include "common/filefailure.h"
#include "opensslinit.h"

#include <QFile>

#include <openssl/err.h>
#include <openssl/pem.h>

namespace {

struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};

// Takes the reason of the newest queued OpenSSL error, then empties the queue so that no later
// OpenSSL call reports it again.
Text lastOpenSslReason() {
    const char* reason = ERR_reason_error_string(ERR_peek_last_error());
    ERR_clear_error();
    return reason ? Text(QString::fromLatin1(reason)) : Text::translate("Tls", "unknown error");
}

} // namespace

std::vector<X509Ptr> readCaFile(const QString& path) {
    initialiseOpenSsl();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw cannotOpenFile(path, file.errorString());
    const QByteArray pem = file.readAll();
    const std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pem.constData(), int(pem.size())));
    std::vector<X509Ptr> certificates;
    // Older entries in the queue would otherwise be taken for the error that stopped the loop
    // below.
    ERR_clear_error();
    while (X509* c = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr))
        certificates.emplace_back(c);
    // Running out of certificates ends the loop as "no start line"; anything else is damage.
    const unsigned long ended = ERR_peek_last_error();
    if (ERR_GET_LIB(ended) != ERR_LIB_PEM || ERR_GET_REASON(ended) != PEM_R_NO_START_LINE)
        throw Failure(Text::translate("Tls", "The certificates in \"%1\" cannot be read: %2")
                          .arg(path, lastOpenSslReason()));
    ERR_clear_error();
    if (certificates.empty())
        throw Failure(Text::translate("Tls", "There is no PEM certificate in \"%1\"").arg(path));
    return certificates;
}
