#include "serverloop.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/post.hpp>

#include <QtDebug>

#include <chrono>

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

// Far more than any cancelled operation takes to complete; the longest pause of a scripted
// reply is well under a second.
constexpr std::chrono::seconds endBound{5};

} // namespace

ServerLoop::ServerLoop() : ioc_(std::make_unique<asio::io_context>()), acceptor_(*ioc_) {
    const tcp::endpoint local(asio::ip::make_address_v4("127.0.0.1"), 0);
    acceptor_.open(local.protocol());
    acceptor_.bind(local);
    acceptor_.listen();
    port_ = acceptor_.local_endpoint().port();
}

void ServerLoop::start(asio::awaitable<void> acceptLoop) {
    asio::co_spawn(*ioc_, std::move(acceptLoop), asio::detached);
    thread_ = std::thread([this] {
        ioc_->run();
        ran_.set_value();
    });
}

void ServerLoop::end() {
    if (!thread_.joinable())
        return;
    asio::post(*ioc_, [this] {
        ending_ = true;
        boost::system::error_code ignored;
        acceptor_.cancel(ignored);
        acceptor_.close(ignored);
        for (Socket* socket : open_)
            socket->close(ignored);
    });
    if (ran_.get_future().wait_for(endBound) == std::future_status::ready) {
        thread_.join();
        return;
    }
    // An operation never completed: the context is left behind rather than waited for.
    qWarning("test server on port %u: an operation never completed; its context is left behind",
             unsigned(port_));
    ioc_->stop();
    thread_.join();
    (void)ioc_.release();
}
