#pragma once
// A minisign secret key: read from minisign's secret key file (with or without a password),
// or made anew and written in that format.

#include "secretbytes.h"

#include <QString>

#include <array>
#include <functional>

class MinisignSecretKey {
  public:
    using KeyId = std::array<unsigned char, 8>;

    // Reads a minisign secret key file. askPassword is called only when the key is protected
    // by a password; the key is then decrypted with scrypt and the file's own parameters, and
    // the password is wiped as soon as the key is out. Raises a Failure naming the file when
    // it is not such a key or the password is wrong.
    static MinisignSecretKey read(const QString& path,
                                  const std::function<SecretBytes()>& askPassword);

    // A new key pair with a random key id.
    static MinisignSecretKey generate();

    // The secret lives in one place only: a key is moved, never copied.
    MinisignSecretKey(MinisignSecretKey&& other) noexcept = default;
    MinisignSecretKey& operator=(MinisignSecretKey&& other) noexcept = default;
    MinisignSecretKey(const MinisignSecretKey&) = delete;
    MinisignSecretKey& operator=(const MinisignSecretKey&) = delete;
    ~MinisignSecretKey() = default;

    // Writes the secret key without a password, and the public key file beside it, as
    // "minisign -G -W" does. Raises a Failure naming the file that cannot be written.
    void write(const QString& secretPath, const QString& publicPath) const;

    const KeyId& keyId() const { return keyId_; }
    // The key id as minisign shows it.
    QString keyIdText() const;
    // The base64 line of the public key ("RW..."), as tvayarlar.toml holds it.
    QString publicKeyText() const;

    // The Ed25519 signature of message.
    std::array<unsigned char, 64> sign(const unsigned char* message, std::size_t size) const;

  private:
    MinisignSecretKey();

    KeyId keyId_{};
    SecretBytes secret_; // 64 bytes in libsodium's form: seed, then public key
};
