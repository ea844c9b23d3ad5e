#pragma once
// Minisign signatures: the prehashed "ED" kind (Ed25519 over the BLAKE2b-512 of the file) with
// a trusted comment covered by the global signature, as "minisign -S -t COMMENT" writes them;
// and the legacy "Ed" kind (Ed25519 over the file's bytes) that "minisign -S -l" writes, which
// verifiers still accept and the tests make for that reason.

#include "minisignsecretkey.h"

#include <QByteArray>
#include <QString>

enum class SignatureKind { Prehashed, Legacy };

// The text of filePath + ".minisig" for the file's bytes. A file that cannot be read raises
// "Cannot open file ..." or a read failure naming it.
QByteArray minisignSignature(const MinisignSecretKey& key, const QString& filePath,
                             const QString& trustedComment,
                             SignatureKind kind = SignatureKind::Prehashed);

// Writes filePath + ".minisig" atomically.
void signFile(const MinisignSecretKey& key, const QString& filePath, const QString& trustedComment,
              SignatureKind kind = SignatureKind::Prehashed);
