#pragma once
// Certificates made on the spot for loopback TLS servers: a certificate authority, and server
// certificates it issues for chosen names and times.

#include <QByteArray>
#include <QStringList>

#include <memory>

// What a TLS server presents: its certificate and its private key, both PEM.
struct TlsIdentity {
    QByteArray certificatePem;
    QByteArray keyPem;
};

class TestCa {
  public:
    explicit TestCa(const QByteArray& commonName);
    ~TestCa();
    TestCa(const TestCa&) = delete;
    TestCa& operator=(const TestCa&) = delete;

    QByteArray certificatePem() const;

    // A server certificate for altNames ("IP:127.0.0.1", "DNS:localhost", ...), valid from
    // fromDays to untilDays days after now.
    TlsIdentity issue(const QByteArray& altNames, int fromDays = -1, int untilDays = 30) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
