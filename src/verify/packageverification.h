#pragma once
// Package verification: beside every update package lies its minisign signature,
// <package>.minisig, made with the publisher's secret key; the matching public key is part
// of the program's configuration.

#include "releasetokens.h"

class InputFile;

#include <QString>
#include <array>

struct MinisignPublicKey {
    std::array<unsigned char, 8> keyId{};
    std::array<unsigned char, 32> key{}; // Ed25519
};

// Reads a minisign public key: its base64 line ("RWQ...") alone, or the whole content of a
// minisign .pub file (the "untrusted comment:" line, then the base64 line). Raises a Failure
// that says what is wrong with it.
MinisignPublicKey parsePublicKey(const QString& text);

// The key's ID as minisign shows it: sixteen hexadecimal digits.
QString publicKeyIdText(const MinisignPublicKey& key);

// Raises a Failure unless packagePath + ".minisig" is a signature by publicKey of exactly the
// bytes of the package, whose trusted comment is signed too and names the package
// ("file:" + the package's file name) and its release ("release:<N>"), and whose expiry time,
// when it has one ("expires:<time>"), has not passed by the system clock. Both minisign signature
// kinds pass: "ED" (BLAKE2b-512 of the file, read in blocks) and the legacy "Ed" (the whole file).
// An empty publicKey means that none is configured, and every package fails. A package or signature
// file that cannot be opened fails with "Cannot open file "<path>". <reason>"; every other failure
// names the package file and what failed. Gives the package's signed release.
SignedRelease VerifyPackage(const QString& packagePath, const QString& publicKey);
// The same for a package that is open already: all of it is read through that one handle, from
// its first byte, whatever has become of its path since it was opened.
SignedRelease VerifyPackage(InputFile& package, const QString& publicKey);
