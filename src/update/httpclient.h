#pragma once
// The window's HTTP component (IdHTTP1): HTTP/1.1 GET requests in the exact form the update
// server has always seen, over plain TCP for http and inside TLS for https, one connection
// kept open for the next request to the same scheme, host and port, the cookies that replies
// set, and begin / work / end events while a reply body arrives. Redirects are never followed.

#include "httpbody.h"
#include "httpsettings.h"
#include "transferevents.h"

#include <QString>

#include <memory>

class HttpClient : public TransferEvents {
  public:
    explicit HttpClient(const HttpSettings& settings = {});
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    void setSettings(const HttpSettings& settings);

    // Fetches url and returns the body of a 2xx reply. Any other reply, a broken or timed-out
    // connection, a body over the limit and a call while another is under way (from a click
    // served inside a work event) raise Failure; the call under way is not disturbed.
    HttpBody get(const QString& url);

    bool isBusy() const;

  private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};
