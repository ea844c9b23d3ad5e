#pragma once
// Opens the connection a request goes over: plain TCP for http, TLS over TCP for https, every
// wait bounded by a deadline.

#include "httpconnection.h"
#include "httprequest.h"
#include "httpsettings.h"

#include <memory>

class Connector {
  public:
    Connector();
    // Waits for a name lookup still running past its deadline.
    ~Connector();
    Connector(const Connector&) = delete;
    Connector& operator=(const Connector&) = delete;

    // Resolves the target's host and connects to it at its port, with the TLS handshake for
    // https, all within the connect time-out. Fails with the socket error texts, or with the
    // TLS ones naming host and port. The connection must go before this connector.
    std::unique_ptr<HttpConnection> connect(const HttpTarget& target, const HttpSettings& settings);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
