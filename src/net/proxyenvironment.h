#pragma once
// The proxy that the environment names for a URL, by curl's rules.

#include "httprequest.h"
#include "proxyserver.h"

#include <functional>
#include <optional>

// The value of an environment variable; empty when it is not set.
using EnvironmentLookup = std::function<QString(const char* name)>;

// http_proxy for an http URL (never HTTP_PROXY, which a CGI environment lets a client set),
// https_proxy or else HTTPS_PROXY for https, else all_proxy or ALL_PROXY; nothing when none is
// set or when no_proxy (else NO_PROXY) names the host. A proxy without a port listens on 1080.
// Throws Failure naming the variable when its value is not an http proxy.
std::optional<ProxyServer> proxyFromEnvironment(const HttpTarget& target,
                                                const EnvironmentLookup& environment);
