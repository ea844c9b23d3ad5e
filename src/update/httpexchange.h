#pragma once
// One request and its reply on an open connection, in two steps: the header step sends the
// request and reads the status line and header fields, the body step reads the body with the
// transfer events. What carries the bytes is the connection's business.

#include "httpconnection.h"
#include "httpsettings.h"
#include "transferevents.h"

#include <QByteArray>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class HttpBody;
class ReceiveBuffer;
class ReplyParser;

class HttpExchange {
  public:
    enum class Outcome { Done, Stale };

    HttpExchange(HttpConnection& connection, ReceiveBuffer& buffer, const HttpSettings& settings,
                 const TransferEvents& events);
    ~HttpExchange();
    HttpExchange(const HttpExchange&) = delete;
    HttpExchange& operator=(const HttpExchange&) = delete;

    // The header step. With mayRetry, a connection found ended before the first byte of the
    // reply gives Stale instead of a failure: a kept connection that the server closed while
    // it sat idle, worth one more try on a new one.
    Outcome sendAndReadHeader(const QByteArray& request, bool mayRetry);

    int status() const;
    const QByteArray& statusLine() const { return statusLine_; } // as sent, without its end
    const std::vector<QByteArray>& setCookies() const;
    const QByteArray& location() const; // empty when the reply names none
    std::optional<std::uint64_t> contentLength() const;
    bool bodyFollows() const;
    bool keepAlive() const;

    // The body step: begin, work and end events, and the body into store, which may hold at
    // most limit bytes; a null store throws the body away.
    void readBody(HttpBody* store, qint64 limit);

  private:
    bool parseBuffered();
    void readBlocks();
    std::size_t readMore(boost::system::error_code& ec);
    Deadline readDeadline() const;

    HttpConnection& connection_;
    ReceiveBuffer& buffer_;
    const HttpSettings& settings_;
    const TransferEvents& events_;
    std::unique_ptr<ReplyParser> parser_;
    QByteArray statusLine_;
    bool gotBytes_ = false; // anything at all arrived for this request
};
