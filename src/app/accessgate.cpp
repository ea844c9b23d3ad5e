/*
 * Checks a typed access code against a stored libsodium password hash, and refuses outright when
 * no hash is stored.
 */
#include "accessgate.h"

#include <sodium.h>

bool accessCodeMatches(const QString& typed, const std::string& codeHash) {
    if (codeHash.empty())
        return false;
    const QByteArray code = typed.toUtf8();
    return crypto_pwhash_str_verify(codeHash.c_str(), code.constData(),
                                    static_cast<unsigned long long>(code.size())) == 0;
}
