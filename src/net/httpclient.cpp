#include "httpclient.h"

#include "common/failure.h"
#include "common/guarded.h"
#include "connector.h"
#include "cookiejar.h"
#include "httpexchange.h"
#include "httprequest.h"
#include "log/runlog.h"
#include "proxyauth.h"
#include "receivebuffer.h"
#include "resumerules.h"
#include "route.h"
#include "systemproxy.h"

#include <QStringList>

#include <algorithm>
#include <optional>
#include <thread>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t receiveBufferSize = std::size_t{256} * 1024;
// An error reply's page is read and thrown away up to this much; a server that sends more
// is not waited for.
constexpr qint64 errorBodyCap = qint64{64} * 1024;
// How often the window is served while a broken body waits to be taken up again.
constexpr std::chrono::milliseconds waitStep{10};

struct BusyFlag {
    explicit BusyFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~BusyFlag() { flag_ = false; }
    BusyFlag(const BusyFlag&) = delete;
    BusyFlag& operator=(const BusyFlag&) = delete;
    bool& flag_;
};

// The caller's sink, telling its own failures apart from the network's.
class WatchedSink final : public BodySink {
  public:
    explicit WatchedSink(BodySink& sink) : sink_(sink) {}
    void append(const char* data, qint64 size) override {
        failed_ = true;
        sink_.append(data, size);
        failed_ = false;
        bytes_ += size;
    }
    void restart() override {
        failed_ = true;
        sink_.restart();
        failed_ = false;
        bytes_ = 0;
    }
    bool failed() const { return failed_; }
    qint64 bytes() const { return bytes_; }

  private:
    BodySink& sink_;
    bool failed_ = false;
    qint64 bytes_ = 0;
};

// A reply to a request for the rest of a body that does not go on with it.
struct NotAContinuation {};

// The status line as the server sent it. A plain server that sends every request on to https
// cannot serve updates at all until the configuration says so, hence the hint.
Text statusFailureText(const HttpExchange& x, const HttpTarget& t) {
    Text text(QString::fromLatin1(x.statusLine()));
    if (!t.secure && x.status() >= 300 && x.status() < 400 &&
        x.location().trimmed().toLower().startsWith("https://"))
        text = text + Text::translate("Net", " (the server redirects to https: set server_url to "
                                             "the https address)");
    return text;
}

QString connectionText(std::optional<bool> reused) {
    if (!reused)
        return QStringLiteral("no connection");
    return *reused ? QStringLiteral("reused connection") : QStringLiteral("new connection");
}

BodyIdentity identityOf(const HttpExchange& x) {
    const auto length = x.contentLength();
    return {length ? static_cast<qint64>(*length) : -1, x.etag(), x.lastModified()};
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
    enum class Outcome { Done, Stale, Authorize };

    // One fetch of a url, over one request or more.
    struct Call {
        Call(const QString& u, Route r, qint64 l, BodySink& s)
            : url(u), route(std::move(r)), limit(l), sink(s) {}
        const QString& url;
        Route route;
        qint64 limit;
        WatchedSink sink;
        std::optional<LowSpeedCheck> pace;    // from the first request on, across the tries
        std::optional<ResumePoint> resume;    // a later request takes up a broken body
        std::optional<BrokenTransfer> broken; // the break being taken up
        BodyIdentity body;                    // of the 200 reply the body comes from
        qint64 startAt = 0;                   // where the last reply's body went on from
        bool accepted = false;                // the last reply's body is the one asked for
        bool bodyBegan = false;
        // For the run's log: of the last request, and of the connection it went over.
        int status = 0;
        std::optional<bool> reused;
        QString tls;
    };

    static QString requestText(const Call& call, Clock::time_point began);

    void loggedTransfer(Call& call);
    void transfer(Call& call);
    bool tryAgain(Call& call, ResumeBudget& budget, bool progressed);
    void waitBeforeResume(Call& call, std::chrono::milliseconds pause);
    void fetch(Call& call);
    bool connectIfNeeded(const Route& route);
    void close();
    Outcome exchange(Call& call, bool mayRetry);
    Outcome readReply(HttpExchange& x, Call& call, bool mayRetry);
    qint64 accept(const HttpExchange& x, Call& call);
    qint64 continuation(const HttpExchange& x, Call& call);

    const TransferEvents& events_;
    Connector connector_; // outlives every connection it made
    std::unique_ptr<HttpConnection> connection_;
    std::optional<Route> connectedRoute_;
    ProxyAuth proxyAuth_;
    CookieJar cookies_;
    ReceiveBuffer buffer_{receiveBufferSize};
};

void HttpClient::Impl::get(const QString& url, BodySink& sink, qint64 maxBytes) {
    if (busy_)
        throw Failure(Text::translate("Net", "Another download is still running"));
    BusyFlag busy(busy_);
    const HttpTarget target = parseHttpUrl(url);
    Call call(url, Route{target, proxyFor(settings_.proxy, url, target, settings_.connectTimeout)},
              std::min(maxBytes, settings_.maxBodyBytes), sink);
    runGuarded(
        [&] {
            try {
                loggedTransfer(call);
            } catch (const Failure& f) {
                if (!call.route.proxy || call.sink.failed())
                    throw;
                throw Failure(throughProxyText(*call.route.proxy, f.text()));
            }
        },
        [&] {
            if (call.bodyBegan && events_.onWorkEnd)
                events_.onWorkEnd();
        });
}

// The transfer, with its line in the run's log.
void HttpClient::Impl::loggedTransfer(Call& call) {
    const auto began = Clock::now();
    try {
        transfer(call);
    } catch (const Failure& f) {
        runlog::event(QStringLiteral("request failed: ") + requestText(call, began) +
                      QStringLiteral("; ") + f.text().english());
        throw;
    }
    runlog::event(QStringLiteral("request: ") + requestText(call, began));
}

// The URL without anything secret, the status, the body's bytes, the time, the connection and
// the proxy (without its credentials).
QString HttpClient::Impl::requestText(const Call& call, Clock::time_point began) {
    const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
    QStringList parts{
        call.status != 0 ? QStringLiteral("status %1").arg(call.status)
                         : QStringLiteral("no reply"),
        QStringLiteral("%1 bytes in %2 s").arg(call.sink.bytes()).arg(seconds, 0, 'f', 3),
        connectionText(call.reused)};
    if (!call.tls.isEmpty())
        parts << call.tls;
    if (call.route.proxy)
        parts << QStringLiteral("proxy ") + proxyAddress(*call.route.proxy);
    return runlog::urlForLog(call.url) + QStringLiteral(": ") + parts.join(QStringLiteral(", "));
}

// A body broken by the line is taken up where it broke, again and again while the tries bring
// new bytes. A reply that does not go on with the body fails as the break did.
void HttpClient::Impl::transfer(Call& call) {
    ResumeBudget budget(settings_.resumePause);
    for (;;) {
        try {
            fetch(call);
            return;
        } catch (const NotAContinuation&) {
            throw *call.broken;
        } catch (const BrokenTransfer& broken) {
            const bool progressed = broken.received() > call.startAt;
            if (!call.accepted || !resumable(call.body))
                throw;
            call.broken = broken;
            if (!tryAgain(call, budget, progressed))
                throw;
        } catch (const ConnectionFailure&) {
            if (!call.broken || !tryAgain(call, budget, false))
                throw;
        }
    }
}

// Whether another try follows; when it does, after its pause.
bool HttpClient::Impl::tryAgain(Call& call, ResumeBudget& budget, bool progressed) {
    if (!budget.another(progressed))
        return false;
    waitBeforeResume(call, budget.pause());
    call.resume = ResumePoint{call.broken->received(), ifRangeValidator(call.body)};
    return true;
}

// The pause counts for the transfer's pace, the time the window's events take does not.
void HttpClient::Impl::waitBeforeResume(Call& call, std::chrono::milliseconds pause) {
    close();
    const auto end = Clock::now() + pause;
    for (auto now = Clock::now(); now < end; now = Clock::now()) {
        std::this_thread::sleep_for(std::min<Clock::duration>(end - now, waitStep));
        if (events_.onWait) {
            const auto before = Clock::now();
            events_.onWait();
            call.pace->exclude(Clock::now() - before);
        }
    }
    if (!call.pace->received(0, Clock::now()))
        throw Failure(tooSlowText(call.url, settings_));
}

void HttpClient::Impl::fetch(Call& call) {
    bool mayRetry = true;
    for (;;) {
        const bool reused = connectIfNeeded(call.route);
        call.reused = reused;
        call.tls = connection_->tlsText();
        const Outcome outcome = exchange(call, reused && mayRetry);
        if (outcome == Outcome::Done)
            return;
        close();
        mayRetry = mayRetry && outcome != Outcome::Stale;
    }
}

// True when the open connection goes on serving: same route, still open.
bool HttpClient::Impl::connectIfNeeded(const Route& route) {
    if (connection_ && connection_->isOpen() && connectedRoute_ && connectedRoute_->sameAs(route))
        return true;
    close();
    connection_ = openRoute(connector_, route, settings_, proxyAuth_);
    connectedRoute_ = route;
    return false;
}

void HttpClient::Impl::close() {
    connection_.reset();
    connectedRoute_.reset();
    buffer_.clear();
}

HttpClient::Impl::Outcome HttpClient::Impl::exchange(Call& call, bool mayRetry) {
    if (!call.pace)
        call.pace.emplace(settings_.lowSpeedBytes, settings_.lowSpeedTime, Clock::now());
    HttpExchange x(*connection_, buffer_, settings_, events_, call.url, *call.pace);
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
    if (outcome == Outcome::Done && !call.accepted)
        throw Failure(statusFailureText(x, call.route.target));
    return outcome;
}

HttpClient::Impl::Outcome HttpClient::Impl::readReply(HttpExchange& x, Call& call, bool mayRetry) {
    const HttpTarget& t = call.route.target;
    RequestFields fields{cookies_.header(t.host, t.path), call.resume, false, {}};
    if (call.route.proxy && !t.secure) {
        fields.throughProxy = true;
        fields.proxyAuthorization = proxyAuth_.authorization(*call.route.proxy);
    }
    if (x.sendAndReadHeader(httpRequestBytes(t, fields), mayRetry) == HttpExchange::Outcome::Stale)
        return Outcome::Stale;
    call.status = x.status();
    for (const QByteArray& c : x.setCookies())
        cookies_.store(t.host, t.path, c);

    // An interim reply would be followed by another one on this connection.
    if (x.status() < 200)
        throw Failure(QString::fromLatin1(x.statusLine()));
    if (fields.throughProxy && x.status() == 407) {
        proxyAuth_.challenged(*call.route.proxy, x.proxyAuthenticate(), x.statusLine());
        return Outcome::Authorize;
    }
    call.startAt = call.resume ? continuation(x, call) : accept(x, call);
    const auto announced = x.contentLength();
    if (call.accepted && announced &&
        *announced > static_cast<std::uint64_t>(call.limit - call.startAt))
        throw Failure(Text::translate("Net", "Reply body of %1 bytes exceeds the limit of %2 bytes")
                          .arg(*announced + static_cast<std::uint64_t>(call.startAt), call.limit));
    if (x.bodyFollows()) {
        call.bodyBegan = true;
        x.readBody(call.accepted ? &call.sink : nullptr, call.accepted ? call.limit : errorBodyCap,
                   call.startAt);
    }
    return Outcome::Done;
}

// A plain request takes the body of a 200 reply only; any other is read and thrown away.
qint64 HttpClient::Impl::accept(const HttpExchange& x, Call& call) {
    call.accepted = x.status() == 200;
    if (call.accepted)
        call.body = identityOf(x);
    return 0;
}

// How much of the body a reply to a resumed request keeps: what had arrived, for a 206 that
// goes on exactly where the body broke; nothing for a 200, which sends it all again.
qint64 HttpClient::Impl::continuation(const HttpExchange& x, Call& call) {
    if (x.status() == 200) {
        call.sink.restart();
        return accept(x, call);
    }
    const PartialReply partial{x.contentRange(), x.contentLength(), x.etag(), x.lastModified()};
    if (x.status() != 206 || !continuesBody(call.body, call.resume->offset, partial))
        throw NotAContinuation();
    call.accepted = true;
    return call.resume->offset;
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
