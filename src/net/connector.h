#pragma once
// Opens the connections requests go over: plain TCP to a host and port, and TLS for an https
// server over such a connection (to the server itself, or a tunnel through a proxy), every wait
// bounded by a deadline.

#include "httpconnection.h"
#include "httprequest.h"

#include <QString>

#include <memory>

class Connector {
  public:
    Connector();
    // Waits for a name lookup still running past its deadline.
    ~Connector();
    Connector(const Connector&) = delete;
    Connector& operator=(const Connector&) = delete;

    // Reads whom https trusts (the certificates of caFile, or the system's) unless that is
    // known already, so that a bad ca_file fails before a byte goes out. Throws Failure.
    void settleTrust(const QString& caFile);

    // Resolves host and connects to it at port by deadline. Fails with ConnectionFailure and
    // the socket error texts. The connection must go before this connector.
    std::unique_ptr<HttpConnection> openTcp(const QString& host, quint16 port, Deadline deadline);

    // TLS with target's server over plain, which openTcp made, with the handshake by deadline:
    // the server's certificate is checked against the trust settled for caFile and against
    // target's host. Fails with the TLS texts naming target's host and port.
    std::unique_ptr<HttpConnection> secure(std::unique_ptr<HttpConnection> plain,
                                           const HttpTarget& target, const QString& caFile,
                                           Deadline deadline);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
