/*
 * Installs one handler, note, for SIGINT, SIGTERM and, where they exist, SIGHUP and SIGBREAK, and
 * it only stores the signal's number in a lock-free atomic. The guard saves the handlers that were
 * there before, puts them back on destruction, and clears the record at both ends.
 * stopIfInterrupted polls the record between steps and throws Interrupted with that number.
 */
#include "interruption.h"

#include <array>
#include <atomic>
#include <csignal>

namespace {

std::atomic<int> caught{0};
static_assert(std::atomic<int>::is_always_lock_free);

constexpr std::array handledSignals{
    SIGINT,
    SIGTERM,
#ifdef SIGHUP
    SIGHUP,
#endif
#ifdef SIGBREAK
    SIGBREAK,
#endif
};

using Handler = void (*)(int);
std::array<Handler, handledSignals.size()> previous{};

// An atomic store is all it does, which is about all a signal handler may do; a later signal
// overwrites an earlier one.
extern "C" void note(int signal) {
    caught.store(signal);
}

} // namespace

InterruptionGuard::InterruptionGuard() {
    caught.store(0);
    for (std::size_t i = 0; i < handledSignals.size(); ++i)
        previous[i] = std::signal(handledSignals[i], note);
}

InterruptionGuard::~InterruptionGuard() {
    for (std::size_t i = 0; i < handledSignals.size(); ++i)
        std::signal(handledSignals[i], previous[i]);
    caught.store(0);
}

Interrupted::Interrupted(int signal)
    : Failure(Text::translate("Publish", "Interrupted; nothing was published, and the staged "
                                         "packages are removed")),
      signal_(signal) {}

void stopIfInterrupted() {
    if (const int signal = caught.load())
        throw Interrupted(signal);
}
