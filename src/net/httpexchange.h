#pragma once
// One request and its reply on an open connection, in two steps: the header step sends the
// request and reads the status line and header fields, the body step reads the body with the
// transfer events. What carries the bytes is the connection's business.

#include "common/text.h"
#include "connectionfailure.h"
#include "httpconnection.h"
#include "httpsettings.h"
#include "lowspeedcheck.h"
#include "transferevents.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class BodySink;
class ReceiveBuffer;
class ReplyParser;

class HttpExchange {
  public:
    enum class Outcome { Done, Stale };

    // url names the transfer in the message of one that is too slow; pace is the pace that the
    // transfer keeps, across every request of one fetch.
    HttpExchange(HttpConnection& connection, ReceiveBuffer& buffer, const HttpSettings& settings,
                 const TransferEvents& events, QString url, LowSpeedCheck& pace);
    ~HttpExchange();
    HttpExchange(const HttpExchange&) = delete;
    HttpExchange& operator=(const HttpExchange&) = delete;

    // The reply answers a CONNECT: its header is all there is to read; after a 2xx the
    // connection carries the tunnel.
    void expectConnectReply();
    // No wait of this exchange goes past deadline.
    void limitWaitsTo(Deadline deadline) { waitLimit_ = deadline; }

    // The header step. With mayRetry, a connection found ended before the first byte of the
    // reply gives Stale instead of a failure: a kept connection that the server closed while
    // it sat idle, worth one more try on a new one. A failure of the connection raises
    // ConnectionFailure.
    Outcome sendAndReadHeader(const QByteArray& request, bool mayRetry);

    int status() const;
    const QByteArray& statusLine() const { return statusLine_; } // as sent, without its end
    const std::vector<QByteArray>& setCookies() const;
    const std::vector<QByteArray>& proxyAuthenticate() const;
    const QByteArray& location() const; // empty when the reply names none
    std::optional<std::uint64_t> contentLength() const;
    bool bodyFollows() const;
    bool keepAlive() const;
    const QByteArray& etag() const;
    const QByteArray& lastModified() const;
    const QByteArray& contentRange() const;

    // The body step: the begin event (unless the body goes on from an earlier part of
    // startAt bytes), work events counting from startAt, and the body into store. A null
    // store throws the body away. Past limit bytes in all the step fails: with a store as too
    // large, without one with the status line. The caller runs the end event. A broken
    // connection raises BrokenTransfer.
    void readBody(BodySink* store, qint64 limit, qint64 startAt);

  private:
    bool parseBuffered();
    void readBlocks();
    std::size_t readMore(boost::system::error_code& ec);
    Deadline readDeadline() const;
    template <class Event> void runEvent(Event&& event);

    HttpConnection& connection_;
    ReceiveBuffer& buffer_;
    const HttpSettings& settings_;
    const TransferEvents& events_;
    QString url_;
    LowSpeedCheck& pace_;
    Deadline waitLimit_ = Deadline::max();
    std::unique_ptr<ReplyParser> parser_;
    QByteArray statusLine_;
    bool gotBytes_ = false; // anything at all arrived for this request
};

// The message of a transfer of url that kept below the settings' pace.
Text tooSlowText(const QString& url, const HttpSettings& settings);
