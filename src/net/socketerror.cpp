#include "socketerror.h"

#include "platform/syserror.h"

#include <boost/asio/error.hpp>
#include <boost/asio/ssl/error.hpp>
#include <boost/beast/core/error.hpp>

#include <array>

namespace {

struct Known {
    int winsock;
    const char* text;
};

constexpr auto texts = std::to_array<Known>({
    {10004, QT_TRANSLATE_NOOP("Net", "Interrupted system call.")},
    {10013, QT_TRANSLATE_NOOP("Net", "Permission denied.")},
    {10014, QT_TRANSLATE_NOOP("Net", "Bad address.")},
    {10022, QT_TRANSLATE_NOOP("Net", "Invalid argument.")},
    {10024, QT_TRANSLATE_NOOP("Net", "Too many open files.")},
    {10035, QT_TRANSLATE_NOOP("Net", "Resource temporarily unavailable.")},
    {10036, QT_TRANSLATE_NOOP("Net", "Operation now in progress.")},
    {10037, QT_TRANSLATE_NOOP("Net", "Operation already in progress.")},
    {10038, QT_TRANSLATE_NOOP("Net", "Socket operation on non-socket.")},
    {10040, QT_TRANSLATE_NOOP("Net", "Message too long.")},
    {10043, QT_TRANSLATE_NOOP("Net", "Protocol not supported.")},
    {10045, QT_TRANSLATE_NOOP("Net", "Operation not supported on socket.")},
    {10047, QT_TRANSLATE_NOOP("Net", "Address family not supported by protocol family.")},
    {10048, QT_TRANSLATE_NOOP("Net", "Address already in use.")},
    {10049, QT_TRANSLATE_NOOP("Net", "Cannot assign requested address.")},
    {10050, QT_TRANSLATE_NOOP("Net", "Network is down.")},
    {10051, QT_TRANSLATE_NOOP("Net", "Network is unreachable.")},
    {10052, QT_TRANSLATE_NOOP("Net", "Net dropped connection or reset.")},
    {10053, QT_TRANSLATE_NOOP("Net", "Software caused connection abort.")},
    {10054, QT_TRANSLATE_NOOP("Net", "Connection reset by peer.")},
    {10055, QT_TRANSLATE_NOOP("Net", "No buffer space available.")},
    {10056, QT_TRANSLATE_NOOP("Net", "Socket is already connected.")},
    {10057, QT_TRANSLATE_NOOP("Net", "Socket is not connected.")},
    {10058, QT_TRANSLATE_NOOP("Net", "Cannot send or receive after socket is closed.")},
    {10060, QT_TRANSLATE_NOOP("Net", "Connection timed out.")},
    {10061, QT_TRANSLATE_NOOP("Net", "Connection refused.")},
    {10064, QT_TRANSLATE_NOOP("Net", "Host is down.")},
    {10065, QT_TRANSLATE_NOOP("Net", "No route to host.")},
    {11001, QT_TRANSLATE_NOOP("Net", "Host not found.")},
    {11002, QT_TRANSLATE_NOOP("Net", "Non-authoritative response: Host not found.")},
    {11003, QT_TRANSLATE_NOOP("Net", "Non-recoverable error.")},
    {11004, QT_TRANSLATE_NOOP("Net", "Valid name, no data record of requested type.")},
});

Text formatted(int number, const Text& text) {
    return Text::translate("Net", "Socket Error # %1").arg(number) + Text(QStringLiteral("\r\n")) +
           text;
}

} // namespace

Text socketErrorMessage(int winsockError) {
    for (const Known& k : texts)
        if (k.winsock == winsockError)
            return formatted(winsockError, Text::translate("Net", k.text));
    return formatted(winsockError, Text());
}

Text socketErrorMessageForErrno(int error) {
    if (const int w = winsockErrorForErrno(error))
        return socketErrorMessage(w);
    return formatted(error, Text(platform::SysError(error).text() + QLatin1Char('.')));
}

Text closedGracefullyText() {
    return Text::translate("Net", "Connection Closed Gracefully.");
}

Text socketFailureText(const boost::system::error_code& ec) {
    namespace asio = boost::asio;
    if (ec == boost::beast::error::timeout || ec == asio::error::operation_aborted)
        return socketErrorMessage(winsock::TimedOut);
    // A TLS connection that ends without its close_notify ends all the same.
    if (ec == asio::error::eof || ec == asio::ssl::error::stream_truncated)
        return closedGracefullyText();
    if (ec == asio::error::host_not_found || ec == asio::error::service_not_found)
        return socketErrorMessage(winsock::HostNotFound);
    if (ec == asio::error::host_not_found_try_again)
        return socketErrorMessage(winsock::TryAgain);
    if (ec == asio::error::no_recovery)
        return socketErrorMessage(winsock::NoRecovery);
    if (ec == asio::error::no_data)
        return socketErrorMessage(winsock::NoData);
    if (ec.category() == boost::system::system_category() ||
        ec.category() == boost::system::generic_category())
        return socketErrorMessageForErrno(ec.value());
    return Text(QString::fromStdString(ec.message()));
}
