#include "lowspeedcheck.h"

LowSpeedCheck::LowSpeedCheck(qint64 bytes, Clock::duration window, Clock::time_point start)
    : bytes_(bytes), window_(window), windowStart_(start) {}

bool LowSpeedCheck::received(qint64 count, Clock::time_point now) {
    if (!limited())
        return true;
    while (now >= windowStart_ + window_) {
        if (inWindow_ < bytes_)
            return false;
        windowStart_ += window_;
        inWindow_ = 0;
    }
    inWindow_ += count;
    return true;
}

LowSpeedCheck::Clock::time_point LowSpeedCheck::deadline() const {
    if (!limited())
        return Clock::time_point::max();
    // A window that has its bytes already can only be failed by the next one.
    return windowStart_ + (inWindow_ >= bytes_ ? 2 * window_ : window_);
}
