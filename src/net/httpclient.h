#pragma once
// The window's HTTP component (IdHTTP1): HTTP/1.1 GET requests in the exact form the update
// server has always seen, over plain TCP for http and inside TLS for https, one connection
// kept open for the next request to the same scheme, host and port, the cookies that replies
// set, and begin / work / end events while a reply body arrives. Redirects are never followed.

#include "bodysink.h"
#include "httpsettings.h"
#include "transferevents.h"

#include <QString>

#include <limits>
#include <memory>

class HttpClient : public TransferEvents {
  public:
    explicit HttpClient(const HttpSettings& settings = {});
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    void setSettings(const HttpSettings& settings);

    // No cap of the call's own: the settings' body limit alone applies.
    static constexpr qint64 anySize = std::numeric_limits<qint64>::max();

    // Fetches url and sends the body of a 2xx reply into sink as it arrives. A body broken
    // after its first MiB, when the reply named a validator, is taken up once on a new
    // connection. Any other reply, a broken, timed-out or too slow connection, a body over
    // the settings' limit or over maxBytes, and a call while another is under way (from a
    // click served inside a work event) raise Failure; the call under way is not disturbed.
    void get(const QString& url, BodySink& sink, qint64 maxBytes = anySize);

    bool isBusy() const;

  private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};
