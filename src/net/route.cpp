#include "route.h"

#include "proxytunnel.h"

bool Route::sameAs(const Route& other) const {
    return target.secure == other.target.secure &&
           target.host.compare(other.target.host, Qt::CaseInsensitive) == 0 &&
           target.port == other.target.port && proxy == other.proxy;
}

std::unique_ptr<HttpConnection> openRoute(Connector& connector, const Route& route,
                                          const HttpSettings& settings, ProxyAuth& auth) {
    const HttpTarget& target = route.target;
    // Reading the system's certificate store can take a while on a slow machine; that is not
    // the network's time, so the connect time-out starts after it.
    if (target.secure)
        connector.settleTrust(settings.caFile);
    const Deadline deadline = std::chrono::steady_clock::now() + settings.connectTimeout;
    if (!route.proxy) {
        auto connection = connector.openTcp(target.host, target.port, deadline);
        if (!target.secure)
            return connection;
        return connector.secure(std::move(connection), target, settings.caFile, deadline);
    }
    const ProxyServer& proxy = *route.proxy;
    for (;;) {
        auto connection = connector.openTcp(proxy.host, proxy.port, deadline);
        if (!target.secure)
            return connection;
        if (openTunnel(*connection, target, proxy, auth, deadline) == Tunnel::Open)
            return connector.secure(std::move(connection), target, settings.caFile, deadline);
    }
}
