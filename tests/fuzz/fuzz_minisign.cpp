// Minisign signatures and public keys: any bytes are refused with a Failure or pass, and a
// signature passes only when it is one by the fixed key below over a trusted comment that
// names the package.
//
// Input: two bytes (little-endian) giving the package's length, the package, then the
// signature file. The whole input is also read as a public key.

#include "common/failure.h"
#include "fuzzsupport.h"
#include "verify/packageverification.h"

#include <QList>
#include <QtEndian>

namespace {

// The publisher key of the seed signatures; its secret half was thrown away.
const char* const publicKey = "RWS4+SjKgPmf0p/X8p6lUcQ8Lqv0BmfSa9EbJmf0NP6/JFyTd9CkLpIS";

bool commentNamesPackage(const QByteArray& signature) {
    for (const QByteArray& line : signature.split('\n')) {
        if (!line.startsWith("trusted comment: "))
            continue;
        const QList<QByteArray> words = line.mid(17).trimmed().split(' ');
        return words.contains("file:pkg.rar");
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input = fuzz::bytes(data, size);
    try {
        parsePublicKey(QString::fromUtf8(input));
    } catch (const Failure&) {
    }
    if (size < 2)
        return 0;
    const qsizetype length = qMin<qsizetype>(qFromLittleEndian<quint16>(data), input.size() - 2);
    const QByteArray package = input.mid(2, length);
    const QByteArray signature = input.mid(2 + length);
    const QString path = fuzz::scratch() + QStringLiteral("/pkg.rar");
    fuzz::writeFile(path, package);
    fuzz::writeFile(path + QStringLiteral(".minisig"), signature);
    try {
        VerifyPackage(path, QString::fromLatin1(publicKey));
        FUZZ_CHECK(commentNamesPackage(signature));
    } catch (const Failure& f) {
        FUZZ_CHECK(!f.message().isEmpty());
    }
    return 0;
}
