/*
 * On POSIX systems only environment variables, read through Qt, choose the proxy; url and timeout
 * go unused.
 */
#include "proxyenvironment.h"
#include "systemproxy.h"

std::optional<ProxyServer> systemProxyFor(const QString&, const HttpTarget& target,
                                          std::chrono::milliseconds) {
    return proxyFromEnvironment(target,
                                [](const char* name) { return qEnvironmentVariable(name); });
}
