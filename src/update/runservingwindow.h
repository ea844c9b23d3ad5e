#pragma once
// Whole-file work of an installation run (checking and unpacking a package, copying files,
// terminating programs) runs on a worker thread while the calling thread serves the window, so
// that the window answers however long a large package takes. The rules for that work, here
// and nowhere else:
//  - It touches no widget and calls nothing of the ToolWindow: only the window's own thread
//    may, and it is busy serving the window meanwhile.
//  - It uses no regular expressions: the compiled matching of the Windows build's Qt has
//    faulted on worker threads under wine. Names are checked character by character.
//  - The window's thread leaves what the work uses alone until it ends: the caller locks the
//    run's buttons (ButtonLock), so that a click served during the wait starts nothing that
//    uses the same files or the archive reader.

#include "common/toolwindow.h"

#include <chrono>
#include <future>
#include <utility>

namespace update {

// How often the window is served while work on whole files goes on.
inline constexpr std::chrono::milliseconds servingPeriod{15};

// The run's window, with the moment it was last served: the period holds across a row of
// short works and the steps between them.
class ServedWindow {
  public:
    using Clock = std::chrono::steady_clock;

    explicit ServedWindow(ToolWindow& window) : window_(window) {}

    // Lets the window handle what is pending, now.
    void processMessages() {
        window_.processMessages();
        lastServed_ = Clock::now();
    }
    [[nodiscard]] Clock::time_point nextDue() const { return lastServed_ + servingPeriod; }

  private:
    ToolWindow& window_;
    Clock::time_point lastServed_ = Clock::now();
};

// Runs work on a worker thread and serves window at least every servingPeriod until it ends;
// a failure of the work is raised here.
template <class Work> void runServingWindow(ServedWindow& window, Work&& work) {
    std::future<void> done = std::async(std::launch::async, std::forward<Work>(work));
    while (done.wait_until(window.nextDue()) != std::future_status::ready)
        window.processMessages();
    done.get();
    if (ServedWindow::Clock::now() >= window.nextDue())
        window.processMessages();
}

} // namespace update
