#pragma once
// Renaming a file that another program may hold for a moment. On Windows a file in use (a
// library loaded by a program that keeps running, a fresh file that a virus scanner or the
// search indexer has open) refuses a rename for as long as it is held, and a rename right after
// another can find its name not there yet; trying again for a short while gets it through.
// Linux renames a file whoever holds it.

#include "syserror.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace platform {

// How long a rename is tried, in all.
inline constexpr std::chrono::milliseconds renameRetryTime{10000};

// Whether a rename that failed with error may pass when it is tried again soon: on Windows a
// sharing or lock violation, access denied, or a name not found; on Linux only fileInUse(),
// which no rename gives, so that a test can stand in for the system.
bool mayPassSoon(SysError error);

// The system's code for a file in use: a sharing violation on Windows, ETXTBSY on Linux.
SysError fileInUse();

// Calls rename until it succeeds, fails in a way that trying again does not mend, or limit has
// passed; the waits between the tries grow from 10 ms to 1 s. Gives the last try's answer.
template <class Rename>
SysError retryWhileInUse(Rename&& rename, std::chrono::milliseconds limit = renameRetryTime) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + limit;
    std::chrono::milliseconds wait{10};
    for (;;) {
        const SysError error = rename();
        if (!error || !mayPassSoon(error) || Clock::now() + wait > end)
            return error;
        std::this_thread::sleep_for(wait);
        wait = std::min(wait * 2, std::chrono::milliseconds{1000});
    }
}

} // namespace platform
