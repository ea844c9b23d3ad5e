#pragma once
// An HTTP proxy that requests go through, and where the HTTP component takes it from: the
// program's own configuration, the system's settings, or nowhere (straight to the server).

#include "common/text.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

struct ProxyServer {
    QString host; // as written, without brackets
    quint16 port = 0;
    QString user; // empty: the proxy is given no credentials
    QString password;

    bool operator==(const ProxyServer&) const = default;
};

struct ProxySetting {
    enum class Source { Direct, System, Fixed };
    Source source = Source::Direct;
    ProxyServer fixed; // the proxy for Source::Fixed

    bool operator==(const ProxySetting&) const = default;
};

// The [http] proxy value of the configuration: "none" (straight to the server), "http://host:port"
// or "http://user:password@host:port" (user and password percent-encoded), or empty for the
// system's settings. Throws Failure for any other text, without repeating it: it may hold a
// password.
ProxySetting proxySettingOf(const QString& value);

// A proxy as the environment or the system's settings write it: "host", "host:port",
// "http://host:port/", with user information or without; the port is defaultPort when none is
// given. Nothing for another scheme or for text that names no host and port.
std::optional<ProxyServer> looseProxyUrl(const QString& text, quint16 defaultPort);

// "host:port", with brackets around an IPv6 address: how messages name the proxy.
QString proxyAddress(const ProxyServer& proxy);

// The value for tvayarlar-config show: the URL with "****" for the password.
QString shownProxyValue(const QString& value);

// The URL the configuration stores for proxy, user and password percent-encoded.
QString proxyUrl(const ProxyServer& proxy);

// The Proxy-Authorization value of Basic authentication with the proxy's credentials.
QByteArray basicProxyAuthorization(const ProxyServer& proxy);

// A failure that happened through the proxy: "Through the proxy host:port: " and message.
Text throughProxyText(const ProxyServer& proxy, const Text& message);

// The entries of a proxy or bypass list, separated by any of separators or by blanks.
QStringList proxyListEntries(const QString& list, const QString& separators);
