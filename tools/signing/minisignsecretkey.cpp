/*
 * Decodes minisign's secret key line into a fixed 158-byte SecretBytes buffer and checks its
 * algorithm tags. When the key has a password, it decrypts the key part by XOR with a stream that
 * scrypt derives from the password. It then verifies the BLAKE2b checksum and that the public half
 * belongs to the seed, and copies out the key id and the 64-byte secret. write() builds the same
 * layout with a zero key derivation tag, so read() takes its output back without asking for a
 * password.
 */
#include "minisignsecretkey.h"

#include "common/failure.h"
#include "common/filefailure.h"

#include <QFile>
#include <QSaveFile>

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The decoded line of a secret key file.
constexpr std::size_t algorithmSize = 2, saltSize = 32, limitSize = 8, keyIdSize = 8;
constexpr std::size_t secretSize = crypto_sign_SECRETKEYBYTES, checksumSize = 32;
// Layout of the decoded line: three 2-byte tags (signature algorithm, key derivation, checksum
// algorithm) at 0, 2 and 4, the salt at 6 and the two 8-byte scrypt limits at 38 and 46. The
// 104-byte key part follows at 54: 8 bytes of id, 64 of secret and 32 of checksum, 158 bytes in
// all.
constexpr std::size_t saltAt = 6, opsLimitAt = saltAt + saltSize, memLimitAt = opsLimitAt + 8;
constexpr std::size_t keyAt = memLimitAt + limitSize;
constexpr std::size_t keyPartSize = keyIdSize + secretSize + checksumSize; // encrypted together
constexpr std::size_t fileSize = keyAt + keyPartSize;

Failure keyFailure(const QString& path, const Text& what) {
    return Failure(
        Text::translate("Signing", "The secret key \"%1\" cannot be used: %2").arg(path, what));
}

// The loop starts at the last byte, so bytes[0] ends up least significant: 2A 00 00 00 00 00 00 00
// gives 42.
quint64 littleEndian(const unsigned char* bytes) {
    quint64 value = 0;
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return value;
}

void ensureSodium() {
    if (sodium_init() < 0)
        throw Failure(Text::translate("Signing", "The signature library cannot be initialised"));
}

// BLAKE2b-256 of the algorithm, the key id and the secret key, as minisign checks it.
std::array<unsigned char, checksumSize> checksum(const unsigned char* keyPart) {
    std::array<unsigned char, checksumSize> out{};
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, out.size());
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>("Ed"), 2);
    // keyPart begins with the id, so the id and the secret are hashed as one run of 72 bytes; the
    // stored checksum after them is left out.
    crypto_generichash_update(&state, keyPart, keyIdSize + secretSize);
    crypto_generichash_final(&state, out.data(), out.size());
    sodium_memzero(&state, sizeof state); // it has seen the secret key
    return out;
}

// Decrypts the key part in place: scrypt turns the password, the file's salt and its two limits
// into 104 bytes, and the XOR with them is its own inverse. A wrong password is not caught here;
// it shows up only as a checksum mismatch in read().
void decrypt(const QString& path, unsigned char* line, const SecretBytes& password) {
    SecretBytes stream(keyPartSize);
    if (crypto_pwhash_scryptsalsa208sha256(
            stream.data(), keyPartSize, reinterpret_cast<const char*>(password.data()),
            password.size(), line + saltAt, littleEndian(line + opsLimitAt),
            std::size_t(littleEndian(line + memLimitAt))) != 0)
        throw keyFailure(path,
                         Text::translate("Signing", "not enough memory to derive the key from the "
                                                    "password"));
    for (std::size_t i = 0; i < keyPartSize; ++i)
        line[keyAt + i] ^= stream.data()[i];
}

// The line is trimmed so a CRLF ending does not reach the base64 decoder. A file with no newline
// splits into one element and is refused.
QByteArray readSecretLine(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw cannotOpenFile(path, f.errorString());
    const QList<QByteArray> lines = f.readAll().split('\n');
    if (lines.size() < 2 || !lines[0].startsWith("untrusted comment:"))
        throw keyFailure(path, Text::translate("Signing", "it is not a minisign secret key file"));
    return lines[1].trimmed();
}

} // namespace

MinisignSecretKey::MinisignSecretKey() : secret_(crypto_sign_SECRETKEYBYTES) {}

MinisignSecretKey MinisignSecretKey::read(const QString& path,
                                          const std::function<SecretBytes()>& askPassword) {
    ensureSodium();
    const QByteArray text = readSecretLine(path);
    SecretBytes line(fileSize);
    std::size_t length = 0;
    // The decoded length must be exactly 158; shorter input is refused with the same message as a
    // foreign file.
    if (sodium_base642bin(line.data(), fileSize, text.constData(), std::size_t(text.size()),
                          nullptr, &length, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0 ||
        length != fileSize)
        throw keyFailure(path, Text::translate("Signing", "it is not a minisign secret key file"));
    const auto part = [&](std::size_t at) {
        return QByteArray(reinterpret_cast<const char*>(line.data() + at), algorithmSize);
    };
    if (part(0) != "Ed" || part(4) != "B2")
        throw keyFailure(path,
                         Text::translate("Signing", "its algorithms are not minisign's Ed25519"));
    // The key derivation tag must be "Sc" (scrypt) or two zero bytes. Any other tag is refused
    // before askPassword is ever called.
    const bool encrypted = part(2) == "Sc";
    if (!encrypted && part(2) != QByteArray(2, '\0'))
        throw keyFailure(path, Text::translate("Signing", "its key derivation is unknown"));
    // The password is a temporary SecretBytes, wiped when decrypt returns.
    if (encrypted)
        decrypt(path, line.data(), askPassword());

    MinisignSecretKey key;
    const unsigned char* keyPart = line.data() + keyAt;
    std::copy_n(keyPart, keyIdSize, key.keyId_.begin());
    std::copy_n(keyPart + keyIdSize, secretSize, key.secret_.data());
    const auto expected = checksum(keyPart);
    const unsigned char* stored = keyPart + keyIdSize + secretSize;
    // minisign leaves the checksum of a key without a password empty.
    const bool unset = !encrypted && std::all_of(stored, stored + checksumSize,
                                                 [](unsigned char b) { return b == 0; });
    // After a wrong password the XOR stream also scrambles the checksum, so for an encrypted key a
    // mismatch is reported as a wrong password.
    if (!unset && sodium_memcmp(expected.data(), stored, checksumSize) != 0)
        throw keyFailure(path, encrypted
                                   ? Text::translate("Signing", "the password is wrong")
                                   : Text::translate("Signing", "its checksum does not match"));
    // crypto_sign_seed_keypair rebuilds seed plus public key from the first 32 bytes. If those 64
    // bytes differ from the stored ones, the stored public half does not match the seed. The
    // public key it outputs is not used.
    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> publicKey{};
    SecretBytes again(secretSize);
    crypto_sign_seed_keypair(publicKey.data(), again.data(), key.secret_.data());
    if (sodium_memcmp(again.data(), key.secret_.data(), secretSize) != 0)
        throw keyFailure(path, Text::translate("Signing", "its two halves do not belong together"));
    return key;
}

// The public key output is dropped because secret_ holds it in its second half; the key id is
// random and unrelated to the pair.
MinisignSecretKey MinisignSecretKey::generate() {
    ensureSodium();
    MinisignSecretKey key;
    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> publicKey{};
    crypto_sign_keypair(publicKey.data(), key.secret_.data());
    randombytes_buf(key.keyId_.data(), key.keyId_.size());
    return key;
}

// From the last byte to the first, two uppercase hex digits each: bytes 01 02 03 04 05 06 07 08
// give "0807060504030201".
QString MinisignSecretKey::keyIdText() const {
    QString text;
    // As minisign shows it: the bytes read as a little-endian number.
    for (std::size_t i = keyId_.size(); i-- > 0;)
        text += QStringLiteral("%1").arg(keyId_[i], 2, 16, QLatin1Char('0')).toUpper();
    return text;
}

QString MinisignSecretKey::publicKeyText() const {
    // "Ed", the 8-byte id and the 32-byte public key from the second half of secret_: 42 bytes,
    // which make 56 base64 characters.
    QByteArray bytes("Ed");
    bytes.append(reinterpret_cast<const char*>(keyId_.data()), qsizetype(keyId_.size()));
    bytes.append(reinterpret_cast<const char*>(secret_.data()) + 32, 32);
    return QString::fromLatin1(bytes.toBase64());
}

std::array<unsigned char, 64> MinisignSecretKey::sign(const unsigned char* message,
                                                      std::size_t size) const {
    std::array<unsigned char, 64> signature{};
    crypto_sign_detached(signature.data(), nullptr, message, size, secret_.data());
    return signature;
}

void MinisignSecretKey::write(const QString& secretPath, const QString& publicPath) const {
    // SecretBytes starts zero-filled, so the salt and both limits stay zero.
    SecretBytes line(fileSize);
    std::memcpy(line.data(), "Ed\0\0B2", 6);
    unsigned char* keyPart = line.data() + keyAt;
    std::copy(keyId_.begin(), keyId_.end(), keyPart);
    std::copy_n(secret_.data(), secretSize, keyPart + keyIdSize);
    // A checksum is stored even for this key without a password, so read() verifies it instead of
    // skipping it.
    const auto sum = checksum(keyPart);
    std::copy(sum.begin(), sum.end(), keyPart + keyIdSize + secretSize);
    const QByteArray encoded =
        QByteArray(reinterpret_cast<const char*>(line.data()), qsizetype(fileSize)).toBase64();
    // QSaveFile replaces path only on commit, so a failed write leaves any earlier file untouched.
    // The secret file is limited to its owner before its bytes are written.
    const auto save = [](const QString& path, const QByteArray& text, bool secret) {
        QSaveFile out(path);
        if (!out.open(QIODevice::WriteOnly) ||
            (secret && !out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) ||
            out.write(text) != text.size() || !out.commit())
            throw cannotWrite(path, out.errorString());
    };
    save(secretPath, "untrusted comment: minisign encrypted secret key\n" + encoded + "\n", true);
    save(publicPath,
         "untrusted comment: minisign public key " + keyIdText().toLatin1() + "\n" +
             publicKeyText().toLatin1() + "\n",
         false);
}
