#pragma once
// The window's HTTP component (IdHTTP1): HTTP/1.1 GET requests in the exact form the update
// server has always seen, over plain TCP for http and inside TLS for https, straight to the
// server or through a proxy, one connection kept open for the next request to the same scheme,
// host and port through the same proxy, the cookies that replies set, and begin / work / end
// events while a reply body arrives. Redirects are never followed.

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

    // Fetches url and sends the body of a 200 reply into sink as it arrives. A body of
    // announced length whose reply named a strong ETag or a Last-Modified date, broken by a
    // reset, a close or a read time-out, is taken up where it broke on a new connection, after
    // a pause, as long as the tries bring new bytes (resumerules.h). Any other reply, a broken,
    // timed-out or too slow connection, a body over the settings' limit or over maxBytes, and
    // a call while another is under way (from a click served inside a work event) raise
    // Failure; the call under way is not disturbed. A failure through a proxy names it.
    void get(const QString& url, BodySink& sink, qint64 maxBytes = anySize);

    bool isBusy() const;

  private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};
