/*
 * Serves the files of one folder over HTTP on the loopback address, one request per connection.
 * The constructor hands acceptLoop to the ServerLoop, which spawns a serve coroutine for each
 * accepted socket. serve reads the request head, notes its target under the mutex, writes the
 * reply that replyFor builds, and then shuts the socket. requests() copies the noted targets under
 * the same mutex, so a test can read them while connections are still being served.
 */
#include "staticserver.h"
#include "serverloop.h"

#include <QDir>
#include <QFile>
#include <QUrl>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>

#include <mutex>
#include <string>

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

struct StaticServer::State {
    explicit State(QString folder) : root(std::move(folder)) {}

    QString root;
    // Guards requests, which serve coroutines append to while requests() may be copying it.
    mutable std::mutex mutex;
    QStringList requests;
    ServerLoop loop; // last, so that it ends before the rest goes

    // Returns only by throwing, since the loop has no exit. Each connection runs as its own
    // detached coroutine, so a slow client does not hold up the next accept.
    asio::awaitable<void> acceptLoop() {
        for (;;) {
            tcp::socket socket = co_await loop.acceptor().async_accept(asio::use_awaitable);
            asio::co_spawn(loop.context(), serve(std::move(socket)), asio::detached);
        }
    }

    // A client that goes away early ends only its own connection.
    asio::awaitable<void> serve(tcp::socket socket) {
        const ServerLoop::Open open(loop, socket);
        try {
            std::string head;
            // Reads until the blank line that ends the head. Any bytes past it stay in head
            // unused, since only the request line is parsed below.
            co_await asio::async_read_until(socket, asio::dynamic_buffer(head), "\r\n\r\n",
                                            asio::use_awaitable);
            // The request line is split on spaces. For "GET /2026/a.rar?x=1 HTTP/1.1" the method
            // is "GET" and the target "/2026/a.rar?x=1"; value() gives an empty array when a word
            // is missing.
            const QList<QByteArray> words =
                QByteArray::fromStdString(head.substr(0, head.find("\r\n"))).split(' ');
            {
                const std::lock_guard lock(mutex);
                // The target is noted as sent, query included, and before its reply is written. A
                // test may therefore see a path whose reply is still in flight.
                requests << QString::fromLatin1(words.value(1));
            }
            const QByteArray reply = replyFor(words.value(0), words.value(1));
            co_await asio::async_write(socket,
                                       asio::buffer(reply.constData(), std::size_t(reply.size())),
                                       asio::use_awaitable);
        } catch (const boost::system::system_error&) {
        }
        // The error_code overloads keep these steps from throwing after the catch above. Shutting
        // the send side first sends the end of the stream before the socket is closed.
        boost::system::error_code ignored;
        socket.shutdown(tcp::socket::shutdown_send, ignored);
        socket.close(ignored);
    }

    // A file below the root, or 404; nothing outside the root is ever served.
    QByteArray replyFor(const QByteArray& method, const QByteArray& target) const {
        // The query is dropped, then the path is percent-decoded and cleaned.
        // "/2026/%74x/../a.rar?v=2" becomes "/2026/a.rar", which is opened as root followed by
        // that path, so clean needs its leading '/'.
        const QString path = QUrl::fromPercentEncoding(target.split('?').value(0));
        const QString clean = QDir::cleanPath(path);
        QFile file(root + clean);
        if (method != "GET" || !clean.startsWith(u'/') || clean.contains(QStringLiteral("/..")) ||
            !file.open(QIODevice::ReadOnly))
            return "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        const QByteArray body = file.readAll();
        return "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
               QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    }
};

StaticServer::StaticServer(const QString& root) : state_(std::make_unique<State>(root)) {
    // The accept coroutine starts only once State is fully built, so it can use every member.
    state_->loop.start(state_->acceptLoop());
}

StaticServer::~StaticServer() = default;

quint16 StaticServer::port() const {
    return state_->loop.port();
}

QString StaticServer::rootUrl() const {
    return QStringLiteral("http://127.0.0.1:%1/").arg(port());
}

QStringList StaticServer::requests() const {
    const std::lock_guard lock(state_->mutex);
    // A copy is returned, so the caller can use it after the lock is released.
    return state_->requests;
}
