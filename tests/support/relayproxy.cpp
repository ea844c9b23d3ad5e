/*
 * Runs a forwarding HTTP proxy on the server loop's thread: each accepted client gets a Session
 * and a serve coroutine that reads request heads one at a time, records them under the mutex and
 * checks the credentials. A CONNECT request opens a tunnel; any other request is rewritten to
 * origin form and sent to its server. Two pipe coroutines copy bytes in each direction for as long
 * as either end keeps sending. The Session is shared by serve and the pipes through shared_ptr, so
 * its sockets outlive whichever coroutine finishes first.
 */
#include "relayproxy.h"

#include "serverloop.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/connect.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>

#include <array>
#include <mutex>
#include <string>

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

// The request line is everything before the first CRLF; with no CRLF, indexOf gives -1 and
// left(-1) returns the whole head.
QByteArray requestLine(const QByteArray& head) {
    return head.left(head.indexOf("\r\n"));
}

// Host and port of "host:port" or "[v6]:port".
std::pair<std::string, std::string> hostAndPort(const QByteArray& authority, const char* port) {
    // A colon after the last ']' marks a port. For "[::1]:8080", close is 4 and colon is 5, giving
    // host "::1" and port "8080". For "[::1]", colon 3 is before close 4, so the default port is
    // used and the brackets are stripped. For "host", both are -1 and the default port applies.
    const qsizetype close = authority.lastIndexOf(']');
    const qsizetype colon = authority.lastIndexOf(':');
    QByteArray host = colon > close ? authority.left(colon) : authority;
    const QByteArray portText = colon > close ? authority.mid(colon + 1) : QByteArray(port);
    if (host.startsWith('['))
        host = host.mid(1, host.size() - 2);
    return {host.toStdString(), portText.toStdString()};
}

// "GET http://host:port/path HTTP/1.1" becomes "GET /path HTTP/1.1"; the proxy's own field
// goes. Gives the authority the URL named.
QByteArray originForm(const QByteArray& head, QByteArray& authority) {
    // Lines are split on '\n' alone, so each keeps its '\r' and joining on '\n' restores the
    // original CRLF endings.
    QList<QByteArray> lines = head.split('\n');
    QList<QByteArray> words = lines[0].split(' ');
    QByteArray url = words.value(1).mid(int(qstrlen("http://")));
    const qsizetype slash = url.indexOf('/');
    authority = slash < 0 ? url : url.left(slash);
    words[1] = slash < 0 ? QByteArray("/") : url.mid(slash);
    lines[0] = words.join(' ');
    // The field name is lowercased before the comparison, so any capitalisation of the field is
    // removed.
    lines.removeIf(
        [](const QByteArray& l) { return l.toLower().startsWith("proxy-authorization:"); });
    return lines.join('\n');
}

// Both ends of one client's connection; the sockets stay on the server's list while it lives.
struct Session {
    // The sockets are declared before their Open guards, so each guard registers a socket that is
    // already built; members are destroyed in reverse order, so the guards leave the loop's list
    // before the sockets go.
    Session(ServerLoop& loop, tcp::socket socket)
        : client(std::move(socket)), upstream(loop.context()), openClient(loop, client),
          openUpstream(loop, upstream) {}
    tcp::socket client;
    tcp::socket upstream;
    ServerLoop::Open openClient;
    ServerLoop::Open openUpstream;
};

// Copies from one socket of session to the other until the first ends, then ends the second's
// sending. The session lives as long as a pipe does.
asio::awaitable<void> pipe(std::shared_ptr<Session> session, bool upstream) {
    // The upstream flag sets the direction: true copies server to client, false copies client to
    // server.
    tcp::socket& from = upstream ? session->upstream : session->client;
    tcp::socket& to = upstream ? session->client : session->upstream;
    std::array<char, 16384> block{};
    boost::system::error_code ec;
    for (;;) {
        const std::size_t n = co_await from.async_read_some(
            asio::buffer(block), asio::redirect_error(asio::use_awaitable, ec));
        // Any read error ends the copy, including the end of file sent by the peer.
        if (ec)
            break;
        co_await asio::async_write(to, asio::buffer(block.data(), n),
                                   asio::redirect_error(asio::use_awaitable, ec));
        if (ec)
            break;
    }
    // Passes the end along as a FIN on the other socket while leaving that socket's receiving side
    // open for the opposite pipe.
    to.shutdown(tcp::socket::shutdown_send, ec);
}

} // namespace

struct RelayProxy::State {
    explicit State(QByteArray credentials) : expected(std::move(credentials)) {}

    QByteArray expected; // "Basic ..." value; empty: none asked for
    mutable std::mutex mutex;
    QList<QByteArray> heads;
    ServerLoop loop; // last, so that it ends before the rest goes

    bool authorized(const QByteArray& head) const {
        // Requires the field spelled exactly "Proxy-Authorization: " with the whole expected value
        // on its own line; an empty expected value lets every head through.
        return expected.isEmpty() || head.contains("\r\nProxy-Authorization: " + expected + "\r\n");
    }

    asio::awaitable<void> acceptLoop() {
        for (;;) {
            tcp::socket socket = co_await loop.acceptor().async_accept(asio::use_awaitable);
            // Each client is served by its own detached coroutine, so the accept loop can go
            // straight back to accepting.
            asio::co_spawn(loop.context(),
                           serve(std::make_shared<Session>(loop, std::move(socket))),
                           asio::detached);
        }
    }

    asio::awaitable<bool> connectUpstream(Session& s, const QByteArray& authority,
                                          const char* defaultPort) {
        const auto [host, port] = hostAndPort(authority, defaultPort);
        tcp::resolver resolver(loop.context());
        boost::system::error_code ec;
        const auto endpoints = co_await resolver.async_resolve(
            host, port, asio::redirect_error(asio::use_awaitable, ec));
        // A failed resolve skips the connect, and either failure answers the client with 502 and
        // returns false.
        if (!ec)
            co_await asio::async_connect(s.upstream, endpoints,
                                         asio::redirect_error(asio::use_awaitable, ec));
        if (ec)
            co_await send(s.client, "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n"
                                    "Connection: close\r\n\r\n");
        co_return !ec;
    }

    static asio::awaitable<void> send(tcp::socket& socket, const QByteArray& bytes) {
        co_await asio::async_write(
            socket, asio::buffer(bytes.constData(), static_cast<std::size_t>(bytes.size())),
            asio::use_awaitable);
    }

    asio::awaitable<void> serve(std::shared_ptr<Session> s) {
        try {
            std::string pending;
            for (;;) {
                // n counts up to and including the blank line; any bytes after it stay in pending
                // for the next head.
                const std::size_t n = co_await asio::async_read_until(
                    s->client, asio::dynamic_buffer(pending), "\r\n\r\n", asio::use_awaitable);
                const QByteArray head(pending.data(), static_cast<qsizetype>(n));
                pending.erase(0, n);
                {
                    const std::lock_guard lock(mutex);
                    heads << head;
                }
                if (!authorized(head)) {
                    co_await send(s->client, "HTTP/1.0 407 Proxy Authentication Required\r\n"
                                             "Proxy-Authenticate: Basic realm=\"relay\"\r\n"
                                             "Content-Length: 0\r\n\r\n");
                    // The connection stays open, so the client can repeat the request with
                    // credentials.
                    continue;
                }
                const QList<QByteArray> words = requestLine(head).split(' ');
                if (words.value(0) == "CONNECT") {
                    if (co_await connectUpstream(*s, words.value(1), "443")) {
                        co_await send(s->client, "HTTP/1.1 200 Connection established\r\n\r\n");
                        // Server-to-client bytes run in a detached pipe while this coroutine
                        // copies client-to-server; the session ends only when both pipes have
                        // finished.
                        asio::co_spawn(loop.context(), pipe(s, true), asio::detached);
                        co_await pipe(s, false);
                    }
                    co_return;
                }
                QByteArray authority;
                const QByteArray forwarded = originForm(head, authority);
                // Only the first plain request connects upstream and starts the return pipe; later
                // requests on the same client connection go to that same server, whatever
                // authority they name.
                if (!s->upstream.is_open()) {
                    if (!co_await connectUpstream(*s, authority, "80"))
                        co_return;
                    asio::co_spawn(loop.context(), pipe(s, true), asio::detached);
                }
                co_await send(s->upstream, forwarded);
            }
        } catch (const boost::system::system_error&) {
            // The client went away.
        }
        // Ends upstream sending once the client has gone, so the server sees the end too.
        boost::system::error_code ignored;
        s->upstream.shutdown(tcp::socket::shutdown_send, ignored);
    }
};

// Stores "Basic " followed by the base64 of the credentials, which is the value authorized
// compares against; empty credentials stay empty.
RelayProxy::RelayProxy(const QByteArray& credentials)
    : state_(std::make_unique<State>(credentials.isEmpty() ? QByteArray()
                                                           : "Basic " + credentials.toBase64())) {
    state_->loop.start(state_->acceptLoop());
}

RelayProxy::~RelayProxy() = default;

quint16 RelayProxy::port() const {
    return state_->loop.port();
}

QList<QByteArray> RelayProxy::requests() const {
    const std::lock_guard lock(state_->mutex);
    // Returns a copy taken under the lock, because serve appends to heads on the server thread.
    return state_->heads;
}
