#include "platform/userproxysettings.h"
#include "systemproxy.h"
#include "windowsproxylist.h"

// Loopback never goes through a proxy unless the settings say so, which also spares an
// automatic detection that may take seconds.
std::optional<ProxyServer> systemProxyFor(const QString& url, const HttpTarget& target,
                                          std::chrono::milliseconds timeout) {
    const platform::UserProxySettings settings = platform::currentUserProxySettings();
    if (windowsBypassesLoopback(settings.bypass, target))
        return std::nullopt;
    if (settings.autoDetect || !settings.autoConfigUrl.isEmpty())
        if (const auto found = platform::automaticProxyFor(url, settings, timeout))
            return proxyFromWindowsList(found->proxy, found->bypass, target);
    return proxyFromWindowsList(settings.proxy, settings.bypass, target);
}
