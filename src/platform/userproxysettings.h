#pragma once
// Windows only: the current user's proxy settings, and the system's own resolver for an
// automatic configuration script or automatic detection (WinHTTP). Linux keeps no such
// settings; its environment stands in for them.

#include <QString>

#include <chrono>
#include <optional>

namespace platform {

struct UserProxySettings {
    bool autoDetect = false;
    QString autoConfigUrl; // empty: no script
    QString proxy;         // the fixed proxy list, "host:port" or "http=host:port;https=..."
    QString bypass;        // its bypass list, "*.example;<local>"
};

// What the system holds for the current user; nothing set when it cannot be read.
UserProxySettings currentUserProxySettings();

// A proxy list and its bypass list as the automatic configuration gives them for one URL.
struct ProxyForUrl {
    QString proxy; // empty: straight to the server
    QString bypass;
};

// What the script, or automatic detection, of settings says for url; nothing when neither can
// be had within timeout.
std::optional<ProxyForUrl> automaticProxyFor(const QString& url, const UserProxySettings& settings,
                                             std::chrono::milliseconds timeout);

} // namespace platform
