#pragma once
// Which proxy, if any, a request goes through.

#include "httprequest.h"
#include "proxyserver.h"

#include <chrono>
#include <optional>

// The proxy that the system's settings name for url: on Windows the current user's proxy
// settings (an automatic configuration script or automatic detection first, resolved by the
// system within timeout, then the fixed proxy with its bypass list); on Linux the environment
// variables, by curl's rules. Nothing: straight to the server.
std::optional<ProxyServer> systemProxyFor(const QString& url, const HttpTarget& target,
                                          std::chrono::milliseconds timeout);

// The proxy that setting chooses for url.
std::optional<ProxyServer> proxyFor(const ProxySetting& setting, const QString& url,
                                    const HttpTarget& target, std::chrono::milliseconds timeout);
