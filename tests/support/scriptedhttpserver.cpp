/*
 * Serves scripted HTTP replies on the server loop's thread, over TCP or TLS. ScriptedReply
 * builders append steps such as send, repeat, pause or an end. Tests register expectations by
 * target from their own thread. For each connection the accept loop numbers it, serveTcp or
 * serveTls wraps it, and serve plays any greeting and then reads request heads. For each head,
 * replyFor records the request and takes the first matching expectation, and play writes the steps
 * until one ends the connection. All state shared with the test thread sits behind one mutex, and
 * the destructor stops the loop before it reports unmet or unexpected requests.
 */
#include "scriptedhttpserver.h"

#include "serverloop.h"

#include <QTest>

#include <boost/asio/buffer.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>

#include <array>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

#ifndef _WIN32
#include <linux/sockios.h>
#include <sys/ioctl.h>
#endif

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

// Each builder appends one step and returns *this, so steps chain in the order they are written.
ScriptedReply& ScriptedReply::send(const QByteArray& bytes) {
    steps_.emplace_back(Send{bytes});
    return *this;
}

ScriptedReply& ScriptedReply::repeat(const QByteArray& block, qint64 times) {
    steps_.emplace_back(Repeat{block, times});
    return *this;
}

ScriptedReply& ScriptedReply::pause(int milliseconds) {
    steps_.emplace_back(Pause{milliseconds});
    return *this;
}

ScriptedReply& ScriptedReply::close() {
    steps_.emplace_back(End::Close);
    return *this;
}

ScriptedReply& ScriptedReply::reset() {
    steps_.emplace_back(End::Reset);
    return *this;
}

ScriptedReply& ScriptedReply::stall() {
    steps_.emplace_back(End::Stall);
    return *this;
}

QByteArray replyHead(const QByteArray& status, const QList<QByteArray>& fields) {
    // For example, replyHead("200 OK", {"A: 1"}) gives "HTTP/1.1 200 OK\r\nA: 1\r\n\r\n".
    QByteArray out = "HTTP/1.1 " + status + "\r\n";
    for (const QByteArray& f : fields)
        out += f + "\r\n";
    return out + "\r\n";
}

QByteArray lengthReply(const QByteArray& body, const QByteArray& status,
                       const QList<QByteArray>& fields) {
    // Content-Length comes first and is taken from the body's size; for body "abc" it is
    // "Content-Length: 3".
    QList<QByteArray> all{"Content-Length: " + QByteArray::number(body.size())};
    all += fields;
    return replyHead(status, all) + body;
}

QByteArray chunkedBody(const QList<QByteArray>& chunks) {
    QByteArray out;
    for (const QByteArray& c : chunks)
        out += QByteArray::number(c.size(), 16) + "\r\n" + c + "\r\n";
    return out + "0\r\n\r\n";
}

namespace {

// Both overloads give play the TCP socket under either kind of stream, so it can close, reset or
// read the socket directly.
tcp::socket& lowest(tcp::socket& socket) {
    return socket;
}

tcp::socket& lowest(asio::ssl::stream<tcp::socket>& stream) {
    return stream.next_layer();
}

// Ends the connection in order: over TLS with a close_notify first, without waiting for the
// client's, which it sends only when it closes the connection itself.
asio::awaitable<void> closeInOrder(tcp::socket& socket) {
    boost::system::error_code ignored;
    // Over plain TCP an ordered close is just a shutdown of both directions.
    socket.shutdown(tcp::socket::shutdown_both, ignored);
    co_return;
}

asio::awaitable<void> closeInOrder(asio::ssl::stream<tcp::socket>& stream) {
    boost::system::error_code ec;
    // The receive side is shut first, which is how async_shutdown sends close_notify without
    // waiting for the client's. All errors go to the same ignored code.
    stream.next_layer().shutdown(tcp::socket::shutdown_receive, ec);
    co_await stream.async_shutdown(asio::redirect_error(asio::use_awaitable, ec));
    stream.next_layer().shutdown(tcp::socket::shutdown_both, ec);
}

// A reset drops what the client has not acknowledged yet, so it waits for that to be none.
// Windows tells no such count; on loopback a short wait lets the bytes arrive.
asio::awaitable<void> awaitAcknowledged(asio::io_context& ioc, tcp::socket& socket) {
#ifdef _WIN32
    (void)socket;
    asio::steady_timer timer(ioc, std::chrono::milliseconds(50));
    co_await timer.async_wait(asio::use_awaitable);
#else
    // SIOCOUTQ reports the bytes still queued on the socket. The loop checks again every 5 ms and
    // also stops if the ioctl fails.
    int unacknowledged = 0;
    while (::ioctl(socket.native_handle(), SIOCOUTQ, &unacknowledged) == 0 && unacknowledged > 0) {
        asio::steady_timer timer(ioc, std::chrono::milliseconds(5));
        co_await timer.async_wait(asio::use_awaitable);
    }
#endif
}

} // namespace

struct ScriptedHttpServer::State {
    // Set only by the TLS constructor, before start(). It chooses serveTls over serveTcp and the
    // https scheme in url.
    std::optional<asio::ssl::context> tls;
    Handshake handshake = Handshake::Answer;

    // Guards every field below it except tls and handshake, because test code reads and writes
    // them from its own thread while the coroutines run on the server's thread.
    mutable std::mutex mutex;
    struct Expectation {
        QByteArray target;
        ScriptedReply reply;
    };
    // Scanned front to back, so for one target the expectation given first is served first.
    std::deque<Expectation> expected;
    std::optional<ScriptedReply> greeting;
    QList<Request> requests;
    QStringList unexpected;
    int accepted = 0;
    // Counts every way a connection finishes: normal end, client gone, failed handshake or stalled
    // handshake.
    int ended = 0;
    int handshakes = 0;

    asio::awaitable<void> acceptLoop();
    asio::awaitable<void> serveTcp(tcp::socket socket, int connection);
    asio::awaitable<void> serveTls(tcp::socket socket, int connection);
    template <class Stream> asio::awaitable<void> serve(Stream& stream, int connection);
    ScriptedReply replyFor(const QByteArray& bytes, int connection);
    // False once a step has ended the connection.
    template <class Stream> asio::awaitable<bool> play(Stream& stream, const ScriptedReply& reply);
    void countEnded() {
        std::lock_guard lock(mutex);
        ++ended;
    }

    ServerLoop loop; // last, so that it ends before the rest goes
};

asio::awaitable<void> ScriptedHttpServer::State::acceptLoop() {
    for (;;) {
        tcp::socket socket = co_await loop.acceptor().async_accept(asio::use_awaitable);
        int number = 0;
        {
            std::lock_guard lock(mutex);
            // The number is taken under the lock and carried to serve, so Request.connection
            // matches the order of accepting, starting at 1.
            number = ++accepted;
        }
        if (tls) {
            asio::co_spawn(loop.context(), serveTls(std::move(socket), number), asio::detached);
        } else {
            asio::co_spawn(loop.context(), serveTcp(std::move(socket), number), asio::detached);
        }
    }
}

asio::awaitable<void> ScriptedHttpServer::State::serveTcp(tcp::socket socket, int connection) {
    // While serve runs, the guard keeps the socket on the loop's list, so ending the loop closes
    // it and wakes any pending read.
    const ServerLoop::Open open(loop, socket);
    co_await serve(socket, connection);
}

asio::awaitable<void> ScriptedHttpServer::State::serveTls(tcp::socket socket, int connection) {
    asio::ssl::stream<tcp::socket> stream(std::move(socket), *tls);
    const ServerLoop::Open open(loop, stream.next_layer());
    // With Stall, the server reads and discards the client's bytes without ever handshaking, until
    // the client goes or the loop's end closes the socket.
    if (handshake == Handshake::Stall) {
        std::array<char, 4096> sink{};
        boost::system::error_code ec;
        while (!ec)
            co_await stream.next_layer().async_read_some(
                asio::buffer(sink), asio::redirect_error(asio::use_awaitable, ec));
        countEnded();
        co_return;
    }
    boost::system::error_code ec;
    co_await stream.async_handshake(asio::ssl::stream_base::server,
                                    asio::redirect_error(asio::use_awaitable, ec));
    if (ec) {
        countEnded(); // the client refused the certificate, or spoke no TLS
        co_return;
    }
    {
        std::lock_guard lock(mutex);
        ++handshakes;
    }
    co_await serve(stream, connection);
}

ScriptedReply ScriptedHttpServer::State::replyFor(const QByteArray& bytes, int connection) {
    // The target is the request line's second word: "GET /a HTTP/1.1" gives "/a", and a line with
    // no second word gives an empty target.
    const QList<QByteArray> words = bytes.left(bytes.indexOf("\r\n")).split(' ');
    const QByteArray target = words.size() > 1 ? words[1] : QByteArray();
    std::lock_guard lock(mutex);
    // Every request is recorded, including unexpected ones, before any matching.
    requests.append({connection, bytes, target});
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        if (it->target == target) {
            ScriptedReply reply = it->reply;
            expected.erase(it);
            return reply;
        }
    }
    unexpected << QStringLiteral("unexpected request: ") +
                      QString::fromLatin1(bytes.left(bytes.indexOf("\r\n")));
    // An unexpected request gets a 500 and then an ordered close, and its request line is kept for
    // problems().
    return ScriptedReply(lengthReply("unexpected request", "500 Unexpected")).close();
}

template <class Stream>
asio::awaitable<bool> ScriptedHttpServer::State::play(Stream& stream, const ScriptedReply& reply) {
    for (const ScriptedReply::Step& step : reply.steps()) {
        if (const auto* send = std::get_if<ScriptedReply::Send>(&step)) {
            co_await asio::async_write(
                stream,
                asio::buffer(send->bytes.constData(), static_cast<std::size_t>(send->bytes.size())),
                asio::use_awaitable);
        } else if (const auto* r = std::get_if<ScriptedReply::Repeat>(&step)) {
            // A times value of zero or less writes nothing.
            for (qint64 i = 0; i < r->times; ++i)
                co_await asio::async_write(
                    stream,
                    asio::buffer(r->block.constData(), static_cast<std::size_t>(r->block.size())),
                    asio::use_awaitable);
        } else if (const auto* pause = std::get_if<ScriptedReply::Pause>(&step)) {
            asio::steady_timer timer(loop.context(),
                                     std::chrono::milliseconds(pause->milliseconds));
            co_await timer.async_wait(asio::use_awaitable);
        } else {
            // Send, Repeat and Pause are handled above, so the step can only be an End here.
            const auto end = std::get<ScriptedReply::End>(step);
            tcp::socket& socket = lowest(stream);
            boost::system::error_code ignored;
            if (end == ScriptedReply::End::Close) {
                co_await closeInOrder(stream);
            } else if (end == ScriptedReply::End::Reset) {
                co_await awaitAcknowledged(loop.context(), socket);
                // A zero linger makes the close below send RST instead of FIN.
                socket.set_option(asio::socket_base::linger(true, 0), ignored);
            } else {
                // The stall reads until the client goes; the read then throws out of play into
                // serve's catch, so the close and return below are not reached.
                std::array<char, 4096> sink{};
                for (;;)
                    co_await socket.async_read_some(asio::buffer(sink), asio::use_awaitable);
            }
            // After Close or Reset the connection is over, and returning false stops serve's read
            // loop.
            socket.close(ignored);
            co_return false;
        }
    }
    co_return true;
}

template <class Stream>
asio::awaitable<void> ScriptedHttpServer::State::serve(Stream& stream, int connection) {
    std::string pending;
    try {
        std::optional<ScriptedReply> greet;
        {
            // The greeting is copied under the lock, because greet may run on the test thread
            // while connections are served.
            std::lock_guard lock(mutex);
            greet = greeting;
        }
        // With no greeting the connection starts open; a greeting that ends the connection skips
        // reading entirely.
        bool open = !greet || co_await play(stream, *greet);
        while (open) {
            const std::size_t n = co_await asio::async_read_until(
                stream, asio::dynamic_buffer(pending), "\r\n\r\n", asio::use_awaitable);
            const QByteArray bytes(pending.data(), static_cast<qsizetype>(n));
            pending.erase(0, n);
            open = co_await play(stream, replyFor(bytes, connection));
        }
    } catch (const boost::system::system_error&) {
        // The client went away.
    }
    // Runs after a normal end and after the client has gone alike, so connectionsEnded counts
    // both.
    countEnded();
}

ScriptedHttpServer::ScriptedHttpServer() : state_(std::make_unique<State>()) {
    // The accept loop starts only after State is fully built, because it reads tls.
    start();
}

ScriptedHttpServer::ScriptedHttpServer(const TlsIdentity& identity, Handshake handshake)
    : state_(std::make_unique<State>()) {
    auto& tls = state_->tls.emplace(asio::ssl::context::tls_server);
    const auto pem = [](const QByteArray& bytes) {
        return asio::buffer(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    };
    // The PEM bytes are read from memory; these asio overloads throw if the certificate or key
    // cannot be used.
    tls.use_certificate_chain(pem(identity.certificatePem));
    tls.use_private_key(pem(identity.keyPem), asio::ssl::context::pem);
    state_->handshake = handshake;
    start();
}

void ScriptedHttpServer::start() {
    state_->loop.start(state_->acceptLoop());
}

ScriptedHttpServer::~ScriptedHttpServer() {
    // The loop is ended first, so no coroutine changes the state while problems() reads it. A test
    // that has already failed gets no second failure.
    state_->loop.end();
    const QStringList found = problems();
    if (!found.isEmpty() && !QTest::currentTestFailed())
        QTest::qFail(
            qPrintable(QStringLiteral("scripted HTTP server: ") + found.join(QStringLiteral("; "))),
            __FILE__, __LINE__);
}

quint16 ScriptedHttpServer::port() const {
    return state_->loop.port();
}

QString ScriptedHttpServer::url(const QByteArray& target) const {
    return QStringLiteral("%1://127.0.0.1:%2")
               .arg(state_->tls ? QStringLiteral("https") : QStringLiteral("http"))
               .arg(port()) +
           QString::fromLatin1(target);
}

void ScriptedHttpServer::greet(const ScriptedReply& greeting) {
    std::lock_guard lock(state_->mutex);
    state_->greeting = greeting;
}

int ScriptedHttpServer::handshakesCompleted() const {
    std::lock_guard lock(state_->mutex);
    return state_->handshakes;
}

void ScriptedHttpServer::expect(const QByteArray& target, const ScriptedReply& reply) {
    std::lock_guard lock(state_->mutex);
    state_->expected.push_back({target, reply});
}

QList<ScriptedHttpServer::Request> ScriptedHttpServer::requests() const {
    std::lock_guard lock(state_->mutex);
    return state_->requests;
}

int ScriptedHttpServer::connectionsAccepted() const {
    std::lock_guard lock(state_->mutex);
    return state_->accepted;
}

int ScriptedHttpServer::connectionsEnded() const {
    std::lock_guard lock(state_->mutex);
    return state_->ended;
}

QStringList ScriptedHttpServer::problems() const {
    std::lock_guard lock(state_->mutex);
    // Unexpected requests come first, then one "no request for" line for each expectation still
    // unmet.
    QStringList out = state_->unexpected;
    for (const auto& e : state_->expected)
        out << QStringLiteral("no request for ") + QString::fromLatin1(e.target);
    return out;
}
