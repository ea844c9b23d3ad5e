#pragma once
// A tunnel through an HTTP proxy to an https server: CONNECT, and the proxy's answer.

#include "httpconnection.h"
#include "httprequest.h"
#include "proxyauth.h"

enum class Tunnel { Open, Authorize };

// Asks proxy, at the other end of connection, for a tunnel to target's host and port, with
// Basic credentials once auth holds them, waiting no longer than deadline. Open: the bytes that
// follow are the server's. Authorize: the proxy asked for the credentials auth now holds, to
// be sent on a new connection. Any other answer fails with its status line; a 407 that cannot
// be answered fails as auth says.
Tunnel openTunnel(HttpConnection& connection, const HttpTarget& target, const ProxyServer& proxy,
                  ProxyAuth& auth, Deadline deadline);
