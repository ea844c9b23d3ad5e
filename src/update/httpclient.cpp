/*
 * Serves HttpClient's GET requests through a private Impl. get() marks the client busy, parses the
 * URL, then loops: it reuses or opens a connection and runs one HttpExchange on it, until the
 * exchange ends Done. The connection, its scheme, host and port, the receive buffer and the cookie
 * jar all outlast a call, so a later get() to the same place reuses them. close() drops the
 * connection, host, port and buffered bytes together. A Stale outcome is possible only on a reused
 * connection, and only once per call; it closes the connection and retries on a fresh one.
 */
#include "httpclient.h"

#include "common/failure.h"
#include "connector.h"
#include "cookiejar.h"
#include "httpexchange.h"
#include "httprequest.h"
#include "receivebuffer.h"

#include <new>

namespace {

constexpr std::size_t receiveBufferSize = std::size_t{256} * 1024;

// Sets the flag for the life of a scope and clears it on leaving, also when a Failure escapes, so
// busy_ never stays set after a failed get().
struct BusyFlag {
    explicit BusyFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~BusyFlag() { flag_ = false; }
    BusyFlag(const BusyFlag&) = delete;
    BusyFlag& operator=(const BusyFlag&) = delete;
    bool& flag_;
};

// The status line as the server sent it. A plain server that sends every request on to https
// cannot serve updates at all until the configuration says so, hence the hint.
QString statusFailureText(const HttpExchange& x, const HttpTarget& t) {
    QString text = QString::fromLatin1(x.statusLine());
    if (!t.secure && x.status() >= 300 && x.status() < 400 &&
        x.location().trimmed().toLower().startsWith("https://"))
        text +=
            QStringLiteral(" (the server redirects to https: set server_url to the https address)");
    return text;
}

} // namespace

class HttpClient::Impl {
  public:
    Impl(const TransferEvents& events, const HttpSettings& settings)
        : settings_(settings), events_(events) {}

    HttpBody get(const QString& url);

    HttpSettings settings_;
    bool busy_ = false;

  private:
    using Outcome = HttpExchange::Outcome;

    bool connectIfNeeded(const HttpTarget& t);
    void close();
    Outcome exchange(const HttpTarget& t, bool mayRetry, HttpBody& body);
    Outcome readReply(HttpExchange& x, const HttpTarget& t, bool mayRetry, HttpBody& body);

    const TransferEvents& events_;
    Connector connector_; // outlives every connection it made
    std::unique_ptr<HttpConnection> connection_;
    bool connectedSecure_ = false;
    QString connectedHost_;
    quint16 connectedPort_ = 0;
    CookieJar cookies_;
    ReceiveBuffer buffer_{receiveBufferSize};
};

HttpBody HttpClient::Impl::get(const QString& url) {
    // A call that arrives while another one runs fails here, before it touches the connection,
    // buffer or flag of the running call.
    if (busy_)
        throw Failure(QStringLiteral("Another download is still running"));
    BusyFlag busy(busy_);
    const HttpTarget target = parseHttpUrl(url);
    HttpBody body;
    try {
        bool mayRetry = true;
        for (;;) {
            const bool reused = connectIfNeeded(target);
            // A fresh connection, or the second try, passes false, so the same stale-looking error
            // becomes a Failure instead of another retry.
            if (exchange(target, reused && mayRetry, body) == Outcome::Done)
                break;
            close();
            mayRetry = false;
        }
    } catch (const std::bad_alloc&) {
        close();
        throw Failure(QStringLiteral("Not enough memory for the reply body of \"%1\"").arg(url));
    }
    return body;
}

// True when the open connection goes on serving: same scheme, host and port, still open.
bool HttpClient::Impl::connectIfNeeded(const HttpTarget& t) {
    // connectedHost_ holds the lowered form, so host names match without regard to case.
    const QString host = t.host.toLower();
    if (connection_ && connection_->isOpen() && t.secure == connectedSecure_ &&
        host == connectedHost_ && t.port == connectedPort_)
        return true;
    close();
    connection_ = connector_.connect(t, settings_);
    connectedSecure_ = t.secure;
    connectedHost_ = host;
    connectedPort_ = t.port;
    return false;
}

void HttpClient::Impl::close() {
    connection_.reset();
    connectedHost_.clear();
    connectedPort_ = 0;
    buffer_.clear();
}

HttpClient::Impl::Outcome HttpClient::Impl::exchange(const HttpTarget& t, bool mayRetry,
                                                     HttpBody& body) {
    HttpExchange x(*connection_, buffer_, settings_, events_);
    Outcome outcome = Outcome::Done;
    try {
        outcome = readReply(x, t, mayRetry, body);
    } catch (...) {
        close();
        throw;
    }
    // Stray bytes after the reply leave the connection in an unknown state.
    if (outcome == Outcome::Done && (!x.keepAlive() || !buffer_.empty()))
        close();
    // The body of a non-2xx reply has already been read and thrown away, so the connection may
    // stay open for the next call while the status is raised.
    if (outcome == Outcome::Done && (x.status() < 200 || x.status() >= 300))
        throw Failure(statusFailureText(x, t));
    return outcome;
}

HttpClient::Impl::Outcome HttpClient::Impl::readReply(HttpExchange& x, const HttpTarget& t,
                                                      bool mayRetry, HttpBody& body) {
    const QByteArray request = httpRequestBytes(t, cookies_.header(t.host, t.path));
    if (x.sendAndReadHeader(request, mayRetry) == Outcome::Stale)
        return Outcome::Stale;
    for (const QByteArray& c : x.setCookies())
        cookies_.store(t.host, t.path, c);

    // An interim reply would be followed by another one on this connection.
    if (x.status() < 200)
        throw Failure(QString::fromLatin1(x.statusLine()));
    const bool success = x.status() < 300;
    const auto announced = x.contentLength();
    // An announced length over the limit fails before anything is reserved for it. A body without
    // a length is held to the same limit while it arrives.
    if (success && announced && *announced > static_cast<std::uint64_t>(settings_.maxBodyBytes))
        throw Failure(QStringLiteral("Reply body of %1 bytes exceeds the limit of %2 bytes")
                          .arg(*announced)
                          .arg(settings_.maxBodyBytes));
    if (x.bodyFollows())
        x.readBody(success ? &body : nullptr, settings_.maxBodyBytes);
    return Outcome::Done;
}

HttpClient::HttpClient(const HttpSettings& settings)
    : impl_(std::make_unique<Impl>(*this, settings)) {}

HttpClient::~HttpClient() = default;

void HttpClient::setSettings(const HttpSettings& settings) {
    impl_->settings_ = settings;
}

HttpBody HttpClient::get(const QString& url) {
    return impl_->get(url);
}

bool HttpClient::isBusy() const {
    return impl_->busy_;
}
