#include "socketerror.h"

#include "platform/syserror.h"

#include <boost/asio/error.hpp>
#include <boost/asio/ssl/error.hpp>
#include <boost/beast/core/error.hpp>

#include <array>

namespace {

struct Text {
    int winsock;
    const char* text;
};

constexpr auto texts = std::to_array<Text>({
    {10004, "Interrupted system call."},
    {10013, "Permission denied."},
    {10014, "Bad address."},
    {10022, "Invalid argument."},
    {10024, "Too many open files."},
    {10035, "Resource temporarily unavailable."},
    {10036, "Operation now in progress."},
    {10037, "Operation already in progress."},
    {10038, "Socket operation on non-socket."},
    {10040, "Message too long."},
    {10043, "Protocol not supported."},
    {10045, "Operation not supported on socket."},
    {10047, "Address family not supported by protocol family."},
    {10048, "Address already in use."},
    {10049, "Cannot assign requested address."},
    {10050, "Network is down."},
    {10051, "Network is unreachable."},
    {10052, "Net dropped connection or reset."},
    {10053, "Software caused connection abort."},
    {10054, "Connection reset by peer."},
    {10055, "No buffer space available."},
    {10056, "Socket is already connected."},
    {10057, "Socket is not connected."},
    {10058, "Cannot send or receive after socket is closed."},
    {10060, "Connection timed out."},
    {10061, "Connection refused."},
    {10064, "Host is down."},
    {10065, "No route to host."},
    {11001, "Host not found."},
    {11002, "Non-authoritative response: Host not found."},
    {11003, "Non-recoverable error."},
    {11004, "Valid name, no data record of requested type."},
});

QString formatted(int number, const QString& text) {
    return QStringLiteral("Socket Error # %1\r\n").arg(number) + text;
}

} // namespace

QString socketErrorMessage(int winsockError) {
    for (const Text& t : texts)
        if (t.winsock == winsockError)
            return formatted(winsockError, QString::fromLatin1(t.text));
    return formatted(winsockError, QString());
}

QString socketErrorMessageForErrno(int error) {
    if (const int w = winsockErrorForErrno(error))
        return socketErrorMessage(w);
    return formatted(error, platform::SysError(error).text() + QLatin1Char('.'));
}

QString closedGracefullyText() {
    return QStringLiteral("Connection Closed Gracefully.");
}

QString socketFailureText(const boost::system::error_code& ec) {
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
    return QString::fromStdString(ec.message());
}
