#pragma once
// A minisign key pair for signing test packages, made and used with libsodium in minisign's
// own formats, so that a test needs no minisign command.

#include "signing/minisignsecretkey.h"
#include "signing/minisignsigner.h"

#include <QString>
#include <QTemporaryDir>

class MinisignKey {
  public:
    MinisignKey(); // a new key pair without a password
    // The base64 line of the public key, as tvayarlar.toml holds it.
    QString publicKey() const { return key_.publicKeyText(); }
    // The minisign secret key file.
    QString secretKeyFile() const { return dir_.filePath(QStringLiteral("key.key")); }
    QString publicKeyFile() const { return dir_.filePath(QStringLiteral("key.pub")); }
    // Writes file + ".minisig" with the trusted comment given (minisign's own when empty).
    void sign(const QString& file, const QString& trustedComment,
              SignatureKind kind = SignatureKind::Prehashed) const;

  private:
    QTemporaryDir dir_;
    MinisignSecretKey key_;
};
