/*
 * Decides whether a host bypasses the proxy by a comma-separated no-proxy list. A list of exactly
 * "*" exempts every host; a host that reads as an IP address is compared only with address
 * entries, optionally with a prefix length; any other host matches a name entry when equal to it
 * or inside it as a subdomain.
 */
#include "noproxy.h"

#include "proxyserver.h"

#include <boost/asio/ip/address.hpp>

#include <algorithm>
#include <array>
#include <optional>

namespace {

using boost::asio::ip::address;

std::optional<address> addressOf(QString text) {
    // Brackets are stripped so "[::1]" reads as an address.
    if (text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']')))
        text = text.mid(1, text.size() - 2);
    boost::system::error_code ec;
    const address a = boost::asio::ip::make_address(text.toStdString(), ec);
    return ec ? std::nullopt : std::optional<address>(a);
}

template <std::size_t N>
bool samePrefix(const std::array<unsigned char, N>& a, const std::array<unsigned char, N>& b,
                int bits) {
    // Whole bytes are compared while bits remain, with the last partial byte masked: for 20 bits,
    // two bytes fully and then the top four bits of the third (mask 0xF0).
    for (std::size_t i = 0; bits > 0; ++i, bits -= 8) {
        const int mask = bits >= 8 ? 0xFF : (0xFF << (8 - bits)) & 0xFF;
        if ((a[i] & mask) != (b[i] & mask))
            return false;
    }
    return true;
}

// An address entry, "address" or "address/bits".
bool addressMatches(const address& host, const QString& entry) {
    const qsizetype slash = entry.indexOf(QLatin1Char('/'));
    const auto network = addressOf(slash < 0 ? entry : entry.left(slash));
    // An entry that is not an address, or is of the other address family, never matches an address
    // host.
    if (!network || network->is_v4() != host.is_v4())
        return false;
    const int width = host.is_v4() ? 32 : 128;
    bool ok = true;
    // Without "/bits" the whole address must match; "/0" matches every address of that family.
    const int bits = slash < 0 ? width : entry.mid(slash + 1).toInt(&ok);
    // A prefix that is not a number or is beyond the family's width, such as /33 for IPv4, matches
    // nothing.
    if (!ok || bits < 0 || bits > width)
        return false;
    if (host.is_v4())
        return samePrefix(host.to_v4().to_bytes(), network->to_v4().to_bytes(), bits);
    return samePrefix(host.to_v6().to_bytes(), network->to_v6().to_bytes(), bits);
}

QString withoutEndDots(QString name, bool leading) {
    if (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    if (leading && name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    return name;
}

bool nameMatches(const QString& host, const QString& entry) {
    const QString name = withoutEndDots(host, false);
    const QString domain = withoutEndDots(entry, true);
    if (domain.isEmpty())
        return false;
    // Entry "example.com" or ".example.com" matches "example.com" and "a.example.com" in any case,
    // but not "badexample.com".
    return name.compare(domain, Qt::CaseInsensitive) == 0 ||
           name.endsWith(QLatin1Char('.') + domain, Qt::CaseInsensitive);
}

} // namespace

bool noProxyNames(const QString& list, const QString& host) {
    // An empty host or list means the proxy is used.
    if (host.isEmpty() || list.isEmpty())
        return false;
    if (list == QLatin1String("*"))
        return true;
    const auto hostAddress = addressOf(host);
    const QStringList entries = proxyListEntries(list, QStringLiteral(","));
    return std::any_of(entries.begin(), entries.end(), [&](const QString& entry) {
        // An address host is compared only against address entries, a name host only against name
        // entries.
        return hostAddress ? addressMatches(*hostAddress, entry) : nameMatches(host, entry);
    });
}
