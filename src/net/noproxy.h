#pragma once
// curl's no_proxy rules: which hosts a list names as reached without a proxy.

#include <QString>

// Whether list (entries separated by commas or blanks; "*" alone names every host) names host
// (as in a URL, an IPv6 address without brackets). A name matches an entry equal to it or to one
// of its parent domains, without regard to case and to a leading or trailing dot; an address
// matches an equal address or a network given as address/bits. Names are never resolved.
bool noProxyNames(const QString& list, const QString& host);
