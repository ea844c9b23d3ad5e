#pragma once
// Authentication at a proxy: Basic only, and only once the proxy has asked for it.

#include "proxyserver.h"

#include <QByteArray>
#include <QString>

#include <vector>

class ProxyAuth {
  public:
    // The Proxy-Authorization value for a request through proxy: Basic with its credentials
    // once it has asked for them, else empty.
    QByteArray authorization(const ProxyServer& proxy) const;

    // proxy answered statusLine (a 407) with these Proxy-Authenticate values. Returns when
    // the request is worth sending again with Basic credentials; otherwise throws Failure
    // saying why it cannot be: the proxy wants credentials and none are set, it did not
    // accept those sent, or it asks for a scheme other than Basic.
    void challenged(const ProxyServer& proxy, const std::vector<QByteArray>& proxyAuthenticate,
                    const QByteArray& statusLine);

  private:
    ProxyServer basicAsked_; // the proxy that asked for Basic, with the credentials it got
    bool asked_ = false;
};

// The authentication schemes that Proxy-Authenticate values offer, in order: "Basic", "NTLM"...
QStringList proxyAuthSchemes(const std::vector<QByteArray>& proxyAuthenticate);
