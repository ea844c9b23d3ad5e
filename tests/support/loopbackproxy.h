#pragma once
// A real HTTP proxy on 127.0.0.1 for tests: Debian's tinyproxy, started with a configuration of
// its own on a free port; under wine, where tinyproxy does not run, the relay proxy of the test
// support.

#include "net/proxyserver.h"

#include <QByteArray>
#include <QString>

#include <memory>

class LoopbackProxy {
  public:
    // credentials "user:password": the proxy asks for them, in Basic.
    explicit LoopbackProxy(const QByteArray& credentials = {});
    ~LoopbackProxy();
    LoopbackProxy(const LoopbackProxy&) = delete;
    LoopbackProxy& operator=(const LoopbackProxy&) = delete;

    quint16 port() const;
    // This proxy as the HTTP component takes it, with the given credentials.
    ProxyServer server(const QString& user = {}, const QString& password = {}) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
