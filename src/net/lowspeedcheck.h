#pragma once
// The pace a transfer must keep: at least `bytes` in every `window`, the windows counted one
// after another from the transfer's start. Time the program spends outside the transfer (in
// its transfer events, which process window messages) does not count.

#include <QtGlobal>

#include <chrono>

class LowSpeedCheck {
  public:
    using Clock = std::chrono::steady_clock;

    // No limit when bytes or window is 0.
    LowSpeedCheck(qint64 bytes, Clock::duration window, Clock::time_point start);

    // count bytes arrived at now; false when a window ended with fewer than the limit.
    [[nodiscard]] bool received(qint64 count, Clock::time_point now);

    // The moment at which the transfer is too slow unless more bytes arrive before it.
    Clock::time_point deadline() const;

    // Time spent outside the transfer moves the windows on by as much.
    void exclude(Clock::duration spent) { windowStart_ += spent; }

  private:
    bool limited() const { return bytes_ > 0 && window_ > Clock::duration::zero(); }

    qint64 bytes_;
    Clock::duration window_;
    Clock::time_point windowStart_;
    qint64 inWindow_ = 0;
};
