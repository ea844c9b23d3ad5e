#pragma once
// Ctrl-C, SIGTERM or a closed terminal while a publish stages its signed packages inside the
// server's root folder: noted rather than ending the process at once, so that the publish stops
// at its next step and the staging folder goes with the stack.

#include "common/failure.h"

// The handlers are in place while it lives, and the ones before it afterwards.
class InterruptionGuard {
  public:
    InterruptionGuard();
    ~InterruptionGuard();
    InterruptionGuard(const InterruptionGuard&) = delete;
    InterruptionGuard& operator=(const InterruptionGuard&) = delete;
};

class Interrupted : public Failure {
  public:
    explicit Interrupted(int signal);
    [[nodiscard]] int signal() const { return signal_; }

  private:
    int signal_;
};

// Raises Interrupted when a signal has come while a guard lives.
void stopIfInterrupted();
