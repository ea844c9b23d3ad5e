#pragma once
// Minisign signatures: the prehashed "ED" kind (Ed25519 over the BLAKE2b-512 of the file) with
// a trusted comment covered by the global signature, as "minisign -S -t COMMENT" writes them.

#include "minisignsecretkey.h"

#include <QByteArray>
#include <QString>

// The text of filePath + ".minisig" for the file's bytes. A file that cannot be read raises
// "Cannot open file ..." or a read failure naming it.
QByteArray minisignSignature(const MinisignSecretKey& key, const QString& filePath,
                             const QString& trustedComment);

// Writes filePath + ".minisig" atomically.
void signFile(const MinisignSecretKey& key, const QString& filePath, const QString& trustedComment);
