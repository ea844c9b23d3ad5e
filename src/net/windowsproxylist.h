#pragma once
// How Windows writes its proxy settings: a proxy list and a bypass list, read by the rules
// Windows itself applies to them.

#include "httprequest.h"
#include "proxyserver.h"

#include <optional>

// The proxy that proxyList names for target: the entry for its scheme in a list such as
// "http=host:port;https=host:port", or else an entry without a scheme ("host:port", for every
// scheme); port 80 when none is given. Nothing when there is no such entry or when bypassList
// names the target (windowsBypasses).
std::optional<ProxyServer> proxyFromWindowsList(const QString& proxyList, const QString& bypassList,
                                                const HttpTarget& target);

// Whether bypassList sends target past the proxy: an entry matching its host ("*" for any
// characters, without regard to case; a leading "." as "*."), optionally with "scheme://" and
// ":port" that must match as well; "<local>" for a name without a dot; and, as Windows does
// unless the list holds "<-loopback>", every loopback host.
bool windowsBypasses(const QString& bypassList, const HttpTarget& target);

// The loopback part of windowsBypasses alone.
bool windowsBypassesLoopback(const QString& bypassList, const HttpTarget& target);
