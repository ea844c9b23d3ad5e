/*
 * Runs an HTTP proxy on the loopback address behind an Impl. On Windows the Impl wraps a
 * RelayProxy given the credentials. Elsewhere it runs a tinyproxy process whose configuration is
 * written to a temporary folder. The constructor returns only once the proxy accepts connections,
 * and the destructor stops the process. port and server both read the port through the Impl.
 */
#include "loopbackproxy.h"

#ifdef _WIN32
#include "relayproxy.h"
#else
#include "tempfolder.h"

#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <chrono>
#endif

#ifdef _WIN32

struct LoopbackProxy::Impl {
    explicit Impl(const QByteArray& credentials) : relay(credentials) {}
    quint16 port() const { return relay.port(); }
    RelayProxy relay;
};

#else

namespace {

using tcp = boost::asio::ip::tcp;

// A loopback port that the system had free a moment ago.
quint16 freePort() {
    // Binding port 0 lets the system choose; the acceptor closes on return, leaving the port for
    // tinyproxy to bind.
    boost::asio::io_context io;
    tcp::acceptor acceptor(io, tcp::endpoint(boost::asio::ip::address_v4::loopback(), 0));
    return acceptor.local_endpoint().port();
}

// A successful connection means something listens on port; the socket closes on return.
bool accepts(quint16 port) {
    boost::asio::io_context io;
    tcp::socket socket(io);
    boost::system::error_code ec;
    socket.connect(tcp::endpoint(boost::asio::ip::address_v4::loopback(), port), ec);
    return !ec;
}

} // namespace

struct LoopbackProxy::Impl {
    // Members start in declaration order, so dir_ already exists for the log and configuration
    // paths below, and port_ is known before the configuration is built.
    explicit Impl(const QByteArray& credentials) : port_(freePort()) {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("tinyproxy"));
        if (program.isEmpty())
            qFatal("tinyproxy is needed for this test; scripts/setup installs it");
        QByteArray config = "Port " + QByteArray::number(port_) +
                            "\nListen 127.0.0.1\nTimeout 60\nMaxClients 50\nDisableViaHeader Yes\n"
                            "LogLevel Info\nLogFile \"" +
                            dir_.file(QStringLiteral("tinyproxy.log")).toUtf8() + "\"\n";
        // Credentials "user:password" become the line "BasicAuth user password".
        if (!credentials.isEmpty())
            config += "BasicAuth " + QByteArray(credentials).replace(':', ' ') + "\n";
        dir_.write(QStringLiteral("tinyproxy.conf"), config);
        // Merged channels let the failure message below carry tinyproxy's own output next to its
        // log.
        process_.setProcessChannelMode(QProcess::MergedChannels);
        // -d keeps tinyproxy in the foreground, so process_ is the proxy itself and terminate
        // reaches it.
        process_.start(program, {QStringLiteral("-d"), QStringLiteral("-c"),
                                 dir_.file(QStringLiteral("tinyproxy.conf"))});
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Polls every 20 ms until the port accepts. A process that has exited, or ten seconds
        // passing, stops the test with tinyproxy's output and log.
        while (!accepts(port_)) {
            if (process_.state() == QProcess::NotRunning ||
                std::chrono::steady_clock::now() > until)
                qFatal("tinyproxy did not start: %s %s", process_.readAll().constData(),
                       dir_.read(QStringLiteral("tinyproxy.log")).constData());
            QThread::msleep(20);
        }
    }
    ~Impl() {
        // A terminate first, then kill if the process has not ended within five seconds; the last
        // wait lets the killed process finish.
        process_.terminate();
        if (!process_.waitForFinished(5000))
            process_.kill();
        process_.waitForFinished(5000);
    }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
    quint16 port() const { return port_; }

  private:
    TempFolder dir_;
    quint16 port_;
    QProcess process_;
};

#endif

LoopbackProxy::LoopbackProxy(const QByteArray& credentials)
    : impl_(std::make_unique<Impl>(credentials)) {}

LoopbackProxy::~LoopbackProxy() = default;

quint16 LoopbackProxy::port() const {
    return impl_->port();
}

ProxyServer LoopbackProxy::server(const QString& user, const QString& password) const {
    // The caller's user and password go with the proxy's address and port; they need not match the
    // credentials the proxy was started with.
    return {QStringLiteral("127.0.0.1"), port(), user, password};
}
