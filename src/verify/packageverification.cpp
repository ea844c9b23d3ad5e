/*
 * Checks a package against its minisign signature file with libsodium. The key IDs of the
 * configured key and the signature must match. Then the Ed25519 signature must cover the package
 * bytes or their BLAKE2b-512 hash, and a second signature must cover the first one followed by the
 * trusted comment. Only then is the comment's text used: it must list the package's file name and
 * exactly one release, and any expiry must not have passed. Every failed check throws a Failure
 * naming the package.
 */
#include "packageverification.h"

#include "common/failure.h"
#include "files/inputfile.h"
#include "releasetokens.h"

#include <QByteArrayList>
#include <QFileInfo>
#include <QStringList>

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace {

// A minisign key or signature line holds a 2-byte algorithm name, an 8-byte key ID, then the key
// or signature: 2 + 8 + 32 = 42 bytes for a public key, 2 + 8 + 64 = 74 for a signature line.
constexpr qsizetype algorithmSize = 2;
constexpr qsizetype keyIdSize = 8;
constexpr qsizetype signatureSize = crypto_sign_BYTES;
constexpr qsizetype publicKeySize = algorithmSize + keyIdSize + crypto_sign_PUBLICKEYBYTES;
constexpr qsizetype signatureLineSize = algorithmSize + keyIdSize + signatureSize;

const QByteArray untrustedPrefix = QByteArrayLiteral("untrusted comment: ");
const QByteArray trustedPrefix = QByteArrayLiteral("trusted comment: ");

// The bytes of a base64 text that must decode to exactly size bytes.
std::optional<QByteArray> decodeBase64(const QByteArray& text, qsizetype size) {
    // The buffer holds exactly size bytes, so longer input fails in libsodium. The end pointer
    // must reach the text's end, so trailing characters fail. The length must fill the buffer, so
    // shorter input fails.
    QByteArray bytes(size, Qt::Uninitialized);
    std::size_t length = 0;
    const char* end = nullptr;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), std::size_t(size),
                          text.constData(), std::size_t(text.size()), nullptr, &length, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.constData() + text.size() || length != std::size_t(size))
        return std::nullopt;
    return bytes;
}

// As minisign shows key IDs: the eight bytes read as a little-endian number, in hexadecimal.
QString keyIdText(const unsigned char* id) {
    QString text;
    // Walks from the last byte to the first, two uppercase hex digits each: bytes 01 02 03 04 05
    // 06 07 08 give 0807060504030201.
    for (int i = keyIdSize - 1; i >= 0; --i)
        text += QStringLiteral("%1").arg(id[i], 2, 16, QLatin1Char('0')).toUpper();
    return text;
}

QByteArray withoutLineEnd(QByteArray line) {
    while (line.endsWith('\r') || line.endsWith('\n'))
        line.chop(1);
    return line;
}

struct Signature {
    QByteArray algorithm;
    QByteArray keyId;
    QByteArray signature;
    QByteArray trustedComment;
    QByteArray globalSignature;
};

// The four lines of a minisign signature file; nothing when they are not that.
std::optional<Signature> parseSignature(const QByteArray& content, Text& problem) {
    QByteArrayList lines = content.split('\n');
    // A final newline leaves an empty last element after the split; trailing blank elements are
    // dropped before counting, so exactly four lines must remain.
    while (!lines.isEmpty() && withoutLineEnd(lines.last()).trimmed().isEmpty())
        lines.removeLast();
    if (lines.size() != 4) {
        problem =
            Text::translate("Verify", "it does not have the four lines of a minisign signature");
        return std::nullopt;
    }
    for (QByteArray& line : lines)
        line = withoutLineEnd(line);
    if (!lines[0].startsWith(untrustedPrefix) || !lines[2].startsWith(trustedPrefix)) {
        problem = Text::translate("Verify", "its comment lines are missing");
        return std::nullopt;
    }
    // Only the base64 lines are trimmed; the trusted comment is kept exactly as it stands after
    // its prefix, because the global signature covers those very bytes.
    const auto signatureLine = decodeBase64(lines[1].trimmed(), signatureLineSize);
    const auto globalLine = decodeBase64(lines[3].trimmed(), signatureSize);
    if (!signatureLine || !globalLine) {
        problem = Text::translate("Verify", "its signature lines are not valid");
        return std::nullopt;
    }
    Signature s;
    s.algorithm = signatureLine->left(algorithmSize);
    s.keyId = signatureLine->mid(algorithmSize, keyIdSize);
    s.signature = signatureLine->mid(algorithmSize + keyIdSize);
    s.trustedComment = lines[2].mid(trustedPrefix.size());
    s.globalSignature = *globalLine;
    return s;
}

bool verifyDetached(const QByteArray& signature, const QByteArray& message,
                    const MinisignPublicKey& key) {
    return crypto_sign_verify_detached(
               reinterpret_cast<const unsigned char*>(signature.constData()),
               reinterpret_cast<const unsigned char*>(message.constData()),
               std::size_t(message.size()), key.key.data()) == 0;
}

// BLAKE2b-512 of the whole file, read in blocks.
QByteArray blake2b512(InputFile& file) {
    crypto_generichash_state state;
    // An unkeyed generic hash with its 64-byte maximum output is BLAKE2b-512. Reading continues
    // from the file's current position in 256 KiB blocks until read gives 0, so the caller must
    // rewind first.
    crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
    std::vector<char> block(std::size_t{256} * 1024);
    while (const qint64 n = file.read(block.data(), qint64(block.size())))
        crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(block.data()),
                                  std::size_t(n));
    QByteArray hash(crypto_generichash_BYTES_MAX, Qt::Uninitialized);
    crypto_generichash_final(&state, reinterpret_cast<unsigned char*>(hash.data()),
                             std::size_t(hash.size()));
    return hash;
}

// Never returns, so every fail lambda below ends its check and the code after a failed test is
// never reached.
[[noreturn]] void failVerification(const QString& packagePath, const Text& what) {
    throw Failure(
        Text::translate("Verify", "Package \"%1\" failed verification: %2").arg(packagePath, what));
}

// The value of the one token "key:<value>" of the comment; nothing when there is none.
template <class Fail>
std::optional<QString> singleToken(const QString& comment, const char* key, Fail&& fail) {
    // Two tokens with the same key fail instead of one being picked, so a comment cannot name two
    // releases or two expiry times.
    const QStringList values = tokenValues(comment, QLatin1String(key));
    if (values.size() > 1)
        fail(Text::translate("Verify", "its trusted comment has more than one %1: token (\"%2\")")
                 .arg(QLatin1String(key), comment));
    return values.isEmpty() ? std::nullopt : std::optional<QString>(values.front());
}

template <class Fail> SignedRelease signedRelease(const QString& comment, Fail&& fail) {
    const auto release = singleToken(comment, "release", fail);
    if (!release)
        fail(Text::translate("Verify", "its signature names no release (trusted comment \"%1\")")
                 .arg(comment));
    // The release is required and must parse. An expiry is optional, but when present it must
    // parse, and a time equal to now still passes because the test is strictly later.
    const auto number = parseReleaseNumber(*release);
    if (!number)
        fail(Text::translate("Verify",
                             "its release \"%1\" is malformed (a release is a whole number from 1 "
                             "to 999999999999999999, without sign or leading zeros)")
                 .arg(*release));
    SignedRelease r{*number, std::nullopt};
    const auto expires = singleToken(comment, "expires", fail);
    if (!expires)
        return r;
    r.expires = parseExpiryTime(*expires);
    if (!r.expires)
        fail(Text::translate("Verify", "its expiry time \"%1\" is malformed (expected the UTC form "
                                       "YYYY-MM-DDThh:mm:ssZ)")
                 .arg(*expires));
    if (QDateTime::currentDateTimeUtc() > *r.expires)
        fail(Text::translate("Verify",
                             "its signature of release %1 expired at %2, so the update server "
                             "offers an outdated release")
                 .arg(r.release)
                 .arg(*expires));
    return r;
}

} // namespace

MinisignPublicKey parsePublicKey(const QString& text) {
    // Lines are trimmed and blank ones removed. A leading untrusted comment is dropped only when
    // exactly one other line follows it.
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = line.trimmed();
    lines.removeAll(QString());
    if (lines.size() == 2 && lines[0].startsWith(QLatin1String("untrusted comment:")))
        lines.removeFirst();
    if (lines.size() != 1)
        throw Failure(Text::translate("Verify",
                                      "The public key is not a minisign public key: expected one "
                                      "base64 line, optionally after its comment line"));
    const auto bytes = decodeBase64(lines[0].toLatin1(), publicKeySize);
    // toLatin1 maps characters outside Latin-1 lossily, and Latin-1 letters encode differently in
    // UTF-8, so equality holds only for pure ASCII text.
    if (!bytes || lines[0].toLatin1() != lines[0].toUtf8())
        throw Failure(Text::translate("Verify",
                                      "The public key is not a minisign public key: \"%1\" is not "
                                      "the base64 text of one")
                          .arg(lines[0]));
    if (!bytes->startsWith("Ed"))
        throw Failure(Text::translate("Verify",
                                      "The public key is not a minisign public key: its algorithm "
                                      "is not Ed25519"));
    MinisignPublicKey key;
    // Bytes 2 to 9 of the decoded 42 are the key ID and bytes 10 to 41 the Ed25519 key; the
    // algorithm bytes are only checked, not kept.
    std::copy_n(bytes->constData() + algorithmSize, keyIdSize, key.keyId.begin());
    std::copy_n(bytes->constData() + algorithmSize + keyIdSize, key.key.size(), key.key.begin());
    return key;
}

QString publicKeyIdText(const MinisignPublicKey& key) {
    return keyIdText(key.keyId.data());
}

SignedRelease VerifyPackage(const QString& packagePath, const QString& publicKey) {
    InputFile package(packagePath);
    return VerifyPackage(package, publicKey);
}

SignedRelease VerifyPackage(InputFile& package, const QString& publicKey) {
    const QString& packagePath = package.path();
    package.rewind();
    const QString signaturePath = packagePath + QStringLiteral(".minisig");
    const QByteArray signatureFile = InputFile(signaturePath).readAll();

    const auto fail = [&](const Text& what) { failVerification(packagePath, what); };
    if (sodium_init() < 0)
        fail(Text::translate("Verify", "the signature library cannot be initialised"));
    if (publicKey.trimmed().isEmpty())
        fail(Text::translate("Verify", "no public key is configured"));
    MinisignPublicKey key;
    try {
        key = parsePublicKey(publicKey);
    } catch (const Failure& f) {
        fail(Text::translate("Verify", "the configured key is unusable (%1)").arg(f.text()));
    }

    Text problem;
    const auto signature = parseSignature(signatureFile, problem);
    if (!signature)
        fail(Text::translate("Verify", "its signature file \"%1\" is malformed (%2)")
                 .arg(signaturePath, problem));
    // "ED" signs the BLAKE2b-512 hash of the file, "Ed" the file itself; any other two bytes fail.
    const bool prehashed = signature->algorithm == "ED";
    if (!prehashed && signature->algorithm != "Ed")
        fail(Text::translate("Verify",
                             "its signature file \"%1\" is malformed (unknown signature algorithm)")
                 .arg(signaturePath));
    // Comparing key IDs first gives a clear message when a package was signed with a different
    // key, naming both IDs in minisign's notation.
    if (std::memcmp(signature->keyId.constData(), key.keyId.data(), keyIdSize) != 0)
        fail(Text::translate("Verify",
                             "it is signed with another key (key ID %1, the configured key is %2)")
                 .arg(keyIdText(
                          reinterpret_cast<const unsigned char*>(signature->keyId.constData())),
                      keyIdText(key.keyId.data())));

    const QByteArray message = prehashed ? blake2b512(package) : package.readAll();
    if (!verifyDetached(signature->signature, message, key))
        fail(Text::translate("Verify", "its signature does not match its content"));
    // The global signature covers the 64 signature bytes followed by the trusted comment bytes,
    // which ties the comment to this signature; only after it passes are the comment's tokens
    // read.
    if (!verifyDetached(signature->globalSignature,
                        signature->signature + signature->trustedComment, key))
        fail(Text::translate("Verify", "the trusted comment of its signature has been altered"));

    const QString comment = QString::fromUtf8(signature->trustedComment);
    // Any one of the file: tokens may match, and it must equal the package's file name without its
    // folder, so a signature made for another package of the same release fails.
    if (!tokenValues(comment, QStringLiteral("file")).contains(QFileInfo(packagePath).fileName()))
        fail(Text::translate("Verify", "it was signed for another file (trusted comment \"%1\")")
                 .arg(comment));
    return signedRelease(comment, fail);
}
