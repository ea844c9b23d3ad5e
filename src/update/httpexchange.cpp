/*
 * Runs one request and its reply for HttpClient, feeding a ReplyParser from the ReceiveBuffer that
 * the client keeps across exchanges. sendAndReadHeader() must come first: it clears the buffer,
 * writes the request, then alternates parseBuffered() and readMore() until the header is whole.
 * readBody() follows only when bodyFollows(), feeding the same buffer to the parser and raising
 * the transfer events. Each read may wait at most readTimeout from its own start.
 */
#include "httpexchange.h"

#include "common/failure.h"
#include "common/guarded.h"
#include "receivebuffer.h"
#include "replyparser.h"
#include "socketerror.h"

#include <boost/asio/error.hpp>

namespace asio = boost::asio;
namespace http = boost::beast::http;
using boost::system::error_code;

namespace {

constexpr std::uint32_t headerLimit = 64 * 1024;

QString invalidReply(const error_code& ec) {
    return QStringLiteral("Invalid reply from the server: %1")
        .arg(QString::fromStdString(ec.message()));
}

// A reused connection that the server closed while it sat idle fails like this before the
// reply has begun.
bool looksStale(const error_code& ec) {
    return ec == asio::error::eof || ec == asio::error::connection_reset ||
           ec == asio::error::connection_aborted || ec == asio::error::broken_pipe;
}

} // namespace

HttpExchange::HttpExchange(HttpConnection& connection, ReceiveBuffer& buffer,
                           const HttpSettings& settings, const TransferEvents& events)
    : connection_(connection), buffer_(buffer), settings_(settings), events_(events),
      parser_(std::make_unique<ReplyParser>()) {
    parser_->header_limit(headerLimit);
    // The parser sets no body limit of its own; readBody() passes the limit for each call through
    // the parser's limit field.
    parser_->body_limit(boost::none);
}

HttpExchange::~HttpExchange() = default;

int HttpExchange::status() const {
    return parser_->status;
}

const std::vector<QByteArray>& HttpExchange::setCookies() const {
    return parser_->setCookies;
}

const QByteArray& HttpExchange::location() const {
    return parser_->location;
}

std::optional<std::uint64_t> HttpExchange::contentLength() const {
    const auto length = parser_->content_length();
    return length ? std::optional<std::uint64_t>(*length) : std::nullopt;
}

bool HttpExchange::bodyFollows() const {
    return !parser_->is_done();
}

bool HttpExchange::keepAlive() const {
    return parser_->keep_alive();
}

Deadline HttpExchange::readDeadline() const {
    return std::chrono::steady_clock::now() + settings_.readTimeout;
}

std::size_t HttpExchange::readMore(error_code& ec) {
    const std::span<char> space = buffer_.space();
    // A full buffer with the header still unparsed is reported as header_limit. The header step
    // then raises an invalid reply, not a socket failure.
    if (space.empty()) {
        ec = http::error::header_limit;
        return 0;
    }
    std::size_t got = 0;
    ec = connection_.readSome(space.data(), space.size(), readDeadline(), got);
    buffer_.commit(got);
    // gotBytes_ tells an idle connection that the server closed (no bytes at all) from a reply cut
    // off partway, which must not be retried.
    if (got > 0)
        gotBytes_ = true;
    return got;
}

HttpExchange::Outcome HttpExchange::sendAndReadHeader(const QByteArray& request, bool mayRetry) {
    buffer_.clear();
    if (const error_code ec = connection_.write(request, readDeadline())) {
        if (mayRetry && looksStale(ec))
            return Outcome::Stale;
        throw Failure(socketFailureText(ec));
    }
    while (!parser_->is_header_done()) {
        if (parseBuffered())
            continue;
        error_code ec;
        // Only a read that brought bytes without an error loops again. A zero-byte read, or any
        // error, ends the header step.
        if (readMore(ec) > 0 && !ec)
            continue;
        if (mayRetry && !gotBytes_ && looksStale(ec))
            return Outcome::Stale;
        if (ec == http::error::header_limit)
            throw Failure(invalidReply(ec));
        throw Failure(socketFailureText(ec));
    }
    return Outcome::Done;
}

// Feeds the buffered bytes to the header parser; false when it needs more of them.
bool HttpExchange::parseBuffered() {
    if (buffer_.empty())
        return false;
    const std::string_view unparsed = buffer_.unparsed();
    // Nothing is consumed before the status line is whole, so it starts the buffer.
    if (statusLine_.isEmpty()) {
        const std::size_t eol = unparsed.find("\r\n");
        if (eol != std::string_view::npos)
            statusLine_ = QByteArray(unparsed.data(), static_cast<qsizetype>(eol));
    }
    error_code ec;
    buffer_.consume(parser_->put(asio::const_buffer(unparsed.data(), unparsed.size()), ec));
    if (!ec)
        return true;
    // need_more only means the bytes end inside a field. Any other error means the reply is
    // malformed.
    if (ec != http::error::need_more)
        throw Failure(invalidReply(ec));
    return false;
}

void HttpExchange::readBody(HttpBody* store, qint64 limit) {
    ReplyParser& p = *parser_;
    const auto announced = contentLength();
    // With a length announced, the whole body gets a single segment at once. For a 2xx reply that
    // length has already been checked against the limit.
    if (store && announced)
        store->reserve(static_cast<qint64>(*announced));
    p.store = store;
    p.limit = limit;
    // Eager parsing lets one put() go on into the body instead of stopping after each part.
    p.eager(true);
    if (events_.onWorkBegin)
        events_.onWorkBegin(announced ? static_cast<qint64>(*announced) : 0);
    runGuarded([&] { readBlocks(); },
               [&] {
                   if (events_.onWorkEnd)
                       events_.onWorkEnd();
               });
}

void HttpExchange::readBlocks() {
    ReplyParser& p = *parser_;
    qint64 reported = 0;
    auto lastReport = std::chrono::steady_clock::now();
    const auto report = [&] {
        reported = p.received;
        p.blockLeft = ReplyParser::blockSize;
        if (events_.onWork)
            events_.onWork(reported);
        lastReport = std::chrono::steady_clock::now();
    };
    while (!p.is_done()) {
        error_code ec;
        if (!buffer_.empty()) {
            const std::string_view unparsed = buffer_.unparsed();
            buffer_.consume(p.put(asio::const_buffer(unparsed.data(), unparsed.size()), ec));
            // The work events are thinned out. When blockLeft reaches zero after a put(), an event
            // goes out only if workInterval has passed since the last one. Otherwise the counter
            // is set back to blockSize and the check waits for the next block.
            if (p.blockLeft == 0) {
                if (std::chrono::steady_clock::now() - lastReport >= settings_.workInterval)
                    report();
                else
                    p.blockLeft = ReplyParser::blockSize;
            }
            if (ec == http::error::body_limit)
                throw Failure(
                    QStringLiteral("Reply body exceeds the limit of %1 bytes").arg(p.limit));
            // need_buffer and need_more only pause the parser. Any other error is a malformed
            // reply.
            if (ec && ec != http::error::need_buffer && ec != http::error::need_more)
                throw Failure(invalidReply(ec));
            // Leftover bytes are fed again before reading. The loop reads only when the buffer is
            // used up or the parser asks for more.
            if (p.is_done() || (!buffer_.empty() && ec != http::error::need_more))
                continue;
        }
        if (readMore(ec) > 0 && !ec)
            continue;
        if (ec != asio::error::eof)
            throw Failure(socketFailureText(ec));
        // Without a length, the body ends where the server closes the connection.
        p.put_eof(ec);
        // put_eof fails when the reply promised more than arrived, so a close before the end
        // counts as a cut-off body.
        if (ec)
            throw Failure(closedGracefullyText());
    }
    // A last work event brings the count to the full size when the final bytes arrived between
    // reports.
    if (p.received > reported)
        report();
}
