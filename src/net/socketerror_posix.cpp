/*
 * Maps a POSIX errno value to the Windows socket error number that the messages in socketerror.h
 * are built from. It scans a fixed table of pairs from start to end.
 */
#include "socketerror.h"

#include <array>
#include <cerrno>

namespace {

struct Known {
    int errnoValue;
    int winsock;
};

// Several errno values fold into one Windows number where Windows has only the one.
constexpr auto fromErrno = std::to_array<Known>({
    {EINTR, 10004},           {EACCES, 10013},       {EPERM, 10013},        {EFAULT, 10014},
    {EINVAL, 10022},          {EMFILE, 10024},       {ENFILE, 10024},       {EWOULDBLOCK, 10035},
    {EINPROGRESS, 10036},     {EALREADY, 10037},     {ENOTSOCK, 10038},     {EMSGSIZE, 10040},
    {EPROTONOSUPPORT, 10043}, {EOPNOTSUPP, 10045},   {EAFNOSUPPORT, 10047}, {EADDRINUSE, 10048},
    {EADDRNOTAVAIL, 10049},   {ENETDOWN, 10050},     {ENETUNREACH, 10051},  {ENETRESET, 10052},
    {ECONNABORTED, 10053},    {ECONNRESET, 10054},   {EPIPE, 10054},        {ENOBUFS, 10055},
    {ENOMEM, 10055},          {EISCONN, 10056},      {ENOTCONN, 10057},     {ESHUTDOWN, 10058},
    {ETIMEDOUT, 10060},       {ECONNREFUSED, 10061}, {EHOSTDOWN, 10064},    {EHOSTUNREACH, 10065},
});

} // namespace

int winsockErrorForErrno(int error) {
    // The first entry holding this errno decides. Where the platform gives two names the same
    // value, the earlier entry wins.
    for (const Known& k : fromErrno)
        if (k.errnoValue == error)
            return k.winsock;
    // 0 means there is no counterpart, as for ENOENT. socketErrorMessageForErrno then keeps the
    // errno's own number and the system's text.
    return 0;
}
