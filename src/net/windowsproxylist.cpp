/*
 * Applies Windows' proxy list and bypass list to one target. proxyFromWindowsList picks an entry
 * for the scheme or for every scheme. windowsBypasses then checks the loopback rule and each
 * bypass entry. entryMatches strips an optional scheme, port and brackets before a
 * case-insensitive wildcard match on the host.
 */
#include "windowsproxylist.h"

#include <boost/asio/ip/address.hpp>

#include <algorithm>

namespace {

constexpr quint16 windowsProxyPort = 80;

QString schemeOf(const HttpTarget& target) {
    return target.secure ? QStringLiteral("https") : QStringLiteral("http");
}

// Whether text matches pattern, where "*" stands for any characters; case is ignored.
bool wildcardMatches(QStringView pattern, QStringView text) {
    if (pattern.isEmpty())
        return text.isEmpty();
    // A star either matches nothing and moves on in the pattern, or takes one more character of
    // text. "*.corp" matches "a.b.corp" this way.
    if (pattern.front() == QLatin1Char('*'))
        return wildcardMatches(pattern.mid(1), text) ||
               (!text.isEmpty() && wildcardMatches(pattern, text.mid(1)));
    return !text.isEmpty() && pattern.front().toLower() == text.front().toLower() &&
           wildcardMatches(pattern.mid(1), text.mid(1));
}

bool isLoopback(const QString& host) {
    boost::system::error_code ec;
    const auto address = boost::asio::ip::make_address(host.toStdString(), ec);
    if (!ec)
        return address.is_loopback();
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
           host.endsWith(QLatin1String(".localhost"), Qt::CaseInsensitive);
}

// One entry of a bypass list: [scheme://]host-pattern[:port].
bool entryMatches(QString entry, const HttpTarget& target) {
    // "<local>" stands for a plain name: no dot, as in a domain, and no colon, as in an IPv6
    // address.
    if (entry == QLatin1String("<local>"))
        return !target.host.contains(QLatin1Char('.')) && !target.host.contains(QLatin1Char(':'));
    const qsizetype schemeEnd = entry.indexOf(QStringLiteral("://"));
    if (schemeEnd >= 0) {
        if (entry.left(schemeEnd).compare(schemeOf(target), Qt::CaseInsensitive) != 0)
            return false;
        entry.remove(0, schemeEnd + 3);
    }
    const qsizetype close = entry.lastIndexOf(QLatin1Char(']'));
    const qsizetype colon = entry.lastIndexOf(QLatin1Char(':'));
    // A port is split off only when the last colon follows a closing bracket, or when there is
    // exactly one colon. So "[::1]:8080" has port 8080, while "::1" and "[::1]" have none.
    const bool hasPort = colon > close && (close >= 0 || entry.count(QLatin1Char(':')) == 1);
    if (hasPort) {
        if (entry.mid(colon + 1) != QString::number(target.port))
            return false;
        entry.truncate(colon);
    }
    if (entry.startsWith(QLatin1Char('[')) && entry.endsWith(QLatin1Char(']')))
        entry = entry.mid(1, entry.size() - 2);
    // ".corp" becomes "*.corp", which matches names under corp but not "corp" itself.
    if (entry.startsWith(QLatin1Char('.')))
        entry.prepend(QLatin1Char('*'));
    return wildcardMatches(entry, target.host);
}

} // namespace

bool windowsBypassesLoopback(const QString& bypassList, const HttpTarget& target) {
    return isLoopback(target.host) && !proxyListEntries(bypassList, QStringLiteral(";,"))
                                           .contains(QLatin1String("<-loopback>"));
}

bool windowsBypasses(const QString& bypassList, const HttpTarget& target) {
    const QStringList entries = proxyListEntries(bypassList, QStringLiteral(";,"));
    return windowsBypassesLoopback(bypassList, target) ||
           std::any_of(entries.begin(), entries.end(),
                       [&](const QString& e) { return entryMatches(e, target); });
}

std::optional<ProxyServer> proxyFromWindowsList(const QString& proxyList, const QString& bypassList,
                                                const HttpTarget& target) {
    QString forScheme;
    QString forAll;
    for (const QString& entry : proxyListEntries(proxyList, QStringLiteral(";"))) {
        const qsizetype equals = entry.indexOf(QLatin1Char('='));
        // The first entry without "=" serves every scheme, and the first one for the target's
        // scheme serves that scheme. Later ones are ignored, and an entry beginning with "="
        // matches nothing.
        if (equals < 0 && forAll.isEmpty())
            forAll = entry;
        else if (equals > 0 && forScheme.isEmpty() &&
                 entry.left(equals).compare(schemeOf(target), Qt::CaseInsensitive) == 0)
            forScheme = entry.mid(equals + 1);
    }
    // With "http=a:1;b:2", http goes to a:1 and https to b:2.
    const QString chosen = forScheme.isEmpty() ? forAll : forScheme;
    if (chosen.isEmpty() || windowsBypasses(bypassList, target))
        return std::nullopt;
    return looseProxyUrl(chosen, windowsProxyPort);
}
