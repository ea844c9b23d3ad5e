#include "socketerror.h"

#include <array>

// On Windows the error numbers of a failed socket call are the system's own: Winsock numbers,
// or for some failures of overlapped sockets the general error code that Winsock's number
// stands for.
namespace {

struct Known {
    int system;
    int winsock;
};

constexpr auto fromSystem = std::to_array<Known>({
    {64, 10054},   // ERROR_NETNAME_DELETED
    {121, 10060},  // ERROR_SEM_TIMEOUT
    {1225, 10061}, // ERROR_CONNECTION_REFUSED
    {1231, 10051}, // ERROR_NETWORK_UNREACHABLE
    {1232, 10065}, // ERROR_HOST_UNREACHABLE
    {1234, 10061}, // ERROR_PORT_UNREACHABLE
    {1236, 10053}, // ERROR_CONNECTION_ABORTED
});

} // namespace

int winsockErrorForErrno(int error) {
    if (error >= 10000 && error < 12000)
        return error;
    for (const Known& k : fromSystem)
        if (k.system == error)
            return k.winsock;
    return 0;
}
