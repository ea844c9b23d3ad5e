// The one translation unit that includes Beast: it takes long to compile.

#include "httpclient.h"

#include "common/failure.h"
#include "common/guarded.h"
#include "cookiejar.h"
#include "socketerror.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/basic_parser.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/field.hpp>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

// Body bytes are taken in, and reported by a work event, a block at a time.
constexpr std::size_t blockSize = std::size_t{64} * 1024;
constexpr std::size_t readBufferSize = std::size_t{256} * 1024;
constexpr std::uint32_t headerLimit = 64 * 1024;

const QString closedGracefully = QStringLiteral("Connection Closed Gracefully.");

struct Target {
    QString host;         // as written, without brackets, for resolving and the cookies
    QByteArray hostField; // value of the Host header
    quint16 port = 80;
    QByteArray path; // request-target: path and query
};

bool needsEscape(unsigned char c) {
    return c <= 0x20 || c >= 0x7F;
}

QByteArray encodePath(const QString& path) {
    const QByteArray utf8 = path.toUtf8();
    QByteArray out;
    for (char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        if (needsEscape(c))
            out += '%' + QByteArray::number(c, 16).toUpper().rightJustified(2, '0');
        else
            out += ch;
    }
    return out;
}

Target parseUrl(const QString& url) {
    const QString scheme = QStringLiteral("http://");
    if (!url.startsWith(scheme, Qt::CaseInsensitive)) {
        if (url.contains(QStringLiteral("://")))
            throw Failure(QStringLiteral("Only plain http URLs can be fetched: \"%1\"").arg(url));
        throw Failure(QStringLiteral("Invalid URL: \"%1\"").arg(url));
    }
    QString rest = url.mid(scheme.size());
    const qsizetype hash = rest.indexOf(QLatin1Char('#'));
    if (hash >= 0)
        rest.truncate(hash);
    qsizetype end = rest.size();
    for (QChar c : {QLatin1Char('/'), QLatin1Char('?')}) {
        const qsizetype at = rest.indexOf(c);
        if (at >= 0)
            end = std::min(end, at);
    }
    QString authority = rest.left(end);
    QString path = rest.mid(end);
    if (!path.startsWith(QLatin1Char('/')))
        path.prepend(QLatin1Char('/'));
    const qsizetype at = authority.lastIndexOf(QLatin1Char('@'));
    if (at >= 0)
        authority.remove(0, at + 1);

    Target t;
    QString hostText;
    QString portText;
    if (authority.startsWith(QLatin1Char('['))) {
        const qsizetype close = authority.indexOf(QLatin1Char(']'));
        if (close < 0)
            throw Failure(QStringLiteral("Invalid URL: \"%1\"").arg(url));
        t.host = authority.mid(1, close - 1);
        hostText = authority.left(close + 1);
        const QString after = authority.mid(close + 1);
        if (after.startsWith(QLatin1Char(':')))
            portText = after.mid(1);
        else if (!after.isEmpty())
            throw Failure(QStringLiteral("Invalid URL: \"%1\"").arg(url));
    } else {
        const qsizetype colon = authority.indexOf(QLatin1Char(':'));
        hostText = colon < 0 ? authority : authority.left(colon);
        if (colon >= 0)
            portText = authority.mid(colon + 1);
        t.host = hostText;
    }
    if (t.host.isEmpty())
        throw Failure(QStringLiteral("Invalid URL: \"%1\"").arg(url));
    if (!portText.isEmpty()) {
        bool ok = false;
        const uint port = portText.toUInt(&ok);
        if (!ok || port == 0 || port > 65535)
            throw Failure(QStringLiteral("Invalid URL: \"%1\"").arg(url));
        t.port = static_cast<quint16>(port);
    }
    t.hostField = hostText.toUtf8();
    if (t.port != 80)
        t.hostField += ':' + QByteArray::number(t.port);
    t.path = encodePath(path);
    return t;
}

QByteArray requestBytes(const Target& t, const QByteArray& cookies) {
    QByteArray r;
    r += "GET " + t.path + " HTTP/1.1\r\n";
    r += "Host: " + t.hostField + "\r\n";
    r += "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n";
    r += "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n";
    if (!cookies.isEmpty())
        r += "Cookie: " + cookies + "\r\n";
    r += "\r\n";
    return r;
}

QString socketFailureText(const beast::error_code& ec) {
    if (ec == beast::error::timeout || ec == asio::error::operation_aborted)
        return socketErrorMessage(winsock::TimedOut);
    if (ec == asio::error::eof)
        return closedGracefully;
    if (ec == asio::error::host_not_found || ec == asio::error::service_not_found)
        return socketErrorMessage(winsock::HostNotFound);
    if (ec == asio::error::host_not_found_try_again)
        return socketErrorMessage(winsock::TryAgain);
    if (ec == asio::error::no_recovery)
        return socketErrorMessage(winsock::NoRecovery);
    if (ec == asio::error::no_data)
        return socketErrorMessage(winsock::NoData);
    if (ec.category() == boost::system::system_category() ||
        ec.category() == boost::system::generic_category())
        return socketErrorMessageForErrno(ec.value());
    return QString::fromStdString(ec.message());
}

QString invalidReply(const beast::error_code& ec) {
    return QStringLiteral("Invalid reply from the server: %1")
        .arg(QString::fromStdString(ec.message()));
}

// A reused connection that the server closed while it sat idle fails like this before the
// reply has begun.
bool looksStale(const beast::error_code& ec) {
    return ec == asio::error::eof || ec == asio::error::connection_reset ||
           ec == asio::error::connection_aborted || ec == asio::error::broken_pipe;
}

// Reads one reply, sending its body into a store (or nowhere) a block at a time.
class ReplyParser : public http::basic_parser<false> {
  public:
    int status = 0;
    std::vector<QByteArray> setCookies;
    HttpBody* store = nullptr; // null: the body is read and thrown away
    qint64 limit = 0;          // largest body taken into the store
    qint64 received = 0;
    std::size_t blockLeft = blockSize;

  private:
    void on_request_impl(http::verb, beast::string_view, beast::string_view, int,
                         beast::error_code&) override {}
    void on_response_impl(int code, beast::string_view, int, beast::error_code&) override {
        status = code;
    }
    void on_field_impl(http::field name, beast::string_view, beast::string_view value,
                       beast::error_code&) override {
        if (name == http::field::set_cookie)
            setCookies.emplace_back(value.data(), static_cast<qsizetype>(value.size()));
    }
    void on_header_impl(beast::error_code&) override {}
    void on_body_init_impl(const boost::optional<std::uint64_t>&, beast::error_code&) override {}
    std::size_t on_body_impl(beast::string_view body, beast::error_code& ec) override {
        return take(body, ec);
    }
    void on_chunk_header_impl(std::uint64_t, beast::string_view, beast::error_code&) override {}
    std::size_t on_chunk_body_impl(std::uint64_t, beast::string_view body,
                                   beast::error_code& ec) override {
        return take(body, ec);
    }
    void on_finish_impl(beast::error_code&) override {}

    // Stops at a full block, so that the work event comes before the next one is taken.
    std::size_t take(beast::string_view body, beast::error_code& ec) {
        if (blockLeft == 0) {
            ec = http::error::need_buffer;
            return 0;
        }
        const std::size_t n = std::min(body.size(), blockLeft);
        if (store) {
            if (received + static_cast<qint64>(n) > limit) {
                ec = http::error::body_limit;
                return 0;
            }
            store->append(body.data(), static_cast<qint64>(n));
        }
        received += static_cast<qint64>(n);
        blockLeft -= n;
        return n;
    }
};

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
    Impl(HttpClient& owner, const HttpSettings& settings)
        : owner_(owner), settings_(settings), buffer_(readBufferSize) {}

    HttpBody get(const QString& url);

    HttpClient& owner_;
    HttpSettings settings_;
    bool busy_ = false;

  private:
    enum class Outcome { Done, Stale };

    bool connectIfNeeded(const Target& t);
    void close();
    Outcome exchange(const Target& t, bool mayRetry, HttpBody& body);
    Outcome readHeader(ReplyParser& p, bool mayRetry, QByteArray& statusLine);
    void readBody(ReplyParser& p);
    beast::error_code readMore(std::size_t& got);
    beast::error_code write(const QByteArray& bytes);
    // Runs handlers until an operation has ended. Every operation on the stream ends by its
    // time-out at the latest; a name lookup given up earlier may still be pending, so this
    // does not wait for the context to run out of work.
    void runUntil(const bool& done) {
        ioc_.restart();
        while (!done && ioc_.run_one() > 0) {
        }
    }

    asio::io_context ioc_;
    tcp::resolver resolver_{ioc_};
    std::optional<beast::tcp_stream> stream_;
    QString connectedHost_;
    quint16 connectedPort_ = 0;
    CookieJar cookies_;

    std::vector<char> buffer_;
    std::size_t begin_ = 0; // unparsed bytes are buffer_[begin_, end_)
    std::size_t end_ = 0;
    bool gotBytes_ = false; // anything at all arrived for the request under way
};

HttpBody HttpClient::Impl::get(const QString& url) {
    if (busy_)
        throw Failure(QStringLiteral("Another download is still running"));
    BusyFlag busy(busy_);
    const Target target = parseUrl(url);
    HttpBody body;
    try {
        bool mayRetry = true;
        for (;;) {
            const bool reused = connectIfNeeded(target);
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

bool HttpClient::Impl::connectIfNeeded(const Target& t) {
    const QString host = t.host.toLower();
    if (stream_ && stream_->socket().is_open() && host == connectedHost_ &&
        t.port == connectedPort_)
        return true;
    close();

    const auto deadline = std::chrono::steady_clock::now() + settings_.connectTimeout;
    // A name lookup cannot be stopped once under way: past the deadline it is left to finish
    // on its own, into a result that nobody reads any more.
    struct Resolved {
        beast::error_code ec;
        tcp::resolver::results_type endpoints;
        bool done = false;
    };
    const auto resolved = std::make_shared<Resolved>();
    resolver_.async_resolve(t.host.toStdString(), std::to_string(t.port),
                            tcp::resolver::numeric_service,
                            [resolved](const beast::error_code& e, tcp::resolver::results_type r) {
                                resolved->ec = e;
                                resolved->endpoints = std::move(r);
                                resolved->done = true;
                            });
    ioc_.restart();
    while (!resolved->done && ioc_.run_one_until(deadline) > 0) {
    }
    if (!resolved->done) {
        resolver_.cancel();
        throw Failure(socketErrorMessage(winsock::TimedOut));
    }
    if (resolved->ec)
        throw Failure(socketFailureText(resolved->ec));

    stream_.emplace(ioc_);
    stream_->expires_at(deadline);
    beast::error_code ec;
    bool done = false;
    stream_->async_connect(resolved->endpoints,
                           [&](const beast::error_code& e, const tcp::endpoint&) {
                               ec = e;
                               done = true;
                           });
    runUntil(done);
    if (ec) {
        stream_.reset();
        throw Failure(socketFailureText(ec));
    }
    connectedHost_ = host;
    connectedPort_ = t.port;
    return false;
}

void HttpClient::Impl::close() {
    if (stream_) {
        beast::error_code ignored;
        stream_->socket().shutdown(tcp::socket::shutdown_both, ignored);
        stream_->socket().close(ignored);
        stream_.reset();
    }
    connectedHost_.clear();
    connectedPort_ = 0;
    begin_ = end_ = 0;
}

beast::error_code HttpClient::Impl::write(const QByteArray& bytes) {
    beast::error_code ec;
    bool done = false;
    stream_->expires_after(settings_.readTimeout);
    asio::async_write(*stream_,
                      asio::buffer(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                      [&](const beast::error_code& e, std::size_t) {
                          ec = e;
                          done = true;
                      });
    runUntil(done);
    return ec;
}

beast::error_code HttpClient::Impl::readMore(std::size_t& got) {
    got = 0;
    if (begin_ == end_) {
        begin_ = end_ = 0;
    } else if (end_ == buffer_.size()) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    if (end_ == buffer_.size())
        return http::error::header_limit;
    beast::error_code ec;
    bool done = false;
    stream_->expires_after(settings_.readTimeout);
    stream_->async_read_some(asio::buffer(buffer_.data() + end_, buffer_.size() - end_),
                             [&](const beast::error_code& e, std::size_t n) {
                                 ec = e;
                                 got = n;
                                 done = true;
                             });
    runUntil(done);
    end_ += got;
    if (got > 0)
        gotBytes_ = true;
    return ec;
}

HttpClient::Impl::Outcome HttpClient::Impl::exchange(const Target& t, bool mayRetry,
                                                     HttpBody& body) {
    begin_ = end_ = 0;
    gotBytes_ = false;
    if (const beast::error_code ec = write(requestBytes(t, cookies_.header(t.host, t.path)))) {
        if (mayRetry && looksStale(ec))
            return Outcome::Stale;
        close();
        throw Failure(socketFailureText(ec));
    }

    ReplyParser p;
    p.header_limit(headerLimit);
    p.body_limit(boost::none);
    QByteArray statusLine;
    try {
        if (readHeader(p, mayRetry, statusLine) == Outcome::Stale)
            return Outcome::Stale;
    } catch (...) {
        close();
        throw;
    }
    for (const QByteArray& c : p.setCookies)
        cookies_.store(t.host, t.path, c);

    const bool success = p.status >= 200 && p.status < 300;
    const QString statusFailure = QString::fromLatin1(statusLine);
    if (p.status < 200) {
        // An interim reply would be followed by another one on this connection.
        close();
        throw Failure(statusFailure);
    }
    const auto announced = p.content_length();
    if (success && announced && *announced > static_cast<std::uint64_t>(settings_.maxBodyBytes)) {
        close();
        throw Failure(QStringLiteral("Reply body of %1 bytes exceeds the limit of %2 bytes")
                          .arg(*announced)
                          .arg(settings_.maxBodyBytes));
    }

    if (!p.is_done()) {
        if (success) {
            if (announced)
                body.reserve(static_cast<qint64>(*announced));
            p.store = &body;
            p.limit = settings_.maxBodyBytes;
        }
        p.eager(true);
        try {
            if (owner_.onWorkBegin)
                owner_.onWorkBegin(announced ? static_cast<qint64>(*announced) : 0);
            runGuarded([&] { readBody(p); },
                       [&] {
                           if (owner_.onWorkEnd)
                               owner_.onWorkEnd();
                       });
        } catch (...) {
            close();
            throw;
        }
    }

    // Stray bytes after the reply leave the connection in an unknown state.
    if (!p.keep_alive() || begin_ != end_)
        close();
    if (!success)
        throw Failure(statusFailure);
    return Outcome::Done;
}

HttpClient::Impl::Outcome HttpClient::Impl::readHeader(ReplyParser& p, bool mayRetry,
                                                       QByteArray& statusLine) {
    while (!p.is_header_done()) {
        if (begin_ < end_) {
            // Nothing is consumed before the status line is whole, so it starts the buffer.
            if (statusLine.isEmpty()) {
                const std::string_view unparsed(buffer_.data() + begin_, end_ - begin_);
                const std::size_t eol = unparsed.find("\r\n");
                if (eol != std::string_view::npos)
                    statusLine = QByteArray(unparsed.data(), static_cast<qsizetype>(eol));
            }
            beast::error_code ec;
            begin_ += p.put(asio::buffer(buffer_.data() + begin_, end_ - begin_), ec);
            if (!ec)
                continue;
            if (ec != http::error::need_more)
                throw Failure(invalidReply(ec));
        }
        std::size_t got = 0;
        const beast::error_code ec = readMore(got);
        if (got > 0 && !ec)
            continue;
        if (mayRetry && !gotBytes_ && looksStale(ec))
            return Outcome::Stale;
        if (ec == asio::error::eof)
            throw Failure(closedGracefully);
        if (ec == http::error::header_limit)
            throw Failure(invalidReply(ec));
        throw Failure(socketFailureText(ec));
    }
    return Outcome::Done;
}

void HttpClient::Impl::readBody(ReplyParser& p) {
    qint64 reported = 0;
    auto lastReport = std::chrono::steady_clock::now();
    const auto report = [&] {
        reported = p.received;
        p.blockLeft = blockSize;
        if (owner_.onWork)
            owner_.onWork(reported);
        lastReport = std::chrono::steady_clock::now();
    };
    while (!p.is_done()) {
        beast::error_code ec;
        if (begin_ < end_) {
            begin_ += p.put(asio::buffer(buffer_.data() + begin_, end_ - begin_), ec);
            if (p.blockLeft == 0) {
                if (std::chrono::steady_clock::now() - lastReport >= settings_.workInterval)
                    report();
                else
                    p.blockLeft = blockSize;
            }
            if (ec == http::error::body_limit)
                throw Failure(QStringLiteral("Reply body exceeds the limit of %1 bytes")
                                  .arg(settings_.maxBodyBytes));
            if (ec && ec != http::error::need_buffer && ec != http::error::need_more)
                throw Failure(invalidReply(ec));
            if (p.is_done() || (begin_ < end_ && ec != http::error::need_more))
                continue;
        }
        std::size_t got = 0;
        ec = readMore(got);
        if (got > 0 && !ec)
            continue;
        if (ec == asio::error::eof) {
            // Without a length, the body ends where the server closes the connection.
            p.put_eof(ec);
            if (ec)
                throw Failure(closedGracefully);
            break;
        }
        throw Failure(socketFailureText(ec));
    }
    if (p.received > reported)
        report();
}

HttpClient::HttpClient(const HttpSettings& settings)
    : impl_(std::make_unique<Impl>(*this, settings)) {}

HttpClient::~HttpClient() = default;

void HttpClient::setSettings(const HttpSettings& settings) {
    impl_->settings_ = settings;
}

const HttpSettings& HttpClient::settings() const {
    return impl_->settings_;
}

HttpBody HttpClient::get(const QString& url) {
    return impl_->get(url);
}

bool HttpClient::isBusy() const {
    return impl_->busy_;
}
