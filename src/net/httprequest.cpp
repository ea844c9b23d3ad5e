/*
 * Turns an http or https URL into an HttpTarget, builds the raw GET and CONNECT requests from it,
 * and reads the Content-Range of a resumed reply. parseHttpUrl checks the scheme, drops the
 * fragment and user information, splits host and port, keeping IPv6 brackets only in the Host
 * field, and percent-escapes the path. httpRequestBytes and connectRequestBytes then write their
 * fields in a fixed order from that target. Input it cannot read fails with a Failure that names
 * the URL.
 */
#include "httprequest.h"

#include "common/failure.h"
#include "net/tls/tlscontext.h"

#include <algorithm>

namespace {

QByteArray userAgentField() {
    // GET and CONNECT both send this same User-Agent field.
    return QByteArrayLiteral("User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n");
}

QByteArray proxyAuthorizationField(const QByteArray& value) {
    // An empty value leaves the field out entirely.
    return value.isEmpty() ? QByteArray() : "Proxy-Authorization: " + value + "\r\n";
}

bool needsEscape(unsigned char c) {
    // Only control characters, space and bytes from 0x7F up are escaped; '%' and reserved
    // characters pass through as written.
    return c <= 0x20 || c >= 0x7F;
}

QByteArray encodePath(const QString& path) {
    const QByteArray utf8 = path.toUtf8();
    QByteArray out;
    for (char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        if (needsEscape(c))
            out += '%' + QByteArray::number(c, 16).toUpper().rightJustified(2, '0');
        else
            out += ch;
    }
    return out;
}

[[noreturn]] void invalid(const QString& url) {
    throw Failure(Text::translate("Net", "Invalid URL: \"%1\"").arg(url));
}

struct Split {
    QString authority;
    QString path;
};

// The authority and the path with its query; the fragment never reaches the server, and
// user information before "@" is dropped.
Split splitRest(QString rest) {
    // The fragment is cut first, so a '/' or '?' inside it cannot end the authority.
    const qsizetype hash = rest.indexOf(QLatin1Char('#'));
    if (hash >= 0)
        rest.truncate(hash);
    qsizetype end = rest.size();
    // The authority ends at the first '/' or '?': "host:8080?q=1" gives authority "host:8080" and
    // path "?q=1", which becomes "/?q=1".
    for (QChar c : {QLatin1Char('/'), QLatin1Char('?')}) {
        const qsizetype at = rest.indexOf(c);
        if (at >= 0)
            end = std::min(end, at);
    }
    Split s{rest.left(end), rest.mid(end)};
    if (!s.path.startsWith(QLatin1Char('/')))
        s.path.prepend(QLatin1Char('/'));
    // The last '@' is taken, so everything before it is dropped.
    const qsizetype at = s.authority.lastIndexOf(QLatin1Char('@'));
    if (at >= 0)
        s.authority.remove(0, at + 1);
    return s;
}

// Host as written (an IPv6 address keeps its brackets) and the port text, empty when none.
std::pair<QString, QString> hostAndPort(const QString& authority, const QString& url) {
    if (!authority.startsWith(QLatin1Char('['))) {
        // Without brackets the first colon splits, so an unbracketed IPv6 address such as
        // 2001:db8::1 gives port text "db8::1", which then fails the port check.
        const qsizetype colon = authority.indexOf(QLatin1Char(':'));
        if (colon < 0)
            return {authority, QString()};
        return {authority.left(colon), authority.mid(colon + 1)};
    }
    const qsizetype close = authority.indexOf(QLatin1Char(']'));
    // An opening bracket without its closing one, or anything other than a port after it, makes
    // the URL invalid.
    if (close < 0)
        invalid(url);
    const QString after = authority.mid(close + 1);
    if (after.startsWith(QLatin1Char(':')))
        return {authority.left(close + 1), after.mid(1)};
    if (!after.isEmpty())
        invalid(url);
    return {authority, QString()};
}

// The scheme's length with its "://", and whether it is https; 0 when it is neither.
std::pair<qsizetype, bool> schemeOf(const QString& url) {
    for (const bool secure : {false, true}) {
        const QString scheme = secure ? QStringLiteral("https://") : QStringLiteral("http://");
        if (url.startsWith(scheme, Qt::CaseInsensitive))
            return {scheme.size(), secure};
    }
    return {0, false};
}

} // namespace

HttpTarget parseHttpUrl(const QString& url) {
    const auto [schemeLength, secure] = schemeOf(url);
    if (schemeLength == 0) {
        // A URL with some other scheme gets its own message; one with no "://" at all is simply
        // invalid.
        if (url.contains(QStringLiteral("://")))
            throw Failure(
                Text::translate("Net", "Only http and https URLs can be fetched: \"%1\"").arg(url));
        invalid(url);
    }
    const Split split = splitRest(url.mid(schemeLength));
    const auto [hostText, portText] = hostAndPort(split.authority, url);

    HttpTarget t;
    t.secure = secure;
    t.port = secure ? 443 : 80;
    // Brackets are removed for host but kept in hostText for the Host field; "[]" leaves an empty
    // host and fails below.
    t.host =
        hostText.startsWith(QLatin1Char('[')) ? hostText.mid(1, hostText.size() - 2) : hostText;
    if (t.host.isEmpty())
        invalid(url);
    if (!portText.isEmpty()) {
        bool ok = false;
        const uint port = portText.toUInt(&ok);
        // Port text that is not a whole number, 0, or above 65535 makes the URL invalid.
        if (!ok || port == 0 || port > 65535)
            invalid(url);
        t.port = static_cast<quint16>(port);
    }
    t.hostField = hostText.toUtf8();
    if (t.port != (secure ? 443 : 80))
        t.hostField += ':' + QByteArray::number(t.port);
    t.path = encodePath(split.path);
    return t;
}

QByteArray httpRequestBytes(const HttpTarget& target, const RequestFields& fields) {
    // Through a proxy the request line carries the absolute URL rebuilt from the Host field and
    // the escaped path, so no user information or fragment reaches it.
    const QByteArray uri =
        fields.throughProxy ? "http://" + target.hostField + target.path : target.path;
    QByteArray r;
    r += "GET " + uri + " HTTP/1.1\r\n";
    r += "Host: " + target.hostField + "\r\n";
    r += "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n";
    r += userAgentField();
    r += proxyAuthorizationField(fields.proxyAuthorization);
    if (!fields.cookies.isEmpty())
        r += "Cookie: " + fields.cookies + "\r\n";
    // The range is open-ended from the offset; with If-Range the server sends the whole body
    // instead when the validator no longer matches its copy.
    if (fields.resume) {
        r += "Range: bytes=" + QByteArray::number(fields.resume->offset) + "-\r\n";
        r += "If-Range: " + fields.resume->validator + "\r\n";
    }
    r += "\r\n";
    return r;
}

QByteArray connectRequestBytes(const HttpTarget& target, const QByteArray& proxyAuthorization) {
    // The request line and the Host field carry the same authority text.
    const QByteArray authority = hostAndPortText(target.host, target.port).toUtf8();
    return "CONNECT " + authority + " HTTP/1.1\r\nHost: " + authority + "\r\n" + userAgentField() +
           proxyAuthorizationField(proxyAuthorization) + "\r\n";
}

std::optional<ContentRange> parseContentRange(const QByteArray& value) {
    const QByteArray v = value.trimmed();
    if (!v.startsWith("bytes "))
        return std::nullopt;
    const qsizetype dash = v.indexOf('-');
    const qsizetype slash = v.indexOf('/');
    if (dash < 0 || slash < dash)
        return std::nullopt;
    bool ok1 = false;
    bool ok2 = false;
    ContentRange r;
    // Position 6 is just past "bytes ".
    r.first = v.mid(6, dash - 6).trimmed().toLongLong(&ok1);
    r.last = v.mid(dash + 1, slash - dash - 1).trimmed().toLongLong(&ok2);
    const QByteArray total = v.mid(slash + 1).trimmed();
    bool ok3 = total == "*";
    if (!ok3)
        r.total = total.toLongLong(&ok3);
    // A range that ends at or past the total, such as "bytes 0-1000/1000", is rejected.
    if (!ok1 || !ok2 || !ok3 || r.first < 0 || r.last < r.first ||
        (r.total >= 0 && r.last >= r.total))
        return std::nullopt;
    return r;
}
