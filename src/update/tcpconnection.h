#pragma once
// Plain TCP connections, every wait bounded by a deadline.

#include "httpconnection.h"

#include <QString>
#include <QtGlobal>

#include <memory>

class TcpConnector {
  public:
    TcpConnector();
    // Waits for a name lookup still running past its deadline.
    ~TcpConnector();
    TcpConnector(const TcpConnector&) = delete;
    TcpConnector& operator=(const TcpConnector&) = delete;

    // Resolves host and connects to it at port, both within timeout. Fails with the socket
    // error texts. The connection must go before this connector.
    std::unique_ptr<HttpConnection> connect(const QString& host, quint16 port,
                                            std::chrono::milliseconds timeout);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
