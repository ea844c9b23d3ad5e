/*
 * Turns Set-Cookie header values into stored cookies and builds the Cookie header for later
 * requests from them. store takes the first semicolon-separated part as name=value and reads the
 * Max-Age, Expires, Domain and Path attributes from the rest. It stores nothing when it meets
 * Secure or a Domain the host does not fall under. A cookie with the same name, domain and path is
 * replaced but keeps its creation number. header skips expired cookies and those whose domain or
 * path does not match, and orders the rest by path length, then age.
 */
#include "cookiejar.h"

#include <QList>
#include <QTimeZone>

#include <algorithm>
#include <array>

namespace {

QByteArray withoutQuery(const QByteArray& requestPath) {
    const qsizetype query = requestPath.indexOf('?');
    return query < 0 ? requestPath : requestPath.left(query);
}

// Example: "/a/b?x=1" gives "/a"; "/a" gives "/" because its last slash is at index 0; a path
// without a leading slash gives "/".
QByteArray defaultPath(const QByteArray& requestPath) {
    const QByteArray path = withoutQuery(requestPath);
    if (!path.startsWith('/'))
        return "/";
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

// An address literal has no parent domains.
bool isAddress(const QString& host) {
    // A colon, or only digits and dots, marks an address; an empty host also passes all_of.
    return host.contains(QLatin1Char(':')) || std::all_of(host.begin(), host.end(), [](QChar c) {
               return c.isDigit() || c == QLatin1Char('.');
           });
}

bool domainMatches(const QString& host, const QString& domain) {
    if (host == domain)
        return true;
    // Example: host "w.b.c" matches domain "b.c" through the ".b.c" suffix; "xb.c" does not.
    return host.endsWith(QLatin1Char('.') + domain) && !isAddress(host);
}

bool pathMatches(const QByteArray& requestPath, const QByteArray& cookiePath) {
    const QByteArray path = withoutQuery(requestPath);
    if (path == cookiePath)
        return true;
    // The match must end at a slash: "/docs" matches "/docs/x" but not "/docsx". The at() index is
    // in range because path is longer than cookiePath here.
    return path.startsWith(cookiePath) &&
           (cookiePath.endsWith('/') || path.at(cookiePath.size()) == '/');
}

// The date forms servers use ("Wed, 21 Oct 2015 07:28:00 GMT", "Wed, 21-Oct-15 07:28:00 GMT"),
// read leniently as RFC 6265 asks.
QDateTime parseExpires(const QByteArray& text) {
    static constexpr std::array<const char*, 12> months = {
        "jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
    int day = -1, month = -1, year = -1;
    QTime time;
    QByteArray normal = text;
    // Commas, hyphens and tabs become spaces, so "21-Oct-15" splits into day, month and year
    // tokens.
    for (char& c : normal)
        if (c == ',' || c == '-' || c == '\t')
            c = ' ';
    for (const QByteArray& token : normal.split(' ')) {
        if (token.isEmpty())
            continue;
        // Only the first token with a colon is read as the time; later ones fall through to the
        // number and month checks.
        if (!time.isValid() && token.contains(':')) {
            time = QTime::fromString(QString::fromLatin1(token), QStringLiteral("H:m:s"));
            continue;
        }
        bool numeric = false;
        const int number = token.toInt(&numeric);
        if (numeric) {
            // The first number of at most two digits is the day, and the next number is the year.
            // Two-digit years below 70 land in the 2000s, others in the 1900s: "15" gives 2015,
            // "98" gives 1998.
            if (day < 0 && token.size() <= 2)
                day = number;
            else if (year < 0)
                year = token.size() <= 2 ? number + (number < 70 ? 2000 : 1900) : number;
            continue;
        }
        // Only the first three letters count, so "October" reads as month 10.
        const QByteArray lower = token.left(3).toLower();
        for (int m = 0; m < 12 && month < 0; ++m)
            if (lower == months[m])
                month = m + 1;
    }
    // A missing day, month, year or time yields an invalid QDateTime, which store ignores.
    if (day < 0 || month < 0 || year < 0 || !time.isValid())
        return {};
    return {QDate(year, month, day), time, QTimeZone::utc()};
}

} // namespace

void CookieJar::store(const QString& host, const QByteArray& path, const QByteArray& setCookie) {
    // split always returns at least one part, so first() exists even for an empty value.
    const QList<QByteArray> parts = setCookie.split(';');
    const QByteArray& pair = parts.first();
    const qsizetype eq = pair.indexOf('=');
    if (eq < 0)
        return;
    Cookie c;
    c.name = pair.left(eq).trimmed();
    c.value = pair.mid(eq + 1).trimmed();
    if (c.name.isEmpty())
        return;
    c.domain = host.toLower();
    c.path = defaultPath(path);

    const QDateTime now = QDateTime::currentDateTimeUtc();
    bool maxAgeSeen = false;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray attr = parts[i].trimmed();
        const qsizetype aeq = attr.indexOf('=');
        const QByteArray key = (aeq < 0 ? attr : attr.left(aeq)).trimmed().toLower();
        const QByteArray val = aeq < 0 ? QByteArray() : attr.mid(aeq + 1).trimmed();
        if (key == "max-age") {
            bool ok = false;
            const qint64 seconds = val.toLongLong(&ok);
            if (ok) {
                maxAgeSeen = true;
                // A non-positive Max-Age dates the cookie a second in the past, so the expiry
                // check below drops it. A valid Max-Age overwrites an earlier Expires and makes
                // later ones ignored.
                c.expires = seconds <= 0 ? now.addSecs(-1) : now.addSecs(seconds);
            }
        } else if (key == "expires" && !maxAgeSeen) {
            const QDateTime when = parseExpires(val);
            if (when.isValid())
                c.expires = when;
        } else if (key == "domain" && !val.isEmpty()) {
            QString domain = QString::fromLatin1(val).toLower();
            if (domain.startsWith(QLatin1Char('.')))
                domain.remove(0, 1);
            // A Domain outside the host rejects the whole cookie, not only the attribute.
            if (!domainMatches(host.toLower(), domain))
                return;
            c.domain = domain;
            c.hostOnly = false;
        } else if (key == "path" && val.startsWith('/')) {
            c.path = val;
        } else if (key == "secure") {
            // Never sent back over plain http, so not kept.
            return;
        }
    }

    const auto same = std::find_if(cookies_.begin(), cookies_.end(), [&](const Cookie& o) {
        return o.name == c.name && o.domain == c.domain && o.path == c.path;
    });
    if (same != cookies_.end()) {
        // Keeping the old creation number keeps a replaced cookie's place in header's ordering.
        c.created = same->created;
        cookies_.erase(same);
    } else {
        c.created = ++counter_;
    }
    // An expired cookie still removes the stored one with the same key; this is how a server
    // deletes a cookie.
    if (c.expires.isValid() && c.expires <= now)
        return;
    cookies_.push_back(std::move(c));
}

QByteArray CookieJar::header(const QString& host, const QByteArray& path) const {
    const QString h = host.toLower();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    std::vector<const Cookie*> matching;
    for (const Cookie& c : cookies_) {
        if (c.expires.isValid() && c.expires <= now)
            continue;
        if (c.hostOnly ? h != c.domain : !domainMatches(h, c.domain))
            continue;
        if (!pathMatches(path, c.path))
            continue;
        matching.push_back(&c);
    }
    // Longer paths come first; among equal path lengths, the lower creation number comes first.
    std::sort(matching.begin(), matching.end(), [](const Cookie* a, const Cookie* b) {
        if (a->path.size() != b->path.size())
            return a->path.size() > b->path.size();
        return a->created < b->created;
    });
    QByteArray out;
    for (const Cookie* c : matching) {
        if (!out.isEmpty())
            out += "; ";
        out += c->name + '=' + c->value;
    }
    return out;
}
