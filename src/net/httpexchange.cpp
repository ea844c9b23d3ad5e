/*
 * Runs one request and its reply over an HttpConnection. sendAndReadHeader writes the request,
 * then alternates parseBuffered and readMore until the parser holds the whole header, keeping the
 * status line as it goes. readBody then switches the parser to eager parsing, and readBlocks pumps
 * buffered and newly read bytes through it into the store while sending work events. Each wait
 * ends at the earliest of the read time-out, the pace deadline and the exchange's wait limit, and
 * each read is counted against the LowSpeedCheck shared across the fetch. Bytes the header parse
 * leaves in the ReceiveBuffer stay there for the body step.
 */
#include "httpexchange.h"

#include "common/failure.h"
#include "receivebuffer.h"
#include "replyparser.h"
#include "socketerror.h"

#include <boost/asio/error.hpp>
#include <boost/beast/core/error.hpp>

#include <algorithm>

namespace asio = boost::asio;
namespace http = boost::beast::http;
using boost::system::error_code;

namespace {

// Longest header the parser accepts; a longer one fails as an invalid reply.
constexpr std::uint32_t headerLimit = 64 * 1024;

Text invalidReply(const error_code& ec) {
    return Text::translate("Net", "Invalid reply from the server: %1")
        .arg(QString::fromStdString(ec.message()));
}

// A reused connection that the server closed while it sat idle fails like this before the
// reply has begun.
bool looksStale(const error_code& ec) {
    return ec == asio::error::eof || ec == asio::error::connection_reset ||
           ec == asio::error::connection_aborted || ec == asio::error::broken_pipe;
}

} // namespace

// Beast's own body limit is switched off here; the limit given to readBody is set on the
// ReplyParser instead, and readBlocks turns a body_limit error into its own failures.
HttpExchange::HttpExchange(HttpConnection& connection, ReceiveBuffer& buffer,
                           const HttpSettings& settings, const TransferEvents& events, QString url,
                           LowSpeedCheck& pace)
    : connection_(connection), buffer_(buffer), settings_(settings), events_(events),
      url_(std::move(url)), pace_(pace), parser_(std::make_unique<ReplyParser>()) {
    parser_->header_limit(headerLimit);
    parser_->body_limit(boost::none);
}

HttpExchange::~HttpExchange() = default;

// The connection ends with any answer but a 2xx, so no body is ever read.
void HttpExchange::expectConnectReply() {
    parser_->skip(true);
}

int HttpExchange::status() const {
    return parser_->status;
}

const std::vector<QByteArray>& HttpExchange::setCookies() const {
    return parser_->setCookies;
}

const std::vector<QByteArray>& HttpExchange::proxyAuthenticate() const {
    return parser_->proxyAuthenticate;
}

const QByteArray& HttpExchange::location() const {
    return parser_->location;
}

std::optional<std::uint64_t> HttpExchange::contentLength() const {
    const auto length = parser_->content_length();
    // Converts the parser's optional length into std::optional; absent when the reply announced no
    // Content-Length.
    return length ? std::optional<std::uint64_t>(*length) : std::nullopt;
}

bool HttpExchange::bodyFollows() const {
    // After the header step the parser is already done when the reply has no body to read, so
    // false means nothing more follows the header.
    return !parser_->is_done();
}

bool HttpExchange::keepAlive() const {
    return parser_->keep_alive();
}

const QByteArray& HttpExchange::etag() const {
    return parser_->etag;
}

const QByteArray& HttpExchange::lastModified() const {
    return parser_->lastModified;
}

const QByteArray& HttpExchange::contentRange() const {
    return parser_->contentRange;
}

Deadline HttpExchange::readDeadline() const {
    // Example: with a 30 s read time-out, a pace deadline 5 s away and no wait limit, the wait
    // ends after at most 5 s.
    return std::min(
        {std::chrono::steady_clock::now() + settings_.readTimeout, pace_.deadline(), waitLimit_});
}

// The time an event takes is the program's, not the transfer's.
template <class Event> void HttpExchange::runEvent(Event&& event) {
    const auto start = std::chrono::steady_clock::now();
    std::forward<Event>(event)();
    // Moving the pace windows on by the event's duration keeps time spent in the event from
    // counting against the transfer.
    pace_.exclude(std::chrono::steady_clock::now() - start);
}

// A buffer with no room left is reported as header_limit without reading.
std::size_t HttpExchange::readMore(error_code& ec) {
    const std::span<char> space = buffer_.space();
    if (space.empty()) {
        ec = http::error::header_limit;
        return 0;
    }
    std::size_t got = 0;
    ec = connection_.readSome(space.data(), space.size(), readDeadline(), got);
    const auto now = std::chrono::steady_clock::now();
    // A time-out fails as too slow only when the pace deadline is what expired; a plain read
    // time-out goes back to the caller. Zero-byte reads are still passed to received, so a window
    // that ended short is caught.
    if ((ec == boost::beast::error::timeout && now >= pace_.deadline()) ||
        !pace_.received(static_cast<qint64>(got), now))
        throw Failure(tooSlowText(url_, settings_));
    // Bytes that arrived together with an error are still committed.
    buffer_.commit(got);
    if (got > 0)
        gotBytes_ = true;
    return got;
}

// The buffer is emptied first, so leftovers from an earlier reply on a kept connection are not
// read as part of this one.
HttpExchange::Outcome HttpExchange::sendAndReadHeader(const QByteArray& request, bool mayRetry) {
    buffer_.clear();
    if (const error_code ec = connection_.write(request, readDeadline())) {
        if (mayRetry && looksStale(ec))
            return Outcome::Stale;
        throw ConnectionFailure(socketFailureText(ec));
    }
    while (!parser_->is_header_done()) {
        if (parseBuffered())
            continue;
        error_code ec;
        // Only a read that brought bytes without an error goes back to parsing; bytes with an
        // error fall through to the checks below.
        if (readMore(ec) > 0 && !ec)
            continue;
        // Stale only while nothing of the reply has arrived; once gotBytes_ is set, an end of the
        // connection is a broken reply.
        if (mayRetry && !gotBytes_ && looksStale(ec))
            return Outcome::Stale;
        if (ec == http::error::header_limit)
            throw Failure(invalidReply(ec));
        throw ConnectionFailure(socketFailureText(ec));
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
    // The parser consumes only what it takes; need_more below means the header is not yet whole
    // and more bytes must be read.
    buffer_.consume(parser_->put(asio::const_buffer(unparsed.data(), unparsed.size()), ec));
    if (!ec)
        return true;
    if (ec != http::error::need_more)
        throw Failure(invalidReply(ec));
    return false;
}

// received starts at startAt, so work events and the limit count the whole body across resumed
// parts: resuming at 1000 bytes, the first work event reports at least 1000.
void HttpExchange::readBody(BodySink* store, qint64 limit, qint64 startAt) {
    ReplyParser& p = *parser_;
    const auto announced = contentLength();
    p.store = store;
    p.limit = limit;
    p.received = startAt;
    p.eager(true);
    if (startAt == 0 && events_.onWorkBegin)
        runEvent([&] { events_.onWorkBegin(announced ? static_cast<qint64>(*announced) : 0); });
    readBlocks();
}

void HttpExchange::readBlocks() {
    ReplyParser& p = *parser_;
    qint64 reported = p.received;
    auto lastReport = std::chrono::steady_clock::now();
    const auto report = [&] {
        reported = p.received;
        p.blockLeft = ReplyParser::blockSize;
        if (events_.onWork)
            runEvent([&] { events_.onWork(reported); });
        lastReport = std::chrono::steady_clock::now();
    };
    while (!p.is_done()) {
        error_code ec;
        if (!buffer_.empty()) {
            const std::string_view unparsed = buffer_.unparsed();
            buffer_.consume(p.put(asio::const_buffer(unparsed.data(), unparsed.size()), ec));
            // A failure of the store is raised as it was thrown, after the parsed bytes have been
            // consumed.
            if (p.storeFailure)
                std::rethrow_exception(p.storeFailure);
            // blockLeft reaches 0 once a block has passed; a work event is sent only when
            // workInterval has gone by since the last one, otherwise another block is counted
            // first.
            if (p.blockLeft == 0) {
                if (std::chrono::steady_clock::now() - lastReport >= settings_.workInterval)
                    report();
                else
                    p.blockLeft = ReplyParser::blockSize;
            }
            // Without a store the body is only drained, and going past the limit fails with the
            // reply's status line as the message.
            if (ec == http::error::body_limit && p.store == nullptr)
                throw Failure(QString::fromLatin1(statusLine_));
            if (ec == http::error::body_limit)
                throw Failure(Text::translate("Net", "Reply body exceeds the limit of %1 bytes")
                                  .arg(p.limit));
            // need_buffer and need_more only mean the parser wants more bytes, not a broken reply.
            if (ec && ec != http::error::need_buffer && ec != http::error::need_more)
                throw Failure(invalidReply(ec));
            // Parsing goes on while bytes remain that the parser can take; need_more with bytes
            // left means they are not enough, so more are read.
            if (p.is_done() || (!buffer_.empty() && ec != http::error::need_more))
                continue;
        }
        if (readMore(ec) > 0 && !ec)
            continue;
        // Any error other than the end of the connection, a time-out included, breaks the transfer
        // with the count received so far, startAt included, so the caller can take it up there.
        if (ec != asio::error::eof)
            throw BrokenTransfer(socketFailureText(ec), p.received);
        // Without a length, the body ends where the server closes the connection.
        p.put_eof(ec);
        // put_eof fails when the body had a length or chunks that had not all arrived.
        if (ec)
            throw BrokenTransfer(closedGracefullyText(), p.received);
    }
    // A last work event covers bytes that arrived after the last report.
    if (p.received > reported)
        report();
}

// With the default settings the message reads that fewer than 1024 bytes arrived in 60 s.
Text tooSlowText(const QString& url, const HttpSettings& settings) {
    return Text::translate(
               "Net", "The transfer of \"%1\" is too slow: fewer than %2 bytes arrived in %3 s")
        .arg(url, settings.lowSpeedBytes, settings.lowSpeedTime.count());
}
