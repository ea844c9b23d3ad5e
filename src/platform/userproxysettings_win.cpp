/*
 * Reads the current user's proxy settings through WinHTTP, and asks WinHTTP which proxy the
 * automatic configuration gives for one URL. Every string that WinHTTP hands out goes through
 * taken, which copies it into a QString and frees it. automaticProxyFor opens a session of its own
 * and puts one bound on all of its timeouts. It then runs automatic detection, the script, or
 * both, as the settings ask. When the script's server asks who is logged on, it tries once more
 * with the user's logon.
 */
#include "userproxysettings.h"

#include "handle_win.h"

#include <winhttp.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace platform {

namespace {

// A string that WinHTTP allocated for us, freed once copied.
QString taken(LPWSTR text) {
    // A setting that is not configured comes back as null and gives an empty string.
    if (text == nullptr)
        return {};
    QString copy = win::fromWide(text);
    ::GlobalFree(text);
    return copy;
}

struct InternetHandleClose {
    void operator()(HINTERNET handle) const { ::WinHttpCloseHandle(handle); }
};
using InternetHandle = std::unique_ptr<void, InternetHandleClose>;

} // namespace

UserProxySettings currentUserProxySettings() {
    WINHTTP_CURRENT_USER_IE_PROXY_CONFIG config{};
    if (::WinHttpGetIEProxyConfigForCurrentUser(&config) == FALSE)
        return {};
    UserProxySettings settings;
    settings.autoDetect = config.fAutoDetect != FALSE;
    settings.autoConfigUrl = taken(config.lpszAutoConfigUrl);
    settings.proxy = taken(config.lpszProxy);
    settings.bypass = taken(config.lpszProxyBypass);
    return settings;
}

std::optional<ProxyForUrl> automaticProxyFor(const QString& url, const UserProxySettings& settings,
                                             std::chrono::milliseconds timeout) {
    const InternetHandle session(::WinHttpOpen(L"tvayarlar", WINHTTP_ACCESS_TYPE_NO_PROXY,
                                               WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session)
        return std::nullopt;
    // WinHTTP takes its timeouts as int milliseconds, so a longer timeout is cut to INT_MAX. For
    // example, 5000 ms stays 5000, while a timeout of days becomes INT_MAX. The same bound goes to
    // resolving, connecting, sending and receiving.
    const int bound = static_cast<int>(std::min<long long>(timeout.count(), INT_MAX));
    ::WinHttpSetTimeouts(session.get(), bound, bound, bound, bound);
    WINHTTP_AUTOPROXY_OPTIONS options{};
    if (settings.autoDetect) {
        options.dwFlags |= WINHTTP_AUTOPROXY_AUTO_DETECT;
        // Discovery is asked to try both DHCP and DNS.
        options.dwAutoDetectFlags = WINHTTP_AUTO_DETECT_TYPE_DHCP | WINHTTP_AUTO_DETECT_TYPE_DNS_A;
    }
    // When detection is also on, both flags are set and WinHTTP gets both ways to find the
    // configuration.
    if (!settings.autoConfigUrl.isEmpty()) {
        options.dwFlags |= WINHTTP_AUTOPROXY_CONFIG_URL;
        options.lpszAutoConfigUrl = win::wide(settings.autoConfigUrl);
    }
    WINHTTP_PROXY_INFO info{};
    BOOL found = ::WinHttpGetProxyForUrl(session.get(), win::wide(url), &options, &info);
    // A script on a server that asks who is logged on is fetched again with the logon.
    if (found == FALSE && ::GetLastError() == ERROR_WINHTTP_LOGIN_FAILURE) {
        // The second attempt sends the logged-on user's credentials if the server challenges;
        // every other option stays as in the first attempt.
        options.fAutoLogonIfChallenged = TRUE;
        found = ::WinHttpGetProxyForUrl(session.get(), win::wide(url), &options, &info);
    }
    if (found == FALSE)
        return std::nullopt;
    ProxyForUrl answer;
    // Both strings are taken whatever the access type, so that WinHTTP's allocations are always
    // freed.
    answer.proxy = taken(info.lpszProxy);
    answer.bypass = taken(info.lpszProxyBypass);
    // Only a named proxy counts. Any other access type means going straight to the server, so the
    // proxy is emptied while the bypass list is kept.
    if (info.dwAccessType != WINHTTP_ACCESS_TYPE_NAMED_PROXY)
        answer.proxy.clear();
    return answer;
}

} // namespace platform
