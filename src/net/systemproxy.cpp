/*
 * Picks the proxy for a request from the configured setting: the fixed server as given, the
 * system's choice looked up for the url, or none.
 */
#include "systemproxy.h"

std::optional<ProxyServer> proxyFor(const ProxySetting& setting, const QString& url,
                                    const HttpTarget& target, std::chrono::milliseconds timeout) {
    switch (setting.source) {
    case ProxySetting::Source::Fixed:
        return setting.fixed;
    case ProxySetting::Source::System:
        return systemProxyFor(url, target, timeout);
    case ProxySetting::Source::Direct:
        break;
    }
    return std::nullopt;
}
