// The one translation unit with Asio's sockets, Beast's streams and Asio's TLS: it takes long
// to compile.

#include "connector.h"

#include "common/failure.h"
#include "connectionfailure.h"
#include "net/tls/tlscontext.h"
#include "socketerror.h"
#include "tlsfailure.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/error.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>

#include <optional>
#include <string>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using boost::system::error_code;

namespace {

// Long enough for the server's answer to our close_notify on any working connection; the
// transfer is over by then, so waiting longer would only hold up the next one.
constexpr std::chrono::seconds tlsShutdownBound{1};

// Runs handlers until an operation has ended. Every operation on a stream ends by its expiry
// at the latest; a name lookup given up earlier may still be pending, so this does not wait
// for the context to run out of work.
void runUntil(asio::io_context& ioc, const bool& done) {
    ioc.restart();
    while (!done && ioc.run_one() > 0) {
    }
}

// Starts op with a handler that records its outcome, and runs the context until it has ended.
template <class Op> error_code await(asio::io_context& ioc, Op op) {
    error_code ec;
    bool done = false;
    op([&](const error_code& e, auto&&...) {
        ec = e;
        done = true;
    });
    runUntil(ioc, done);
    return ec;
}

// A connection over Stream, a Beast tcp_stream or a layer above one.
template <class Stream> class StreamConnection : public HttpConnection {
  public:
    template <class... Args>
    explicit StreamConnection(asio::io_context& ioc, Args&&... args)
        : ioc_(ioc), stream_(std::forward<Args>(args)...), tcp_(beast::get_lowest_layer(stream_)) {}
    ~StreamConnection() override {
        if (handedOver_)
            return;
        error_code ignored;
        tcp_.socket().shutdown(tcp::socket::shutdown_both, ignored);
        tcp_.socket().close(ignored);
    }

    error_code connect(const tcp::resolver::results_type& endpoints, Deadline deadline) {
        tcp_.expires_at(deadline);
        return await(ioc_, [&](auto handler) { tcp_.async_connect(endpoints, handler); });
    }

    error_code write(const QByteArray& bytes, Deadline deadline) override {
        tcp_.expires_at(deadline);
        const auto buffer = asio::buffer(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        return await(ioc_, [&](auto handler) { asio::async_write(stream_, buffer, handler); });
    }

    error_code readSome(char* into, std::size_t room, Deadline deadline,
                        std::size_t& got) override {
        got = 0;
        tcp_.expires_at(deadline);
        return await(ioc_, [&](auto handler) {
            stream_.async_read_some(asio::buffer(into, room),
                                    [&got, handler](const error_code& e, std::size_t n) mutable {
                                        got = n;
                                        handler(e);
                                    });
        });
    }

    bool isOpen() const override { return tcp_.socket().is_open(); }

    // The stream goes to a layer above it; this connection is done with.
    Stream handOver() {
        handedOver_ = true;
        return std::move(stream_);
    }

  protected:
    asio::io_context& ioc_;
    Stream stream_;
    beast::tcp_stream& tcp_;
    bool handedOver_ = false;
};

using TcpConnection = StreamConnection<beast::tcp_stream>;

class TlsConnection final : public StreamConnection<beast::ssl_stream<beast::tcp_stream>> {
  public:
    TlsConnection(asio::io_context& ioc, beast::tcp_stream plain, ssl::context& context)
        : StreamConnection(ioc, std::move(plain), context) {}
    // The close_notify is a courtesy to the server: its failure fails nothing.
    ~TlsConnection() override {
        if (!handshaken_ || !isOpen())
            return;
        try {
            tcp_.expires_after(tlsShutdownBound);
            await(ioc_, [&](auto handler) { stream_.async_shutdown(handler); });
        } catch (...) {
        }
    }

    void handshake(const QString& host, quint16 port, Deadline deadline) {
        expectHost(stream_.native_handle(), host);
        tcp_.expires_at(deadline);
        const error_code ec = await(ioc_, [&](auto handler) {
            stream_.async_handshake(ssl::stream_base::client, handler);
        });
        if (!ec) {
            handshaken_ = true;
            tlsText_ = sessionText(stream_.native_handle());
            return;
        }
        const Text text =
            handshakeFailureText(stream_.native_handle(), ec, hostAndPortText(host, port));
        // A refused certificate or a server without TLS is no passing fault of the line.
        if (ec.category() == asio::error::get_ssl_category())
            throw Failure(text);
        throw ConnectionFailure(text);
    }

    error_code write(const QByteArray& bytes, Deadline deadline) override {
        answered_ = false;
        return StreamConnection::write(bytes, deadline);
    }

    // A server that drops an idle kept connection without a close_notify ends it as a
    // truncated stream; before any answer to the request that is simply the end, as over
    // plain TCP, and the stale-connection retry sees it so. Within a reply it stays a
    // truncation, so that a body read until the end is never taken whole from a cut stream.
    error_code readSome(char* into, std::size_t room, Deadline deadline,
                        std::size_t& got) override {
        const error_code ec = StreamConnection::readSome(into, room, deadline, got);
        answered_ = answered_ || got > 0;
        if (ec == ssl::error::stream_truncated && !answered_)
            return asio::error::eof;
        return ec;
    }

    QString tlsText() const override { return tlsText_; }

  private:
    bool handshaken_ = false;
    bool answered_ = false;
    QString tlsText_;
};

} // namespace

struct Connector::Impl {
    asio::io_context ioc;
    tcp::resolver resolver{ioc};
    std::optional<ssl::context> tls;
    QString tlsCaFile;

    tcp::resolver::results_type resolve(const QString& host, quint16 port, Deadline deadline);
    ssl::context& tlsContext(const QString& caFile);
};

tcp::resolver::results_type Connector::Impl::resolve(const QString& host, quint16 port,
                                                     Deadline deadline) {
    // A name lookup cannot be stopped once under way: past the deadline it is left to finish
    // on its own, into a result that nobody reads any more.
    struct Resolved {
        error_code ec;
        tcp::resolver::results_type endpoints;
        bool done = false;
    };
    const auto resolved = std::make_shared<Resolved>();
    resolver.async_resolve(host.toStdString(), std::to_string(port), tcp::resolver::numeric_service,
                           [resolved](const error_code& e, tcp::resolver::results_type r) {
                               resolved->ec = e;
                               resolved->endpoints = std::move(r);
                               resolved->done = true;
                           });
    ioc.restart();
    while (!resolved->done && ioc.run_one_until(deadline) > 0) {
    }
    if (!resolved->done) {
        resolver.cancel();
        throw ConnectionFailure(socketErrorMessage(winsock::TimedOut));
    }
    if (resolved->ec)
        throw ConnectionFailure(socketFailureText(resolved->ec));
    return resolved->endpoints;
}

ssl::context& Connector::Impl::tlsContext(const QString& caFile) {
    if (!tls || tlsCaFile != caFile) {
        tls.reset();
        tls.emplace(newClientContext(caFile).release());
        tlsCaFile = caFile;
    }
    return *tls;
}

Connector::Connector() : impl_(std::make_unique<Impl>()) {}

Connector::~Connector() = default;

void Connector::settleTrust(const QString& caFile) {
    impl_->tlsContext(caFile);
}

std::unique_ptr<HttpConnection> Connector::openTcp(const QString& host, quint16 port,
                                                   Deadline deadline) {
    const tcp::resolver::results_type endpoints = impl_->resolve(host, port, deadline);
    auto connection = std::make_unique<TcpConnection>(impl_->ioc, impl_->ioc);
    if (const error_code ec = connection->connect(endpoints, deadline))
        throw ConnectionFailure(socketFailureText(ec));
    return connection;
}

std::unique_ptr<HttpConnection> Connector::secure(std::unique_ptr<HttpConnection> plain,
                                                  const HttpTarget& target, const QString& caFile,
                                                  Deadline deadline) {
    auto connection = std::make_unique<TlsConnection>(
        impl_->ioc, dynamic_cast<TcpConnection&>(*plain).handOver(), impl_->tlsContext(caFile));
    plain.reset();
    connection->handshake(target.host, target.port, deadline);
    return connection;
}
