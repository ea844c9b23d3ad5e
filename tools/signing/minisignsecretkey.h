#pragma once
// A minisign secret key: read from minisign's secret key file (with or without a password),
// or made anew and written in that format.

#include <QString>

#include <array>
#include <functional>
#include <string>

class MinisignSecretKey {
  public:
    using KeyId = std::array<unsigned char, 8>;

    // Reads a minisign secret key file. askPassword is called only when the key is protected
    // by a password; the key is then decrypted with scrypt and the file's own parameters.
    // Raises a Failure naming the file when it is not such a key or the password is wrong.
    static MinisignSecretKey read(const QString& path,
                                  const std::function<std::string()>& askPassword);

    // A new key pair with a random key id.
    static MinisignSecretKey generate();

    ~MinisignSecretKey();
    MinisignSecretKey(const MinisignSecretKey& other) = default;
    MinisignSecretKey& operator=(const MinisignSecretKey& other) = default;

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
    MinisignSecretKey() = default;

    KeyId keyId_{};
    std::array<unsigned char, 64> secret_{}; // libsodium's form: seed, then public key
};
