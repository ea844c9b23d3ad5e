#include "httpclient.h"

#include "common/failure.h"
#include "cookiejar.h"
#include "httpexchange.h"
#include "httprequest.h"
#include "receivebuffer.h"
#include "tcpconnection.h"

#include <algorithm>
#include <new>

namespace {

constexpr std::size_t receiveBufferSize = std::size_t{256} * 1024;
// An error reply's page is read and thrown away up to this much; a server that sends more
// is not waited for.
constexpr qint64 errorBodyCap = 64 * 1024;

struct BusyFlag {
    explicit BusyFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~BusyFlag() { flag_ = false; }
    BusyFlag(const BusyFlag&) = delete;
    BusyFlag& operator=(const BusyFlag&) = delete;
    bool& flag_;
};

} // namespace

class HttpClient::Impl {
  public:
    Impl(const TransferEvents& events, const HttpSettings& settings)
        : settings_(settings), events_(events) {}

    HttpBody get(const QString& url, qint64 maxBytes);

    HttpSettings settings_;
    bool busy_ = false;

  private:
    using Outcome = HttpExchange::Outcome;

    bool connectIfNeeded(const HttpTarget& t);
    void close();
    // One request and its reply, for the url being fetched.
    struct Call {
        const QString& url;
        HttpTarget target;
        qint64 limit;
        HttpBody body;
    };
    Outcome exchange(Call& call, bool mayRetry);
    Outcome readReply(HttpExchange& x, Call& call, bool mayRetry);

    const TransferEvents& events_;
    TcpConnector connector_; // outlives every connection it made
    std::unique_ptr<HttpConnection> connection_;
    QString connectedHost_;
    quint16 connectedPort_ = 0;
    CookieJar cookies_;
    ReceiveBuffer buffer_{receiveBufferSize};
};

HttpBody HttpClient::Impl::get(const QString& url, qint64 maxBytes) {
    if (busy_)
        throw Failure(QStringLiteral("Another download is still running"));
    BusyFlag busy(busy_);
    Call call{url, parseHttpUrl(url), std::min(maxBytes, settings_.maxBodyBytes), {}};
    try {
        bool mayRetry = true;
        for (;;) {
            const bool reused = connectIfNeeded(call.target);
            if (exchange(call, reused && mayRetry) == Outcome::Done)
                break;
            close();
            mayRetry = false;
        }
    } catch (const std::bad_alloc&) {
        close();
        throw Failure(QStringLiteral("Not enough memory for the reply body of \"%1\"").arg(url));
    }
    return std::move(call.body);
}

// True when the open connection goes on serving: same host and port, still open.
bool HttpClient::Impl::connectIfNeeded(const HttpTarget& t) {
    const QString host = t.host.toLower();
    if (connection_ && connection_->isOpen() && host == connectedHost_ && t.port == connectedPort_)
        return true;
    close();
    connection_ = connector_.connect(t.host, t.port, settings_.connectTimeout);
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

HttpClient::Impl::Outcome HttpClient::Impl::exchange(Call& call, bool mayRetry) {
    HttpExchange x(*connection_, buffer_, settings_, events_, call.url);
    Outcome outcome = Outcome::Done;
    try {
        outcome = readReply(x, call, mayRetry);
    } catch (...) {
        close();
        throw;
    }
    // Stray bytes after the reply leave the connection in an unknown state.
    if (outcome == Outcome::Done && (!x.keepAlive() || !buffer_.empty()))
        close();
    if (outcome == Outcome::Done && (x.status() < 200 || x.status() >= 300))
        throw Failure(QString::fromLatin1(x.statusLine()));
    return outcome;
}

HttpClient::Impl::Outcome HttpClient::Impl::readReply(HttpExchange& x, Call& call, bool mayRetry) {
    const HttpTarget& t = call.target;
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
    if (success && announced && *announced > static_cast<std::uint64_t>(call.limit))
        throw Failure(QStringLiteral("Reply body of %1 bytes exceeds the limit of %2 bytes")
                          .arg(*announced)
                          .arg(call.limit));
    if (x.bodyFollows())
        x.readBody(success ? &call.body : nullptr, success ? call.limit : errorBodyCap);
    return Outcome::Done;
}

HttpClient::HttpClient(const HttpSettings& settings)
    : impl_(std::make_unique<Impl>(*this, settings)) {}

HttpClient::~HttpClient() = default;

void HttpClient::setSettings(const HttpSettings& settings) {
    impl_->settings_ = settings;
}

HttpBody HttpClient::get(const QString& url, qint64 maxBytes) {
    return impl_->get(url, maxBytes);
}

bool HttpClient::isBusy() const {
    return impl_->busy_;
}
