#pragma once
// The way a request goes: straight to its server, or through a proxy.

#include "connector.h"
#include "httpsettings.h"
#include "proxyauth.h"

#include <memory>
#include <optional>

struct Route {
    HttpTarget target;
    std::optional<ProxyServer> proxy;

    // Whether a connection opened for other serves this route as well: the same scheme, host
    // and port, through the same proxy.
    bool sameAs(const Route& other) const;
};

// Opens a connection for route, all within the settings' connect time-out: straight to the
// server (with TLS for https), or to the proxy; for https through a proxy, a CONNECT tunnel with
// TLS to the server inside it, answering the proxy's 407 with Basic credentials once.
std::unique_ptr<HttpConnection> openRoute(Connector& connector, const Route& route,
                                          const HttpSettings& settings, ProxyAuth& auth);
