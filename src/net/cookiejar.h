#pragma once
// The cookies that replies have set, kept for the life of the HTTP component and offered
// back to the server that set them (host and path rules of RFC 6265; the port plays no part).

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <vector>

class CookieJar {
  public:
    // Takes one Set-Cookie header value from a reply of `host` to a request for `path`.
    void store(const QString& host, const QByteArray& path, const QByteArray& setCookie);
    // The Cookie header value for a request, "a=1; b=2"; empty when none apply.
    QByteArray header(const QString& host, const QByteArray& path) const;

  private:
    struct Cookie {
        QByteArray name;
        QByteArray value;
        QString domain;
        bool hostOnly = true;
        QByteArray path;
        QDateTime expires; // invalid: until the jar goes
        qint64 created = 0;
    };
    std::vector<Cookie> cookies_;
    qint64 counter_ = 0;
};
