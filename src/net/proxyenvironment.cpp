#include "proxyenvironment.h"

#include "common/failure.h"
#include "noproxy.h"

namespace {

constexpr quint16 curlProxyPort = 1080;

// The first of names that is set, with its value.
std::pair<const char*, QString> firstSet(std::initializer_list<const char*> names,
                                         const EnvironmentLookup& environment) {
    for (const char* name : names) {
        const QString value = environment(name);
        if (!value.isEmpty())
            return {name, value};
    }
    return {nullptr, QString()};
}

} // namespace

std::optional<ProxyServer> proxyFromEnvironment(const HttpTarget& target,
                                                const EnvironmentLookup& environment) {
    const auto [name, value] =
        target.secure
            ? firstSet({"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}, environment)
            : firstSet({"http_proxy", "all_proxy", "ALL_PROXY"}, environment);
    if (name == nullptr)
        return std::nullopt;
    if (noProxyNames(firstSet({"no_proxy", "NO_PROXY"}, environment).second, target.host))
        return std::nullopt;
    auto proxy = looseProxyUrl(value, curlProxyPort);
    if (!proxy)
        throw Failure(Text::translate("Net", "The environment variable %1 does not name an http "
                                             "proxy (http://host:port)")
                          .arg(QLatin1String(name)));
    return proxy;
}
