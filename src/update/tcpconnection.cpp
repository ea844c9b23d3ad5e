// The one translation unit with Asio's sockets and Beast's streams: it takes long to compile.

#include "tcpconnection.h"

#include "common/failure.h"
#include "socketerror.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/tcp_stream.hpp>

#include <optional>
#include <string>

namespace asio = boost::asio;
namespace beast = boost::beast;
using tcp = asio::ip::tcp;
using boost::system::error_code;

namespace {

// Runs handlers until an operation has ended. Every operation on a stream ends by its expiry
// at the latest; a name lookup given up earlier may still be pending, so this does not wait
// for the context to run out of work.
void runUntil(asio::io_context& ioc, const bool& done) {
    ioc.restart();
    while (!done && ioc.run_one() > 0) {
    }
}

class TcpConnection final : public HttpConnection {
  public:
    explicit TcpConnection(asio::io_context& ioc) : ioc_(ioc), stream_(ioc) {}
    ~TcpConnection() override {
        error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
        stream_.socket().close(ignored);
    }

    error_code connect(const tcp::resolver::results_type& endpoints, Deadline deadline) {
        error_code ec;
        bool done = false;
        stream_.expires_at(deadline);
        stream_.async_connect(endpoints, [&](const error_code& e, const tcp::endpoint&) {
            ec = e;
            done = true;
        });
        runUntil(ioc_, done);
        return ec;
    }

    error_code write(const QByteArray& bytes, Deadline deadline) override {
        error_code ec;
        bool done = false;
        stream_.expires_at(deadline);
        asio::async_write(stream_,
                          asio::buffer(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                          [&](const error_code& e, std::size_t) {
                              ec = e;
                              done = true;
                          });
        runUntil(ioc_, done);
        return ec;
    }

    error_code readSome(char* into, std::size_t room, Deadline deadline,
                        std::size_t& got) override {
        error_code ec;
        bool done = false;
        got = 0;
        stream_.expires_at(deadline);
        stream_.async_read_some(asio::buffer(into, room), [&](const error_code& e, std::size_t n) {
            ec = e;
            got = n;
            done = true;
        });
        runUntil(ioc_, done);
        return ec;
    }

    bool isOpen() const override { return stream_.socket().is_open(); }

  private:
    asio::io_context& ioc_;
    beast::tcp_stream stream_;
};

} // namespace

struct TcpConnector::Impl {
    asio::io_context ioc;
    tcp::resolver resolver{ioc};

    tcp::resolver::results_type resolve(const QString& host, quint16 port, Deadline deadline);
};

tcp::resolver::results_type TcpConnector::Impl::resolve(const QString& host, quint16 port,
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
        throw Failure(socketErrorMessage(winsock::TimedOut));
    }
    if (resolved->ec)
        throw Failure(socketFailureText(resolved->ec));
    return resolved->endpoints;
}

TcpConnector::TcpConnector() : impl_(std::make_unique<Impl>()) {}

TcpConnector::~TcpConnector() = default;

std::unique_ptr<HttpConnection> TcpConnector::connect(const QString& host, quint16 port,
                                                      std::chrono::milliseconds timeout) {
    const Deadline deadline = std::chrono::steady_clock::now() + timeout;
    const tcp::resolver::results_type endpoints = impl_->resolve(host, port, deadline);
    auto connection = std::make_unique<TcpConnection>(impl_->ioc);
    if (const error_code ec = connection->connect(endpoints, deadline))
        throw Failure(socketFailureText(ec));
    return connection;
}
