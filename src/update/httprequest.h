#pragma once
// What one GET puts on the wire: the parts of an http URL that the request needs, and the
// request's exact bytes, in the form the update server has always seen.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

struct HttpTarget {
    QString host;         // as written, without brackets: for resolving and for the cookies
    QByteArray hostField; // value of the Host header
    quint16 port = 80;
    QByteArray path; // request-target: path and query, escaped
};

// Reads an absolute http URL. Fails with "Invalid URL: "<url>"" for one it cannot read and
// with "Only plain http URLs can be fetched: "<url>"" for another scheme.
HttpTarget parseHttpUrl(const QString& url);

// The request line and header fields for target, with the Cookie field only when cookies is
// not empty.
QByteArray httpRequestBytes(const HttpTarget& target, const QByteArray& cookies);
