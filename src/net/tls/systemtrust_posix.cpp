/*
 * Trusts OpenSSL's default certificate file and folder; OpenSSL reports success with 1.
 */
#include "systemtrust.h"

bool trustSystemStore(SSL_CTX* context) {
    return SSL_CTX_set_default_verify_paths(context) == 1;
}
