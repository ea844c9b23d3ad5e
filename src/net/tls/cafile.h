#pragma once
// The certificates that [http] ca_file names: a PEM file of one or more certificates that are
// then the only ones trusted.

#include <QString>

#include <openssl/x509.h>

#include <memory>
#include <vector>

struct X509Free {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
using X509Ptr = std::unique_ptr<X509, X509Free>;

// Every certificate in the file. Fails with a message naming the file when it cannot be read,
// holds no certificate, or holds one that does not parse.
std::vector<X509Ptr> readCaFile(const QString& path);
