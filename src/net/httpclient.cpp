#include "httpclient.h"

#include "common/failure.h"
#include "common/guarded.h"
#include "connector.h"
#include "cookiejar.h"
#include "httpexchange.h"
#include "httprequest.h"
#include "receivebuffer.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace {

constexpr std::size_t receiveBufferSize = std::size_t{256} * 1024;
// An error reply's page is read and thrown away up to this much; a server that sends more
// is not waited for.
constexpr qint64 errorBodyCap = qint64{64} * 1024;
// A body broken after this much is taken up where it broke, once.
constexpr qint64 resumeAfter = qint64{1024} * 1024;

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
    Impl(const TransferEvents& events, HttpSettings settings)
        : settings_(std::move(settings)), events_(events) {}

    void get(const QString& url, BodySink& sink, qint64 maxBytes);

    HttpSettings settings_;
    bool busy_ = false;

  private:
    using Outcome = HttpExchange::Outcome;

    // One fetch of a url, over one or two requests.
    struct Call {
        Call(const QString& u, qint64 l, BodySink& s)
            : url(u), target(parseHttpUrl(u)), limit(l), sink(s) {}
        const QString& url;
        HttpTarget target;
        qint64 limit;
        BodySink& sink;
        std::optional<ResumePoint> resume; // the second request takes up a broken body
        qint64 announced = -1;             // length of the first 2xx reply's body
        QByteArray validator;              // of the first 2xx reply
        bool success = false;
        bool bodyBegan = false;
        bool resumedBodyBegan = false;
    };

    bool connectIfNeeded(const HttpTarget& t);
    void close();
    void fetch(Call& call);
    bool resumable(const Call& call, const BrokenTransfer& broken) const;
    void resume(Call& call, const BrokenTransfer& broken);
    Outcome exchange(Call& call, bool mayRetry);
    Outcome readReply(HttpExchange& x, Call& call, bool mayRetry);
    qint64 continuation(const HttpExchange& x, Call& call);

    const TransferEvents& events_;
    Connector connector_; // outlives every connection it made
    std::unique_ptr<HttpConnection> connection_;
    bool connectedSecure_ = false;
    QString connectedHost_;
    quint16 connectedPort_ = 0;
    CookieJar cookies_;
    ReceiveBuffer buffer_{receiveBufferSize};
};

void HttpClient::Impl::get(const QString& url, BodySink& sink, qint64 maxBytes) {
    if (busy_)
        throw Failure(QStringLiteral("Another download is still running"));
    BusyFlag busy(busy_);
    Call call(url, std::min(maxBytes, settings_.maxBodyBytes), sink);
    runGuarded(
        [&] {
            try {
                fetch(call);
            } catch (const BrokenTransfer& broken) {
                if (!resumable(call, broken))
                    throw;
                resume(call, broken);
            }
        },
        [&] {
            if (call.bodyBegan && events_.onWorkEnd)
                events_.onWorkEnd();
        });
}

void HttpClient::Impl::fetch(Call& call) {
    bool mayRetry = true;
    for (;;) {
        const bool reused = connectIfNeeded(call.target);
        if (exchange(call, reused && mayRetry) == Outcome::Done)
            return;
        close();
        mayRetry = false;
    }
}

bool HttpClient::Impl::resumable(const Call& call, const BrokenTransfer& broken) const {
    return call.success && !call.resume && !call.validator.isEmpty() &&
           broken.received() >= resumeAfter;
}

// One more request on a new connection for the rest of the body. A reply that does not go on
// with the body fails with the original failure.
void HttpClient::Impl::resume(Call& call, const BrokenTransfer& broken) {
    close();
    call.resume = ResumePoint{broken.received(), call.validator};
    try {
        connectIfNeeded(call.target);
        exchange(call, false);
    } catch (const Failure&) {
        if (call.resumedBodyBegan)
            throw;
        throw broken;
    }
}

// True when the open connection goes on serving: same scheme, host and port, still open.
bool HttpClient::Impl::connectIfNeeded(const HttpTarget& t) {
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
        throw Failure(statusFailureText(x, call.target));
    return outcome;
}

HttpClient::Impl::Outcome HttpClient::Impl::readReply(HttpExchange& x, Call& call, bool mayRetry) {
    const HttpTarget& t = call.target;
    const QByteArray request = httpRequestBytes(t, cookies_.header(t.host, t.path), call.resume);
    if (x.sendAndReadHeader(request, mayRetry) == Outcome::Stale)
        return Outcome::Stale;
    for (const QByteArray& c : x.setCookies())
        cookies_.store(t.host, t.path, c);

    // An interim reply would be followed by another one on this connection.
    if (x.status() < 200)
        throw Failure(QString::fromLatin1(x.statusLine()));
    const bool success = x.status() < 300;
    const qint64 startAt = call.resume ? continuation(x, call) : 0;
    const auto announced = x.contentLength();
    if (success && announced && *announced > static_cast<std::uint64_t>(call.limit - startAt))
        throw Failure(QStringLiteral("Reply body of %1 bytes exceeds the limit of %2 bytes")
                          .arg(*announced + static_cast<std::uint64_t>(startAt))
                          .arg(call.limit));
    if (!call.resume) {
        call.success = success;
        call.announced = announced ? static_cast<qint64>(*announced) : -1;
        call.validator = x.validator();
    }
    if (x.bodyFollows()) {
        call.bodyBegan = true;
        call.resumedBodyBegan = call.resume.has_value();
        x.readBody(success ? &call.sink : nullptr, success ? call.limit : errorBodyCap, startAt);
    }
    return Outcome::Done;
}

// How much of the body a reply to a resumed request keeps: what had arrived, for a 206 that
// goes on exactly where the body broke; nothing for a 200, which sends it all again.
qint64 HttpClient::Impl::continuation(const HttpExchange& x, Call& call) {
    if (x.status() == 200) {
        call.sink.restart();
        return 0;
    }
    const auto range = parseContentRange(x.contentRange());
    const qint64 from = call.resume->offset;
    const bool sameLength = call.announced < 0 || (range && range->total == call.announced &&
                                                   range->last == call.announced - 1);
    if (x.status() == 206 && range && range->first == from && sameLength)
        return from;
    throw Failure(QString::fromLatin1(x.statusLine()));
}

HttpClient::HttpClient(const HttpSettings& settings)
    : impl_(std::make_unique<Impl>(*this, settings)) {}

HttpClient::~HttpClient() = default;

void HttpClient::setSettings(const HttpSettings& settings) {
    impl_->settings_ = settings;
}

void HttpClient::get(const QString& url, BodySink& sink, qint64 maxBytes) {
    impl_->get(url, sink, maxBytes);
}

bool HttpClient::isBusy() const {
    return impl_->busy_;
}
