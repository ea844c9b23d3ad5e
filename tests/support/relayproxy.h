#pragma once
// A small forwarding HTTP proxy on 127.0.0.1, for tests: requests in absolute form go on to
// their server in origin form (its Proxy-Authorization field left out), CONNECT opens a tunnel,
// and with credentials set every request without them in Basic gets a 407. It keeps the heads
// of the requests it was sent. Under wine, where tinyproxy does not run, it is the real proxy.

#include <QByteArray>
#include <QList>

#include <memory>

class RelayProxy {
  public:
    // credentials "user:password": the proxy asks for them.
    explicit RelayProxy(const QByteArray& credentials = {});
    ~RelayProxy();
    RelayProxy(const RelayProxy&) = delete;
    RelayProxy& operator=(const RelayProxy&) = delete;

    quint16 port() const;
    QList<QByteArray> requests() const; // each head as it arrived, up to its empty line

  private:
    struct State;
    std::unique_ptr<State> state_;
};
