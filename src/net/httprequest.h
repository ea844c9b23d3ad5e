#pragma once
// What one GET puts on the wire: the parts of an http or https URL that the request needs, and
// the request's exact bytes, in the form the update server has always seen (inside TLS for
// https, byte for byte the same).

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

struct HttpTarget {
    bool secure = false;  // https: the same request, inside TLS
    QString host;         // as written, without brackets: for resolving and for the cookies
    QByteArray hostField; // value of the Host header
    quint16 port = 80;    // 443 when the URL is https and names none
    QByteArray path;      // request-target: path and query, escaped
};

// Reads an absolute http or https URL. Fails with "Invalid URL: "<url>"" for one it cannot
// read and with "Only http and https URLs can be fetched: "<url>"" for another scheme.
HttpTarget parseHttpUrl(const QString& url);

// Where a broken body is taken up again: its first missing byte, and the ETag or
// Last-Modified value that the server's copy must still have.
struct ResumePoint {
    qint64 offset = 0;
    QByteArray validator;
};

// What a request carries beyond its target.
struct RequestFields {
    QByteArray cookies;                // the Cookie field, when not empty
    std::optional<ResumePoint> resume; // Range and If-Range
    bool throughProxy = false;         // the request line names the whole URL
    QByteArray proxyAuthorization;     // the Proxy-Authorization field, when not empty
};

// The request line and header fields for target: Host, Accept and User-Agent, then the
// Proxy-Authorization and Cookie fields when given, and Range and If-Range last when resuming.
QByteArray httpRequestBytes(const HttpTarget& target, const RequestFields& fields = {});

// A proxy's tunnel to target's host and port: the CONNECT request line, Host, User-Agent, and
// the Proxy-Authorization field when given.
QByteArray connectRequestBytes(const HttpTarget& target, const QByteArray& proxyAuthorization);

// A Content-Range value "bytes first-last/total"; total is -1 when given as "*".
struct ContentRange {
    qint64 first = 0;
    qint64 last = 0;
    qint64 total = -1;
};
std::optional<ContentRange> parseContentRange(const QByteArray& value);
