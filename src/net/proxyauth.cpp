#include "proxyauth.h"

#include "common/failure.h"

namespace {

// The challenges of one field value, split at commas outside quoted strings.
QList<QByteArray> challengeParts(const QByteArray& value) {
    QList<QByteArray> parts{QByteArray()};
    bool quoted = false;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '"')
            quoted = !quoted;
        else if (c == '\\' && quoted && i + 1 < value.size())
            parts.back() += value[i++];
        if (c == ',' && !quoted)
            parts.append(QByteArray());
        else
            parts.back() += value[i];
    }
    return parts;
}

} // namespace

QStringList proxyAuthSchemes(const std::vector<QByteArray>& proxyAuthenticate) {
    QStringList schemes;
    for (const QByteArray& value : proxyAuthenticate) {
        for (const QByteArray& part : challengeParts(value)) {
            // A part that starts with "name=" carries a parameter of the scheme before it.
            const QByteArray first = part.trimmed().split(' ').value(0);
            if (!first.isEmpty() && !first.contains('='))
                schemes << QString::fromLatin1(first);
        }
    }
    return schemes;
}

QByteArray ProxyAuth::authorization(const ProxyServer& proxy) const {
    if (!asked_ || !(proxy == basicAsked_))
        return {};
    return basicProxyAuthorization(proxy);
}

void ProxyAuth::challenged(const ProxyServer& proxy,
                           const std::vector<QByteArray>& proxyAuthenticate,
                           const QByteArray& statusLine) {
    const QString status = QString::fromLatin1(statusLine);
    if (!authorization(proxy).isEmpty())
        throw Failure(
            Text::translate("Net", "%1: the proxy did not accept the user name and password")
                .arg(status));
    const QStringList schemes = proxyAuthSchemes(proxyAuthenticate);
    const bool basic =
        schemes.isEmpty() || schemes.contains(QLatin1String("Basic"), Qt::CaseInsensitive);
    if (!basic)
        throw Failure(Text::translate("Net", "%1: the proxy asks for %2 authentication, and "
                                             "only Basic is supported")
                          .arg(status, schemes.join(QStringLiteral(", "))));
    if (proxy.user.isEmpty())
        throw Failure(Text::translate("Net", "%1: the proxy wants a user name and password; set "
                                             "them with tvayarlar-config set-proxy")
                          .arg(status));
    basicAsked_ = proxy;
    asked_ = true;
}
