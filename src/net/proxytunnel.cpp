#include "proxytunnel.h"

#include "common/failure.h"
#include "httpexchange.h"
#include "receivebuffer.h"

namespace {

// Room for the longest header that a reply may have.
constexpr std::size_t tunnelBufferSize = std::size_t{80} * 1024;

} // namespace

Tunnel openTunnel(HttpConnection& connection, const HttpTarget& target, const ProxyServer& proxy,
                  ProxyAuth& auth, Deadline deadline) {
    ReceiveBuffer buffer(tunnelBufferSize);
    const HttpSettings settings;
    const TransferEvents noEvents;
    LowSpeedCheck noPace(0, {}, std::chrono::steady_clock::now());
    HttpExchange x(connection, buffer, settings, noEvents, QString(), noPace);
    x.expectConnectReply();
    x.limitWaitsTo(deadline);
    x.sendAndReadHeader(connectRequestBytes(target, auth.authorization(proxy)), false);
    if (x.status() == 407) {
        auth.challenged(proxy, x.proxyAuthenticate(), x.statusLine());
        return Tunnel::Authorize;
    }
    if (x.status() / 100 != 2)
        throw Failure(QString::fromLatin1(x.statusLine()));
    // The server speaks first only once the client has begun TLS.
    if (!buffer.empty())
        throw Failure(Text::translate("Net", "Invalid reply from the proxy: bytes after its "
                                             "answer to CONNECT"));
    return Tunnel::Open;
}
