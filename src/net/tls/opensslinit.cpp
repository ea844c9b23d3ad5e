#include "opensslinit.h"

#include <openssl/ssl.h>

// The first initialisation decides for the life of the process: once it has said "no
// configuration", OpenSSL's own later initialisations (SSL_CTX_new and the like) load none.
void initialiseOpenSsl() {
    OPENSSL_init_ssl(OPENSSL_INIT_NO_LOAD_CONFIG, nullptr);
}
