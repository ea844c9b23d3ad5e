#include "proxyserver.h"

#include "common/failure.h"
#include "net/tls/tlscontext.h"

#include <QUrl>

#include <algorithm>

namespace {

struct ProxyUrlParts {
    ProxyServer server;
    bool schemeGiven = false;
    bool portGiven = false;
    QString path;
};

QString decoded(const QString& text) {
    return QString::fromUtf8(QByteArray::fromPercentEncoding(text.toUtf8()));
}

bool plainHostText(const QString& host) {
    return !host.isEmpty() && std::none_of(host.begin(), host.end(), [](QChar c) {
        return c.unicode() <= 0x20 || c == QLatin1Char(':') || c == QLatin1Char('[') ||
               c == QLatin1Char(']');
    });
}

// Host and port of "host", "host:port", "[v6]" or "[v6]:port"; false when it is none of these.
bool readHostAndPort(const QString& text, quint16 defaultPort, ProxyUrlParts& parts) {
    QString portText;
    if (text.startsWith(QLatin1Char('['))) {
        const qsizetype close = text.indexOf(QLatin1Char(']'));
        if (close < 2)
            return false;
        parts.server.host = text.mid(1, close - 1);
        const QString after = text.mid(close + 1);
        if (!after.isEmpty() && !after.startsWith(QLatin1Char(':')))
            return false;
        parts.portGiven = !after.isEmpty();
        portText = after.mid(1);
    } else {
        const qsizetype colon = text.indexOf(QLatin1Char(':'));
        parts.server.host = colon < 0 ? text : text.left(colon);
        parts.portGiven = colon >= 0;
        portText = text.mid(colon + 1);
        if (!plainHostText(parts.server.host))
            return false;
    }
    parts.server.port = defaultPort;
    if (!parts.portGiven)
        return true;
    bool ok = false;
    const uint port = portText.toUInt(&ok);
    if (!ok || port == 0 || port > 65535 ||
        !std::all_of(portText.begin(), portText.end(), [](QChar c) { return c.isDigit(); }))
        return false;
    parts.server.port = static_cast<quint16>(port);
    return true;
}

std::optional<ProxyUrlParts> readProxyUrl(QString rest, quint16 defaultPort) {
    ProxyUrlParts parts;
    const qsizetype schemeEnd = rest.indexOf(QStringLiteral("://"));
    if (schemeEnd >= 0) {
        if (rest.left(schemeEnd).compare(QLatin1String("http"), Qt::CaseInsensitive) != 0)
            return std::nullopt;
        parts.schemeGiven = true;
        rest.remove(0, schemeEnd + 3);
    }
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    if (slash >= 0) {
        parts.path = rest.mid(slash);
        rest.truncate(slash);
    }
    const qsizetype at = rest.lastIndexOf(QLatin1Char('@'));
    if (at >= 0) {
        const QString info = rest.left(at);
        const qsizetype colon = info.indexOf(QLatin1Char(':'));
        parts.server.user = decoded(colon < 0 ? info : info.left(colon));
        if (colon >= 0)
            parts.server.password = decoded(info.mid(colon + 1));
        if (parts.server.user.isEmpty())
            return std::nullopt;
        rest.remove(0, at + 1);
    }
    if (!readHostAndPort(rest, defaultPort, parts))
        return std::nullopt;
    return parts;
}

// The URL of proxy with passwordText, as it is to appear, in place of the password.
QString urlOf(const ProxyServer& proxy, const QString& passwordText) {
    QString credentials;
    if (!proxy.user.isEmpty()) {
        credentials = QString::fromLatin1(QUrl::toPercentEncoding(proxy.user));
        if (!passwordText.isEmpty())
            credentials += QLatin1Char(':') + passwordText;
        credentials += QLatin1Char('@');
    }
    return QStringLiteral("http://") + credentials + hostAndPortText(proxy.host, proxy.port);
}

} // namespace

ProxySetting proxySettingOf(const QString& value) {
    ProxySetting setting;
    if (value.isEmpty()) {
        setting.source = ProxySetting::Source::System;
        return setting;
    }
    if (value == QLatin1String("none"))
        return setting;
    const auto parts = readProxyUrl(value, 0);
    if (!parts || !parts->schemeGiven || !parts->portGiven ||
        !(parts->path.isEmpty() || parts->path == QLatin1String("/")))
        throw Failure(Text::translate("Net", "http.proxy must be \"none\", http://host:port or "
                                             "http://user:password@host:port"));
    setting.source = ProxySetting::Source::Fixed;
    setting.fixed = parts->server;
    return setting;
}

std::optional<ProxyServer> looseProxyUrl(const QString& text, quint16 defaultPort) {
    const auto parts = readProxyUrl(text, defaultPort);
    return parts ? std::optional<ProxyServer>(parts->server) : std::nullopt;
}

QString proxyAddress(const ProxyServer& proxy) {
    return hostAndPortText(proxy.host, proxy.port);
}

QString shownProxyValue(const QString& value) {
    if (value.isEmpty())
        return QCoreApplication::translate("Net", "not set (the system's settings)");
    const ProxySetting setting = proxySettingOf(value);
    if (setting.source != ProxySetting::Source::Fixed)
        return QCoreApplication::translate("Net", "none (straight to the server)");
    return urlOf(setting.fixed,
                 setting.fixed.password.isEmpty() ? QString() : QStringLiteral("****"));
}

QString proxyUrl(const ProxyServer& proxy) {
    return urlOf(proxy, QString::fromLatin1(QUrl::toPercentEncoding(proxy.password)));
}

QByteArray basicProxyAuthorization(const ProxyServer& proxy) {
    return "Basic " + (proxy.user + QLatin1Char(':') + proxy.password).toUtf8().toBase64();
}

Text throughProxyText(const ProxyServer& proxy, const Text& message) {
    return Text::translate("Net", "Through the proxy %1: %2").arg(proxyAddress(proxy), message);
}

QStringList proxyListEntries(const QString& list, const QString& separators) {
    QStringList entries(QString{});
    for (const QChar c : list) {
        if (c.isSpace() || separators.contains(c)) {
            if (!entries.back().isEmpty())
                entries.append(QString());
        } else {
            entries.back() += c;
        }
    }
    if (entries.back().isEmpty())
        entries.removeLast();
    return entries;
}
