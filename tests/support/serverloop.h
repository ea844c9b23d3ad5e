#pragma once
// The thread, I/O context and listening socket of a test server on 127.0.0.1, and the
// connections it has open.
//
// It ends in order: on the server's own thread the pending accept is cancelled and the
// listening socket and every open connection are closed, and the thread runs until each
// operation so cancelled has completed. Under wine a pending accept has been seen never to
// complete once its socket was closed from another thread, or closed without a cancel first,
// and the context's destructor then waited for it for ever. Should an operation still not
// complete within a bound, the context is left behind with a warning rather than waited for.

#include <boost/asio/awaitable.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <QtGlobal>

#include <future>
#include <memory>
#include <set>
#include <thread>

class ServerLoop {
  public:
    using Socket = boost::asio::ip::tcp::socket;

    ServerLoop();
    ~ServerLoop() { end(); }
    ServerLoop(const ServerLoop&) = delete;
    ServerLoop& operator=(const ServerLoop&) = delete;

    boost::asio::io_context& context() { return *ioc_; }
    boost::asio::ip::tcp::acceptor& acceptor() { return acceptor_; }
    quint16 port() const { return port_; }
    // Runs acceptLoop on the server's thread.
    void start(boost::asio::awaitable<void> acceptLoop);
    // Ends the server as above; once ended, nothing runs on its thread any more.
    void end();

    // Keeps a connection's socket on the list of those to close when the server ends, for as
    // long as it lives; one that comes after the end has begun is closed at once. Only on the
    // server's thread.
    class Open {
      public:
        Open(ServerLoop& loop, Socket& socket) : loop_(loop), socket_(&socket) {
            loop_.open_.insert(socket_);
            if (loop_.ending_) {
                boost::system::error_code ignored;
                socket_->close(ignored);
            }
        }
        ~Open() { loop_.open_.erase(socket_); }
        Open(const Open&) = delete;
        Open& operator=(const Open&) = delete;

      private:
        ServerLoop& loop_;
        Socket* socket_;
    };

  private:
    std::unique_ptr<boost::asio::io_context> ioc_;
    boost::asio::ip::tcp::acceptor acceptor_;
    quint16 port_ = 0;
    std::set<Socket*> open_;
    bool ending_ = false;
    std::promise<void> ran_;
    std::thread thread_;
};
