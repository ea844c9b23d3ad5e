/*
 * Builds minisign signature text. For the "ED" kind, the file is streamed through BLAKE2b-512 in 1
 * MiB blocks and the 64-byte hash is signed; for "Ed", the file is read whole and its bytes are
 * signed. A global signature then covers that signature followed by the trusted comment, and both
 * go with the key id into the four lines of a .minisig. signFile only saves that text beside the
 * file.
 */
#include "minisignsigner.h"

#include "common/filefailure.h"

#include <QFile>
#include <QSaveFile>

#include <sodium.h>

#include <vector>

namespace {

QByteArray bytesOf(const std::array<unsigned char, 64>& signature) {
    return {reinterpret_cast<const char*>(signature.data()), qsizetype(signature.size())};
}

std::array<unsigned char, crypto_generichash_BYTES_MAX> blake2b512(const QString& filePath) {
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        throw cannotOpenFile(filePath, file.errorString());
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
    std::vector<char> block(std::size_t{1} << 20);
    for (;;) {
        // read returns -1 on error and 0 at the end of the file; both cases are handled before
        // anything is hashed.
        const qint64 n = file.read(block.data(), qint64(block.size()));
        if (n < 0)
            throw cannotReadFile(filePath, file.errorString());
        if (n == 0)
            break;
        crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(block.data()),
                                  std::size_t(n));
    }
    std::array<unsigned char, crypto_generichash_BYTES_MAX> hash{};
    crypto_generichash_final(&state, hash.data(), hash.size());
    return hash;
}

std::array<unsigned char, 64>
signHash(const MinisignSecretKey& key,
         const std::array<unsigned char, crypto_generichash_BYTES_MAX>& hash) {
    return key.sign(hash.data(), hash.size());
}

// The whole file is held in memory, so the legacy kind needs as much memory as the file is large.
std::array<unsigned char, 64> signBytes(const MinisignSecretKey& key, const QString& filePath) {
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        throw cannotOpenFile(filePath, file.errorString());
    const QByteArray bytes = file.readAll();
    return key.sign(reinterpret_cast<const unsigned char*>(bytes.constData()),
                    std::size_t(bytes.size()));
}

} // namespace

QByteArray minisignSignature(const MinisignSecretKey& key, const QString& filePath,
                             const QString& trustedComment, SignatureKind kind) {
    // The signature text is line based, so a line break would end the trusted comment line early.
    if (trustedComment.contains(QLatin1Char('\n')) || trustedComment.contains(QLatin1Char('\r')))
        throw Failure(Text::translate("Signing", "A trusted comment must be one line"));
    const bool prehashed = kind == SignatureKind::Prehashed;
    const QByteArray signature =
        bytesOf(prehashed ? signHash(key, blake2b512(filePath)) : signBytes(key, filePath));
    const QByteArray comment = trustedComment.toUtf8();
    // The global signature covers the raw 64 signature bytes followed by the UTF-8 comment,
    // without the "trusted comment: " prefix.
    const QByteArray signed_ = signature + comment;
    const QByteArray global = bytesOf(key.sign(
        reinterpret_cast<const unsigned char*>(signed_.constData()), std::size_t(signed_.size())));
    const QByteArray keyId(reinterpret_cast<const char*>(key.keyId().data()),
                           qsizetype(key.keyId().size()));
    // Line two holds the 2-byte tag, the 8-byte key id and the 64-byte signature: 74 bytes in
    // base64.
    return "untrusted comment: signature from minisign secret key\n" +
           (QByteArray(prehashed ? "ED" : "Ed") + keyId + signature).toBase64() +
           "\ntrusted comment: " + comment + "\n" + global.toBase64() + "\n";
}

void signFile(const MinisignSecretKey& key, const QString& filePath, const QString& trustedComment,
              SignatureKind kind) {
    const QByteArray text = minisignSignature(key, filePath, trustedComment, kind);
    const QString path = filePath + QStringLiteral(".minisig");
    QSaveFile out(path);
    // An existing .minisig is replaced only when commit succeeds.
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.commit())
        throw cannotWrite(path, out.errorString());
}
